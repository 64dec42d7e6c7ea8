// Command targets and their command tables. Each class that handles commands has a static
// table from command number to handler and update handler, chained to its base class's
// table; OnCmdMsg looks a command up along that chain and is overridden by the classes
// that pass commands on (frames to their views, views to their documents, ...), which
// gives the route the program's handlers rely on.
#ifndef TRIMORA_AFX_CMDTARGET_H
#define TRIMORA_AFX_CMDTARGET_H

#include "afx_object.h"
#include "afx_types.h"

class CCmdTarget;
class CCmdUI;

// What a command is asked to do along the route.
enum class CommandCode {
    Command, // carry the command out
    Update,  // run its update handler on the CCmdUI
};

// Filled instead of running the handler when a caller only asks who would handle it.
struct AFX_CMDHANDLERINFO {
    CCmdTarget *pTarget = nullptr;
};

// Runs one entry's handler on the object that holds it; the table macros make one per
// entry, so that the handler is called on the right class with the right arguments and
// no member pointer is ever converted.
using AfxHandlerThunk = void (*)(CCmdTarget *target, UINT nID, CCmdUI *pCmdUI);

struct AFX_MSGMAP_ENTRY {
    UINT nFirstID = 0;
    UINT nLastID = 0; // 0 for the table's end
    CommandCode code = CommandCode::Command;
    AfxHandlerThunk handler = nullptr;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP *pBaseMap;
    const AFX_MSGMAP_ENTRY *lpEntries; // ends with an entry whose nLastID is 0
};

class CCmdTarget : public CObject {
  public:
    // Handles command `nID` if this object's table or a base class's holds an entry for it:
    // for CommandCode::Command runs the handler, for Update runs the update handler on
    // `pCmdUI`. With `pHandlerInfo` it only tells who would handle it. Returns whether
    // an entry was found. Classes that pass commands on override this.
    virtual bool OnCmdMsg(UINT nID, CommandCode code, CCmdUI *pCmdUI,
                          AFX_CMDHANDLERINFO *pHandlerInfo);

    // Shows the wait cursor until the matching EndWaitCursor.
    static void BeginWaitCursor();
    static void EndWaitCursor();

  protected:
    static const AFX_MSGMAP *GetThisMessageMap();
    virtual const AFX_MSGMAP *GetMessageMap() const;
};

// Keeps the wait cursor up for its lifetime.
class CWaitCursor {
  public:
    CWaitCursor() { CCmdTarget::BeginWaitCursor(); }
    ~CWaitCursor() { CCmdTarget::EndWaitCursor(); }
    CWaitCursor(const CWaitCursor &) = delete;
    CWaitCursor &operator=(const CWaitCursor &) = delete;
};

// ----- the table macros -----
#define DECLARE_MESSAGE_MAP()                                                                      \
  protected:                                                                                       \
    static const AFX_MSGMAP *GetThisMessageMap();                                                  \
    const AFX_MSGMAP *GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP *theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP *theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY entries[] = {

#define ON_COMMAND(id, memberFxn)                                                                  \
    AFX_MSGMAP_ENTRY{id, id, CommandCode::Command, [](CCmdTarget *target, UINT, CCmdUI *) {        \
                         (static_cast<ThisClass *>(target)->*(memberFxn))();                       \
                     }},
#define ON_COMMAND_RANGE(first, last, memberFxn)                                                   \
    AFX_MSGMAP_ENTRY{first, last, CommandCode::Command,                                            \
                     [](CCmdTarget *target, UINT nID, CCmdUI *) {                                  \
                         (static_cast<ThisClass *>(target)->*(memberFxn))(nID);                    \
                     }},
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, memberFxn)                                         \
    AFX_MSGMAP_ENTRY{first, last, CommandCode::Update,                                             \
                     [](CCmdTarget *target, UINT, CCmdUI *pCmdUI) {                                \
                         (static_cast<ThisClass *>(target)->*(memberFxn))(pCmdUI);                 \
                     }},
#define ON_UPDATE_COMMAND_UI(id, memberFxn) ON_UPDATE_COMMAND_UI_RANGE(id, id, memberFxn)

#define END_MESSAGE_MAP()                                                                          \
    AFX_MSGMAP_ENTRY {}                                                                            \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap{TheBaseClass::GetThisMessageMap(), entries};                \
    return &messageMap;                                                                            \
    }

#endif
