// Run-time class records: the document template makes documents, frames and views from
// them, so a class that is "dynamically creatable" carries a factory in its record.
#ifndef TRIMORA_AFX_OBJECT_H
#define TRIMORA_AFX_OBJECT_H

class CObject;

struct CRuntimeClass {
    const char *m_lpszClassName;
    // Null for classes that are not dynamically creatable.
    CObject *(*m_pfnCreateObject)();
    CObject *CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

class CObject {
  public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass *GetRuntimeClass() const {
        static const CRuntimeClass record{"CObject", nullptr};
        return &record;
    }
};

#define RUNTIME_CLASS(theClass) (&theClass::classRecord)

// In the class: a run-time class record without a factory.
#define DECLARE_DYNAMIC(theClass)                                                                  \
  public:                                                                                          \
    static const CRuntimeClass classRecord;                                                        \
    const CRuntimeClass *GetRuntimeClass() const override {                                        \
        return &classRecord;                                                                       \
    }

// In the class: a run-time class record whose factory makes a new object.
#define DECLARE_DYNCREATE(theClass)                                                                \
    DECLARE_DYNAMIC(theClass)                                                                      \
    static CObject *CreateObject();

#define IMPLEMENT_DYNAMIC(theClass) const CRuntimeClass theClass::classRecord{#theClass, nullptr};

#define IMPLEMENT_DYNCREATE(theClass)                                                              \
    CObject *theClass::CreateObject() {                                                            \
        return new theClass;                                                                       \
    }                                                                                              \
    const CRuntimeClass theClass::classRecord{#theClass, &theClass::CreateObject};

#endif
