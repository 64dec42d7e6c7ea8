// The frame of each document window: a captioned MDI child with a sunken client edge.
#ifndef TRIMORA_VIEWER_CHILD_FRAME_H
#define TRIMORA_VIEWER_CHILD_FRAME_H

#include "afxwin.h"

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)

  public:
    bool PreCreateWindow(CREATESTRUCT &cs) override;
    bool Create(const char *lpszClassName, const char *lpszWindowName, DWORD dwStyle,
                const CRect &rect, CMDIFrameWnd *pParentWnd, CCreateContext *pContext) override;

    DECLARE_MESSAGE_MAP()
};

#endif
