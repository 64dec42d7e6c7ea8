// Fuzz target for the batch tool's page path end to end: bytes are decoded (any format,
// found by content), reduced to 1 bit and cleaned by the border library as `trimora clean`
// does, written in each of its output formats, decoded again and compared pixel by pixel
// with the cleaned page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs.h"
#include "encoders.h"
#include "page_cleaner.h"
#include "round_trip.h"
#include "ximage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CxImage page;
    // The library holds the page several times over: keep pages small.
    page.SetMaxPixels(uint64_t{1} << 20);
    if (!page.Decode(data, size, CXIMAGE_FORMAT_UNKNOWN))
        return 0;
    CxImage cleaned;
    cli::PageStatistics statistics;
    std::string error;
    if (!cli::CleanPage(page, cleaned, statistics, 0, error)) {
        if (error.empty())
            __builtin_trap(); // every refusal must say why
        return 0;
    }
    if (cleaned.GetBpp() != 1 || cleaned.GetWidth() != page.GetWidth() ||
        cleaned.GetHeight() != page.GetHeight())
        __builtin_trap();

    struct Output {
        bool (*encode)(const CxImage &, FILE *, std::string &);
        imaging::DecodeFunction decode;
    };
    const Output outputs[] = {
        {[](const CxImage &image, FILE *file, std::string &message) {
             imaging::TiffEncoder encoder(file);
             return encoder.AddPage(image, message) && encoder.Finish(message);
         },
         imaging::DecodeTiff},
        {imaging::EncodePng, imaging::DecodePng},
        {imaging::EncodePnm, imaging::DecodeJasperFamily},
    };
    for (const Output &output : outputs) {
        const auto bytes = roundtrip::Encode([&](FILE *file, std::string &message) {
            return output.encode(cleaned, file, message);
        });
        if (bytes.empty())
            __builtin_trap(); // a 1-bit page must always be writable
        CxImage read;
        if (!output.decode(read, bytes.data(), bytes.size(), 0) || read.GetBpp() != 1)
            __builtin_trap();
        roundtrip::RequireSameColours(cleaned, read);
    }
    return 0;
}
