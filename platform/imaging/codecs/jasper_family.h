// The parts of the JPEG 2000 family decoder (type codes 11 to 15): the texts it leaves,
// the signature tests that tell its five formats apart, one decoder per format, and the
// small helpers they share (sample scaling, header tokens, allocation without throwing).
#ifndef TRIMORA_JASPER_FAMILY_H
#define TRIMORA_JASPER_FAMILY_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "ximage.h"

namespace imaging::jasper {

// Content not recognised, damaged or not decodable: the text of most failures.
inline constexpr const char *kLoadText = "error: cannot load image data";
inline constexpr const char *kTooManyComponentsText = "error: too much components";
// A working buffer of the decoder could not be had.
inline constexpr const char *kNoMemoryText = "error: cannot allocate memory";
// The alpha plane beside the pixels could not be had.
inline constexpr const char *kAlphaNoMemoryText = "Can't allocate memory";

bool IsJp2File(const uint8_t *data, size_t size);
bool IsCodeStream(const uint8_t *data, size_t size);
bool IsPgx(const uint8_t *data, size_t size);
bool IsPnm(const uint8_t *data, size_t size);
bool IsSunRaster(const uint8_t *data, size_t size);

// Each decoder expects its own signature to have been checked and leaves one of the
// texts above (or CxImage::Create's) on failure.
bool DecodeJpeg2000(CxImage &image, const uint8_t *data, size_t size, bool isJp2File);
bool DecodePgx(CxImage &image, const uint8_t *data, size_t size);
bool DecodePnm(CxImage &image, const uint8_t *data, size_t size);
bool DecodeSunRaster(CxImage &image, const uint8_t *data, size_t size);

// An array from the heap, or null when memory runs out; never throws.
template <typename T> std::unique_ptr<T[]> TryAllocate(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count == 0 ? 1 : count]);
}

// Maps samples 0..maxValue (at most 65535) onto 0..255 with rounding, through a table so
// that large images pay no division per sample. Values above maxValue give 255.
class SampleScaler {
  public:
    // False when maxValue is 0, above 65535, or the table cannot be allocated.
    bool Init(uint32_t maxValue);
    uint8_t operator()(uint32_t value) const { return value > maxValue_ ? 255 : table_[value]; }

  private:
    uint32_t maxValue_ = 0;
    std::unique_ptr<uint8_t[]> table_;
};

// Reads the ASCII headers of PNM and PGX files: decimal numbers between whitespace, with
// '#' comments to the end of the line where the format allows them.
class HeaderReader {
  public:
    HeaderReader(const uint8_t *data, size_t size, size_t pos = 0)
        : data_(data), size_(size), pos_(pos) {}

    size_t Position() const { return pos_; }
    bool AtEnd() const { return pos_ >= size_; }
    // Skips blanks, tabs, CRs, LFs, VTs, FFs and (when `comments`) '#' comments.
    void SkipSpace(bool comments);
    // True when at least one whitespace byte (or, with `comments`, a comment) was skipped.
    bool SkipSeparator(bool comments);
    // An unsigned decimal number of at most `maxValue`; false for anything else.
    bool ReadNumber(uint32_t maxValue, uint32_t &value);
    // The next byte, or -1 at the end.
    int Peek() const { return pos_ < size_ ? data_[pos_] : -1; }
    void Advance() { ++pos_; }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_;
};

bool IsHeaderSpace(int byte);

} // namespace imaging::jasper

#endif
