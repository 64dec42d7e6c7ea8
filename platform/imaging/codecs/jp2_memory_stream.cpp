// Read, skip and seek callbacks that let OpenJPEG read from memory. OpenJPEG may ask to
// skip or seek anywhere; requests beyond the data are refused rather than clamped, so that
// a damaged length field ends the decode instead of reading garbage.
#include "jp2_memory_stream.h"

#include <cstring>

namespace imaging::jasper {
namespace {

OPJ_SIZE_T ReadFromMemory(void *buffer, OPJ_SIZE_T count, void *user) {
    auto *source = static_cast<MemorySource *>(user);
    size_t left = source->size - source->pos;
    if (left == 0)
        return static_cast<OPJ_SIZE_T>(-1); // end of stream
    size_t n = count < left ? count : left;
    std::memcpy(buffer, source->data + source->pos, n);
    source->pos += n;
    return n;
}

OPJ_OFF_T SkipInMemory(OPJ_OFF_T count, void *user) {
    auto *source = static_cast<MemorySource *>(user);
    if (count < 0) {
        uint64_t back = 0 - static_cast<uint64_t>(count);
        if (back > source->pos)
            return -1;
        source->pos -= static_cast<size_t>(back);
        return count;
    }
    if (static_cast<uint64_t>(count) > source->size - source->pos)
        return -1;
    source->pos += static_cast<size_t>(count);
    return count;
}

OPJ_BOOL SeekInMemory(OPJ_OFF_T offset, void *user) {
    auto *source = static_cast<MemorySource *>(user);
    if (offset < 0 || static_cast<uint64_t>(offset) > source->size)
        return OPJ_FALSE;
    source->pos = static_cast<size_t>(offset);
    return OPJ_TRUE;
}

} // namespace

opj_stream_t *OpenMemoryStream(MemorySource &source) {
    opj_stream_t *stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (stream == nullptr)
        return nullptr;
    opj_stream_set_user_data(stream, &source, nullptr);
    opj_stream_set_user_data_length(stream, source.size);
    opj_stream_set_read_function(stream, ReadFromMemory);
    opj_stream_set_skip_function(stream, SkipInMemory);
    opj_stream_set_seek_function(stream, SeekInMemory);
    return stream;
}

} // namespace imaging::jasper
