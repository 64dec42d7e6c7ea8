// Reads PNM headers: "P1".."P6", width, height and (except for bitmaps) the maximum
// sample value, separated by whitespace with '#' comments allowed between the fields; and
// PAM headers: "P7" followed by keyword lines up to ENDHDR.
#include "pnm_header.h"

#include <cstring>

#include "jasper_family.h"

namespace imaging::jasper {
namespace {

constexpr uint32_t kMaxNumber = 0xFFFFFFFFu;

bool ReadClassicHeader(const uint8_t *data, size_t size, PnmHeader &header) {
    HeaderReader reader(data, size, 2);
    if (!reader.SkipSeparator(true) || !reader.ReadNumber(kMaxNumber, header.width))
        return false;
    if (!reader.SkipSeparator(true) || !reader.ReadNumber(kMaxNumber, header.height))
        return false;
    if (!header.IsBitmap()) {
        if (!reader.SkipSeparator(true) || !reader.ReadNumber(kMaxNumber, header.maxValue))
            return false;
        if (header.maxValue == 0 || header.maxValue > 65535)
            return false;
    }
    // Exactly one whitespace byte ends the header of raw files; plain samples may be
    // preceded by any amount of it, which the sample reader skips.
    if (!IsHeaderSpace(reader.Peek()))
        return false;
    reader.Advance();
    header.rasterOffset = reader.Position();
    header.plain = header.kind <= 3;
    header.channels = header.kind == 3 || header.kind == 6 ? 3 : 1;
    return true;
}

// The next run of non-space bytes, at most `capacity` - 1 long, NUL-terminated.
bool ReadWord(HeaderReader &reader, char *word, size_t capacity) {
    size_t length = 0;
    while (reader.Peek() >= 0 && !IsHeaderSpace(reader.Peek())) {
        if (length + 1 >= capacity)
            return false;
        word[length++] = static_cast<char>(reader.Peek());
        reader.Advance();
    }
    word[length] = '\0';
    return length > 0;
}

void SkipLine(HeaderReader &reader) {
    while (reader.Peek() >= 0 && reader.Peek() != '\n')
        reader.Advance();
    if (reader.Peek() == '\n')
        reader.Advance();
}

bool ReadPamHeader(const uint8_t *data, size_t size, PnmHeader &header) {
    HeaderReader reader(data, size, 2);
    bool haveWidth = false, haveHeight = false, haveDepth = false, haveMax = false;
    for (;;) {
        reader.SkipSpace(true);
        char word[16];
        if (!ReadWord(reader, word, sizeof word))
            return false;
        if (std::strcmp(word, "ENDHDR") == 0) {
            SkipLine(reader);
            break;
        }
        if (std::strcmp(word, "TUPLTYPE") == 0) {
            SkipLine(reader); // the depth alone decides how samples are read
            continue;
        }
        uint32_t *field = nullptr;
        bool *seen = nullptr;
        if (std::strcmp(word, "WIDTH") == 0) {
            field = &header.width;
            seen = &haveWidth;
        } else if (std::strcmp(word, "HEIGHT") == 0) {
            field = &header.height;
            seen = &haveHeight;
        } else if (std::strcmp(word, "DEPTH") == 0) {
            field = &header.channels;
            seen = &haveDepth;
        } else if (std::strcmp(word, "MAXVAL") == 0) {
            field = &header.maxValue;
            seen = &haveMax;
        } else {
            return false;
        }
        if (!reader.SkipSeparator(false) || !reader.ReadNumber(kMaxNumber, *field))
            return false;
        *seen = true;
    }
    if (!haveWidth || !haveHeight || !haveDepth || !haveMax)
        return false;
    if (header.channels < 1 || header.channels > 4)
        return false;
    if (header.maxValue == 0 || header.maxValue > 65535)
        return false;
    header.rasterOffset = reader.Position();
    header.plain = false;
    return true;
}

} // namespace

bool ReadPnmHeader(const uint8_t *data, size_t size, PnmHeader &header) {
    header = PnmHeader{};
    if (size < 3 || data[0] != 'P' || data[1] < '1' || data[1] > '7')
        return false;
    header.kind = data[1] - '0';
    if (header.kind == 7)
        return ReadPamHeader(data, size, header);
    return ReadClassicHeader(data, size, header);
}

} // namespace imaging::jasper
