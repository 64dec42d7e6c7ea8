// Fuzz target for the batch tool's page path end to end: bytes are decoded (any format,
// found by content), turned upright and flattened, reduced to 1 bit, peeled by the border
// library and finished exactly as `trimora clean` does by default, written in each of its
// output formats, decoded again and compared pixel by pixel with the cleaned page.
#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs.h"
#include "encoders.h"
#include "page_pipeline.h"
#include "page_preparation.h"
#include "round_trip.h"
#include "ximage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    CxImage page;
    // The library holds the page several times over: keep pages small.
    page.SetMaxPixels(uint64_t{1} << 20);
    if (!page.Decode(data, size, CXIMAGE_FORMAT_UNKNOWN))
        return 0;
    CxImage cleaned;
    cleaning::PageStatistics statistics;
    cleaning::PageFindings findings;
    std::string error;
    if (!cleaning::PreparePage(page, error) ||
        !cleaning::RunPagePipeline(page, cleaning::PipelineSettings{}, 0, {}, cleaned, statistics,
                                   findings, error)) {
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
        {[](const CxImage &image, FILE *file, std::string &message) {
             return imaging::EncodePnm(image, file, message);
         },
         imaging::DecodeJasperFamily},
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
