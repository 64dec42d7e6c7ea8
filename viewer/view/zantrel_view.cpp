// Painting, updating, frame fitting and printing of the image view.
#include "zantrel_view.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "back_buffer_dc.h"
#include "frame_fitting.h"
#include "hatch_fill.h"
#include "printed_page.h"
#include "resource.h"
#include "ximage.h"
#include "zantrel_doc.h"
#include "zoom_steps.h"

IMPLEMENT_DYNCREATE(CZantrelView)

BEGIN_MESSAGE_MAP(CZantrelView, CScrollView)
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrintDirect)
// zoom
ON_COMMAND(ID_VIEW_ZOOM_IN, &CZantrelView::OnZoomIn)
ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_IN, &CZantrelView::OnUpdateZoomIn)
ON_COMMAND(ID_VIEW_ZOOM_OUT, &CZantrelView::OnZoomOut)
ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_OUT, &CZantrelView::OnUpdateZoomOut)
ON_COMMAND(ID_VIEW_ZOOM_ACTUAL, &CZantrelView::OnZoomActual)
ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_ACTUAL, &CZantrelView::OnUpdateZoomActual)
ON_COMMAND(ID_VIEW_FIT_PAGE, &CZantrelView::OnFitPage)
ON_UPDATE_COMMAND_UI(ID_VIEW_FIT_PAGE, &CZantrelView::OnUpdateFitPage)
ON_COMMAND(ID_VIEW_FIT_WIDTH, &CZantrelView::OnFitWidth)
ON_UPDATE_COMMAND_UI(ID_VIEW_FIT_WIDTH, &CZantrelView::OnUpdateFitWidth)
ON_UPDATE_COMMAND_UI(ID_INDICATOR_ZOOM, &CZantrelView::OnUpdateIndicatorZoom)
END_MESSAGE_MAP()

CZantrelView::CZantrelView() {
    m_hatchBrush.CreateHatchBrush(HS_DIAGCROSS, RGB(191, 191, 191));
    SetScrollSizes(MM_TEXT, CSize(0, 0));
}

CZantrelView::~CZantrelView() {
    m_hatchBrush.DeleteObject();
}

CZantrelDoc *CZantrelView::GetDocument() const {
    return static_cast<CZantrelDoc *>(CView::GetDocument());
}

QRect CZantrelView::ClientArea() const {
    return viewport()->rect();
}

const CxImage *CZantrelView::ShownImage() const {
    const CZantrelDoc *doc = GetDocument();
    return doc != nullptr ? doc->m_pImage : nullptr;
}

void CZantrelView::OnUpdate(CView *pSender, long lHint, CObject *pHint) {
    const CxImage *image = ShownImage();
    if (lHint == HINT_NEW_IMAGE || lHint == HINT_NEW_PAGE) {
        m_zoomPicture = QImage(); // drawn from the image before
        m_zoomPictureScale = 0;
    }
    if (image != nullptr) {
        if (lHint == HINT_NEW_PAGE) {
            // Another page: a fitted scale fits it, and it is seen from its top.
            m_zoom = ModeZoom();
            SetScrollSizesToImage();
            ScrollToPosition(CPoint(0, 0));
        } else {
            SetScrollSizesToImage();
        }
        if (lHint == HINT_NEW_IMAGE) {
            FitFrameToImage();
        }
    }
    CScrollView::OnUpdate(pSender, lHint, pHint);
}

void CZantrelView::SetScrollSizesToImage() {
    const CxImage *image = ShownImage();
    if (image == nullptr) {
        return;
    }
    const QSize natural(static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
    const QSize zoomed = m_zoom == 1.0 ? natural : ZoomedSize(natural, m_zoom);
    SetScrollSizes(MM_TEXT, CSize(zoomed.width(), zoomed.height()));
}

void CZantrelView::FitFrameToImage() {
    CFrameWnd *child = GetParentFrame();
    auto *main = dynamic_cast<CMDIFrameWnd *>(AfxGetMainWnd());
    const CxImage *image = GetDocument()->m_pImage;
    if (child == nullptr || main == nullptr || image == nullptr) {
        return;
    }
    CRect childClient, mdiArea, childWindow;
    child->GetClientRect(&childClient);
    main->GetMDIClientRect(&mdiArea);
    child->GetWindowRect(&childWindow);
    FrameFitGeometry geometry;
    geometry.childClient = childClient.ToQRect();
    geometry.mdiArea = mdiArea.ToQRect();
    geometry.childWindow = childWindow.ToQRect();
    geometry.imageWidth = image->GetWidth();
    geometry.imageHeight = image->GetHeight();
    geometry.minimumFrame = child->GetMinTrackSize();
    geometry.horizontalBarHeight = horizontalScrollBar()->sizeHint().height();
    geometry.verticalBarWidth = verticalScrollBar()->sizeHint().width();
    geometry.iconic = child->IsIconic();
    geometry.zoomed = child->IsZoomed();
    if (const std::optional<QSize> size = FittedFrameSize(geometry)) {
        child->SetWindowPos(nullptr, 0, 0, size->width(), size->height(),
                            SWP_NOMOVE | SWP_NOZORDER);
    }
}

void CZantrelView::OnDraw(CDC *pDC) {
    if (pDC->IsPrinting()) {
        const CZantrelDoc *doc = GetDocument();
        DrawPrintedPage(*pDC->GetPainter(), doc != nullptr ? doc->m_pImage : nullptr,
                        pDC->GetDeviceCaps(LOGPIXELSX), pDC->GetDeviceCaps(LOGPIXELSY));
        return;
    }
    DrawOnScreen(pDC);
}

void CZantrelView::DrawOnScreen(CDC *pDC) {
    CRect area;
    pDC->GetClipBox(&area);
    auto backBuffer = std::make_unique<CBackBufferDC>(pDC, area);
    if (m_hatchBrush.IsValid() && backBuffer->GetPainter() != nullptr) {
        CRect client;
        GetClientRect(&client);
        const CSize total = GetTotalSize();
        const QRect fill =
            HatchFillRect(QSize(client.Width(), client.Height()), QSize(total.cx, total.cy));
        m_hatchBrush.UnrealizeObject();
        // The pattern is tied to the image's top-left corner, wherever the repainted
        // strip lies and however far the view is scrolled.
        CPoint origin(0, 0);
        backBuffer->LPtoDP(&origin);
        const QPoint brushOrigin = HatchBrushOrigin(QPoint(origin.x, origin.y));
        backBuffer->SetBrushOrg(brushOrigin.x(), brushOrigin.y());
        const COLORREF background = backBuffer->GetBkColor();
        FillDiagCrossHatch(
            *backBuffer->GetPainter(), fill,
            QColor(GetRValue(background), GetGValue(background), GetBValue(background)),
            brushOrigin);
    }
    const CxImage *image = ShownImage();
    if (image != nullptr && backBuffer->GetPainter() != nullptr) {
        DrawImage(*backBuffer->GetPainter(), *image);
    }
    backBuffer.reset(); // copies the area to the window
}

void CZantrelView::DrawImage(QPainter &painter, const CxImage &image) {
    if (m_zoom == 1.0) {
        image.Draw(&painter, 0, 0, -1, -1);
        return;
    }
    const QSize natural(static_cast<int>(image.GetWidth()), static_cast<int>(image.GetHeight()));
    const QSize zoomed = ZoomedSize(natural, m_zoom);
    const bool smaller = m_zoom < 1.0;
    if (m_zoomPicture.isNull() || m_zoomPictureScale != (smaller ? m_zoom : 1.0)) {
        // The image in screen colours, its transparency kept, once per image and scale.
        QImage picture(natural, image.IsTransparent() ? QImage::Format_ARGB32_Premultiplied
                                                      : QImage::Format_RGB32);
        if (picture.isNull()) {
            return; // no memory for it: the hatch alone
        }
        picture.fill(Qt::transparent);
        {
            QPainter onPicture(&picture);
            image.Draw(&onPicture, 0, 0, -1, -1);
        }
        // Smaller: every pixel of the image counts towards what shows, so thin strokes of
        // a 1-bit page stay as grey instead of dropping out between the sampled pixels.
        m_zoomPicture =
            smaller ? picture.scaled(zoomed, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    : picture;
        m_zoomPictureScale = smaller ? m_zoom : 1.0;
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Larger by a whole factor: each pixel of the image becomes an even block, as a pixel
    // viewer shows it. By any other factor blocks would come out unevenly, one row or
    // column wider than the next, which makes type look jagged: those are interpolated.
    const bool whole = !smaller && m_zoom == std::floor(m_zoom);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !smaller && !whole);
    painter.drawImage(QRect(QPoint(0, 0), zoomed), m_zoomPicture);
    painter.restore();
}

bool CZantrelView::OnPreparePrinting(CPrintInfo *pInfo) {
    return DoPreparePrinting(pInfo);
}

void CZantrelView::OnBeginPrinting(CDC *, CPrintInfo *) {}

void CZantrelView::OnEndPrinting(CDC *, CPrintInfo *) {}

// ----- zoom -----

double CZantrelView::ModeZoom() const {
    const CxImage *image = ShownImage();
    if (image == nullptr || m_zoomMode == ZoomMode::Scale) {
        return m_zoom;
    }
    const QSize natural(static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
    // The room with no scroll bar: a fitted page needs none.
    const QSize area = maximumViewportSize();
    return m_zoomMode == ZoomMode::FitPage
               ? FitPageZoom(natural, area)
               : FitWidthZoom(natural, area, verticalScrollBar()->sizeHint().width());
}

void CZantrelView::SetZoom(double zoom, ZoomMode mode) {
    SetZoom(zoom, mode, viewport()->rect().center());
}

void CZantrelView::SetZoom(double zoom, ZoomMode mode, QPoint anchor) {
    m_zoomMode = mode;
    if (mode != ZoomMode::Scale) {
        zoom = ModeZoom();
    }
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == m_zoom) {
        return;
    }
    // The document point under the anchor, in image pixels.
    const CPoint scrolled = GetScrollPosition();
    const double x = (scrolled.x + anchor.x()) / m_zoom;
    const double y = (scrolled.y + anchor.y()) / m_zoom;
    m_zoom = zoom;
    SetScrollSizesToImage();
    ScrollToPosition(CPoint(static_cast<int>(std::lround(x * m_zoom - anchor.x())),
                            static_cast<int>(std::lround(y * m_zoom - anchor.y()))));
    viewport()->update();
}

void CZantrelView::OnZoomIn() {
    SetZoom(ZoomStepIn(m_zoom), ZoomMode::Scale);
}

void CZantrelView::OnZoomOut() {
    SetZoom(ZoomStepOut(m_zoom), ZoomMode::Scale);
}

void CZantrelView::OnZoomActual() {
    SetZoom(1.0, ZoomMode::Scale);
}

void CZantrelView::OnFitPage() {
    SetZoom(m_zoom, ZoomMode::FitPage);
}

void CZantrelView::OnFitWidth() {
    SetZoom(m_zoom, ZoomMode::FitWidth);
}

void CZantrelView::OnUpdateZoomIn(CCmdUI *pCmdUI) {
    pCmdUI->Enable(ShownImage() != nullptr && ZoomStepIn(m_zoom) != m_zoom);
}

void CZantrelView::OnUpdateZoomOut(CCmdUI *pCmdUI) {
    pCmdUI->Enable(ShownImage() != nullptr && ZoomStepOut(m_zoom) != m_zoom);
}

void CZantrelView::OnUpdateZoomActual(CCmdUI *pCmdUI) {
    pCmdUI->Enable(ShownImage() != nullptr);
    pCmdUI->SetCheck(m_zoomMode == ZoomMode::Scale && m_zoom == 1.0 ? 1 : 0);
}

void CZantrelView::OnUpdateFitPage(CCmdUI *pCmdUI) {
    pCmdUI->Enable(ShownImage() != nullptr);
    pCmdUI->SetCheck(m_zoomMode == ZoomMode::FitPage ? 1 : 0);
}

void CZantrelView::OnUpdateFitWidth(CCmdUI *pCmdUI) {
    pCmdUI->Enable(ShownImage() != nullptr);
    pCmdUI->SetCheck(m_zoomMode == ZoomMode::FitWidth ? 1 : 0);
}

void CZantrelView::OnUpdateIndicatorZoom(CCmdUI *pCmdUI) {
    const QString text = ShownImage() != nullptr ? ZoomText(m_zoom) : QString();
    pCmdUI->Enable(true);
    pCmdUI->SetText(text.toUtf8().constData());
}

void CZantrelView::wheelEvent(QWheelEvent *event) {
    if ((event->modifiers() & Qt::ControlModifier) == 0 || ShownImage() == nullptr) {
        CScrollView::wheelEvent(event);
        return;
    }
    // One notch is one step; a touchpad's small deltas add up to one.
    m_wheelZoomDelta += event->angleDelta().y();
    const QPoint anchor = event->position().toPoint();
    while (m_wheelZoomDelta >= 120) {
        m_wheelZoomDelta -= 120;
        SetZoom(ZoomStepIn(m_zoom), ZoomMode::Scale, anchor);
    }
    while (m_wheelZoomDelta <= -120) {
        m_wheelZoomDelta += 120;
        SetZoom(ZoomStepOut(m_zoom), ZoomMode::Scale, anchor);
    }
    event->accept();
}

void CZantrelView::resizeEvent(QResizeEvent *event) {
    CScrollView::resizeEvent(event);
    if (m_zoomMode != ZoomMode::Scale && ShownImage() != nullptr) {
        SetZoom(m_zoom, m_zoomMode, QPoint(0, 0));
    }
}
