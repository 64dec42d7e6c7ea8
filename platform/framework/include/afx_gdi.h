// Drawing objects held in the framework's wrappers: brushes (solid or hatched) and
// off-screen bitmaps. Objects used for one paint are made and freed within it.
#ifndef TRIMORA_AFX_GDI_H
#define TRIMORA_AFX_GDI_H

#include <QBrush>
#include <QImage>

#include "afx_types.h"

class CDC;

inline constexpr int HS_DIAGCROSS = 5;

class CBrush {
  public:
    CBrush() = default;
    // Hatched brush: `style` HS_DIAGCROSS, lines in `colour`. CDC::FillRect fills only
    // with solid brushes; the owner of a hatched one draws its pattern.
    bool CreateHatchBrush(int style, COLORREF colour);
    bool CreateSolidBrush(COLORREF colour);
    bool DeleteObject();
    // The platform needs this before a brush's origin changes; Qt brushes take the
    // origin from the painter, so it only reports success.
    bool UnrealizeObject() { return m_bValid; }

    bool IsValid() const { return m_bValid; }
    bool IsHatched() const { return m_nHatchStyle >= 0; }
    int GetHatchStyle() const { return m_nHatchStyle; }
    COLORREF GetColor() const { return m_colour; }

  private:
    bool m_bValid = false;
    int m_nHatchStyle = -1;
    COLORREF m_colour = 0;
};

class CBitmap {
  public:
    // A bitmap that a memory DC compatible with `pDC` can select: 32-bit, opaque.
    bool CreateCompatibleBitmap(CDC *pDC, int width, int height);
    bool DeleteObject();
    QImage &Image() { return m_image; }
    const QImage &Image() const { return m_image; }
    bool IsValid() const { return !m_image.isNull(); }

  private:
    QImage m_image;
};

#endif
