// Fuzz target for the PDF page path end to end: bytes are parsed by qpdf (repairing as
// readers do), each page's scan is found and decoded, cleaned exactly as `trimora clean`
// does, stored back as Group 4, the document written, read again, and the stored page
// compared pixel by pixel with the cleaned one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "page_pipeline.h"
#include "page_preparation.h"
#include "scanned_document.h"
#include "ximage.h"

namespace {

// The library holds the page several times over: keep pages small, and few.
constexpr uint64_t kMaxPixels = uint64_t{1} << 20;
constexpr uint32_t kMaxPages = 4;

std::vector<uint8_t> WriteToMemory(pdf::ScannedDocument &document) {
    std::vector<uint8_t> bytes;
    std::FILE *file = std::tmpfile();
    if (file == nullptr)
        return bytes;
    std::string error;
    if (document.Write(file, error)) {
        std::rewind(file);
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
    } else if (error.empty()) {
        __builtin_trap(); // every refusal must say why
    }
    std::fclose(file);
    return bytes;
}

bool SameBits(const CxImage &a, const CxImage &b) {
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        for (uint32_t x = 0; x < a.GetWidth(); ++x)
            if ((a.GetPixelColor(x, y).rgbRed < 128) != (b.GetPixelColor(x, y).rgbRed < 128))
                return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string error;
    auto document = pdf::ScannedDocument::OpenMemory(data, size, error);
    if (!document) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    const uint32_t pages = std::min(document->PageCount(), kMaxPages);
    std::vector<std::pair<uint32_t, std::unique_ptr<CxImage>>> cleanedPages;
    for (uint32_t p = 0; p < pages; ++p) {
        CxImage page;
        page.SetMaxPixels(kMaxPixels);
        pdf::PageScan scan;
        if (!document->ReadPage(p, page, scan, error)) {
            if (error.empty())
                __builtin_trap();
            return 0;
        }
        if (!scan.found) {
            if (scan.note.empty() || page.IsValid())
                __builtin_trap(); // a page left as it is must say why, and hold no image
            continue;
        }
        auto cleaned = std::make_unique<CxImage>();
        cleaning::PageStatistics statistics;
        cleaning::PageFindings findings;
        if (!cleaning::PreparePage(page, error) ||
            !cleaning::RunPagePipeline(page, cleaning::PipelineSettings{}, 0, nullptr, *cleaned,
                                       statistics, findings, error)) {
            if (error.empty())
                __builtin_trap();
            return 0;
        }
        if (!document->ReplacePage(p, *cleaned, error))
            __builtin_trap(); // a cleaned 1-bit page must always be storable
        cleanedPages.emplace_back(p, std::move(cleaned));
    }
    const std::vector<uint8_t> written = WriteToMemory(*document);
    if (written.empty())
        return 0;
    auto again = pdf::ScannedDocument::OpenMemory(written.data(), written.size(), error);
    if (!again || again->PageCount() != document->PageCount())
        __builtin_trap(); // what was written must read back with the same pages
    for (const auto &[p, cleaned] : cleanedPages) {
        CxImage stored;
        stored.SetMaxPixels(kMaxPixels);
        pdf::PageScan scan;
        if (!again->ReadPage(p, stored, scan, error) || !scan.found || stored.GetBpp() != 1 ||
            !SameBits(stored, *cleaned))
            __builtin_trap();
    }
    return 0;
}
