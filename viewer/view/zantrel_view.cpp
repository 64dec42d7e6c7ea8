// Painting and printing of the image view.
#include "zantrel_view.h"

#include "zantrel_doc.h"

IMPLEMENT_DYNCREATE(CZantrelView)

BEGIN_MESSAGE_MAP(CZantrelView, CScrollView)
ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrintDirect)
END_MESSAGE_MAP()

CZantrelView::CZantrelView() {
    SetScrollSizes(MM_TEXT, CSize(0, 0));
}

CZantrelView::~CZantrelView() = default;

CZantrelDoc *CZantrelView::GetDocument() const {
    return static_cast<CZantrelDoc *>(CView::GetDocument());
}

void CZantrelView::OnDraw(CDC *pDC) {
    CRect area;
    pDC->GetClipBox(&area);
    pDC->FillSolidRect(&area, pDC->GetBkColor());
}
