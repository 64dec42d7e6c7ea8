// The pages of a scanned PDF: shown as Poppler draws them, worked on through the scan that
// the PDF layer finds; see page_source.h.
#include <algorithm>
#include <cmath>
#include <fstream>

#include <QFile>
#include <QImage>

#include <poppler-qt6.h>

#include "page_source.h"
#include "scanned_document.h"

namespace {

// The resolution a page without a scan of its own is drawn at: sharp enough to read its
// text, small enough for a page of any size.
constexpr double kPlainPageDpi = 150;
// Pixels of one drawn page at most: an A0 scan at 300 dpi would otherwise take 140
// megapixels twice over (Poppler's picture and the shown one). A larger page is drawn at
// a lower resolution, which its printed size still follows.
constexpr double kMaxDrawnPixels = 100e6;

// Poppler's picture as an image of the imaging layer, 24 bits, at `xDpi` × `yDpi`.
std::unique_ptr<CxImage> ToImage(const QImage &drawn, double xDpi, double yDpi) {
    const QImage rgb = drawn.convertToFormat(QImage::Format_BGR888);
    auto image = std::make_unique<CxImage>(CXIMAGE_FORMAT_UNKNOWN);
    if (rgb.isNull() ||
        image->Create(static_cast<uint32_t>(rgb.width()), static_cast<uint32_t>(rgb.height()), 24,
                      CXIMAGE_FORMAT_UNKNOWN) == nullptr) {
        return nullptr;
    }
    const auto rowBytes = static_cast<size_t>(rgb.width()) * 3;
    for (int y = 0; y < rgb.height(); ++y) {
        std::copy_n(rgb.constScanLine(y), rowBytes, image->GetRow(static_cast<uint32_t>(y)));
    }
    image->SetExactResolution(xDpi, yDpi);
    return image;
}

class PdfPageSource : public PageSource {
  public:
    PdfPageSource(std::unique_ptr<pdf::ScannedDocument> scans,
                  std::unique_ptr<Poppler::Document> drawing)
        : scans_(std::move(scans)), drawing_(std::move(drawing)) {
        drawing_->setRenderHint(Poppler::Document::Antialiasing, true);
        drawing_->setRenderHint(Poppler::Document::TextAntialiasing, true);
    }

    uint32_t PageCount() const override { return scans_->PageCount(); }
    bool IsPdf() const override { return true; }

    bool ReadPage(uint32_t page, DocumentPage &out, std::string &error) override {
        out = DocumentPage{};
        auto scan = std::make_unique<CxImage>(CXIMAGE_FORMAT_UNKNOWN);
        pdf::PageScan found;
        std::string scanError;
        const bool scanRead = scans_->ReadPage(page, *scan, found, scanError);
        double xDpi = kPlainPageDpi;
        double yDpi = kPlainPageDpi;
        if (scanRead && found.found && found.xDpi >= 1 && found.yDpi >= 1) {
            xDpi = found.xDpi;
            yDpi = found.yDpi;
        }
        std::unique_ptr<Poppler::Page> drawn = page < static_cast<uint32_t>(drawing_->numPages())
                                                   ? drawing_->page(static_cast<int>(page))
                                                   : nullptr;
        if (!drawn) {
            error = scanRead ? "the page cannot be read" : scanError;
            return false;
        }
        const QSizeF points = drawn->pageSizeF();
        const double pixels = points.width() * xDpi / 72 * points.height() * yDpi / 72;
        if (pixels > kMaxDrawnPixels) {
            const double shrink = std::sqrt(kMaxDrawnPixels / pixels);
            xDpi *= shrink;
            yDpi *= shrink;
        }
        out.shown = ToImage(drawn->renderToImage(xDpi, yDpi), xDpi, yDpi);
        if (!out.shown) {
            error = "the page cannot be drawn (not enough memory?)";
            return false;
        }
        if (!scanRead) {
            out.workable = false;
            out.problem = scanError;
        } else if (found.found) {
            out.scan = std::move(scan);
        }
        // A page without one scan of its own (text, vector art, a layered page) is worked
        // on as it is drawn.
        return true;
    }

  private:
    std::unique_ptr<pdf::ScannedDocument> scans_;
    std::unique_ptr<Poppler::Document> drawing_;
};

} // namespace

std::unique_ptr<PageSource> OpenPdfPages(const std::string &path, std::string &error) {
    // The batch tool's own checks and words: an encrypted file is refused, a damaged one
    // repaired where qpdf can.
    std::unique_ptr<pdf::ScannedDocument> scans = pdf::ScannedDocument::Open(path, error);
    if (!scans) {
        return nullptr;
    }
    std::unique_ptr<Poppler::Document> drawing =
        Poppler::Document::load(QFile::decodeName(path.c_str()));
    if (!drawing || drawing->isLocked() ||
        drawing->numPages() != static_cast<int>(scans->PageCount())) {
        error = "Poppler cannot read the PDF";
        return nullptr;
    }
    return std::make_unique<PdfPageSource>(std::move(scans), std::move(drawing));
}

bool IsPdfFile(const std::string &path) {
    // Readers accept the header anywhere in the first kilobyte.
    std::ifstream file(path, std::ios::binary);
    std::string head(1024, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(file.gcount()));
    return head.find("%PDF-") != std::string::npos;
}
