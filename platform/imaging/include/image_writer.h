// Saving images: PNG, TIFF (Group 4 for 1 bit, Deflate otherwise; several pages in one file),
// BMP, PNM (PBM/PGM/PPM) and JPEG, chosen by the output file's extension. Every write
// goes to a temporary file in the target's folder and is renamed over the target only
// when complete, so a failed or interrupted write never leaves the target empty,
// truncated or half-written. Resolution is kept wherever the format can carry it.
#ifndef TRIMORA_IMAGE_WRITER_H
#define TRIMORA_IMAGE_WRITER_H

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ximage.h"

namespace imaging {

enum class ImageFileFormat { Png, Tiff, Bmp, Pnm, Jpeg };

// The JPEG quality (1 to 100) used unless a caller asks for another.
inline constexpr int kDefaultJpegQuality = 90;

// The format named by the path's extension (case-insensitive): png; tif, tiff; bmp;
// pbm, pgm, ppm, pnm; jpg, jpeg. Nothing for any other extension.
std::optional<ImageFileFormat> ImageFormatForPath(std::string_view path);

// Writes `image` to `path` in `format`, atomically. On failure gives false and a message
// that names the reason; the target is then as it was before. `replace`: an existing
// regular file may be replaced; without it a file that exists, or appears while the
// image is written, makes the write fail (see file_placement.h). `jpegQuality` matters
// only for JPEG.
bool SaveImage(const CxImage &image, const std::string &path, ImageFileFormat format,
               std::string &error, bool replace = true, int jpegQuality = kDefaultJpegQuality);
// The same with the format taken from the extension.
bool SaveImage(const CxImage &image, const std::string &path, std::string &error);

// A multi-page TIFF written page by page (so that a long scan batch never holds more
// than one page), committed atomically at the end. Destroying it without Commit() leaves
// the target untouched and removes the temporary file.
class MultiPageTiffWriter {
  public:
    MultiPageTiffWriter();
    ~MultiPageTiffWriter();
    MultiPageTiffWriter(const MultiPageTiffWriter &) = delete;
    MultiPageTiffWriter &operator=(const MultiPageTiffWriter &) = delete;

    bool Open(const std::string &path, std::string &error);
    bool AddPage(const CxImage &page, std::string &error);
    // `replace` as for SaveImage().
    bool Commit(std::string &error, bool replace = true);
    void Abort();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// One image written to a hidden temporary file beside its target, which takes the
// target's name only on Publish(). Several of them make a set of files that appear all
// together or not at all: write each, then publish each once every one was written.
// Destroyed unpublished, it removes its temporary file.
class PendingImageFile {
  public:
    PendingImageFile();
    ~PendingImageFile();
    PendingImageFile(const PendingImageFile &) = delete;
    PendingImageFile &operator=(const PendingImageFile &) = delete;

    // Encodes `image` in `format` into the temporary file for `path` and syncs it.
    bool Write(const CxImage &image, const std::string &path, ImageFileFormat format,
               std::string &error, int jpegQuality = kDefaultJpegQuality);
    // `replace` as for SaveImage().
    bool Publish(std::string &error, bool replace = true);
    void Discard();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace imaging

#endif
