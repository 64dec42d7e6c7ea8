// The scroll view: scroll bars over a document of a given size, with the viewport shifted
// by the scroll position when painting.
#include "afx_scrollview.h"

#include <algorithm>

#include <QResizeEvent>
#include <QScrollBar>

#include "afx_dc.h"

const CSize CScrollView::sizeDefault{0, 0};

CScrollView::CScrollView() {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_nMapMode = MM_TEXT;
    // A page step (a click in a bar's trough, PageUp, PageDown) moves by the page size
    // given to SetScrollSizes, by default a tenth of the document. Qt's own page step
    // stays the client size, since it also sets the thumb's length; the step is put
    // right after Qt has moved the slider and before the value is taken.
    for (QScrollBar *bar : {horizontalScrollBar(), verticalScrollBar()}) {
        const bool vertical = bar == verticalScrollBar();
        QObject::connect(bar, &QAbstractSlider::actionTriggered, this,
                         [this, bar, vertical](int action) {
                             const int page = std::max(1, vertical ? m_pageSize.cy : m_pageSize.cx);
                             if (action == QAbstractSlider::SliderPageStepAdd) {
                                 bar->setSliderPosition(bar->value() + page);
                             } else if (action == QAbstractSlider::SliderPageStepSub) {
                                 bar->setSliderPosition(bar->value() - page);
                             }
                         });
    }
}

void CScrollView::SetScrollSizes(int nMapMode, CSize sizeTotal, const CSize &sizePage,
                                 const CSize &sizeLine) {
    m_nMapMode = nMapMode;
    m_totalLog = sizeTotal;
    m_pageSize = sizePage == sizeDefault ? CSize(sizeTotal.cx / 10, sizeTotal.cy / 10) : sizePage;
    m_lineSize = sizeLine == sizeDefault ? CSize(m_pageSize.cx / 10, m_pageSize.cy / 10) : sizeLine;
    UpdateBars();
}

CPoint CScrollView::GetScrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CScrollView::ScrollToPosition(CPoint pt) {
    horizontalScrollBar()->setValue(pt.x);
    verticalScrollBar()->setValue(pt.y);
}

void CScrollView::OnPrepareDC(CDC *pDC, CPrintInfo *pInfo) {
    pDC->SetMapMode(m_nMapMode);
    if (!pDC->IsPrinting()) {
        const CPoint position = GetScrollPosition();
        pDC->SetViewportOrg(-position.x, -position.y);
    }
    CView::OnPrepareDC(pDC, pInfo);
}

void CScrollView::UpdateBars() {
    // The viewport is smaller while the bars show; judged by it alone, bars once shown
    // would stay after the view grew large enough for the whole picture. So first: does
    // the picture fit the view without bars?
    const QSize whole = maximumViewportSize();
    const bool fits = m_totalLog.cx <= whole.width() && m_totalLog.cy <= whole.height();
    const QSize client = fits ? whole : viewport()->size();
    QScrollBar *horizontal = horizontalScrollBar();
    QScrollBar *vertical = verticalScrollBar();
    horizontal->setRange(0, std::max(0, m_totalLog.cx - client.width()));
    vertical->setRange(0, std::max(0, m_totalLog.cy - client.height()));
    // Qt's page step is the part of the document in sight, which sizes the thumb.
    horizontal->setPageStep(std::max(1, client.width()));
    vertical->setPageStep(std::max(1, client.height()));
    horizontal->setSingleStep(std::max(1, m_lineSize.cx));
    vertical->setSingleStep(std::max(1, m_lineSize.cy));
}

void CScrollView::resizeEvent(QResizeEvent *event) {
    CView::resizeEvent(event);
    UpdateBars();
}

void CScrollView::scrollContentsBy(int dx, int dy) {
    // Moves what is already shown; only the uncovered strip is painted.
    viewport()->scroll(dx, dy);
}
