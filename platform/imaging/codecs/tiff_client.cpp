// Read-only libtiff client procedures over a memory block, and per-handle message handlers
// that keep libtiff silent (its defaults print to stderr).
#include "tiff_client.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace imaging::tiffclient {
namespace {

int DropMessage(TIFF *, void *, const char *, const char *, va_list) {
    return 1; // handled: libtiff does not fall back to its process-wide handler
}

int KeepFirstMessage(TIFF *, void *messages, const char *, const char *format, va_list args) {
    auto *kept = static_cast<std::string *>(messages);
    if (kept->empty()) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        *kept = text;
    }
    return 1;
}

tmsize_t ReadProc(thandle_t handle, void *buffer, tmsize_t count) {
    auto *source = static_cast<MemorySource *>(handle);
    if (count <= 0 || source->position >= source->size)
        return 0;
    uint64_t available = source->size - source->position;
    uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(count), available);
    std::memcpy(buffer, source->data + source->position, static_cast<size_t>(n));
    source->position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void *, tmsize_t) {
    return -1;
}

toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto *source = static_cast<MemorySource *>(handle);
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = source->position;
    else if (whence == SEEK_END)
        base = source->size;
    else if (whence != SEEK_SET)
        return static_cast<toff_t>(-1);
    // Offsets arrive as unsigned 64-bit values; a "negative" one wraps, which is what
    // libtiff means by a backward seek from the current position or the end.
    uint64_t target = base + offset;
    if (whence == SEEK_SET)
        target = offset;
    if (target > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return static_cast<toff_t>(-1);
    source->position = target;
    return target;
}

int CloseProc(thandle_t) {
    return 0;
}

toff_t SizeProc(thandle_t handle) {
    return static_cast<MemorySource *>(handle)->size;
}

// Lets libtiff read strips straight out of the block instead of copying them first; the
// handle is opened read-only, so the const cast is never written through.
int MapProc(thandle_t handle, void **base, toff_t *size) {
    auto *source = static_cast<MemorySource *>(handle);
    *base = const_cast<uint8_t *>(source->data);
    *size = source->size;
    return 1;
}

void UnmapProc(thandle_t, void *, toff_t) {}

} // namespace

OptionsHandle MakeQuietOptions(uint64_t maxAllocation, std::string *messages) {
    OptionsHandle options(TIFFOpenOptionsAlloc());
    if (!options)
        return options;
    TIFFErrorHandlerExtR handler = messages != nullptr ? KeepFirstMessage : DropMessage;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), handler, messages);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), handler, messages);
    uint64_t cap = std::min<uint64_t>(maxAllocation,
                                      static_cast<uint64_t>(std::numeric_limits<tmsize_t>::max()));
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(cap));
    return options;
}

TiffHandle OpenMemory(MemorySource &source, uint64_t maxAllocation, std::string *messages) {
    OptionsHandle options = MakeQuietOptions(maxAllocation, messages);
    if (!options)
        return nullptr;
    source.position = 0;
    return TiffHandle(TIFFClientOpenExt("memory", "r", &source, ReadProc, WriteProc, SeekProc,
                                        CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
}

} // namespace imaging::tiffclient
