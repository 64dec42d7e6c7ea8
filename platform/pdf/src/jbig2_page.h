// A PDF's /JBIG2Decode stream (embedded JBIG2, with its optional /JBIG2Globals) decoded by
// jbig2dec, whose every allocation is held to a budget.
#ifndef TRIMORA_PDF_JBIG2_PAGE_H
#define TRIMORA_PDF_JBIG2_PAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace pdf {

// Decodes the page into packed rows of (width + 7) / 8 bytes, 1 = black, cut to width ×
// height. False with jbig2dec's reason for data it cannot decode, for data it decodes only
// by passing over damage (its warnings), and for a page smaller than the image: a scan
// is never passed on with rows or columns it does not hold.
bool DecodeJbig2(const std::vector<uint8_t> &data, const std::vector<uint8_t> &globals,
                 uint32_t width, uint32_t height, std::vector<uint8_t> &rows, std::string &error);

} // namespace pdf

#endif
