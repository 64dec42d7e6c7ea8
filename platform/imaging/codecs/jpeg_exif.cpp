// Reads XResolution, YResolution, ResolutionUnit and Orientation from IFD0 of an EXIF
// block. Only those tags are looked at; the block is untrusted, so every read is bounds-checked
// and a malformed block simply gives no resolution.
#include "jpeg_exif.h"

#include <cmath>
#include <cstring>

namespace imaging::jpegexif {
namespace {

constexpr uint16_t kTagXResolution = 0x011A;
constexpr uint16_t kTagYResolution = 0x011B;
constexpr uint16_t kTagResolutionUnit = 0x0128;
constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeRational = 5;
constexpr uint16_t kUnitInch = 2;
constexpr uint16_t kUnitCentimetre = 3;

class TiffBytes {
  public:
    TiffBytes(const uint8_t *data, size_t size, bool bigEndian)
        : data_(data), size_(size), bigEndian_(bigEndian) {}

    bool Has(size_t offset, size_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    uint16_t U16(size_t offset) const {
        const uint8_t *p = data_ + offset;
        return bigEndian_ ? static_cast<uint16_t>(p[0] << 8 | p[1])
                          : static_cast<uint16_t>(p[1] << 8 | p[0]);
    }
    uint32_t U32(size_t offset) const {
        uint32_t high = U16(offset + (bigEndian_ ? 0 : 2));
        uint32_t low = U16(offset + (bigEndian_ ? 2 : 0));
        return high << 16 | low;
    }

  private:
    const uint8_t *data_;
    size_t size_;
    bool bigEndian_;
};

// A RATIONAL's value, or 0 when it is out of the block or has a zero denominator.
double RationalAt(const TiffBytes &tiff, size_t entry) {
    size_t offset = tiff.U32(entry + 8);
    if (!tiff.Has(offset, 8))
        return 0;
    uint32_t denominator = tiff.U32(offset + 4);
    return denominator == 0 ? 0 : static_cast<double>(tiff.U32(offset)) / denominator;
}

int32_t ToDpi(double value, uint16_t unit) {
    double dpi = unit == kUnitCentimetre ? value * 2.54 : value;
    if (!(dpi >= 1) || dpi > 1e6)
        return 0;
    return static_cast<int32_t>(std::lround(dpi));
}

// IFD0 of an EXIF block: the TIFF structure after the identifier, and where the
// directory's entries start, with their count.
struct Ifd0 {
    TiffBytes tiff;
    size_t offset;
    size_t count;
};

std::optional<Ifd0> FindIfd0(const uint8_t *segment, size_t size) {
    static constexpr uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (segment == nullptr || size < sizeof kExifId + 8 ||
        std::memcmp(segment, kExifId, sizeof kExifId) != 0)
        return std::nullopt;
    const uint8_t *base = segment + sizeof kExifId;
    size_t length = size - sizeof kExifId;
    bool bigEndian;
    if (base[0] == 'M' && base[1] == 'M')
        bigEndian = true;
    else if (base[0] == 'I' && base[1] == 'I')
        bigEndian = false;
    else
        return std::nullopt;
    TiffBytes tiff(base, length, bigEndian);
    if (tiff.U16(2) != 42)
        return std::nullopt;
    size_t ifd = tiff.U32(4);
    if (!tiff.Has(ifd, 2))
        return std::nullopt;
    return Ifd0{tiff, ifd, tiff.U16(ifd)};
}

} // namespace

std::optional<Resolution> ExifResolution(const uint8_t *segment, size_t size) {
    std::optional<Ifd0> ifd0 = FindIfd0(segment, size);
    if (!ifd0)
        return std::nullopt;
    const TiffBytes &tiff = ifd0->tiff;
    double x = 0;
    double y = 0;
    uint16_t unit = kUnitInch; // the TIFF default when the tag is absent
    for (size_t i = 0; i < ifd0->count; ++i) {
        size_t entry = ifd0->offset + 2 + i * 12;
        if (!tiff.Has(entry, 12))
            break;
        uint16_t tag = tiff.U16(entry);
        uint16_t type = tiff.U16(entry + 2);
        if (tag == kTagXResolution && type == kTypeRational)
            x = RationalAt(tiff, entry);
        else if (tag == kTagYResolution && type == kTypeRational)
            y = RationalAt(tiff, entry);
        else if (tag == kTagResolutionUnit && type == kTypeShort)
            unit = tiff.U16(entry + 8);
    }
    if (unit != kUnitInch && unit != kUnitCentimetre)
        return std::nullopt;
    Resolution resolution{ToDpi(x, unit), ToDpi(y, unit)};
    if (resolution.xDpi == 0 || resolution.yDpi == 0)
        return std::nullopt;
    return resolution;
}

std::optional<uint16_t> ExifOrientation(const uint8_t *segment, size_t size) {
    std::optional<Ifd0> ifd0 = FindIfd0(segment, size);
    if (!ifd0)
        return std::nullopt;
    for (size_t i = 0; i < ifd0->count; ++i) {
        size_t entry = ifd0->offset + 2 + i * 12;
        if (!ifd0->tiff.Has(entry, 12))
            break;
        if (ifd0->tiff.U16(entry) != kTagOrientation || ifd0->tiff.U16(entry + 2) != kTypeShort)
            continue;
        uint16_t value = ifd0->tiff.U16(entry + 8);
        if (value >= 1 && value <= 8)
            return value;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace imaging::jpegexif
