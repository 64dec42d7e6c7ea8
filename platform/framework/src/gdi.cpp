// Brushes and off-screen bitmaps.
#include "afx_gdi.h"

#include "afx_dc.h"

bool CBrush::CreateHatchBrush(int style, COLORREF colour) {
    if (style != HS_DIAGCROSS) {
        return false;
    }
    m_bValid = true;
    m_nHatchStyle = style;
    m_colour = colour;
    return true;
}

bool CBrush::CreateSolidBrush(COLORREF colour) {
    m_bValid = true;
    m_nHatchStyle = -1;
    m_colour = colour;
    return true;
}

bool CBrush::DeleteObject() {
    const bool was = m_bValid;
    m_bValid = false;
    return was;
}

bool CBitmap::CreateCompatibleBitmap(CDC *, int width, int height) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    m_image = QImage(width, height, QImage::Format_RGB32);
    return !m_image.isNull();
}

bool CBitmap::DeleteObject() {
    const bool was = !m_image.isNull();
    m_image = QImage();
    return was;
}
