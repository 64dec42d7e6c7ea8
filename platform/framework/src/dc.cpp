// The device context over a QPainter: origins, conversions, fills and block transfer.
#include "afx_dc.h"

#include <QPaintDevice>

namespace {

QColor ToQColor(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

} // namespace

CDC::~CDC() {
    DeleteDC();
}

bool CDC::BeginOn(QPaintDevice *device) {
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(device)) {
        m_painter.reset();
        return false;
    }
    m_pDevice = device;
    ApplyTransform();
    return true;
}

bool CDC::Attach(QPaintDevice *device, const QRect &deviceClip, bool printing) {
    Detach();
    m_bPrinting = printing;
    m_deviceClip =
        deviceClip.isEmpty() ? QRect(0, 0, device->width(), device->height()) : deviceClip;
    return BeginOn(device);
}

void CDC::Detach() {
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
    m_pDevice = nullptr;
}

bool CDC::CreateCompatibleDC(CDC *) {
    Detach();
    m_bMemoryDC = true;
    m_stockBitmap.CreateCompatibleBitmap(this, 1, 1);
    m_pBitmap = &m_stockBitmap;
    m_deviceClip = QRect(0, 0, 1, 1);
    return BeginOn(&m_stockBitmap.Image());
}

bool CDC::DeleteDC() {
    Detach();
    m_bMemoryDC = false;
    m_pBitmap = nullptr;
    return true;
}

CBitmap *CDC::SelectObject(CBitmap *pBitmap) {
    if (!m_bMemoryDC || pBitmap == nullptr || !pBitmap->IsValid()) {
        return nullptr;
    }
    CBitmap *previous = m_pBitmap;
    if (m_painter) {
        m_painter->end();
        m_painter.reset();
    }
    m_pBitmap = pBitmap;
    m_deviceClip = QRect(QPoint(0, 0), pBitmap->Image().size());
    BeginOn(&pBitmap->Image());
    return previous;
}

CBrush *CDC::SelectObject(CBrush *pBrush) {
    CBrush *previous = m_pBrush != nullptr ? m_pBrush : &m_stockBrush;
    m_pBrush = pBrush;
    return previous;
}

int CDC::GetDeviceCaps(int index) const {
    if (m_pDevice == nullptr) {
        return 0;
    }
    switch (index) {
    case LOGPIXELSX:
        return m_pDevice->logicalDpiX();
    case LOGPIXELSY:
        return m_pDevice->logicalDpiY();
    case HORZRES:
        return m_pDevice->width();
    case VERTRES:
        return m_pDevice->height();
    default:
        return 0;
    }
}

int CDC::SetMapMode(int mode) {
    // Only one logical unit per device pixel is ever asked for.
    const int previous = m_nMapMode;
    m_nMapMode = mode;
    return previous;
}

CPoint CDC::SetWindowOrg(int x, int y) {
    const CPoint previous = m_windowOrg;
    m_windowOrg = {x, y};
    ApplyTransform();
    return previous;
}

CPoint CDC::SetViewportOrg(int x, int y) {
    const CPoint previous = m_viewportOrg;
    m_viewportOrg = {x, y};
    ApplyTransform();
    return previous;
}

void CDC::ApplyTransform() {
    if (m_painter) {
        m_painter->resetTransform();
        m_painter->translate(m_viewportOrg.x - m_windowOrg.x, m_viewportOrg.y - m_windowOrg.y);
        m_painter->setBrushOrigin(m_brushOrg.x - (m_viewportOrg.x - m_windowOrg.x),
                                  m_brushOrg.y - (m_viewportOrg.y - m_windowOrg.y));
    }
}

void CDC::LPtoDP(CPoint *points, int count) const {
    for (int i = 0; i < count; ++i) {
        points[i].x += m_viewportOrg.x - m_windowOrg.x;
        points[i].y += m_viewportOrg.y - m_windowOrg.y;
    }
}

void CDC::LPtoDP(CRect *rect) const {
    CPoint corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    LPtoDP(corners, 2);
    *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void CDC::DPtoLP(CPoint *points, int count) const {
    for (int i = 0; i < count; ++i) {
        points[i].x -= m_viewportOrg.x - m_windowOrg.x;
        points[i].y -= m_viewportOrg.y - m_windowOrg.y;
    }
}

void CDC::DPtoLP(CRect *rect) const {
    CPoint corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    DPtoLP(corners, 2);
    *rect = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

int CDC::GetClipBox(CRect *rect) const {
    *rect = CRect::FromQRect(m_deviceClip);
    DPtoLP(rect);
    return rect->IsRectEmpty() ? 1 : 2;
}

CPoint CDC::SetBrushOrg(int x, int y) {
    const CPoint previous = m_brushOrg;
    m_brushOrg = {x, y};
    ApplyTransform();
    return previous;
}

COLORREF CDC::SetBkColor(COLORREF colour) {
    const COLORREF previous = m_bkColour;
    m_bkColour = colour;
    return previous;
}

void CDC::FillRect(const CRect *rect, CBrush *pBrush) {
    if (!m_painter || pBrush == nullptr || !pBrush->IsValid()) {
        return;
    }
    // A hatched brush records its style and colour only: Qt's patterns do not draw the
    // platform's hatches pixel for pixel, so whoever uses one draws its pattern itself.
    if (!pBrush->IsHatched()) {
        m_painter->fillRect(rect->ToQRect(), ToQColor(pBrush->GetColor()));
    }
}

void CDC::FillSolidRect(const CRect *rect, COLORREF colour) {
    SetBkColor(colour);
    if (m_painter) {
        m_painter->fillRect(rect->ToQRect(), ToQColor(colour));
    }
}

bool CDC::BitBlt(int x, int y, int width, int height, CDC *pSrcDC, int xSrc, int ySrc, DWORD rop) {
    if (!m_painter || pSrcDC == nullptr || rop != SRCCOPY || pSrcDC->m_pBitmap == nullptr) {
        return false;
    }
    CPoint source{xSrc, ySrc};
    pSrcDC->LPtoDP(&source);
    const QPainter::CompositionMode mode = m_painter->compositionMode();
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->drawImage(QRect(x, y, width, height), pSrcDC->m_pBitmap->Image(),
                         QRect(source.x, source.y, width, height));
    m_painter->setCompositionMode(mode);
    return true;
}

CPaintDC::CPaintDC(QPaintDevice *device, const QRect &updateRect, COLORREF background) {
    SetBkColor(background);
    Attach(device, updateRect, false);
}
