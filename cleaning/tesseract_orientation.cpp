// Tesseract's orientation detection; see tesseract_orientation.h.
#include "tesseract_orientation.h"

#ifdef TRIMORA_HAVE_TESSERACT
#include <algorithm>
#include <mutex>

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
constexpr int kSauvolaTile = 1000;

// Tesseract keeps its parameters (its debug file among them) for the whole process, and
// setting them from two threads at once is not safe; the batch tool cleans pages on
// several. It is shown one page at a time: it is asked only about the pages Leptonica
// cannot tell.
std::mutex &TesseractLock() {
    static std::mutex lock;
    return lock;
}

// The page in black and white as tesseract is shown it; null when memory runs out.
PixPtr BlackAndWhite(const CxImage &page, PIX *dark) {
    PixPtr grey = page.GetBpp() == 1 ? nullptr : GreyOf(page);
    if (!grey || pixGetWidth(grey.get()) < 2 * kSauvolaHalfWindow + 3 ||
        pixGetHeight(grey.get()) < 2 * kSauvolaHalfWindow + 3)
        return PixPtr(pixClone(dark));
    // In tiles of about a thousand pixels a side: the measure of the local contrast holds
    // eight bytes a pixel of the part it works on.
    const l_int32 across = std::max(1, pixGetWidth(grey.get()) / kSauvolaTile);
    const l_int32 down = std::max(1, pixGetHeight(grey.get()) / kSauvolaTile);
    PIX *binary = nullptr;
    if (pixSauvolaBinarizeTiled(grey.get(), kSauvolaHalfWindow, kSauvolaFactor, across, down,
                                nullptr, &binary) != 0)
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
    const std::lock_guard<std::mutex> hold(TesseractLock());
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
