// The frame window's part of command routing, its views and the commands it carries out
// for its menus, buttons and keys.
#include "afx_frame.h"

#include <QLayout>
#include <QWidget>

#include "afx_app.h"
#include "afx_cmdui.h"
#include "afx_document.h"
#include "afx_view.h"

int CFrameWnd::OnCreate(CREATESTRUCT *lpCreateStruct) {
    return OnCreateClient(lpCreateStruct, lpCreateStruct->lpCreateParams) ? 0 : -1;
}

bool CFrameWnd::OnCreateClient(CREATESTRUCT *, CCreateContext *pContext) {
    if (pContext != nullptr && pContext->m_pNewViewClass != nullptr) {
        return CreateView(pContext) != nullptr;
    }
    return true;
}

CView *CFrameWnd::CreateView(CCreateContext *pContext) {
    CObject *object = pContext->m_pNewViewClass->CreateObject();
    auto *view = dynamic_cast<CView *>(object);
    if (view == nullptr) {
        delete object;
        return nullptr;
    }
    if (!view->Create(GetWidget(), pContext->m_pCurrentDoc)) {
        delete view;
        return nullptr;
    }
    if (m_pViewActive == nullptr) {
        SetActiveView(view);
    }
    return view;
}

void CFrameWnd::SetActiveView(CView *pView) {
    CView *previous = m_pViewActive;
    if (previous == pView) {
        return;
    }
    m_pViewActive = pView;
    if (previous != nullptr) {
        previous->OnActivateView(false, pView, previous);
    }
    if (pView != nullptr) {
        pView->OnActivateView(true, pView, previous);
    }
}

CDocument *CFrameWnd::GetActiveDocument() {
    return m_pViewActive != nullptr ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument *pDoc, bool bMakeVisible) {
    if (m_pViewActive != nullptr) {
        m_pViewActive->OnInitialUpdate();
    }
    if (bMakeVisible) {
        ActivateFrame();
    }
    // Every window of the document learns its number among them.
    if (pDoc != nullptr) {
        pDoc->UpdateFrameCounts();
    } else {
        OnUpdateFrameTitle(true);
    }
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    ShowWindow(nCmdShow < 0 ? 5 : nCmdShow);
}

bool CFrameWnd::OnCmdMsg(UINT nID, CommandCode code, CCmdUI *pCmdUI,
                         AFX_CMDHANDLERINFO *pHandlerInfo) {
    // The active view first (it passes on to its document and template), then the frame
    // itself, then the application.
    if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, code, pCmdUI, pHandlerInfo)) {
        return true;
    }
    if (CWnd::OnCmdMsg(nID, code, pCmdUI, pHandlerInfo)) {
        return true;
    }
    CWinApp *app = AfxGetApp();
    return app != nullptr && app->OnCmdMsg(nID, code, pCmdUI, pHandlerInfo);
}

bool CFrameWnd::IsCommandEnabled(UINT nID) {
    CCmdUI state(nID);
    state.DoUpdate(this);
    return state.IsEnabled();
}

bool CFrameWnd::SendCommand(UINT nID) {
    // A command that its update handlers disable is not carried out, whichever way it came.
    if (!IsCommandEnabled(nID)) {
        return false;
    }
    return OnCmdMsg(nID, CommandCode::Command, nullptr, nullptr);
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
    m_dwDockStyle = dwDockStyle;
}

void CFrameWnd::DockControlBar(CControlBar *, UINT, const CRect *) {
    // Qt's main window docks its bars itself; the toolbar starts along the top.
}

void CFrameWnd::RecalcLayout(bool) {
    if (QWidget *widget = GetWidget(); widget->layout() != nullptr) {
        widget->layout()->activate();
    }
}
