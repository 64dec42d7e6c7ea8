// The off-screen DC of one screen paint: it stands in for the paint DC over the part
// being repainted (the target's clip box), with the same logical coordinates, and copies
// that part to the target in one block transfer when it is deleted.
#ifndef TRIMORA_VIEWER_BACK_BUFFER_DC_H
#define TRIMORA_VIEWER_BACK_BUFFER_DC_H

#include "afxwin.h"

class CBackBufferDC : public CDC {
  public:
    // `area`: the target's clip box, logical coordinates.
    CBackBufferDC(CDC *pTarget, const CRect &area);
    ~CBackBufferDC() override;
    CBackBufferDC(const CBackBufferDC &) = delete;
    CBackBufferDC &operator=(const CBackBufferDC &) = delete;

  private:
    CBitmap m_bitmap;
    CBitmap *m_pOldBitmap = nullptr;
    CDC *m_pTarget;
    CRect m_area;
};

#endif
