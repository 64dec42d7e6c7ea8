// Character-set conversion of metafile strings.
#include "metafile_charset.h"

namespace imaging::metafile {

namespace {

// Windows-1252 characters 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Symbol font's letters: 'A'..'Z' and 'a'..'z' are Greek.
constexpr char16_t kSymbolUpper[26] = {0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,
                                       0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D,
                                       0x039F, 0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5,
                                       0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396};
constexpr char16_t kSymbolLower[26] = {0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
                                       0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD,
                                       0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5,
                                       0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6};

// Gets its result from the first test that matches, in this order: upper-case letters index
// kSymbolUpper, lower-case letters index kSymbolLower, then the switch, then the bracket-piece
// table. For example, 'C' (0x43) gives kSymbolUpper[2] and 'c' gives kSymbolLower[2].
char16_t SymbolToUnicode(uint8_t c) {
    if (c >= 'A' && c <= 'Z')
        return kSymbolUpper[c - 'A'];
    if (c >= 'a' && c <= 'z')
        return kSymbolLower[c - 'a'];
    // Each code listed here returns a fixed character, so these codes never reach the piece table
    // below.
    switch (c) {
    case 0x22:
        return 0x2200; // for all
    case 0x24:
        return 0x2203; // there exists
    case 0x27:
        return 0x220B;
    case 0x2A:
        return 0x2217;
    case 0x2D:
        return 0x2212; // minus
    case 0x40:
        return 0x2245;
    case 0x5E:
        return 0x22A5;
    case 0xA2:
        return 0x2032; // prime
    case 0xA3:
        return 0x2264; // less or equal
    case 0xA5:
        return 0x221E; // infinity
    case 0xAC:
        return 0x2190;
    case 0xAD:
        return 0x2191;
    case 0xAE:
        return 0x2192;
    case 0xAF:
        return 0x2193;
    case 0xB0:
        return 0x00B0;
    case 0xB1:
        return 0x00B1;
    case 0xB3:
        return 0x2265; // greater or equal
    case 0xB4:
        return 0x00D7; // times
    case 0xB5:
        return 0x221D;
    case 0xB6:
        return 0x2202; // partial
    case 0xB7:
        return 0x2022;
    case 0xB8:
        return 0x00F7; // divide
    case 0xB9:
        return 0x2260; // not equal
    case 0xBA:
        return 0x2261;
    case 0xBB:
        return 0x2248; // almost equal
    case 0xBC:
        return 0x2026;
    case 0xC5:
        return 0x2295;
    case 0xC6:
        return 0x2205;
    case 0xC7:
        return 0x2229;
    case 0xC8:
        return 0x222A;
    case 0xCE:
        return 0x2208;
    case 0xD1:
        return 0x2207;
    case 0xD5:
        return 0x220F; // product
    case 0xD6:
        return 0x221A; // square root
    case 0xD7:
        return 0x22C5;
    case 0xD8:
        return 0x00AC;
    case 0xD9:
        return 0x2227;
    case 0xDA:
        return 0x2228;
    case 0xDB:
        return 0x21D4;
    case 0xDE:
        return 0x21D2;
    case 0xE1:
        return 0x2329;
    case 0xE5:
        return 0x2211; // sum
    case 0xF1:
        return 0x232A;
    case 0xF2:
        return 0x222B; // integral
    // Codes the switch does not list fall through to the range check on the bracket pieces.
    default:
        break;
    }
    // Pieces of tall brackets and braces, 0xE6..0xEF (left) and 0xF3..0xFE (right).
    static constexpr char16_t kPieces[] = {
        0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, // E6-EF
        0xF0,   0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, // F0-F9
        0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD};                                        // FA-FE
    // The range 0xE6..0xFE covers the 25 entries of kPieces, so 0xE6 gives kPieces[0] and 0xFE
    // gives kPieces[24]. 0xF1 and 0xF2 were already returned by the switch, so their entries are
    // never read. 0xF0 is excluded here and falls to the final return, which gives the same value
    // as its table entry.
    if (c >= 0xE6 && c <= 0xFE && c != 0xF0)
        return kPieces[c - 0xE6];
    // A byte that no rule matched keeps its own value as a Latin-1 code point, for example digits
    // and most punctuation.
    return c;
}

} // namespace

// Produces one UTF-16 unit per byte. With the Symbol character set, every byte goes through
// SymbolToUnicode. Otherwise bytes 0x80..0x9F are looked up in kCp1252High, so 0x85 gives
// kCp1252High[5], and all other bytes are taken as Latin-1.
QString DecodeAnsiText(ByteView bytes, uint8_t charSet) {
    QString text;
    // Reserving the byte count is enough, because no byte produces more than one unit.
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t c = bytes.U8(i);
        // Bytes after the first NUL are dropped even when the view goes on; an empty view or a
        // leading NUL yields an empty string.
        if (c == 0)
            break;
        if (charSet == kSymbolCharSet)
            text.append(QChar(SymbolToUnicode(c)));
        else if (c >= 0x80 && c < 0xA0)
            text.append(QChar(kCp1252High[c - 0x80]));
        else
            text.append(QChar(static_cast<char16_t>(c)));
    }
    return text;
}

// Reads little-endian 16-bit units two bytes at a time. Unlike the 8-bit path, it does not stop at
// a zero unit, and it maps only under the Symbol character set.
QString DecodeWideText(ByteView bytes, uint8_t charSet) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size() / 2));
    // Testing i + 1 keeps every read inside the view, so a trailing odd byte is ignored.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char16_t c = bytes.U16(i);
        // The private-use form is mapped through its low byte: U+F041 becomes 0x41, which is
        // kSymbolUpper[0]. Units below 0x100 are mapped directly, and any other unit passes
        // through unchanged.
        if (charSet == kSymbolCharSet && c >= 0xF020 && c <= 0xF0FF)
            c = SymbolToUnicode(static_cast<uint8_t>(c - 0xF000));
        else if (charSet == kSymbolCharSet && c < 0x100)
            c = SymbolToUnicode(static_cast<uint8_t>(c));
        text.append(QChar(c));
    }
    return text;
}

} // namespace imaging::metafile
