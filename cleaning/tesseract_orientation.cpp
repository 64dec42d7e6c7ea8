// Tesseract's orientation detection; see tesseract_orientation.h.
#include "tesseract_orientation.h"

#ifdef TRIMORA_HAVE_TESSERACT
#include <tesseract/baseapi.h>

#include "pix_bridge.h"
#endif

namespace cleaning {

#ifdef TRIMORA_HAVE_TESSERACT

namespace {

// Tesseract sizes the characters it looks for from the stated resolution; a page that
// states none (or an absurd one) is taken as the common scanning resolution.
constexpr int kLeastResolution = 70;
constexpr int kGreatestResolution = 2400;
constexpr int kAssumedResolution = 300;

// Sauvola's window (half its side, in pixels) and the weight of the local contrast: a
// window of 51 pixels spans a few lines of text at 100 to 300 dots per inch.
constexpr int kSauvolaHalfWindow = 25;
constexpr float kSauvolaFactor = 0.35f;

// The page in black and white as tesseract is shown it; null when memory runs out.
PixPtr BlackAndWhite(const CxImage &page, PIX *dark) {
    PixPtr grey = page.GetBpp() == 1 ? nullptr : GreyOf(page);
    if (!grey || pixGetWidth(grey.get()) < 2 * kSauvolaHalfWindow + 3 ||
        pixGetHeight(grey.get()) < 2 * kSauvolaHalfWindow + 3)
        return PixPtr(pixClone(dark));
    PIX *binary = nullptr;
    if (pixSauvolaBinarizeTiled(grey.get(), kSauvolaHalfWindow, kSauvolaFactor, 1, 1, nullptr,
                                &binary) != 0)
        return nullptr;
    return PixPtr(binary);
}

} // namespace

bool TesseractOrientationBuiltIn() {
    return true;
}

OsdEstimate FindOrientationByTesseract(const CxImage &page, PIX *dark) {
    OsdEstimate estimate;
    if (dark == nullptr || pixGetDepth(dark) != 1)
        return estimate;
    PixPtr shown = BlackAndWhite(page, dark);
    if (!shown)
        return estimate;
    tesseract::TessBaseAPI api;
    // Tesseract writes its remarks ("Too few characters. Skipping this page", or that its
    // data is missing, for every page) to its debug file, standard error unless named;
    // the report says what was found instead. Named before Init, which reports there too.
    api.SetVariable("debug_file", "/dev/null");
    if (api.Init(nullptr, "osd", tesseract::OEM_TESSERACT_ONLY) != 0)
        return estimate;
    api.SetPageSegMode(tesseract::PSM_OSD_ONLY);
    // A 1-bit PIX with 1 for dark is what tesseract takes as black and white already.
    api.SetImage(shown.get());
    const int resolution = page.ResolutionIsStated() ? static_cast<int>(page.GetYDPI()) : 0;
    api.SetSourceResolution(resolution >= kLeastResolution && resolution <= kGreatestResolution
                                ? resolution
                                : kAssumedResolution);
    int degrees = 0;
    float confidence = 0;
    const char *script = nullptr;
    float scriptConfidence = 0;
    estimate.asked = true;
    if (!api.DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence))
        return estimate; // too few characters to tell
    estimate.confidence = confidence;
    // Tesseract gives the clockwise turn the page was given; undoing it is the rest of a
    // full turn.
    estimate.quarterTurns = ((360 - degrees) / 90) % 4;
    estimate.clear = confidence >= kLeastOsdConfidence;
    return estimate;
}

#else

bool TesseractOrientationBuiltIn() {
    return false;
}

OsdEstimate FindOrientationByTesseract(const CxImage &, PIX *) {
    return {};
}

#endif

} // namespace cleaning
