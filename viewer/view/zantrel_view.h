// The image view: the document's image at natural size over a hatched background,
// painted through an off-screen bitmap, scrolled, its frame fitted to a new image; and
// the printed page. Zoom changes only the scale on screen: a new window shows the image
// at 100 %, and printing and the hatch are the same at every scale.
#ifndef TRIMORA_VIEWER_ZANTREL_VIEW_H
#define TRIMORA_VIEWER_ZANTREL_VIEW_H

#include <QImage>

#include "afxwin.h"

class CxImage;
class CZantrelDoc;
class QPainter;
class QWheelEvent;

class CZantrelView : public CScrollView {
    DECLARE_DYNCREATE(CZantrelView)

  public:
    CZantrelView();
    ~CZantrelView() override;

    CZantrelDoc *GetDocument() const;

    void OnUpdate(CView *pSender, long lHint, CObject *pHint) override;
    void OnDraw(CDC *pDC) override;
    bool OnPreparePrinting(CPrintInfo *pInfo) override;
    void OnBeginPrinting(CDC *pDC, CPrintInfo *pInfo) override;
    void OnEndPrinting(CDC *pDC, CPrintInfo *pInfo) override;

    // ----- zoom -----
    // A fixed scale, or one that follows the window's size and the page's.
    enum class ZoomMode { Scale, FitPage, FitWidth };
    double GetZoom() const { return m_zoom; }
    ZoomMode GetZoomMode() const { return m_zoomMode; }
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomActual();
    void OnFitPage();
    void OnFitWidth();
    void OnUpdateZoomIn(CCmdUI *pCmdUI);
    void OnUpdateZoomOut(CCmdUI *pCmdUI);
    void OnUpdateZoomActual(CCmdUI *pCmdUI);
    void OnUpdateFitPage(CCmdUI *pCmdUI);
    void OnUpdateFitWidth(CCmdUI *pCmdUI);
    void OnUpdateIndicatorZoom(CCmdUI *pCmdUI);

    CBrush m_hatchBrush;

  protected:
    QRect ClientArea() const override;
    // Ctrl with the wheel zooms about the pointer; the wheel alone scrolls.
    void wheelEvent(QWheelEvent *event) override;
    // A fitted scale follows the window's size.
    void resizeEvent(QResizeEvent *event) override;

  private:
    void DrawOnScreen(CDC *pDC);
    void DrawImage(QPainter &painter, const CxImage &image);
    void FitFrameToImage();
    const CxImage *ShownImage() const;
    // Sets the scale, keeping the document point under `anchor` (viewport pixels) where
    // it is.
    void SetZoom(double zoom, ZoomMode mode, QPoint anchor);
    void SetZoom(double zoom, ZoomMode mode);
    // The scale that the fitting mode asks for now; the current scale for a fixed one.
    double ModeZoom() const;
    void SetScrollSizesToImage();

    double m_zoom = 1.0;
    ZoomMode m_zoomMode = ZoomMode::Scale;
    // The image as drawn at a scale other than 100 %: smoothed down when smaller, in
    // screen colours at its own size when larger (scaled as it is drawn). Made once per
    // image and scale, not on every paint.
    QImage m_zoomPicture;
    double m_zoomPictureScale = 0;
    int m_wheelZoomDelta = 0;

    DECLARE_MESSAGE_MAP()
};

#endif
