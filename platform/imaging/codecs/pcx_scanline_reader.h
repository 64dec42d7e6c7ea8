// Hands out a PCX file's decoded scanlines (every plane of one row, bytesPerLine bytes
// each) from run-length or stored data. Runs are not tied to scanlines: one that crosses
// the end of a scanline carries on into the next.
#ifndef TRIMORA_PCX_SCANLINE_READER_H
#define TRIMORA_PCX_SCANLINE_READER_H

#include <cstddef>
#include <cstdint>

namespace imaging::pcx {

class ScanlineReader {
  public:
    // Pixel data lies in data[begin, end); the image holds `imageBytes` decoded bytes.
    ScanlineReader(const uint8_t *data, size_t begin, size_t end, bool runLength,
                   uint64_t imageBytes);

    // Fills `line` with the next `count` decoded bytes. Returns null, or the text to leave
    // when the data ends early or a run reaches past the end of the image.
    const char *ReadLine(uint8_t *line, size_t count);

  private:
    const uint8_t *data_;
    size_t position_;
    size_t end_;
    bool runLength_;
    uint64_t imageLeft_; // decoded bytes of the image not yet handed out or pending
    uint32_t runLeft_ = 0;
    uint8_t runValue_ = 0;
};

} // namespace imaging::pcx

#endif
