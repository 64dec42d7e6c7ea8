// libjpeg error handling and the calls that can fail, each behind its own jump point.
// Nothing here owns a C++ object: a longjmp from libjpeg lands in the function that
// called it, which returns false with the library's own formatted message.
#include "jpeg_reader.h"

#include <cstring>

namespace imaging::jpegread {
namespace {

// A hostile progressive file can hold thousands of tiny scans, each a pass over the whole
// image; real encoders write about ten.
constexpr int kMaxScans = 1000;
constexpr const char *kTooManyScansText = "Progressive JPEG image has too many scans";

JpegReader &ReaderOf(j_common_ptr cinfo) {
    return *static_cast<JpegReader *>(cinfo->client_data);
}

[[noreturn]] void ExitWithMessage(j_common_ptr cinfo) {
    JpegReader &reader = ReaderOf(cinfo);
    cinfo->err->format_message(cinfo, reader.message);
    std::longjmp(reader.jump, 1);
}

// The warnings by which libjpeg says that it met corrupt data and guessed its way on.
// Others (an unknown JFIF revision, an odd Adobe marker, a bad ICC chunk) leave the
// pixels as the file means them.
bool IsCorruptData(int code) {
    switch (code) {
    case JWRN_HIT_MARKER:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    default:
        return false;
    }
}

// Warnings are recovered from, except the end of the data arriving before the image does:
// libjpeg would pad the rest with grey, and a truncated file is refused instead. Corrupt
// data is noted for callers that must not take a guessed picture for the file's own.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0)
        return;
    JpegReader &reader = ReaderOf(cinfo);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF && !reader.finishing)
        ExitWithMessage(cinfo);
    if (IsCorruptData(cinfo->err->msg_code) && reader.damage[0] == '\0')
        cinfo->err->format_message(cinfo, reader.damage);
    cinfo->err->num_warnings++;
}

void OutputNothing(j_common_ptr) {}

void LimitScans(j_common_ptr cinfo) {
    auto *decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kMaxScans) {
        JpegReader &reader = ReaderOf(cinfo);
        std::snprintf(reader.message, sizeof reader.message, "%s", kTooManyScansText);
        std::longjmp(reader.jump, 1);
    }
}

} // namespace

bool JpegReadHeader(JpegReader &reader, const uint8_t *data, size_t size) {
    std::memset(&reader, 0, sizeof reader);
    reader.cinfo.err = jpeg_std_error(&reader.errors);
    reader.errors.error_exit = ExitWithMessage;
    reader.errors.emit_message = EmitMessage;
    reader.errors.output_message = OutputNothing;
    reader.cinfo.client_data = &reader;
    if (setjmp(reader.jump))
        return false;
    jpeg_create_decompress(&reader.cinfo);
    reader.created = true;
    // jpeg_create_decompress clears the struct but keeps err; client_data is ours again.
    reader.cinfo.client_data = &reader;
    reader.progress.progress_monitor = LimitScans;
    reader.cinfo.progress = &reader.progress;
    jpeg_mem_src(&reader.cinfo, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&reader.cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&reader.cinfo, TRUE);
    return true;
}

bool JpegStart(JpegReader &reader, J_COLOR_SPACE outputSpace) {
    if (setjmp(reader.jump))
        return false;
    reader.cinfo.out_color_space = outputSpace;
    jpeg_start_decompress(&reader.cinfo);
    return true;
}

bool JpegReadRows(JpegReader &reader, JSAMPROW *rows, JDIMENSION count) {
    if (setjmp(reader.jump))
        return false;
    JDIMENSION done = 0;
    while (done < count) {
        JDIMENSION got = jpeg_read_scanlines(&reader.cinfo, rows + done, count - done);
        // The memory source never suspends, so no rows means the image has ended.
        if (got == 0) {
            reader.errors.msg_code = JWRN_JPEG_EOF;
            reader.errors.format_message(reinterpret_cast<j_common_ptr>(&reader.cinfo),
                                         reader.message);
            return false;
        }
        done += got;
    }
    return true;
}

void JpegFinish(JpegReader &reader) {
    reader.finishing = true;
    if (setjmp(reader.jump)) {
        // An error in what follows the image (a broken marker) is damage too.
        if (reader.damage[0] == '\0')
            std::memcpy(reader.damage, reader.message, sizeof reader.damage);
        return;
    }
    jpeg_finish_decompress(&reader.cinfo);
}

void JpegDestroy(JpegReader &reader) {
    if (reader.created)
        jpeg_destroy_decompress(&reader.cinfo);
    reader.created = false;
}

} // namespace imaging::jpegread
