// libtiff handles over bytes in memory, with libtiff's own messages kept off the terminal.
// Shared by the TIFF decoder and the TIFF writer so that both silence libtiff the same way.
#ifndef TRIMORA_IMAGING_TIFF_CLIENT_H
#define TRIMORA_IMAGING_TIFF_CLIENT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <tiffio.h>

namespace imaging::tiffclient {

// The bytes a read-only handle works on; must outlive the handle.
struct MemorySource {
    const uint8_t *data = nullptr;
    size_t size = 0;
    uint64_t position = 0;
};

struct TiffCloser {
    void operator()(TIFF *tif) const {
        if (tif != nullptr)
            TIFFClose(tif);
    }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Opens the TIFF in `source` for reading (the first directory is read). Warnings and errors
// of this handle are swallowed, or, with `messages`, the first of them kept there as
// libtiff words it; no single allocation by libtiff may exceed `maxAllocation` bytes. Null
// when libtiff refuses the data. `messages` must outlive the handle.
TiffHandle OpenMemory(MemorySource &source, uint64_t maxAllocation,
                      std::string *messages = nullptr);

// Options whose handlers drop every message of the handles opened with them. The caller
// frees them with TIFFOpenOptionsFree once the handle is open.
struct OptionsDeleter {
    void operator()(TIFFOpenOptions *options) const { TIFFOpenOptionsFree(options); }
};
using OptionsHandle = std::unique_ptr<TIFFOpenOptions, OptionsDeleter>;
OptionsHandle MakeQuietOptions(uint64_t maxAllocation, std::string *messages = nullptr);

} // namespace imaging::tiffclient

#endif
