// Decoding bare CCITT fax data (a PDF's /CCITTFaxDecode stream); see ccitt_strip.h. The
// data is wrapped in the smallest TIFF that describes it (one strip) and read by libtiff,
// whose fax mode then says how the rows are framed.
#include <cstring>
#include <string>

#include "ccitt_strip.h"
#include "tiff_client.h"

namespace imaging {
namespace {

void Put16(std::vector<uint8_t> &out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t> &out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// A little-endian TIFF: header, one directory, then the fax data as its only strip.
std::vector<uint8_t> WrapInTiff(const uint8_t *data, size_t size, const CcittLayout &layout) {
    const bool group4 = layout.k < 0;
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    const uint16_t kShort = 3, kLong = 4;
    const uint32_t entries = 11;
    const uint32_t dataOffset = 8 + 2 + entries * 12 + 4;
    const Entry table[entries] = {
        {256, kLong, layout.width},
        {257, kLong, layout.height},
        {258, kShort, 1},
        {259, kShort, group4 ? 4u : 3u},
        {262, kShort, 0}, // min-is-white: the rows come back as coded, 1 = black
        {266, kShort, 1},
        {273, kLong, dataOffset},
        {277, kShort, 1},
        {278, kLong, layout.height},
        {279, kLong, static_cast<uint32_t>(size)},
        {static_cast<uint16_t>(group4 ? 293 : 292), kLong,
         group4 ? 0u : (layout.k > 0 ? 1u : 0u) | (layout.byteAligned ? 4u : 0u)},
    };
    std::vector<uint8_t> out;
    out.reserve(dataOffset + size);
    out.insert(out.end(), {'I', 'I', 42, 0});
    Put32(out, 8);
    Put16(out, entries);
    for (const Entry &entry : table) {
        Put16(out, entry.tag);
        Put16(out, entry.type);
        Put32(out, 1);
        if (entry.type == kShort) {
            Put16(out, entry.value);
            Put16(out, 0);
        } else {
            Put32(out, entry.value);
        }
    }
    Put32(out, 0);
    out.insert(out.end(), data, data + size);
    return out;
}

} // namespace

bool DecodeCcittStrip(const uint8_t *data, size_t size, const CcittLayout &layout,
                      std::vector<uint8_t> &rows, std::string &error) {
    rows.clear();
    if (layout.width == 0 || layout.height == 0 || size > UINT32_MAX - 4096) {
        error = "the fax data's size is out of range";
        return false;
    }
    std::vector<uint8_t> file = WrapInTiff(data, size, layout);
    tiffclient::MemorySource source{file.data(), file.size(), 0};
    const size_t rowBytes = (size_t{layout.width} + 7) / 8;
    const size_t total = rowBytes * layout.height;
    std::string message;
    tiffclient::TiffHandle tif =
        tiffclient::OpenMemory(source, total + (uint64_t{64} << 20), &message);
    if (!tif) {
        error = "the fax data cannot be read";
        return false;
    }
    message.clear(); // from here on every message is about the data
    int mode = FAXMODE_NORTC;
    if (layout.k >= 0 && !layout.endOfLine)
        mode |= FAXMODE_NOEOL;
    if (layout.byteAligned)
        mode |= FAXMODE_BYTEALIGN;
    TIFFSetField(tif.get(), TIFFTAG_FAXMODE, mode);
    rows.assign(total, 0);
    // Row by row: libtiff's fax decoder ends a strip quietly at an end-of-block code and
    // only warns when the data runs out, leaving the rows it did not reach white. Asked
    // for each row in turn, it goes on after a stray end-of-block and so meets the end of
    // the data, or a bad code, before the last row: a page that breaks off is refused
    // instead of being passed on with a blank lower part.
    for (uint32_t y = 0; y < layout.height; ++y) {
        if (TIFFReadScanline(tif.get(), rows.data() + y * rowBytes, y, 0) < 0 || !message.empty()) {
            rows.clear();
            error = "the fax data breaks off or is damaged at row " + std::to_string(y + 1) +
                    " of " + std::to_string(layout.height) +
                    (message.empty() ? std::string() : ": " + message);
            return false;
        }
    }
    return true;
}

} // namespace imaging
