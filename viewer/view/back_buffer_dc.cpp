// Composing a paint off screen and copying it to the window in one transfer.
#include "back_buffer_dc.h"

CBackBufferDC::CBackBufferDC(CDC *pTarget, const CRect &area) : m_pTarget(pTarget), m_area(area) {
    CreateCompatibleDC(pTarget);
    CRect device = area;
    pTarget->LPtoDP(&device);
    if (!m_bitmap.CreateCompatibleBitmap(pTarget, device.Width(), device.Height())) {
        return; // nothing to repaint
    }
    m_pOldBitmap = SelectObject(&m_bitmap);
    SetMapMode(pTarget->GetMapMode());
    CRect logical = device;
    pTarget->DPtoLP(&logical);
    // The area's top-left corner is pixel (0, 0) of the bitmap, and the same logical
    // coordinates address the same document point here and on the target.
    SetWindowOrg(logical.left, logical.top);
    FillSolidRect(&logical, pTarget->GetBkColor());
}

CBackBufferDC::~CBackBufferDC() {
    if (m_pOldBitmap != nullptr) {
        m_pTarget->BitBlt(m_area.left, m_area.top, m_area.Width(), m_area.Height(), this,
                          m_area.left, m_area.top, SRCCOPY);
        SelectObject(m_pOldBitmap);
    }
    m_bitmap.DeleteObject();
    DeleteDC();
}
