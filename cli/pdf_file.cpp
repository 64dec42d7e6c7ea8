// Telling a PDF by its name or its first bytes; see pdf_file.h.
#include "pdf_file.h"

#include <cstdio>
#include <cstring>

#include "image_type_table.h"

namespace cli {

bool HasPdfName(const std::string &path) {
    return imaging::LowerCaseAscii(imaging::GetFileExtension(path)) == "pdf";
}

bool BeginsAsPdf(const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    char start[1024];
    const size_t n = std::fread(start, 1, sizeof start, file);
    std::fclose(file);
    for (size_t i = 0; i + 5 <= n; ++i)
        if (std::memcmp(start + i, "%PDF-", 5) == 0)
            return true;
    return false;
}

} // namespace cli
