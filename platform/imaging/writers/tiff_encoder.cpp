// TiffEncoder: pages appended one by one to a TIFF on an open stream. 1-bit pages are
// CCITT Group 4 (min-is-white); grey palettes 8-bit grey, other palettes palette images,
// 24-bit pages RGB with horizontal differencing and alpha as an unassociated extra sample,
// all Deflate (lossless, and smaller than LZW on scans). Every page carries its resolution in dots
// per inch and its page number.
#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>

#include "encoders.h"

namespace imaging {
namespace {

// What the encoder keeps behind its opaque pointer.
struct TiffStream {
    // The caller's stream; CloseProc leaves it open.
    FILE *file = nullptr;
    // Null until the first AddPage opens it, and null again after Finish.
    TIFF *tif = nullptr;
    std::string message; // libtiff's last error
    // Set by a short write in WriteProc and checked after each libtiff write, so that errno can be
    // reported as the reason.
    bool ioFailed = false;
    // Pages completed so far. It gives the next page its number and, once nonzero, stops AddPage
    // from reopening after Finish.
    uint16_t pages = 0;
};

// A count of zero or less returns 0 without touching the stream.
tmsize_t ReadProc(thandle_t handle, void *buffer, tmsize_t count) {
    auto *stream = static_cast<TiffStream *>(handle);
    if (count <= 0)
        return 0;
    return static_cast<tmsize_t>(std::fread(buffer, 1, static_cast<size_t>(count), stream->file));
}

// Returns the short count so that libtiff sees the failure as well.
tmsize_t WriteProc(thandle_t handle, void *buffer, tmsize_t count) {
    auto *stream = static_cast<TiffStream *>(handle);
    if (count <= 0)
        return 0;
    size_t written = std::fwrite(buffer, 1, static_cast<size_t>(count), stream->file);
    if (written != static_cast<size_t>(count))
        stream->ioFailed = true;
    return static_cast<tmsize_t>(written);
}

// Returns the new offset from ftello, or -1 as toff_t when either the seek or the tell fails.
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
    auto *stream = static_cast<TiffStream *>(handle);
    if (fseeko(stream->file, static_cast<off_t>(offset), whence) != 0)
        return static_cast<toff_t>(-1);
    off_t position = ftello(stream->file);
    return position < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(position);
}

// Keeping the FILE open lets Finish flush it and check its error flag after TIFFClose.
int CloseProc(thandle_t) {
    return 0;
} // the stream belongs to the caller

// Flushes first so that data still in stdio's buffer counts in the size that fstat reports;
// returns 0 when fstat fails.
toff_t SizeProc(thandle_t handle) {
    auto *stream = static_cast<TiffStream *>(handle);
    std::fflush(stream->file);
    struct stat info {};
    if (fstat(fileno(stream->file), &info) != 0)
        return 0;
    return static_cast<toff_t>(info.st_size);
}

// Returning 0 tells libtiff that no mapping exists, so it uses the read and seek procedures
// instead.
int MapProc(thandle_t, void **, toff_t *) {
    return 0;
}
void UnmapProc(thandle_t, void *, toff_t) {}

// Keeps only the latest error, cut to 511 characters and prefixed by its module. Returning 1 marks
// it handled.
int KeepError(TIFF *, void *user, const char *module, const char *format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    auto *stream = static_cast<TiffStream *>(user);
    stream->message = module != nullptr ? std::string(module) + ": " + text : text;
    return 1;
}

int DropWarning(TIFF *, void *, const char *, const char *, va_list) {
    return 1;
}

// An I/O failure's errno takes precedence over libtiff's text, giving for example "Cannot write
// TIFF: cannot write the page (No space left on device)".
bool Failed(TiffStream &stream, const char *what, std::string &error) {
    error = std::string("Cannot write TIFF: ") + what;
    if (stream.ioFailed)
        error += std::string(" (") + std::strerror(errno) + ")";
    else if (!stream.message.empty())
        error += " (" + stream.message + ")";
    return false;
}

// The handlers receive &stream, so KeepError fills this stream's message. The options are needed
// only during the open call.
bool OpenStream(TiffStream &stream) {
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (options == nullptr)
        return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options, DropWarning, nullptr);
    stream.tif = TIFFClientOpenExt("output", "w", &stream, ReadProc, WriteProc, SeekProc, CloseProc,
                                   SizeProc, MapProc, UnmapProc, options);
    TIFFOpenOptionsFree(options);
    return stream.tif != nullptr;
}

// Ranges from 0 to 765.
int Brightness(RGBQUAD c) {
    return c.rgbRed + c.rgbGreen + c.rgbBlue;
}

bool IsGreyPalette(const CxImage &image) {
    for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
        RGBQUAD c = image.GetPaletteColor(i);
        if (c.rgbRed != c.rgbGreen || c.rgbGreen != c.rgbBlue)
            return false;
    }
    return true;
}

enum class PageKind { Bilevel, Grey, Palette, Rgb, Rgba };

// The order decides mixed cases: a 1-bit image is bilevel even with alpha, alpha beats 24-bit, and
// only the remaining palette images are tested for grey.
PageKind KindOf(const CxImage &image) {
    if (image.GetBpp() == 1)
        return PageKind::Bilevel;
    if (image.AlphaIsValid())
        return PageKind::Rgba;
    if (image.GetBpp() == 24)
        return PageKind::Rgb;
    return IsGreyPalette(image) ? PageKind::Grey : PageKind::Palette;
}

// Bilevel returns early with Group 4 and a single strip. Every other kind falls through to
// Deflate.
void SetLayoutTags(TIFF *tif, const CxImage &image, PageKind kind) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, image.GetWidth());
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, image.GetHeight());
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    switch (kind) {
    case PageKind::Bilevel:
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, image.GetHeight());
        return;
    case PageKind::Grey:
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        break;
    case PageKind::Palette:
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, image.GetBpp());
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        break;
    case PageKind::Rgb:
    case PageKind::Rgba:
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, kind == PageKind::Rgba ? 4 : 3);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        if (kind == PageKind::Rgba) {
            uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        break;
    }
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    // The predictor belongs to the codec, so it can only be set once the codec is chosen.
    if (kind == PageKind::Rgb || kind == PageKind::Rgba)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // The strip size is derived from the scanline size that the tags above define, so it must be
    // set last.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
}

// TIFF colormaps need all 1 << bpp entries at 16 bits each; ×257 maps 255 to 65535 and 128 to
// 32896.
void SetColormap(TIFF *tif, const CxImage &image) {
    uint32_t entries = 1u << image.GetBpp();
    std::vector<uint16_t> red(entries), green(entries), blue(entries);
    for (uint32_t i = 0; i < entries; ++i) {
        RGBQUAD c = image.GetPaletteColor(i);
        red[i] = static_cast<uint16_t>(c.rgbRed * 257);
        green[i] = static_cast<uint16_t>(c.rgbGreen * 257);
        blue[i] = static_cast<uint16_t>(c.rgbBlue * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
}

// One row as the page's samples: bits with 1 = black, grey levels, indices or RGB(A).
void EncodeRow(const CxImage &image, PageKind kind, uint32_t y, std::vector<uint8_t> &out) {
    const uint8_t *row = image.GetRow(y);
    uint32_t width = image.GetWidth();
    switch (kind) {
    case PageKind::Bilevel: {
        // Min-is-white wants 1 for black: keep the bits when index 1 is the darker colour.
        bool invert = Brightness(image.GetPaletteColor(1)) > Brightness(image.GetPaletteColor(0));
        size_t bytes = (size_t{width} + 7) / 8;
        for (size_t i = 0; i < bytes; ++i)
            out[i] = invert ? static_cast<uint8_t>(~row[i]) : row[i];
        return;
    }
    case PageKind::Palette:
        // Packed indices are copied unchanged; a width of 5 at 4 bpp gives 3 bytes.
        std::memcpy(out.data(), row, (size_t{width} * image.GetBpp() + 7) / 8);
        return;
    case PageKind::Grey:
        for (uint32_t x = 0; x < width; ++x)
            out[x] = image.GetPaletteColor(image.GetPixelIndex(x, y)).rgbRed;
        return;
    case PageKind::Rgb:
        for (uint32_t x = 0; x < width; ++x) {
            // Stored rows hold blue, green, red, so the first and third bytes are swapped.
            out[3 * x] = row[3 * x + 2];
            out[3 * x + 1] = row[3 * x + 1];
            out[3 * x + 2] = row[3 * x];
        }
        return;
    case PageKind::Rgba: {
        const uint8_t *alpha = image.AlphaGetRow(y);
        for (uint32_t x = 0; x < width; ++x) {
            // GetPixelColor supplies the colour whether the image is 24-bit or a palette image
            // with an alpha plane.
            RGBQUAD c = image.GetPixelColor(x, y);
            out[4 * x] = c.rgbRed;
            out[4 * x + 1] = c.rgbGreen;
            out[4 * x + 2] = c.rgbBlue;
            out[4 * x + 3] = alpha[x];
        }
        return;
    }
    }
}

} // namespace

// The TIFF itself is opened only on the first AddPage.
TiffEncoder::TiffEncoder(FILE *file) : file_(file) {}

// Closes a TIFF that Finish never closed, then frees the stream record held behind tiff_.
TiffEncoder::~TiffEncoder() {
    auto *stream = static_cast<TiffStream *>(tiff_);
    if (stream == nullptr)
        return;
    if (stream->tif != nullptr)
        TIFFClose(stream->tif);
    delete stream;
}

bool TiffEncoder::AddPage(const CxImage &image, std::string &error) {
    if (!image.IsValid()) {
        error = "Cannot write TIFF: the image is empty";
        return false;
    }
    if (tiff_ == nullptr) {
        auto *created = new TiffStream;
        created->file = file_;
        tiff_ = created;
    }
    auto &stream = *static_cast<TiffStream *>(tiff_);
    // After Finish, tif is null but pages is above 0, so a further page fails instead of starting
    // a second TIFF on the same stream.
    if (stream.tif == nullptr && (stream.pages > 0 || !OpenStream(stream)))
        return Failed(stream, "cannot start the file", error);
    TIFF *tif = stream.tif;
    // Each page may be of a different kind; the tags apply only to the current directory.
    PageKind kind = KindOf(image);
    SetLayoutTags(tif, image, kind);
    if (kind == PageKind::Palette)
        SetColormap(tif, image);
    if (image.ResolutionIsStated()) { // never claim a resolution the source did not give
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(image.GetXDPI()));
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(image.GetYDPI()));
    }
    // Marks every directory as one page of a multi-page document.
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    // The total is not known while pages are still coming; 0 says so.
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, stream.pages, 0);

    // Sized from the tags just set, plus 4 spare bytes: a 1-bit page 10 wide needs 2 bytes, and an
    // RGBA page 100 wide needs 400.
    std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize64(tif)) + 4);
    for (uint32_t y = 0; y < image.GetHeight(); ++y) {
        EncodeRow(image, kind, y, row);
        // A short write that libtiff itself reports as success is still treated as failed.
        if (TIFFWriteScanline(tif, row.data(), y, 0) < 0 || stream.ioFailed)
            return Failed(stream, "cannot write the pixels", error);
    }
    // Ends this page's directory so that the next AddPage starts a fresh one.
    if (!TIFFWriteDirectory(tif) || stream.ioFailed)
        return Failed(stream, "cannot write the page", error);
    // Counted only after the directory has been written, so a failed page leaves the count
    // unchanged.
    ++stream.pages;
    return true;
}

// Fails when no page was ever opened or when Finish has already run.
bool TiffEncoder::Finish(std::string &error) {
    auto *stream = static_cast<TiffStream *>(tiff_);
    if (stream == nullptr || stream->tif == nullptr) {
        error = "Cannot write TIFF: no page was added";
        return false;
    }
    TIFFClose(stream->tif);
    stream->tif = nullptr;
    // TIFFClose writes out the last data, so the stream is flushed and its error flag checked only
    // afterwards. The stream record stays until the destructor.
    if (stream->ioFailed || std::fflush(file_) != 0 || std::ferror(file_))
        return Failed(*stream, "cannot finish the file", error);
    return true;
}

} // namespace imaging
