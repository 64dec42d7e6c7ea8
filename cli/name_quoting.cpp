// Quoting file names for the terminal; see name_quoting.h.
#include "name_quoting.h"

#include <algorithm>
#include <cstdio>

namespace cli {

namespace {

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// The $'...' form of one control character, as bash and GNU tools write it.
std::string Escaped(unsigned char c) {
    switch (c) {
    case '\a':
        return "\\a";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    case '\v':
        return "\\v";
    default:
        break;
    }
    char octal[8];
    std::snprintf(octal, sizeof octal, "\\%03o", c);
    return octal;
}

} // namespace

std::string QuoteName(const std::string &name) {
    if (std::none_of(name.begin(), name.end(),
                     [](char c) { return IsControl(static_cast<unsigned char>(c)); }))
        return name;
    std::string out;
    bool inPlain = false;   // inside '...'
    bool inEscapes = false; // inside $'...'
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsControl(c)) {
            if (inPlain) {
                out += '\'';
                inPlain = false;
            }
            if (!inEscapes) {
                out += "$'";
                inEscapes = true;
            }
            out += Escaped(c);
            continue;
        }
        if (inEscapes) {
            out += '\'';
            inEscapes = false;
        }
        if (!inPlain) {
            out += '\'';
            inPlain = true;
        }
        if (ch == '\'')
            out += "'\\''";
        else
            out += ch;
    }
    if (inPlain || inEscapes)
        out += '\'';
    return out;
}

std::string WithoutControlCharacters(const std::string &text) {
    std::string out = text;
    for (char &ch : out)
        if (IsControl(static_cast<unsigned char>(ch)))
            ch = '?';
    return out;
}

} // namespace cli
