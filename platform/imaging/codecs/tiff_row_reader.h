// Decoded rows of the current TIFF page, one at a time, from strips or tiles.
#ifndef TRIMORA_IMAGING_TIFF_ROW_READER_H
#define TRIMORA_IMAGING_TIFF_ROW_READER_H

#include <cstdint>
#include <functional>

#include <tiffio.h>

namespace imaging::tiffpage {

// Receives row y (from the top, in file order) with its samples interleaved as stored.
using RowSink = std::function<void(uint32_t y, const uint8_t *row)>;

// Decodes every row of a page with contiguous samples and hands it to `sink`. Working
// buffers (one strip, or one row of tiles) may not exceed `maxAllocation` bytes. Gives
// null on success, otherwise the error text for the user.
const char *ReadRows(TIFF *tif, uint32_t width, uint32_t height, uint64_t maxAllocation,
                     const RowSink &sink);

} // namespace imaging::tiffpage

#endif
