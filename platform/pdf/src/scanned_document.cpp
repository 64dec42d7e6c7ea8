// The scanned document; see scanned_document.h.
#include "scanned_document.h"

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "ccitt_strip.h"
#include "document_writing.h"
#include "group4_image.h"
#include "image_decoding.h"
#include "image_description.h"
#include "page_image_finder.h"
#include "region_stencil.h"

namespace pdf {

struct ScannedDocument::State {
    std::mutex mutex;
    // A document opened from memory reads its bytes for as long as it lives, so it owns
    // a copy of them; declared before qpdf, it outlives it.
    std::string bytes;
    QPDF qpdf;
    std::vector<QPDFPageObjectHelper> pages;
    std::vector<QPDFObjectHandle> scans;           // per page, the image found (null when none)
    std::vector<std::array<double, 6>> placements; // per page, where the scan is drawn
    std::map<QPDFObjGen, uint32_t> owners; // an image drawn on several pages: its first page
};

namespace {

const char *kDecryptHint =
    "the PDF is encrypted, and trimora does not remove a document's protection; if you are "
    "entitled to, decrypt it first (qpdf --decrypt [--password=PASSWORD] in.pdf out.pdf) and "
    "clean the decrypted copy";

std::string QpdfReason(const std::exception &e) {
    return std::string("qpdf cannot read the PDF: ") + e.what();
}

std::unique_ptr<ScannedDocument::State>
Load(const std::function<void(ScannedDocument::State &)> &process, std::string &error) {
    auto state = std::make_unique<ScannedDocument::State>();
    try {
        state->qpdf.setSuppressWarnings(true);
        process(*state);
        if (state->qpdf.isEncrypted()) {
            error = kDecryptHint;
            return nullptr;
        }
        state->pages = QPDFPageDocumentHelper(state->qpdf).getAllPages();
    } catch (const QPDFExc &e) {
        error = e.getErrorCode() == qpdf_e_password ? kDecryptHint : QpdfReason(e);
        return nullptr;
    } catch (const std::exception &e) {
        error = QpdfReason(e);
        return nullptr;
    }
    if (state->pages.empty()) {
        error = "the PDF has no pages that can be read (is the file cut short?)";
        return nullptr;
    }
    state->scans.resize(state->pages.size());
    state->placements.resize(state->pages.size());
    return state;
}

} // namespace

ScannedDocument::ScannedDocument(std::unique_ptr<State> state) : state_(std::move(state)) {}
ScannedDocument::~ScannedDocument() = default;

std::unique_ptr<ScannedDocument> ScannedDocument::Open(const std::string &path,
                                                       std::string &error) {
    auto state = Load([&](ScannedDocument::State &s) { s.qpdf.processFile(path.c_str()); }, error);
    return state ? std::unique_ptr<ScannedDocument>(new ScannedDocument(std::move(state)))
                 : nullptr;
}

std::unique_ptr<ScannedDocument> ScannedDocument::OpenMemory(const uint8_t *data, size_t size,
                                                             std::string &error) {
    auto state = Load(
        [&](ScannedDocument::State &s) {
            s.bytes.assign(reinterpret_cast<const char *>(data), size);
            s.qpdf.processMemoryFile("memory", s.bytes.data(), s.bytes.size());
        },
        error);
    return state ? std::unique_ptr<ScannedDocument>(new ScannedDocument(std::move(state)))
                 : nullptr;
}

uint32_t ScannedDocument::PageCount() const {
    return static_cast<uint32_t>(state_->pages.size());
}

bool ScannedDocument::ReadPage(uint32_t page, CxImage &image, PageScan &scan, std::string &error) {
    scan = PageScan{};
    if (page >= state_->pages.size()) {
        error = "no such page";
        return false;
    }
    ImageDescription description;
    PlacedImage placed;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        try {
            QPDFPageObjectHelper &helper = state_->pages[page];
            ScanSearch search = FindScannedImage(helper);
            if (!search.found) {
                scan.note = search.note;
                return true;
            }
            placed = search.scan;
            auto [owner, fresh] = state_->owners.emplace(placed.image.getObjGen(), page);
            if (!fresh) {
                scan.note = "its image is page " + std::to_string(owner->second + 1) +
                            "'s too, and is cleaned there";
                return true;
            }
            std::string reason;
            bool damaged = false;
            if (!DescribeImage(placed.image, helper.getAttribute("/Resources", false),
                               image.GetMaxPixels(), description, reason, damaged)) {
                if (damaged) {
                    error = reason + " (is the file cut short or damaged?)";
                    return false;
                }
                scan.note = reason + "; copied unchanged";
                return true;
            }
        } catch (const std::exception &e) {
            error = std::string("the page cannot be read: ") + e.what();
            return false;
        }
    }
    std::string reason;
    if (!DecodeImage(description, image, reason)) {
        // The codec refused the data of an image it supports: the stream is damaged, and a
        // copy of the page as it is would not be a cleaned document.
        error = "its image cannot be decoded (" + reason + ")";
        image.Clear();
        return false;
    }
    scan.found = true;
    scan.xDpi = placed.placedWidth > 0 ? image.GetWidth() * 72.0 / placed.placedWidth : 0;
    scan.yDpi = placed.placedHeight > 0 ? image.GetHeight() * 72.0 / placed.placedHeight : 0;
    if (scan.xDpi >= 1 && scan.yDpi >= 1 && scan.xDpi < 1e6 && scan.yDpi < 1e6) {
        image.SetXDPI(static_cast<int32_t>(scan.xDpi + 0.5));
        image.SetYDPI(static_cast<int32_t>(scan.yDpi + 0.5));
    }
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->scans[page] = placed.image;
    state_->placements[page] = placed.matrix;
    return true;
}

bool ScannedDocument::ReplacePage(uint32_t page, const CxImage &cleaned, std::string &error) {
    std::vector<uint8_t> group4;
    if (!imaging::EncodeGroup4Strip(cleaned, group4, error))
        return false;
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (page >= state_->scans.size() || !state_->scans[page].isInitialized()) {
        error = "the page has no scan to replace";
        return false;
    }
    try {
        StoreGroup4(state_->scans[page], group4, cleaned.GetWidth(), cleaned.GetHeight());
    } catch (const std::exception &e) {
        error = std::string("the page's image cannot be replaced: ") + e.what();
        return false;
    }
    return true;
}

bool ScannedDocument::PaintRegion(uint32_t page, const CxImage &region, RGBQUAD colour,
                                  std::string &error) {
    std::vector<uint8_t> group4;
    if (!imaging::EncodeGroup4Strip(region, group4, error))
        return false;
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (page >= state_->scans.size() || !state_->scans[page].isInitialized()) {
        error = "the page has no scan to paint over";
        return false;
    }
    try {
        AddRegionStencil(state_->qpdf, state_->pages[page], state_->placements[page], group4,
                         region.GetWidth(), region.GetHeight(),
                         {colour.rgbRed, colour.rgbGreen, colour.rgbBlue});
    } catch (const std::exception &e) {
        error = std::string("the page's stencil cannot be added: ") + e.what();
        return false;
    }
    return true;
}

bool ScannedDocument::Write(std::FILE *file, std::string &error) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Every stream but the replaced images is copied byte for byte.
    return WriteDocument(state_->qpdf, file, true, error);
}

} // namespace pdf
