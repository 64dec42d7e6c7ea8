// Child frame creation: caption and client edge added, scroll bars enabled.
#include "child_frame.h"

IMPLEMENT_DYNCREATE(CChildFrame)

BEGIN_MESSAGE_MAP(CChildFrame, CMDIChildWnd)
END_MESSAGE_MAP()

bool CChildFrame::PreCreateWindow(CREATESTRUCT &cs) {
    cs.style |= WS_CAPTION;
    cs.dwExStyle |= WS_EX_CLIENTEDGE;
    return CMDIChildWnd::PreCreateWindow(cs);
}

bool CChildFrame::Create(const char *lpszClassName, const char *lpszWindowName, DWORD dwStyle,
                         const CRect &rect, CMDIFrameWnd *pParentWnd, CCreateContext *pContext) {
    const bool created =
        CMDIChildWnd::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, pContext);
    if (created) {
        // On failure the frame may already be gone: it is not touched again.
        EnableScrollBar(SB_BOTH, ESB_ENABLE_BOTH);
    }
    return created;
}
