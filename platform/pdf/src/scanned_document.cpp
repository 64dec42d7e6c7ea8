// The scanned document; see scanned_document.h.
#include "scanned_document.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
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
#include "text_layer.h"

namespace pdf {

struct ScannedDocument::State {
    std::mutex mutex;
    // A document opened from memory reads its bytes for as long as it lives, so it owns
    // a copy of them; declared before qpdf, it outlives it.
    std::string bytes;
    QPDF qpdf;
    std::vector<QPDFPageObjectHelper> pages;
    std::vector<QPDFObjectHandle> scans;             // per page, the image found (null when none)
    std::vector<std::array<double, 6>> placements;   // per page, where the scan is drawn
    std::vector<std::optional<ScanSearch>> searches; // per page, once looked for
    // Per image, the pages whose resources name it, in page order (made when first needed).
    std::optional<std::map<QPDFObjGen, std::vector<uint32_t>>> users;
    // Colour kept: per owner page, the pages read so far that draw its image, and the white
    // stencil made for it, which those pages get too.
    std::map<uint32_t, std::vector<uint32_t>> sharers;
    struct Stencil {
        std::vector<uint8_t> group4;
        uint32_t width = 0;
        uint32_t height = 0;
        std::array<uint8_t, 3> colour{255, 255, 255};
    };
    std::map<uint32_t, Stencil> stencils;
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
    state->searches.resize(state->pages.size());
    return state;
}

const ScanSearch &SearchOf(ScannedDocument::State &state, uint32_t page) {
    std::optional<ScanSearch> &search = state.searches[page];
    if (!search)
        search = FindScannedImage(state.pages[page]);
    return *search;
}

// The page that cleans an image several pages draw: the first, in page order, whose scan
// it is. Decided from the document alone, so every run (and every order in which workers
// reach the pages) gives the same answer.
uint32_t OwnerOf(ScannedDocument::State &state, QPDFObjGen image, uint32_t page) {
    if (!state.users) {
        std::map<QPDFObjGen, std::vector<uint32_t>> all;
        for (uint32_t p = 0; p < state.pages.size(); ++p) {
            QPDFObjectHandle resources = state.pages[p].getAttribute("/Resources", false);
            QPDFObjectHandle xobjects = resources.isDictionary() ? resources.getKey("/XObject")
                                                                 : QPDFObjectHandle::newNull();
            if (!xobjects.isDictionary())
                continue;
            for (auto item : xobjects.ditems()) {
                QPDFObjectHandle xobject = item.second;
                if (!xobject.isStream())
                    continue;
                std::vector<uint32_t> &users = all[xobject.getObjGen()];
                if (users.empty() || users.back() != p)
                    users.push_back(p);
            }
        }
        state.users = std::move(all);
    }
    auto users = state.users->find(image);
    if (users == state.users->end())
        return page;
    for (uint32_t other : users->second) {
        if (other >= page)
            break;
        try {
            const ScanSearch &search = SearchOf(state, other);
            if (search.found && search.scan.image.getObjGen() == image)
                return other;
        } catch (const std::exception &) {
            // That page's content is broken: it fails on its own and owns nothing.
        }
    }
    return page;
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

bool ScannedDocument::ReadPage(uint32_t page, CxImage &image, PageScan &scan, std::string &error,
                               bool evenShared) {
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
            const ScanSearch &search = SearchOf(*state_, page);
            if (!search.found) {
                scan.note = search.note;
                scan.unreadable = search.holdsScan;
                return true;
            }
            placed = search.scan;
            const uint32_t owner = OwnerOf(*state_, placed.image.getObjGen(), page);
            if (owner != page)
                scan.sameAsPage = owner;
            std::string reason;
            bool damaged = false;
            if (!DescribeImage(placed.image, helper.getAttribute("/Resources", false),
                               image.GetMaxPixels(), description, reason, damaged)) {
                if (damaged) {
                    error = reason + " (is the file cut short or damaged?)";
                    return false;
                }
                scan.note = reason + "; copied unchanged";
                scan.unreadable = true;
                return true;
            }
            scan.encoding = description.encoding;
            if (owner != page && !evenShared) {
                scan.note = "its image is page " + std::to_string(owner + 1) +
                            "'s too, and is cleaned there";
                if (placed.placedWidth > 0 && placed.placedHeight > 0) {
                    scan.xDpi = description.width * 72.0 / placed.placedWidth;
                    scan.yDpi = description.height * 72.0 / placed.placedHeight;
                }
                state_->placements[page] = placed.matrix;
                // A page read again (a viewer turning back to it) is one sharer still, with
                // one stencil.
                std::vector<uint32_t> &sharers = state_->sharers[owner];
                if (std::find(sharers.begin(), sharers.end(), page) != sharers.end())
                    return true;
                sharers.push_back(page);
                auto stencil = state_->stencils.find(owner);
                if (stencil != state_->stencils.end())
                    AddRegionStencil(state_->qpdf, helper, placed.matrix, stencil->second.group4,
                                     stencil->second.width, stencil->second.height,
                                     stencil->second.colour);
                return true;
            }
        } catch (const std::exception &e) {
            error = std::string("the page cannot be read: ") + e.what();
            return false;
        }
    }
    std::string reason;
    if (!DecodeImage(description, image, reason)) {
        // The codec refused the data of an image it supports, or met damage on the way: a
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
    if (scan.sameAsPage)
        return true; // looked at only: its owner page cleans it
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
        const std::array<uint8_t, 3> rgb{colour.rgbRed, colour.rgbGreen, colour.rgbBlue};
        AddRegionStencil(state_->qpdf, state_->pages[page], state_->placements[page], group4,
                         region.GetWidth(), region.GetHeight(), rgb);
        // Pages that draw the same image show the same bands: they get the stencil too,
        // now or when they are read.
        for (uint32_t sharer : state_->sharers[page])
            AddRegionStencil(state_->qpdf, state_->pages[sharer], state_->placements[sharer],
                             group4, region.GetWidth(), region.GetHeight(), rgb);
        state_->stencils[page] = {group4, region.GetWidth(), region.GetHeight(), rgb};
    } catch (const std::exception &e) {
        error = std::string("the page's stencil cannot be added: ") + e.what();
        return false;
    }
    return true;
}

bool ScannedDocument::PageShowsText(uint32_t page, bool &shows, std::string &error) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (page >= state_->pages.size()) {
        error = "no such page";
        return false;
    }
    try {
        shows = pdf::PageShowsText(state_->pages[page]);
    } catch (const std::exception &e) {
        error = std::string("the page cannot be read: ") + e.what();
        return false;
    }
    return true;
}

bool ScannedDocument::ShowScanTurned(uint32_t page, int quarterTurns, std::string &error) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    if (page >= state_->scans.size() || !state_->scans[page].isInitialized()) {
        error = "the page has no scan to turn";
        return false;
    }
    // The image's rows run along the matrix's first axis (a, b); its second axis (c, d)
    // points from the last row to the first. Unmirrored, the two turn the same way.
    const std::array<double, 6> &m = state_->placements[page];
    const double determinant = m[0] * m[3] - m[1] * m[2];
    const double quarters = -std::atan2(m[1], m[0]) / (std::acos(-1.0) / 2);
    const double nearest = std::round(quarters);
    if (!(determinant > 0) || std::fabs(quarters - nearest) > 0.01) {
        error = "its scan is placed mirrored or at a slant, so the page cannot be turned";
        return false;
    }
    // The matrix turns the scan clockwise by `placed` quarters; /Rotate adds the rest.
    const int placed = static_cast<int>(nearest);
    const int rotate = (((quarterTurns - placed) % 4) + 4) % 4 * 90;
    try {
        QPDFObjectHandle dictionary = state_->pages[page].getObjectHandle();
        QPDFObjectHandle current = state_->pages[page].getAttribute("/Rotate", false);
        if (current.isInteger() && (((current.getIntValue() % 360) + 360) % 360) == rotate)
            return true;
        dictionary.replaceKey("/Rotate", QPDFObjectHandle::newInteger(rotate));
    } catch (const std::exception &e) {
        error = std::string("the page cannot be turned: ") + e.what();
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
