// The image view: the document's image at natural size over a hatched background,
// painted through an off-screen bitmap, scrolled, its frame fitted to a new image; and
// the printed page.
#ifndef TRIMORA_VIEWER_ZANTREL_VIEW_H
#define TRIMORA_VIEWER_ZANTREL_VIEW_H

#include "afxwin.h"

class CZantrelDoc;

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

    CBrush m_hatchBrush;

  protected:
    QRect ClientArea() const override;

  private:
    void DrawOnScreen(CDC *pDC);
    void FitFrameToImage();

    DECLARE_MESSAGE_MAP()
};

#endif
