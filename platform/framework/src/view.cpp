// The view: painting through OnDraw, update hints, activation and the route to the
// document.
#include "afx_view.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPalette>

#include "afx_dc.h"
#include "afx_document.h"
#include "afx_frame.h"

CView::CView() {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // OnDraw paints every pixel of what it is asked for: Qt need not clear first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

CView::~CView() {
    if (CFrameWnd *frame = GetParentFrame(); frame != nullptr && frame->GetActiveView() == this) {
        frame->SetActiveView(nullptr);
    }
    if (m_pDocument != nullptr) {
        m_pDocument->RemoveView(this);
    }
}

bool CView::Create(QWidget *pParent, CDocument *pDocument) {
    setParent(pParent);
    if (pDocument != nullptr) {
        pDocument->AddView(this);
    }
    return true;
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView *, long, CObject *) {
    Invalidate();
}

void CView::OnPrepareDC(CDC *, CPrintInfo *) {}

void CView::OnActivateView(bool, CView *, CView *) {}

bool CView::OnCmdMsg(UINT nID, CommandCode code, CCmdUI *pCmdUI, AFX_CMDHANDLERINFO *pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, code, pCmdUI, pHandlerInfo)) {
        return true;
    }
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, code, pCmdUI, pHandlerInfo);
}

bool CView::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::Paint) {
        PaintViewport(static_cast<QPaintEvent *>(event)->rect());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CView::PaintViewport(const QRect &deviceRect) {
    const QColor base = viewport()->palette().color(QPalette::Base);
    CPaintDC dc(viewport(), deviceRect, RGB(base.red(), base.green(), base.blue()));
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::focusInEvent(QFocusEvent *event) {
    if (CFrameWnd *frame = GetParentFrame()) {
        frame->SetActiveView(this);
    }
    QAbstractScrollArea::focusInEvent(event);
}
