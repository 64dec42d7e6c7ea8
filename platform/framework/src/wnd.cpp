// The window operations over Qt widgets.
#include "afx_wnd.h"

#include <QAbstractScrollArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QWidget>

#include "afx_frame.h"
#include "afxres.h"

CWnd *AfxWndFromWidget(const QWidget *widget) {
    return dynamic_cast<CWnd *>(const_cast<QWidget *>(widget));
}

bool CWnd::PreCreateWindow(CREATESTRUCT &) {
    return true;
}

bool CWnd::ShowWindow(int nCmdShow) {
    QWidget *widget = GetWidget();
    const bool wasVisible = widget->isVisible();
    switch (nCmdShow) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_SHOWMINIMIZED:
        widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        widget->showMaximized();
        break;
    default:
        widget->show();
        break;
    }
    return wasVisible;
}

void CWnd::UpdateWindow() {
    GetWidget()->repaint();
}

bool CWnd::IsWindowVisible() const {
    return GetWidget()->isVisible();
}

QRect CWnd::ClientArea() const {
    return GetWidget()->rect();
}

void CWnd::GetClientRect(CRect *rect) const {
    const QRect area = ClientArea();
    *rect = {0, 0, area.width(), area.height()};
}

void CWnd::GetWindowRect(CRect *rect) const {
    const QWidget *widget = GetWidget();
    const QRect frame = widget->frameGeometry();
    const QPoint topLeft = widget->isWindow() || widget->parentWidget() == nullptr
                               ? frame.topLeft()
                               : widget->parentWidget()->mapToGlobal(frame.topLeft());
    *rect = {topLeft.x(), topLeft.y(), topLeft.x() + frame.width(), topLeft.y() + frame.height()};
}

bool CWnd::SetWindowPos(const CWnd *, int x, int y, int cx, int cy, UINT nFlags) {
    QWidget *widget = GetWidget();
    if ((nFlags & SWP_NOMOVE) == 0) {
        widget->move(x, y);
    }
    if ((nFlags & SWP_NOSIZE) == 0) {
        // The size asked for is the whole window's, borders and caption included.
        const QSize border = widget->frameGeometry().size() - widget->size();
        const QSize least = GetMinTrackSize();
        widget->resize(std::max(0, std::max(cx, least.width()) - border.width()),
                       std::max(0, std::max(cy, least.height()) - border.height()));
    }
    return true;
}

QSize CWnd::GetMinTrackSize() const {
    // Qt's document windows know the least size that still shows their caption's
    // buttons and a little of the title; the view inside asks for nothing more.
    const auto *child = qobject_cast<const QMdiSubWindow *>(GetWidget());
    if (child == nullptr) {
        return {};
    }
    return child->minimumSizeHint().expandedTo(child->minimumSize());
}

bool CWnd::IsIconic() const {
    return GetWidget()->isMinimized();
}

bool CWnd::IsZoomed() const {
    return GetWidget()->isMaximized();
}

void CWnd::Invalidate() {
    QWidget *widget = GetWidget();
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) {
        area->viewport()->update();
    } else {
        widget->update();
    }
}

bool CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags) {
    auto *area = qobject_cast<QAbstractScrollArea *>(GetWidget());
    if (area == nullptr) {
        return true;
    }
    const bool enable = nArrowFlags != ESB_DISABLE_BOTH;
    if (nSBFlags == SB_HORZ || nSBFlags == SB_BOTH) {
        area->horizontalScrollBar()->setEnabled(enable);
    }
    if (nSBFlags == SB_VERT || nSBFlags == SB_BOTH) {
        area->verticalScrollBar()->setEnabled(enable);
    }
    return true;
}

void CWnd::SetWindowText(const QString &text) {
    GetWidget()->setWindowTitle(text);
}

QString CWnd::GetWindowText() const {
    return GetWidget()->windowTitle();
}

CFrameWnd *CWnd::GetParentFrame() const {
    for (QWidget *widget = GetWidget()->parentWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        if (auto *frame = dynamic_cast<CFrameWnd *>(widget)) {
            return frame;
        }
    }
    return nullptr;
}
