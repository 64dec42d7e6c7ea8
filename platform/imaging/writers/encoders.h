// The per-format encoders behind SaveImage. Each writes the whole image to `file`, an
// open, readable and seekable stream positioned at 0 (the temporary file of an atomic
// write), and gives false with a message in `error` on failure. None of them closes the
// stream, prints or throws.
#ifndef TRIMORA_IMAGING_ENCODERS_H
#define TRIMORA_IMAGING_ENCODERS_H

#include <cstdio>
#include <string>

#include "ximage.h"

namespace imaging {

bool EncodePng(const CxImage &image, FILE *file, std::string &error);
bool EncodeBmp(const CxImage &image, FILE *file, std::string &error);
// Which Netpbm kind to write: the one the image's depth suggests, or the one a file's
// extension names (.pbm, .pgm, .ppm), reducing the image to it as needed.
enum class PnmKind { FromImage, Bitmap, Grey, Colour };
// FromImage: 1 bit as PBM (P4), grey palettes as PGM (P5), everything else as PPM (P6).
// Bitmap: dark pixels (R + G + B < 383, the rule of the reduction to black and white)
// are black. Grey: palette greys as they are, colours by their luma.
bool EncodePnm(const CxImage &image, FILE *file, std::string &error,
               PnmKind kind = PnmKind::FromImage);
// 8-bit grey or 24-bit colour; other depths are expanded first.
bool EncodeJpeg(const CxImage &image, FILE *file, int quality, std::string &error);

// TIFF pages appended one at a time to one stream.
class TiffEncoder {
  public:
    explicit TiffEncoder(FILE *file);
    ~TiffEncoder();
    TiffEncoder(const TiffEncoder &) = delete;
    TiffEncoder &operator=(const TiffEncoder &) = delete;
    bool AddPage(const CxImage &image, std::string &error);
    // Flushes and closes the TIFF structure (not the stream).
    bool Finish(std::string &error);

  private:
    void *tiff_ = nullptr;
    FILE *file_;
};

} // namespace imaging

#endif
