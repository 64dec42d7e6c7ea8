// The table from a file's extension to the image type code it is decoded as first, shared
// by the viewer's documents and the command-line tool so that both open files alike.
#ifndef TRIMORA_IMAGE_TYPE_TABLE_H
#define TRIMORA_IMAGE_TYPE_TABLE_H

#include <cstdint>
#include <string>
#include <string_view>

namespace imaging {

// The code for a lower-case extension (without the dot). Matching is exact and whole;
// any text not in the table (the empty text included) gives 0: content detection decides.
uint32_t FindImageType(std::string_view lowerCaseExtension);

// The text after the last '.' of the whole path (a '.' in a folder name counts when the
// file name has none); empty when the path holds no '.'.
std::string GetFileExtension(std::string_view path);

// The extension lower-cased (A-Z only, as the table's texts are ASCII).
std::string LowerCaseAscii(std::string_view text);

// A short name of a type code for messages ("TIFF", "PNG", ...); "unknown" for 0.
const char *ImageTypeName(uint32_t imageType);

} // namespace imaging

#endif
