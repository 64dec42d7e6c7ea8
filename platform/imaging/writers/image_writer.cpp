// Choosing the encoder for an output file and writing through an atomic file; see
// image_writer.h.
#include "image_writer.h"

#include "atomic_file.h"
#include "encoders.h"
#include "image_type_table.h"

namespace imaging {

namespace {

// The Netpbm kind a file name asks for: .pbm, .pgm and .ppm name one; .pnm leaves it to
// the image.
PnmKind PnmKindForPath(const std::string &path) {
    // Takes the text after the last dot in the whole path, lower-cased: "scan.PGM" gives "pgm" and
    // so Grey, while a path with no dot gives an empty extension and falls through to FromImage.
    size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? "" : LowerCaseAscii(path.substr(dot + 1));
    if (extension == "pbm")
        return PnmKind::Bitmap;
    if (extension == "pgm")
        return PnmKind::Grey;
    if (extension == "ppm")
        return PnmKind::Colour;
    return PnmKind::FromImage;
}

// Picks the encoder by format. The path is consulted only to choose the Netpbm kind. TIFF is
// written as a single page, and the && skips Finish when AddPage has already failed.
bool Encode(const CxImage &image, ImageFileFormat format, const std::string &path, std::FILE *file,
            int jpegQuality, std::string &error) {
    switch (format) {
    case ImageFileFormat::Png:
        return EncodePng(image, file, error);
    case ImageFileFormat::Bmp:
        return EncodeBmp(image, file, error);
    case ImageFileFormat::Pnm:
        return EncodePnm(image, file, error, PnmKindForPath(path));
    case ImageFileFormat::Jpeg:
        return EncodeJpeg(image, file, jpegQuality, error);
    case ImageFileFormat::Tiff: {
        TiffEncoder tiff(file);
        return tiff.AddPage(image, error) && tiff.Finish(error);
    }
    }
    // Reached only for a value outside the listed enumerators, since the switch has no default.
    error = "unknown output format";
    return false;
}

} // namespace

// Looks for the dot only after the last '/', so "dir.d/file" gives no format instead of "d/file".
// For example, "out/Page.TIFF" gives "tiff" and so Tiff.
std::optional<ImageFileFormat> ImageFormatForPath(std::string_view path) {
    size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    std::string extension = LowerCaseAscii(name.substr(dot + 1));
    if (extension == "png")
        return ImageFileFormat::Png;
    if (extension == "tif" || extension == "tiff")
        return ImageFileFormat::Tiff;
    if (extension == "bmp")
        return ImageFileFormat::Bmp;
    if (extension == "pbm" || extension == "pgm" || extension == "ppm" || extension == "pnm")
        return ImageFileFormat::Pnm;
    if (extension == "jpg" || extension == "jpeg")
        return ImageFileFormat::Jpeg;
    return std::nullopt;
}

namespace {

// Encodes into `file`, left finished but not yet renamed over its target.
bool WriteFinished(const CxImage &image, const std::string &path, ImageFileFormat format,
                   int jpegQuality, AtomicFile &file, std::string &error) {
    // Checked before Open, so an empty image never creates a file.
    if (!image.IsValid()) {
        error = "the image holds no pixels";
        return false;
    }
    if (!file.Open(path, error))
        return false;
    // On an encoder failure the atomic file is aborted and Finish is never reached.
    if (!Encode(image, format, path, file.stream(), jpegQuality, error)) {
        file.Abort();
        return false;
    }
    return file.Finish(error);
}

} // namespace

bool SaveImage(const CxImage &image, const std::string &path, ImageFileFormat format,
               std::string &error, bool replace, int jpegQuality) {
    // Commit runs only when the whole write succeeded; replace is passed straight through to it.
    AtomicFile file;
    return WriteFinished(image, path, format, jpegQuality, file, error) &&
           file.Commit(error, replace);
}

bool SaveImage(const CxImage &image, const std::string &path, std::string &error) {
    auto format = ImageFormatForPath(path);
    if (!format) {
        error = "cannot tell the format from the name " + path;
        return false;
    }
    // Passes no replace or quality, so the declaration's default arguments apply.
    return SaveImage(image, path, *format, error);
}

// Members are destroyed in reverse order, so the encoder, which writes to the file's stream, goes
// before the file.
struct MultiPageTiffWriter::State {
    AtomicFile file;
    std::unique_ptr<TiffEncoder> encoder;
};

MultiPageTiffWriter::MultiPageTiffWriter() = default;

// An uncommitted file is aborted rather than left behind.
MultiPageTiffWriter::~MultiPageTiffWriter() {
    Abort();
}

// Any file still pending from an earlier Open is discarded first. state_ is set only once the file
// has opened, so a failed Open leaves the writer closed.
bool MultiPageTiffWriter::Open(const std::string &path, std::string &error) {
    Abort();
    auto state = std::make_unique<State>();
    if (!state->file.Open(path, error))
        return false;
    state->encoder = std::make_unique<TiffEncoder>(state->file.stream());
    state_ = std::move(state);
    return true;
}

bool MultiPageTiffWriter::AddPage(const CxImage &page, std::string &error) {
    if (!state_) {
        error = "the TIFF file is not open";
        return false;
    }
    if (!page.IsValid()) {
        error = "the page holds no pixels";
        return false;
    }
    return state_->encoder->AddPage(page, error);
}

// The encoder is finished and released before the file is committed. state_ is cleared in every
// case, so a further AddPage or Commit needs a new Open.
bool MultiPageTiffWriter::Commit(std::string &error, bool replace) {
    if (!state_) {
        error = "the TIFF file is not open";
        return false;
    }
    bool ok = state_->encoder->Finish(error);
    state_->encoder.reset();
    ok = ok && state_->file.Commit(error, replace);
    state_.reset();
    return ok;
}

// The encoder goes first because its destructor closes its TIFF handle on the file's stream.
void MultiPageTiffWriter::Abort() {
    if (state_) {
        state_->encoder.reset();
        state_->file.Abort();
        state_.reset();
    }
}

struct PendingImageFile::State {
    AtomicFile file;
};

// state_ is created here, so the methods below never see it null.
PendingImageFile::PendingImageFile() : state_(std::make_unique<State>()) {}

PendingImageFile::~PendingImageFile() = default;

// Same steps as SaveImage without the commit; follow with Publish or Discard.
bool PendingImageFile::Write(const CxImage &image, const std::string &path, ImageFileFormat format,
                             std::string &error, int jpegQuality) {
    return WriteFinished(image, path, format, jpegQuality, state_->file, error);
}

bool PendingImageFile::Publish(std::string &error, bool replace) {
    return state_->file.Commit(error, replace);
}

void PendingImageFile::Discard() {
    state_->file.Abort();
}

} // namespace imaging
