// The TIFF decoder (type code 6): opens the file in memory through libtiff, counts its
// pages (noting a list of pages that breaks off), selects the requested one and reads it
// with its resolution and orientation.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "codecs.h"
#include "tiff_client.h"
#include "tiff_page_reader.h"
#include "tiff_texts.h"

namespace imaging {
namespace {

bool HasTiffSignature(const uint8_t *data, size_t size) {
    if (data == nullptr || size < 8)
        return false;
    // Classic TIFF (42) or BigTIFF (43), little- or big-endian.
    if (data[0] == 'I' && data[1] == 'I')
        return (data[2] == 42 || data[2] == 43) && data[3] == 0;
    if (data[0] == 'M' && data[1] == 'M')
        return data[2] == 0 && (data[3] == 42 || data[3] == 43);
    return false;
}

// No single buffer for one page needs more than four bytes per pixel of the largest page
// the image accepts; anything a hostile header asks beyond that is refused by libtiff.
uint64_t MaxAllocation(const CxImage &image) {
    constexpr uint64_t kFloor = uint64_t{16} << 20;
    constexpr uint64_t kCeiling = uint64_t{1} << 30;
    uint64_t pixels = image.GetMaxPixels();
    uint64_t bytes = pixels > kCeiling / 4 ? kCeiling : pixels * 4;
    return std::clamp(bytes, kFloor, kCeiling);
}

int32_t ToDpi(float value, uint16_t unit) {
    double perInch = value;
    if (unit == RESUNIT_CENTIMETER)
        perInch *= 2.54;
    else if (unit != RESUNIT_INCH)
        return 0; // a bare aspect ratio says nothing about size: no resolution
    if (!std::isfinite(perInch) || perInch < 0.5)
        return 0;
    return static_cast<int32_t>(std::lround(std::min(perInch, 1.0e6)));
}

void ReadResolution(TIFF *tif, CxImage &image) {
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    float x = 0;
    float y = 0;
    bool hasX = TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) != 0;
    bool hasY = TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) != 0;
    if (!hasY)
        y = x;
    if (!hasX)
        x = y;
    image.SetXDPI(hasX || hasY ? ToDpi(x, unit) : 0);
    image.SetYDPI(hasX || hasY ? ToDpi(y, unit) : 0);
}

// The counting stops at a directory that cannot be read (a file cut short) as quietly as
// at the real end; only the last counted directory's link tells them apart: 0 at the end.
bool PageListBreaksOff(TIFF *tif, tdir_t pages) {
    return TIFFSetDirectory(tif, static_cast<tdir_t>(pages - 1)) && !TIFFLastDirectory(tif);
}

// How many of the first `counted` directories can be read, from the first on.
tdir_t ReadableDirectories(TIFF *tif, tdir_t counted) {
    if (!TIFFSetDirectory(tif, 0))
        return 0;
    tdir_t readable = 1;
    while (readable < counted && TIFFReadDirectory(tif))
        ++readable;
    return readable;
}

} // namespace

bool DecodeTiff(CxImage &image, const uint8_t *data, size_t size, uint32_t frame) {
    if (!HasTiffSignature(data, size)) {
        image.SetLastError(kTiffOpenText);
        return false;
    }
    uint64_t maxAllocation = MaxAllocation(image);
    tiffclient::MemorySource source{data, size, 0};
    tiffclient::TiffHandle tif = tiffclient::OpenMemory(source, maxAllocation);
    if (!tif) {
        image.SetLastError(kTiffOpenText);
        return false;
    }
    // libtiff stops at an IFD that points back into the chain, so this ends on loops.
    tdir_t pages = std::max<tdir_t>(TIFFNumberOfDirectories(tif.get()), 1);
    if (frame == 0) {
        // A directory can be counted (its entry count is there) and still not be read
        // (its entries are cut off): only the pages that can be read are pages, so that
        // everyone who asks gets the same count.
        tdir_t readable = ReadableDirectories(tif.get(), pages);
        image.SetFrameListCut(readable < pages || PageListBreaksOff(tif.get(), pages));
        pages = std::max<tdir_t>(readable, 1);
    }
    image.SetNumFrames(pages);
    if (frame >= pages || !TIFFSetDirectory(tif.get(), static_cast<tdir_t>(frame))) {
        image.SetLastError(kTiffNoPageText);
        return false;
    }
    if (!tiffpage::ReadPage(tif.get(), image, maxAllocation))
        return false;
    ReadResolution(tif.get(), image);
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    image.SetOrientation(orientation);
    image.SetType(CXIMAGE_FORMAT_TIF);
    return true;
}

} // namespace imaging
