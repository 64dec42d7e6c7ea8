// Painting, updating, frame fitting and printing of the image view.
#include "zantrel_view.h"

#include <memory>

#include <QScrollBar>

#include "back_buffer_dc.h"
#include "frame_fitting.h"
#include "hatch_fill.h"
#include "printed_page.h"
#include "ximage.h"
#include "zantrel_doc.h"

IMPLEMENT_DYNCREATE(CZantrelView)

BEGIN_MESSAGE_MAP(CZantrelView, CScrollView)
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrintDirect)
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

void CZantrelView::OnUpdate(CView *pSender, long lHint, CObject *pHint) {
    const CZantrelDoc *doc = GetDocument();
    const CxImage *image = doc != nullptr ? doc->m_pImage : nullptr;
    if (image != nullptr) {
        SetScrollSizes(MM_TEXT, CSize(static_cast<int>(image->GetWidth()),
                                      static_cast<int>(image->GetHeight())));
        if (lHint == HINT_NEW_IMAGE) {
            FitFrameToImage();
        }
    }
    CScrollView::OnUpdate(pSender, lHint, pHint);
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
    const CZantrelDoc *doc = GetDocument();
    if (doc != nullptr && doc->m_pImage != nullptr && backBuffer->GetPainter() != nullptr) {
        doc->m_pImage->Draw(backBuffer->GetPainter(), 0, 0, -1, -1);
    }
    backBuffer.reset(); // copies the area to the window
}

bool CZantrelView::OnPreparePrinting(CPrintInfo *pInfo) {
    return DoPreparePrinting(pInfo);
}

void CZantrelView::OnBeginPrinting(CDC *, CPrintInfo *) {}

void CZantrelView::OnEndPrinting(CDC *, CPrintInfo *) {}
