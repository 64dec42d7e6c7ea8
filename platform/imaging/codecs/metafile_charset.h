// Turning the 8-bit strings of metafile text records into Unicode, by the font's
// character set; the Symbol font's Greek letters and mathematical signs are mapped to
// their Unicode characters so that installed fonts can draw them.
#ifndef TRIMORA_METAFILE_CHARSET_H
#define TRIMORA_METAFILE_CHARSET_H

#include <cstdint>

#include <QString>

#include "metafile_bytes.h"

namespace imaging::metafile {

inline constexpr uint8_t kSymbolCharSet = 2;

// The character set a font's text is really in: files often name the Symbol font with
// the ANSI character set.
inline uint8_t TextCharSet(uint8_t charSet, const QString &faceName) {
    return faceName.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ? kSymbolCharSet
                                                                               : charSet;
}

// Bytes up to the first NUL (or the end of the view).
QString DecodeAnsiText(ByteView bytes, uint8_t charSet);
// UTF-16LE; for the Symbol character set also the private-use forms U+F020..U+F0FF.
QString DecodeWideText(ByteView bytes, uint8_t charSet);

} // namespace imaging::metafile

#endif
