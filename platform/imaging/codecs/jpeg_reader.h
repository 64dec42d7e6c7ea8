// The libjpeg side of the JPEG decoder. libjpeg reports a fatal error by calling its error
// handler, which must not return: ours longjmps. Every libjpeg call that can fail is made
// from one of the small functions below, each of which sets its own jump point, so a jump
// crosses only libjpeg's C frames and never skips a C++ destructor. The reader itself is
// plain data; JpegDestroy releases what libjpeg allocated.
#ifndef TRIMORA_JPEG_READER_H
#define TRIMORA_JPEG_READER_H

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>
// After jpeglib.h: the message codes, for telling the end-of-data warning apart.
#include <jerror.h>

namespace imaging::jpegread {

struct JpegReader {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    bool created;
    // The text of the failure that ended the last call, as libjpeg formats it.
    char message[JMSG_LENGTH_MAX];
    // The first warning that the data is corrupt (libjpeg recovers and goes on; the
    // picture is whole but some of it is guessed); empty when there was none.
    char damage[JMSG_LENGTH_MAX];
    bool finishing; // past the last row: a missing end marker is no longer a cut file
};

// Starts decompressing `data` and reads every marker up to the first scan. Keeps the APP1
// segments (EXIF) for the caller.
bool JpegReadHeader(JpegReader &reader, const uint8_t *data, size_t size);
// Chooses the output colour space and starts decompression (this is where libjpeg
// allocates its working memory, and where a progressive file is read in whole).
bool JpegStart(JpegReader &reader, J_COLOR_SPACE outputSpace);
// Reads exactly `count` rows into `rows`.
bool JpegReadRows(JpegReader &reader, JSAMPROW *rows, JDIMENSION count);
// After the last row: reads the rest of the data up to the end marker, where libjpeg
// notices entropy data that the image did not use (zeros written over part of it). What it
// finds is noted in `damage`, never a failure: every row has been read.
void JpegFinish(JpegReader &reader);
// Releases libjpeg's memory; safe to call on a reader that was never started.
void JpegDestroy(JpegReader &reader);

} // namespace imaging::jpegread

#endif
