// Fuzz target for the Windows metafile decoder (WMF, placeable WMF, EMF and EMF+). An
// offscreen application object exists so that text records reach the font code too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QGuiApplication>

#include "codecs.h"
#include "ximage.h"

namespace {

void EnsureApplication() {
    static int argc = 1;
    static char name[] = "metafile_fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = nullptr;
    if (app != nullptr)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    app = new QGuiApplication(argc, argv);
    // Deleted before exit, so that the font caches it owns are released and leak checkers
    // see a clean end.
    std::atexit([] { delete app; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    EnsureApplication();
    CxImage image;
    image.SetMaxPixels(uint64_t{1} << 26);
    imaging::DecodeMetafile(image, data, size, 0);
    return 0;
}
