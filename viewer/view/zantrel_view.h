// The image view: the document's image at natural size over a hatched background.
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
    void OnDraw(CDC *pDC) override;

    DECLARE_MESSAGE_MAP()
};

#endif
