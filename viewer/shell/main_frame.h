// The viewer's main window: MDI frame with the flat toolbar and the status bar, and the
// Open command while no document window is active.
#ifndef TRIMORA_VIEWER_MAIN_FRAME_H
#define TRIMORA_VIEWER_MAIN_FRAME_H

#include "afxwin.h"

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CMainFrame)

  public:
    CMainFrame() = default;

    bool PreCreateWindow(CREATESTRUCT &cs) override;
    int OnCreate(CREATESTRUCT *lpCreateStruct) override;

    void OnFileOpen();
    void OnUpdateFileOpen(CCmdUI *pCmdUI);
    // The page and zoom panes, which the active document window fills.
    void OnUpdateDocumentPane(CCmdUI *pCmdUI);

    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;

    DECLARE_MESSAGE_MAP()
};

#endif
