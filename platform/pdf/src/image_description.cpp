// Reading an image XObject's dictionary and bytes; see image_description.h.
#include "image_description.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <qpdf/Buffer.hh>
#include <qpdf/Pipeline.hh>

namespace pdf {
namespace {

// Keeps at most `limit` bytes of a decoded stream; a stream that decodes to more is
// stopped there (an inflate bomb never grows past the image's own size).
class CappedBuffer : public Pipeline {
  public:
    CappedBuffer(std::vector<uint8_t> &out, size_t limit)
        : Pipeline("capped buffer", nullptr), out_(out), limit_(limit) {}
    void write(unsigned char const *data, size_t length) override {
        size_t room = limit_ - out_.size();
        out_.insert(out_.end(), data, data + std::min(room, length));
        if (length > room)
            throw std::length_error("the image's data is longer than its size");
    }
    void finish() override {}

  private:
    std::vector<uint8_t> &out_;
    size_t limit_;
};

constexpr const char *kCannotDecode = "the image's data cannot be decoded";

bool ReadDecoded(QPDFObjectHandle stream, size_t limit, std::vector<uint8_t> &out,
                 std::string &error, qpdf_stream_decode_level_e level = qpdf_dl_specialized) {
    out.clear();
    CappedBuffer buffer(out, limit);
    bool ok = false;
    std::string why;
    try {
        ok = stream.pipeStreamData(&buffer, 0, level, true, false);
    } catch (const std::length_error &) {
        ok = true; // what belongs to the image was kept; the rest is ignored, as viewers do
    } catch (const std::exception &e) {
        why = std::string(" (") + e.what() + ")"; // a filter met broken data
    }
    if (!ok)
        error = kCannotDecode + why;
    return ok;
}

bool ReadRaw(QPDFObjectHandle stream, std::vector<uint8_t> &out) {
    std::shared_ptr<Buffer> raw = stream.getRawStreamData();
    out.assign(raw->getBuffer(), raw->getBuffer() + raw->getSize());
    return true;
}

bool Int(QPDFObjectHandle value, int64_t low, int64_t high, int64_t &out) {
    if (!value.isInteger() && !value.isReal())
        return false;
    double number = value.getNumericValue();
    if (!(number >= static_cast<double>(low) && number <= static_cast<double>(high)))
        return false;
    out = static_cast<int64_t>(number);
    return true;
}

std::string NameOf(QPDFObjectHandle value) {
    return value.isName() ? value.getName() : std::string();
}

Codec CodecOf(const std::string &filter, bool &general) {
    general = false;
    if (filter == "/DCTDecode" || filter == "/DCT")
        return Codec::Dct;
    if (filter == "/JPXDecode")
        return Codec::Jpx;
    if (filter == "/CCITTFaxDecode" || filter == "/CCF")
        return Codec::Ccitt;
    if (filter == "/JBIG2Decode")
        return Codec::Jbig2;
    general = filter == "/FlateDecode" || filter == "/Fl" || filter == "/LZWDecode" ||
              filter == "/LZW" || filter == "/RunLengthDecode" || filter == "/RL" ||
              filter == "/ASCIIHexDecode" || filter == "/AHx" || filter == "/ASCII85Decode" ||
              filter == "/A85";
    return Codec::None;
}

// The stream's filters: at most one image codec, last (DCT, JPX, CCITT or JBIG2 decode to
// pixels, which no filter takes as its input), with any general filters in front of it
// (OCRmyPDF's PDF/A and ghostscript store scans as [/FlateDecode /DCTDecode]). `outer`
// and `outerParms` are the general filters and their parameters, to be undone before the
// codec; `parms` are the codec's own.
struct Filters {
    Codec codec = Codec::None;
    QPDFObjectHandle parms = QPDFObjectHandle::newNull();
    std::vector<QPDFObjectHandle> outer;
    std::vector<QPDFObjectHandle> outerParms;
    std::string names; // as the dictionary names them, for the user
};

bool ReadFilters(QPDFObjectHandle dict, Filters &out, std::string &error) {
    QPDFObjectHandle filter = dict.getKey("/Filter");
    QPDFObjectHandle allParms = dict.getKey("/DecodeParms");
    if (allParms.isNull())
        allParms = dict.getKey("/DP");
    std::vector<QPDFObjectHandle> filters;
    if (filter.isName())
        filters.push_back(filter);
    else if (filter.isArray())
        filters = filter.getArrayAsVector();
    else if (!filter.isNull()) {
        error = "the image's /Filter is not a name";
        return false;
    }
    auto parmsAt = [&](size_t i) {
        if (allParms.isArray())
            return static_cast<int>(i) < allParms.getArrayNItems()
                       ? allParms.getArrayItem(static_cast<int>(i))
                       : QPDFObjectHandle::newNull();
        return filters.size() == 1 ? allParms : QPDFObjectHandle::newNull();
    };
    out = Filters{};
    for (size_t i = 0; i < filters.size(); ++i) {
        const std::string name = NameOf(filters[i]);
        out.names += (i ? " " : "") + (name.empty() ? std::string("?") : name);
        bool general = false;
        Codec c = CodecOf(name, general);
        if (c == Codec::None && !general) {
            error = "the image's filter " + (name.empty() ? filters[i].unparse() : name) +
                    " is not supported";
            return false;
        }
        if (out.codec != Codec::None) {
            error = "the image's filters go on after its image codec";
            return false;
        }
        if (c != Codec::None) {
            out.codec = c;
            out.parms = parmsAt(i);
        } else {
            out.outer.push_back(filters[i]);
            out.outerParms.push_back(parmsAt(i));
        }
    }
    return true;
}

// The bytes the codec reads: the stream's own, or, behind general filters, what qpdf makes
// of those filters alone (qpdf decodes a stream's filters all or none, so the general ones
// go on a stream of their own for the purpose).
bool ReadCodecData(QPDFObjectHandle image, const Filters &filters, size_t limit,
                   std::vector<uint8_t> &out, std::string &error) {
    if (filters.outer.empty())
        return ReadRaw(image, out);
    std::shared_ptr<Buffer> raw = image.getRawStreamData();
    QPDFObjectHandle outer = QPDFObjectHandle::newStream(image.getOwningQPDF());
    bool anyParms = false;
    for (QPDFObjectHandle parms : filters.outerParms)
        anyParms = anyParms || !parms.isNull();
    outer.replaceStreamData(
        std::string(reinterpret_cast<const char *>(raw->getBuffer()), raw->getSize()),
        QPDFObjectHandle::newArray(filters.outer),
        anyParms ? QPDFObjectHandle::newArray(filters.outerParms) : QPDFObjectHandle::newNull());
    raw.reset();
    // qpdf counts RunLength among the specialized filters; the stream holds no codec.
    const bool ok = ReadDecoded(outer, limit, out, error, qpdf_dl_specialized);
    // Unreachable, it is never written; only its bytes are let go.
    outer.replaceStreamData("", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    if (!ok)
        error.insert(std::strlen(kCannotDecode), " from " + filters.names);
    return ok;
}

ColourModel ModelByComponents(int64_t n) {
    return n == 1   ? ColourModel::Gray
           : n == 3 ? ColourModel::Rgb
           : n == 4 ? ColourModel::Cmyk
                    : ColourModel::Unknown;
}

// Resolves a colour space (names from the page's resources, ICCBased by its /N, the
// calibrated spaces as their device spaces) into a model and a component count.
bool ReadColourSpace(QPDFObjectHandle space, QPDFObjectHandle resources, int depth,
                     ColourModel &model, uint32_t &components, ImageDescription *indexed,
                     std::string &error) {
    if (depth > 3) {
        error = "the image's colour space refers to itself";
        return false;
    }
    if (space.isName()) {
        const std::string name = space.getName();
        if (name == "/DeviceGray" || name == "/G" || name == "/CalGray")
            model = ColourModel::Gray;
        else if (name == "/DeviceRGB" || name == "/RGB" || name == "/CalRGB")
            model = ColourModel::Rgb;
        else if (name == "/DeviceCMYK" || name == "/CMYK")
            model = ColourModel::Cmyk;
        else if (resources.isDictionary() && resources.getKey("/ColorSpace").isDictionary() &&
                 resources.getKey("/ColorSpace").hasKey(name))
            return ReadColourSpace(resources.getKey("/ColorSpace").getKey(name), resources,
                                   depth + 1, model, components, indexed, error);
        else {
            error = "the image's colour space " + name + " is not supported";
            return false;
        }
        components = model == ColourModel::Gray ? 1 : model == ColourModel::Rgb ? 3 : 4;
        return true;
    }
    if (!space.isArray() || space.getArrayNItems() < 1) {
        error = "the image has no valid colour space";
        return false;
    }
    const std::string family = NameOf(space.getArrayItem(0));
    if (family == "/CalGray" || family == "/CalRGB" || family == "/CalCMYK") {
        model = family == "/CalGray"  ? ColourModel::Gray
                : family == "/CalRGB" ? ColourModel::Rgb
                                      : ColourModel::Cmyk;
        components = model == ColourModel::Gray ? 1 : model == ColourModel::Rgb ? 3 : 4;
        return true;
    }
    if (family == "/ICCBased") {
        QPDFObjectHandle profile = space.getArrayItem(1);
        int64_t n = 0;
        if (!profile.isStream() || !Int(profile.getDict().getKey("/N"), 1, 4, n) ||
            ModelByComponents(n) == ColourModel::Unknown) {
            error = "the image's ICC profile does not give 1, 3 or 4 components";
            return false;
        }
        model = ModelByComponents(n);
        components = static_cast<uint32_t>(n);
        return true;
    }
    if ((family == "/Indexed" || family == "/I") && indexed != nullptr &&
        space.getArrayNItems() == 4) {
        int64_t hival = 0;
        if (!Int(space.getArrayItem(2), 0, 255, hival)) {
            error = "the image's palette size is not 0 to 255";
            return false;
        }
        if (!ReadColourSpace(space.getArrayItem(1), resources, depth + 1, indexed->baseModel,
                             indexed->baseComponents, nullptr, error))
            return false;
        QPDFObjectHandle table = space.getArrayItem(3);
        const size_t needed = static_cast<size_t>(hival + 1) * indexed->baseComponents;
        if (table.isString()) {
            const std::string bytes = table.getStringValue();
            indexed->lookup.assign(bytes.begin(), bytes.end());
        } else if (table.isStream()) {
            if (!ReadDecoded(table, needed, indexed->lookup, error))
                return false;
        }
        if (indexed->lookup.size() < needed)
            indexed->lookup.resize(needed, 0); // a short table's missing colours are black
        indexed->hival = static_cast<uint32_t>(hival);
        model = ColourModel::Indexed;
        components = 1;
        return true;
    }
    error = "the image's colour space " + family + " is not supported";
    return false;
}

void ReadCcittParameters(QPDFObjectHandle parms, CcittParameters &out) {
    if (!parms.isDictionary())
        return;
    int64_t value = 0;
    if (Int(parms.getKey("/K"), std::numeric_limits<int32_t>::min(),
            std::numeric_limits<int32_t>::max(), value))
        out.k = static_cast<int>(value);
    if (Int(parms.getKey("/Columns"), 1, std::numeric_limits<int32_t>::max(), value))
        out.columns = static_cast<uint32_t>(value);
    if (parms.getKey("/BlackIs1").isBool())
        out.blackIs1 = parms.getKey("/BlackIs1").getBoolValue();
    if (parms.getKey("/EncodedByteAlign").isBool())
        out.encodedByteAlign = parms.getKey("/EncodedByteAlign").getBoolValue();
}

} // namespace

bool DescribeImage(QPDFObjectHandle image, QPDFObjectHandle resources, uint64_t maxPixels,
                   ImageDescription &d, std::string &error, bool &damaged) {
    damaged = false;
    QPDFObjectHandle dict = image.getDict();
    int64_t width = 0, height = 0;
    if (!Int(dict.getKey("/Width"), 1, 1 << 20, width) ||
        !Int(dict.getKey("/Height"), 1, 1 << 20, height)) {
        error = "the image's width or height is missing or out of range";
        return false;
    }
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > maxPixels) {
        error = "the image's " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels pass the limit of " + std::to_string(maxPixels);
        return false;
    }
    d.width = static_cast<uint32_t>(width);
    d.height = static_cast<uint32_t>(height);
    Filters filters;
    if (!ReadFilters(dict, filters, error))
        return false;
    d.codec = filters.codec;
    d.encoding = filters.names.empty() ? "no filter" : filters.names;
    QPDFObjectHandle parms = filters.parms;

    d.imageMask = dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue();
    int64_t bits = 0;
    if (d.imageMask) {
        bits = 1;
        d.model = ColourModel::Gray;
        d.components = 1;
    } else {
        if (d.codec != Codec::Jpx || dict.hasKey("/BitsPerComponent")) {
            if (d.codec == Codec::Ccitt || d.codec == Codec::Jbig2)
                bits = 1;
            else if (!Int(dict.getKey("/BitsPerComponent"), 1, 16, bits) ||
                     (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)) {
                error = "the image's bits per component are not 1, 2, 4, 8 or 16";
                return false;
            }
        }
        QPDFObjectHandle space = dict.getKey("/ColorSpace");
        if (space.isNull() && (d.codec == Codec::Jpx || d.codec == Codec::Dct)) {
            d.model = ColourModel::Unknown; // the codec's own colours
        } else if (space.isNull() && (d.codec == Codec::Ccitt || d.codec == Codec::Jbig2)) {
            d.model = ColourModel::Gray;
            d.components = 1;
        } else if (!ReadColourSpace(space, resources, 0, d.model, d.components, &d, error)) {
            return false;
        }
    }
    d.bitsPerComponent = static_cast<uint32_t>(bits);
    if (d.model == ColourModel::Indexed && bits == 16) {
        error = "a 16-bit palette image is not valid";
        return false;
    }

    QPDFObjectHandle decode = dict.getKey("/Decode");
    if (decode.isArray() && d.components > 0 &&
        decode.getArrayNItems() == static_cast<int>(2 * d.components)) {
        for (QPDFObjectHandle item : decode.getArrayAsVector())
            d.decode.push_back(item.isNumber() ? item.getNumericValue() : 0.0);
    }

    // A codec's data never needs to be more than a few times the pixels it gives; what
    // general filters in front of it inflate beyond that is not image data.
    const size_t codecLimit = static_cast<size_t>(
        std::min<uint64_t>(uint64_t{d.width} * d.height * 8 + (uint64_t{16} << 20),
                           std::numeric_limits<size_t>::max() / 2));
    switch (d.codec) {
    case Codec::None: {
        const uint64_t rowBits = uint64_t{d.width} * d.components * d.bitsPerComponent;
        const uint64_t size = (rowBits + 7) / 8 * d.height;
        if (size > std::numeric_limits<size_t>::max() / 2) {
            error = "the image is too large";
            return false;
        }
        if (!ReadDecoded(image, static_cast<size_t>(size), d.data, error) || d.data.size() < size) {
            error = "the image's data ends before its last row";
            damaged = true;
            return false;
        }
        return true;
    }
    case Codec::Ccitt:
        d.ccitt.columns = d.width;
        ReadCcittParameters(parms, d.ccitt);
        if (d.ccitt.columns != d.width) {
            error = "the image's /Columns differ from its width";
            return false;
        }
        break;
    case Codec::Jbig2:
        if (parms.isDictionary() && parms.getKey("/JBIG2Globals").isStream() &&
            !ReadDecoded(parms.getKey("/JBIG2Globals"), size_t{64} << 20, d.globals, error)) {
            damaged = true;
            return false;
        }
        break;
    case Codec::Dct:
    case Codec::Jpx:
        break;
    }
    if (!ReadCodecData(image, filters, codecLimit, d.data, error)) {
        damaged = true;
        return false;
    }
    return true;
}

} // namespace pdf
