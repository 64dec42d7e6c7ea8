// Frame windows: a window with a title, menus and control bars that holds views, keeps
// track of the active one and routes commands to it before handling them itself.
#ifndef TRIMORA_AFX_FRAME_H
#define TRIMORA_AFX_FRAME_H

#include "afx_wnd.h"

class CView;
class CDocument;
class CDocTemplate;
struct CRuntimeClass;
class CControlBar;

// What a frame needs to make its view: the document and the view's run-time class.
struct CCreateContext {
    const CRuntimeClass *m_pNewViewClass = nullptr;
    CDocument *m_pCurrentDoc = nullptr;
    CDocTemplate *m_pNewDocTemplate = nullptr;
    CFrameWnd *m_pCurrentFrame = nullptr;
};

class CFrameWnd : public CWnd {
  public:
    virtual bool LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd *pParentWnd,
                           CCreateContext *pContext) = 0;
    // Called while the window is created: 0 to go on, -1 to fail the creation.
    virtual int OnCreate(CREATESTRUCT *lpCreateStruct);

    CView *GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView *pView);
    virtual CDocument *GetActiveDocument();
    // The frame whose view is active: a child frame for an MDI frame.
    virtual CFrameWnd *GetActiveFrame() { return this; }

    void InitialUpdateFrame(CDocument *pDoc, bool bMakeVisible);
    virtual void ActivateFrame(int nCmdShow = -1);
    virtual void OnUpdateFrameTitle(bool bAddToTitle) = 0;

    // Carries a command out as a menu item, button or key would: only when its update
    // handlers leave it enabled. Gives whether it ran.
    bool SendCommand(UINT nID);
    // Runs the update handlers of command `nID` from this frame and says whether it is
    // enabled.
    bool IsCommandEnabled(UINT nID);

    bool OnCmdMsg(UINT nID, CommandCode code, CCmdUI *pCmdUI,
                  AFX_CMDHANDLERINFO *pHandlerInfo) override;

    // Control bars: the framework arranges them, these record the program's wishes.
    void EnableDocking(DWORD dwDockStyle);
    void DockControlBar(CControlBar *pBar, UINT nDockBarID = 0, const CRect *lpRect = nullptr);
    void RecalcLayout(bool bNotify = true);
    DWORD GetDockingStyle() const { return m_dwDockStyle; }

    DWORD m_dwStyle = 0;

  protected:
    virtual bool OnCreateClient(CREATESTRUCT *lpcs, CCreateContext *pContext);
    CView *CreateView(CCreateContext *pContext);
    CView *m_pViewActive = nullptr;

  private:
    DWORD m_dwDockStyle = 0;
};

#endif
