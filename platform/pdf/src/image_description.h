// An image XObject read out of the document: its dictionary's claims checked and reduced to
// plain values, and its bytes with the general filters (Flate, LZW, RunLength, ASCII)
// undone by qpdf, in front of an image codec too, so that decoding can run without the
// document and its lock.
#ifndef TRIMORA_PDF_IMAGE_DESCRIPTION_H
#define TRIMORA_PDF_IMAGE_DESCRIPTION_H

#include <cstdint>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace pdf {

enum class Codec { None, Dct, Jpx, Ccitt, Jbig2 };
enum class ColourModel { Gray, Rgb, Cmyk, Indexed, Unknown };

struct CcittParameters {
    int k = 0;
    uint32_t columns = 1728;
    bool blackIs1 = false;
    bool encodedByteAlign = false;
};

struct ImageDescription {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerComponent = 0;
    bool imageMask = false;
    ColourModel model = ColourModel::Unknown;
    uint32_t components = 0; // of the samples (1 for Indexed)
    // Indexed: the base colour space's model and its colours, hival + 1 entries.
    ColourModel baseModel = ColourModel::Unknown;
    uint32_t baseComponents = 0;
    std::vector<uint8_t> lookup;
    uint32_t hival = 0;
    std::vector<double> decode; // empty: the default
    Codec codec = Codec::None;
    std::string encoding; // the filters as the dictionary names them ("/FlateDecode /DCTDecode")
    CcittParameters ccitt;
    std::vector<uint8_t> data;    // samples (Codec::None) or the codec's bytes
    std::vector<uint8_t> globals; // JBIG2 globals
};

// Reads the image's dictionary and bytes. `maxPixels` caps width × height before anything
// is read; sample data is read no further than the size the dictionary claims. False with
// the reason when the image cannot be cleaned; `damaged` then tells a stream whose data is
// broken or missing (a file cut short) from an image of a kind that is not supported.
bool DescribeImage(QPDFObjectHandle image, QPDFObjectHandle resources, uint64_t maxPixels,
                   ImageDescription &description, std::string &error, bool &damaged);

} // namespace pdf

#endif
