// The device context: a thin wrapper of a QPainter on a paint device (a window, an
// off-screen image or a printer) with the operations the view's painting and printing
// call. Coordinates follow the platform's MM_TEXT mapping: one logical unit is one device
// pixel and device = logical - window origin + viewport origin.
#ifndef TRIMORA_AFX_DC_H
#define TRIMORA_AFX_DC_H

#include <memory>

#include <QPainter>

#include "afx_gdi.h"
#include "afx_types.h"

class QPaintDevice;

inline constexpr int MM_TEXT = 1;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr DWORD SRCCOPY = 0x00CC0020;

class CDC {
  public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC &) = delete;
    CDC &operator=(const CDC &) = delete;

    // Starts painting on `device`; `deviceClip` is the part to be drawn, in device pixels
    // (the whole device when empty). A DC on a printer reports IsPrinting.
    bool Attach(QPaintDevice *device, const QRect &deviceClip = QRect(), bool printing = false);
    // Ends painting; the device is left as drawn.
    void Detach();
    // A memory DC: it draws into whatever bitmap is selected into it.
    bool CreateCompatibleDC(CDC *pDC);
    bool DeleteDC();
    // Selects a bitmap into a memory DC; gives the previously selected one (the DC's own
    // one-pixel bitmap at first).
    CBitmap *SelectObject(CBitmap *pBitmap);
    // Selects the brush that FillRect uses when given none; gives the previous one.
    CBrush *SelectObject(CBrush *pBrush);

    QPainter *GetPainter() { return m_painter.get(); }
    QPaintDevice *GetDevice() const { return m_pDevice; }
    bool IsPrinting() const { return m_bPrinting; }
    int GetDeviceCaps(int index) const;

    // ----- coordinates -----
    int GetMapMode() const { return m_nMapMode; }
    int SetMapMode(int mode);
    CPoint GetWindowOrg() const { return m_windowOrg; }
    CPoint SetWindowOrg(int x, int y);
    CPoint SetWindowOrg(CPoint point) { return SetWindowOrg(point.x, point.y); }
    CPoint GetViewportOrg() const { return m_viewportOrg; }
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(CPoint point) { return SetViewportOrg(point.x, point.y); }
    void LPtoDP(CPoint *points, int count = 1) const;
    void LPtoDP(CRect *rect) const;
    void DPtoLP(CPoint *points, int count = 1) const;
    void DPtoLP(CRect *rect) const;
    // The part being drawn, in logical coordinates.
    int GetClipBox(CRect *rect) const;

    // ----- brushes and colours -----
    // The point, in device pixels, at which brush patterns start.
    CPoint SetBrushOrg(int x, int y);
    CPoint GetBrushOrg() const { return m_brushOrg; }
    COLORREF GetBkColor() const { return m_bkColour; }
    COLORREF SetBkColor(COLORREF colour);

    // ----- drawing (logical coordinates) -----
    void FillRect(const CRect *rect, CBrush *pBrush);
    // Fills with a plain colour and leaves it as the background colour.
    void FillSolidRect(const CRect *rect, COLORREF colour);
    // Copies w × h pixels from `pSrcDC` at (xSrc, ySrc) to (x, y); only SRCCOPY.
    bool BitBlt(int x, int y, int width, int height, CDC *pSrcDC, int xSrc, int ySrc, DWORD rop);

  protected:
    void ApplyTransform();

  private:
    bool BeginOn(QPaintDevice *device);

    std::unique_ptr<QPainter> m_painter;
    QPaintDevice *m_pDevice = nullptr;
    QRect m_deviceClip;
    bool m_bPrinting = false;
    bool m_bMemoryDC = false;
    int m_nMapMode = MM_TEXT;
    CPoint m_windowOrg;
    CPoint m_viewportOrg;
    CPoint m_brushOrg;
    COLORREF m_bkColour = RGB(255, 255, 255);
    CBitmap m_stockBitmap;
    CBitmap *m_pBitmap = nullptr;
    CBrush m_stockBrush;
    CBrush *m_pBrush = nullptr;
};

// The DC of one paint of a window: painting is limited to the part being repainted.
class CPaintDC : public CDC {
  public:
    CPaintDC(QPaintDevice *device, const QRect &updateRect, COLORREF background);
};

#endif
