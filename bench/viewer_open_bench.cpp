// From File > Open to the first paint of a 24-bit A4 page at 300 dpi (a PNG of 2480 ×
// 3508 pixels), against the bare decode of the same file, in one program. The figure to
// watch is printed at the end: open-to-paint over decode, which aims at no more than 1.3.
// Also the refusal of a PNG whose header claims more than the pixel cap.
#include <cstdio>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "afxwin.h"
#include "ratio_reporter.h"
#include "ximage.h"
#include "zantrel_app.h"

namespace {

QTemporaryDir *files = nullptr;
QString pagePath;
QString hugePath;

void MakeFiles() {
    files = new QTemporaryDir;
    QImage page(2480, 3508, QImage::Format_RGB888);
    for (int y = 0; y < page.height(); ++y) {
        uchar *line = page.scanLine(y);
        for (int x = 0; x < page.width() * 3; ++x) {
            line[x] = static_cast<uchar>(200 + ((x * 7 + y * 13) % 50));
        }
    }
    pagePath = files->filePath("page.png");
    page.save(pagePath, "PNG", 1);
    // A PNG header claiming 40000 × 40000 pixels, then nothing.
    QImage tiny(1, 1, QImage::Format_RGB888);
    tiny.fill(Qt::white);
    hugePath = files->filePath("huge.png");
    tiny.save(hugePath, "PNG");
    QFile huge(hugePath);
    huge.open(QIODevice::ReadWrite);
    QByteArray bytes = huge.readAll();
    const char size[8] = {0, 0, char(0x9C), 0x40, 0, 0, char(0x9C), 0x40};
    bytes.replace(16, 8, QByteArray(size, 8));
    huge.seek(0);
    huge.write(bytes);
}

void BM_Decode(benchmark::State &state) {
    for (auto _ : state) {
        CxImage image(QFile::encodeName(pagePath).constData(), CXIMAGE_FORMAT_PNG);
        benchmark::DoNotOptimize(image.IsValid());
    }
}

void BM_OpenToFirstPaint(benchmark::State &state) {
    CWinApp *app = AfxGetApp();
    for (auto _ : state) {
        CDocument *doc = app->OpenDocumentFile(QFile::encodeName(pagePath).constData());
        if (doc == nullptr) {
            state.SkipWithError("the page did not open");
            break;
        }
        doc->GetViews().front()->viewport()->repaint(); // the first paint, synchronously
        state.PauseTiming();
        doc->OnCloseDocument();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void BM_RefuseOversizedPng(benchmark::State &state) {
    for (auto _ : state) {
        CxImage image(QFile::encodeName(hugePath).constData(), CXIMAGE_FORMAT_PNG);
        benchmark::DoNotOptimize(image.IsValid());
    }
}

BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RefuseOversizedPng)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    MakeFiles();
    CZantrelApp app;
    AfxSetMessageBoxHook([](const QString &, UINT) { return IDOK; });
    if (!app.InitInstance()) {
        return 1;
    }
    app.m_pMainWnd->GetWidget()->resize(1200, 900);
    app.m_pMainWnd->ShowWindow(SW_SHOW);
    benchmark::Initialize(&argc, argv);
    benchpage::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double decode = reporter.times_["BM_Decode"];
    const double open = reporter.times_["BM_OpenToFirstPaint"];
    if (decode > 0 && open > 0) {
        std::printf("open to first paint / decode alone: %.2f (aim: at most 1.3)\n", open / decode);
    }
    delete app.m_pMainWnd->GetWidget();
    delete files;
    return 0;
}
