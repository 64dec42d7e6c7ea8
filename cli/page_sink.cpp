// Choosing the sinks of an input; see page_sink.h. The kinds are in sinks/.
#include "page_sink.h"

#include "output_naming.h"
#include "output_sinks.h"

namespace cli {

namespace {

imaging::ImageFileFormat WriterFormat(OutputKind kind) {
    switch (kind) {
    case OutputKind::Png:
        return imaging::ImageFileFormat::Png;
    case OutputKind::Pbm:
        return imaging::ImageFileFormat::Pnm;
    case OutputKind::Jpeg:
        return imaging::ImageFileFormat::Jpeg;
    case OutputKind::Tiff:
    case OutputKind::Pdf:
        break;
    }
    return imaging::ImageFileFormat::Tiff;
}

} // namespace

std::unique_ptr<PageSink> MakeOutputSink(const InputFile &input, const CleanOptions &options,
                                         uint32_t pages,
                                         std::shared_ptr<pdf::ScannedDocument> document,
                                         const HeldPagesCounter &held) {
    const OutputKind kind = OutputKindFor(input, options);
    const std::filesystem::path target = OutputPathFor(input, options);
    if (document)
        return MakePdfDocumentSink(std::move(document), target, options.overwrite);
    if (kind == OutputKind::Pdf)
        return MakeNewPdfSink(target, options.overwrite);
    if (kind == OutputKind::Tiff)
        return MakeMultiPageTiffSink(target, options.overwrite, pages, held);
    PageFilesPlan plan;
    for (uint32_t page = 0; page < std::max<uint32_t>(1, pages); ++page)
        plan.names.push_back(OutputPathFor(input, options, pages > 1 ? page + 1 : 0));
    plan.single = target;
    plan.input = input.path;
    plan.format = WriterFormat(kind);
    plan.jpegQuality = options.jpegQuality > 0 ? options.jpegQuality : imaging::kDefaultJpegQuality;
    plan.replace = options.overwrite;
    return MakePageFilesSink(std::move(plan));
}

std::unique_ptr<PageSink> MakePictureSinkFor(const InputFile &input, const CleanOptions &options,
                                             uint32_t pages) {
    if (options.pipeline.showRemovedDir.empty())
        return nullptr;
    return MakeRemovedPictureSink(options.pipeline.showRemovedDir, input, pages, options.overwrite);
}

} // namespace cli
