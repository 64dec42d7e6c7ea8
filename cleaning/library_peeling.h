// The peeling: a 1-bit page passed through the border library exactly as the viewer's
// "Remove Borders" does (a packed DIB through the five
// exports), and given back with the source's resolution, which the library's DIB does
// not carry.
#ifndef TRIMORA_CLEANING_LIBRARY_PEELING_H
#define TRIMORA_CLEANING_LIBRARY_PEELING_H

#include <cstdint>
#include <string>

#include "ximage.h"

namespace cleaning {

// How deep a frame the library clears along every edge, whatever lies there.
constexpr int kLibraryFrame = 15;

// What a cleaned page looks like at its edges, for the audit report: the blank band at
// each edge of the result (the lines, counted from that edge of the picture, that are
// entirely white; the library always clears at least 15), and how many dark pixels the
// library turned white.
struct PageStatistics {
    uint32_t blankTop = 0;
    uint32_t blankBottom = 0;
    uint32_t blankLeft = 0;
    uint32_t blankRight = 0;
    uint64_t pixelsCleared = 0;
};

// Runs the border library on a 1-bit image, the way the viewer does. Gives false with a
// message when the image is not 1 bit or the library refuses it or runs out of memory.
bool RemoveBordersWithLibrary(const CxImage &oneBit, CxImage &result, std::string &error);

// The whole pipeline for one page. `page` is reduced to 1 bit in place when it is deeper.
// `dpiOverride` > 0 replaces the resolution of the result.
bool CleanPage(CxImage &page, CxImage &result, PageStatistics &statistics, int dpiOverride,
               std::string &error);

// Gives the result the page's resolution, which the library's DIB does not carry, or
// `dpiOverride` when it is > 0; a page whose file stated none leaves the result without one.
void CarryResolution(const CxImage &page, CxImage &result, int dpiOverride);

// The statistics of a finished page, from the 1-bit input and the library's result.
PageStatistics MeasurePage(const CxImage &oneBitInput, const CxImage &result);

} // namespace cleaning

#endif
