// The scrolling view: a document area of a given total size, scrolled by the scroll bars,
// the wheel and the keyboard. Logical coordinates are document coordinates; OnPrepareDC
// shifts the viewport by the scroll position, and scrolling moves the pixels already
// shown so that only the uncovered strip is painted.
#ifndef TRIMORA_AFX_SCROLLVIEW_H
#define TRIMORA_AFX_SCROLLVIEW_H

#include "afx_view.h"

class CScrollView : public CView {
  public:
    // Page and line steps computed from the total size (a tenth, and a tenth of that).
    static const CSize sizeDefault;

    CScrollView();

    void SetScrollSizes(int nMapMode, CSize sizeTotal, const CSize &sizePage = sizeDefault,
                        const CSize &sizeLine = sizeDefault);
    CSize GetTotalSize() const { return m_totalLog; }
    int GetMapMode() const { return m_nMapMode; }
    CPoint GetScrollPosition() const;
    void ScrollToPosition(CPoint pt);

    void OnPrepareDC(CDC *pDC, CPrintInfo *pInfo = nullptr) override;

  protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void UpdateBars();

  private:
    int m_nMapMode = 0;
    CSize m_totalLog;
    CSize m_pageSize;
    CSize m_lineSize;
};

#endif
