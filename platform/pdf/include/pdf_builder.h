// A new PDF made of cleaned pages (`trimora clean -f pdf` for image inputs): each page is
// one image placed at its physical size from its resolution, CCITT Group 4 for a 1-bit
// page, Flate grey or RGB samples for a page whose colours were kept.
#ifndef TRIMORA_PDF_PDF_BUILDER_H
#define TRIMORA_PDF_PDF_BUILDER_H

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "ximage.h"

namespace pdf {

// The resolution given to a page whose image states none: the commonest scanning one.
inline constexpr int kAssumedDpi = 300;

class PdfBuilder {
  public:
    // Encodes the page (any thread); pages are written in page-number order.
    bool SetPage(uint32_t pageIndex, const CxImage &page, std::string &error);
    // Writes every page given so far, in order, to `file`.
    bool Write(std::FILE *file, std::string &error) const;

  private:
    struct Page {
        bool set = false;
        uint32_t width = 0;
        uint32_t height = 0;
        double xDpi = 0;
        double yDpi = 0;
        std::vector<uint8_t> group4;  // a 1-bit page
        std::vector<uint8_t> samples; // otherwise: grey or RGB, 8 bits, rows packed
        uint32_t components = 1;
    };
    mutable std::mutex mutex_;
    std::vector<Page> pages_;
};

} // namespace pdf

#endif
