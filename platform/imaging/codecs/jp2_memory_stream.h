// An OpenJPEG input stream over bytes already in memory.
#ifndef TRIMORA_JP2_MEMORY_STREAM_H
#define TRIMORA_JP2_MEMORY_STREAM_H

#include <cstddef>
#include <cstdint>

#include <openjpeg.h>

namespace imaging::jasper {

// Where the stream reads from; must outlive the stream.
struct MemorySource {
    const uint8_t *data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

// A read-only stream over `source`, or null when OpenJPEG cannot make one. The caller
// destroys it with opj_stream_destroy.
opj_stream_t *OpenMemoryStream(MemorySource &source);

} // namespace imaging::jasper

#endif
