// The kinds of output sink, one file each; page_sink.cpp chooses among them.
#ifndef TRIMORA_CLI_SINKS_OUTPUT_SINKS_H
#define TRIMORA_CLI_SINKS_OUTPUT_SINKS_H

#include <filesystem>
#include <memory>
#include <vector>

#include "image_writer.h"
#include "input_collector.h"
#include "page_sink.h"

namespace cli {

// The PDF input itself, each page's scan replaced by its cleaned page (or, with colour
// kept, left under a white stencil of what was removed); pages never given stay as they
// are.
std::unique_ptr<PageSink> MakePdfDocumentSink(std::shared_ptr<pdf::ScannedDocument> document,
                                              std::filesystem::path target, bool replace);

// A new PDF, one page image per cleaned page, at the page's physical size.
std::unique_ptr<PageSink> MakeNewPdfSink(std::filesystem::path target, bool replace);

// One multi-page TIFF, its pages appended in page order whatever order they come in.
std::unique_ptr<PageSink> MakeMultiPageTiffSink(std::filesystem::path target, bool replace,
                                                uint32_t pages, HeldPagesCounter held);

// One image file per page, written hidden as each page comes and named all together.
struct PageFilesPlan {
    std::vector<std::filesystem::path> names; // one per page, in page order
    // The name a one-page input gets; page files of an earlier run are looked for beside it.
    std::filesystem::path single;
    std::filesystem::path input; // never written over
    imaging::ImageFileFormat format = imaging::ImageFileFormat::Png;
    int jpegQuality = imaging::kDefaultJpegQuality;
    bool replace = false;
};
std::unique_ptr<PageSink> MakePageFilesSink(PageFilesPlan plan);

// The pictures of what was removed (`--show-removed DIR`), each written as it comes.
std::unique_ptr<PageSink> MakeRemovedPictureSink(std::filesystem::path folder, InputFile input,
                                                 uint32_t pages, bool replace);

} // namespace cli

#endif
