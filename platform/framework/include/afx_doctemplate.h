// Document templates: they make a document, its child frame and its view from their
// run-time classes, in that order, name untitled documents, and keep the list of open
// documents of their type.
#ifndef TRIMORA_AFX_DOCTEMPLATE_H
#define TRIMORA_AFX_DOCTEMPLATE_H

#include <vector>

#include <QString>

#include "afx_cmdtarget.h"

class CDocument;
class CFrameWnd;

class CDocTemplate : public CCmdTarget {
  public:
    // Fields of the template's string, in their order.
    enum DocStringIndex {
        windowTitle,
        docName,
        fileNewName,
        filterName,
        filterExt,
        regFileTypeId,
        regFileTypeName
    };

    CDocTemplate(UINT nIDResource, const CRuntimeClass *pDocClass, const CRuntimeClass *pFrameClass,
                 const CRuntimeClass *pViewClass);
    ~CDocTemplate() override;

    UINT GetResourceID() const { return m_nIDResource; }
    bool GetDocString(QString &rString, DocStringIndex index) const;

    virtual CDocument *CreateNewDocument();
    // A new child frame on `pDoc`, holding a new view; null on failure (the frame is gone).
    virtual CFrameWnd *CreateNewFrame(CDocument *pDoc, CFrameWnd *pOther);
    virtual void InitialUpdateFrame(CFrameWnd *pFrame, CDocument *pDoc, bool bMakeVisible = true);
    // With a path: a new document opened from it; with none, a new untitled one. Null
    // when it fails; no window is left behind then.
    virtual CDocument *OpenDocumentFile(const char *lpszPathName, bool bMakeVisible = true) = 0;
    // The open document whose path is the same file as `path`, if any.
    CDocument *FindOpenDocument(const QString &path) const;
    virtual void SetDefaultTitle(CDocument *pDocument) = 0;

    virtual void AddDocument(CDocument *pDoc);
    virtual void RemoveDocument(CDocument *pDoc);
    const std::vector<CDocument *> &GetDocuments() const { return m_docList; }
    void CloseAllDocuments(bool bEndSession);
    bool SaveAllModified();

  protected:
    UINT m_nIDResource;
    const CRuntimeClass *m_pDocClass;
    const CRuntimeClass *m_pFrameClass;
    const CRuntimeClass *m_pViewClass;
    std::vector<CDocument *> m_docList;
};

class CMultiDocTemplate : public CDocTemplate {
  public:
    using CDocTemplate::CDocTemplate;

    CDocument *OpenDocumentFile(const char *lpszPathName, bool bMakeVisible = true) override;
    // "<document name><n>", n counting every untitled document made through the template.
    void SetDefaultTitle(CDocument *pDocument) override;

    UINT m_nUntitledCount = 0;
};

#endif
