// Colour kept in a PDF: the scan stays as it is, and what the border steps removed is
// painted over it in one colour (the paper's, or white) by a 1-bit stencil mask
// (/ImageMask, Group 4) placed exactly where the scan is, so the scan's own bytes (a JPEG)
// are never encoded again.
#ifndef TRIMORA_PDF_REGION_STENCIL_H
#define TRIMORA_PDF_REGION_STENCIL_H

#include <array>
#include <cstdint>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace pdf {

// Draws the stencil `group4` (width × height, Group 4, black = paint) in `colour` with the
// scan's placement `matrix` after everything else on the page; a grey colour is set in
// DeviceGray, any other in DeviceRGB. The page's earlier content is
// wrapped in q ... Q so that whatever state it leaves cannot move the stencil; the page's
// resources are made its own before a name is added, so other pages sharing them are
// untouched.
void AddRegionStencil(QPDF &qpdf, QPDFPageObjectHelper &page, const std::array<double, 6> &matrix,
                      const std::vector<uint8_t> &group4, uint32_t width, uint32_t height,
                      const std::array<uint8_t, 3> &colour);

} // namespace pdf

#endif
