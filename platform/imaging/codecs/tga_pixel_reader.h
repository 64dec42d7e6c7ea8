// Hands out a TGA file's stored pixels one row at a time, from uncompressed data or from
// run-length packets. Packets are not tied to rows: one that runs past the end of a row
// carries on into the next, as the TGA 2.0 description allows.
#ifndef TRIMORA_TGA_PIXEL_READER_H
#define TRIMORA_TGA_PIXEL_READER_H

#include <cstddef>
#include <cstdint>

namespace imaging::tga {

class PixelReader {
  public:
    // `offset` is where the pixels start in `data`; `pixelBytes` is 1 to 4.
    PixelReader(const uint8_t *data, size_t size, size_t offset, uint32_t pixelBytes,
                bool runLength);

    // Copies the next `count` stored pixels to `row` (count × pixelBytes bytes). False when
    // the data ends first.
    bool ReadRow(uint8_t *row, uint32_t count);
    // True when the last packet read announced more pixels than have been taken from it.
    bool PacketPending() const { return runLeft_ != 0 || rawLeft_ != 0; }

  private:
    bool ReadPacketHeader();

    const uint8_t *data_;
    size_t size_;
    size_t position_;
    uint32_t pixelBytes_;
    bool runLength_;
    uint32_t runLeft_ = 0; // repeats of runPixel_ still to hand out
    uint32_t rawLeft_ = 0; // literal pixels of the current raw packet still to hand out
    uint8_t runPixel_[4] = {};
};

} // namespace imaging::tga

#endif
