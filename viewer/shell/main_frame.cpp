// Creation of the main frame's control bars, and its Open command.
#include "main_frame.h"

#include <QFile>

#include "open_image_dialog.h"
#include "resource.h"

IMPLEMENT_DYNAMIC(CMainFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
ON_COMMAND(ID_FILE_OPEN, &CMainFrame::OnFileOpen)
ON_UPDATE_COMMAND_UI(ID_FILE_OPEN, &CMainFrame::OnUpdateFileOpen)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_PAGE, &CMainFrame::OnUpdateDocumentPane)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_ZOOM, &CMainFrame::OnUpdateDocumentPane)
END_MESSAGE_MAP()

namespace {

const UINT indicators[] = {
    ID_SEPARATOR, // the message pane
    ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,
    ID_INDICATOR_SCRL,
    // the active document window's page and zoom, hidden while they are empty
    ID_INDICATOR_PAGE,
    ID_INDICATOR_ZOOM,
};

constexpr DWORD kToolBarStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                CBRS_FLYBY | CBRS_SIZE_DYNAMIC;

} // namespace

bool CMainFrame::PreCreateWindow(CREATESTRUCT &cs) {
    return CMDIFrameWnd::PreCreateWindow(cs);
}

int CMainFrame::OnCreate(CREATESTRUCT *lpCreateStruct) {
    if (CMDIFrameWnd::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, kToolBarStyle, CRect(0, 0, 0, 0),
                               AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAIN_FRAME)) {
        return -1;
    }
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(indicators, sizeof(indicators) / sizeof(UINT))) {
        return -1;
    }
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    RecalcLayout(true);
    return 0;
}

void CMainFrame::OnFileOpen() {
    const QString path = RunOpenImageDialog();
    if (!path.isEmpty()) {
        AfxGetApp()->OpenDocumentFile(QFile::encodeName(path).constData());
    }
}

void CMainFrame::OnUpdateFileOpen(CCmdUI *pCmdUI) {
    pCmdUI->Enable(true);
}

void CMainFrame::OnUpdateDocumentPane(CCmdUI *pCmdUI) {
    // Reached only while no document window is active: nothing to show.
    pCmdUI->SetText("");
}
