// Views: the window that shows a document. A view paints through OnDraw on a CDC that
// OnPrepareDC has set up, receives the document's update hints, passes commands it does
// not handle to its document, and runs the print loop for the print commands.
#ifndef TRIMORA_AFX_VIEW_H
#define TRIMORA_AFX_VIEW_H

#include <memory>

#include <QAbstractScrollArea>

#include "afx_wnd.h"

class CDC;
class CDocument;
class QPrinter;

// One print job's settings and progress.
struct CPrintInfo {
    CPrintInfo();
    ~CPrintInfo();
    void SetMinPage(UINT nMinPage) { m_nMinPage = nMinPage; }
    void SetMaxPage(UINT nMaxPage) { m_nMaxPage = nMaxPage; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }

    // Printing without the print dialog, to the default printer or the one set up for
    // the application (a print-to request).
    bool m_bDirect = false;
    bool m_bPreview = false;
    bool m_bContinuePrinting = true;
    UINT m_nCurPage = 1;
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;
    CRect m_rectDraw;
    // The printer, set up by DoPreparePrinting.
    std::unique_ptr<QPrinter> m_pPrinter;
};

class CView : public QAbstractScrollArea, public CWnd {
  public:
    CView();
    ~CView() override;

    QWidget *GetWidget() const override { return const_cast<CView *>(this); }
    CDocument *GetDocument() const { return m_pDocument; }

    // Made by the frame: puts the view in `pParent` and joins the context's document.
    virtual bool Create(QWidget *pParent, CDocument *pDocument);

    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView *pSender, long lHint, CObject *pHint);
    virtual void OnDraw(CDC *pDC) = 0;
    virtual void OnPrepareDC(CDC *pDC, CPrintInfo *pInfo = nullptr);
    virtual void OnActivateView(bool bActivate, CView *pActivateView, CView *pDeactiveView);

    bool OnCmdMsg(UINT nID, CommandCode code, CCmdUI *pCmdUI,
                  AFX_CMDHANDLERINFO *pHandlerInfo) override;

    // ----- printing -----
    // The print command: the print dialog, then the print loop.
    void OnFilePrint();
    // The same without the dialog.
    void OnFilePrintDirect();
    virtual bool OnPreparePrinting(CPrintInfo *pInfo);
    // Sets up the printer: the print dialog, or for a direct job the application's printer;
    // false when the user cancels or the printer cannot be used (after saying why).
    bool DoPreparePrinting(CPrintInfo *pInfo);
    virtual void OnBeginPrinting(CDC *pDC, CPrintInfo *pInfo);
    virtual void OnPrint(CDC *pDC, CPrintInfo *pInfo);
    virtual void OnEndPrinting(CDC *pDC, CPrintInfo *pInfo);

  protected:
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    // Paints the part `deviceRect` of the viewport through OnPrepareDC and OnDraw.
    virtual void PaintViewport(const QRect &deviceRect);

    CDocument *m_pDocument = nullptr;

  private:
    void RunPrintJob(bool bDirect);
    friend class CDocument;
};

#endif
