// Extension → type code table; see image_type_table.h.
#include "image_type_table.h"

#include "ximage.h"

namespace imaging {

namespace {

struct ExtensionEntry {
    std::string_view extension;
    uint32_t imageType;
};

constexpr ExtensionEntry kExtensions[] = {
    {"bmp", CXIMAGE_FORMAT_BMP},  {"gif", CXIMAGE_FORMAT_GIF},   {"jpg", CXIMAGE_FORMAT_JPG},
    {"jpeg", CXIMAGE_FORMAT_JPG}, {"png", CXIMAGE_FORMAT_PNG},   {"ico", CXIMAGE_FORMAT_ICO},
    {"tiff", CXIMAGE_FORMAT_TIF}, {"tif", CXIMAGE_FORMAT_TIF},   {"tga", CXIMAGE_FORMAT_TGA},
    {"pcx", CXIMAGE_FORMAT_PCX},  {"wbmp", CXIMAGE_FORMAT_WBMP}, {"wmf", CXIMAGE_FORMAT_WMF},
    {"emf", CXIMAGE_FORMAT_WMF},  {"jp2", CXIMAGE_FORMAT_JP2},   {"j2k", CXIMAGE_FORMAT_JP2},
    {"jpc", CXIMAGE_FORMAT_JPC},  {"j2c", CXIMAGE_FORMAT_JPC},   {"pgx", CXIMAGE_FORMAT_PGX},
    {"pnm", CXIMAGE_FORMAT_PNM},  {"pgm", CXIMAGE_FORMAT_PNM},   {"ppm", CXIMAGE_FORMAT_PNM},
    {"ras", CXIMAGE_FORMAT_RAS},
};

constexpr const char *kTypeNames[CXIMAGE_FORMAT_COUNT] = {"unknown",
                                                          "BMP",
                                                          "GIF",
                                                          "JPEG",
                                                          "PNG",
                                                          "icon",
                                                          "TIFF",
                                                          "TGA",
                                                          "PCX",
                                                          "WBMP",
                                                          "metafile",
                                                          "JPEG 2000",
                                                          "JPEG 2000 code stream",
                                                          "PGX",
                                                          "PNM",
                                                          "Sun raster"};

} // namespace

uint32_t FindImageType(std::string_view extension) {
    for (const auto &entry : kExtensions)
        if (entry.extension == extension)
            return entry.imageType;
    return CXIMAGE_FORMAT_UNKNOWN;
}

std::string GetFileExtension(std::string_view path) {
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return std::string();
    return std::string(path.substr(dot + 1));
}

std::string LowerCaseAscii(std::string_view text) {
    std::string lower(text);
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

const char *ImageTypeName(uint32_t imageType) {
    return imageType < CXIMAGE_FORMAT_COUNT ? kTypeNames[imageType] : "unknown";
}

} // namespace imaging
