// Small PDFs made in the tests with qpdf's own API: pages with image XObjects of any
// encoding placed by a given matrix, so that every filter, colour space and placement can
// be tried without a PDF producer that supports it.
#ifndef TRIMORA_TESTS_PDF_PDF_FIXTURES_H
#define TRIMORA_TESTS_PDF_PDF_FIXTURES_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_RunLength.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace testsupport::pdfs {

// An image XObject: its dictionary's entries besides /Type and /Subtype, as PDF text, and
// its stream's bytes exactly as stored.
struct Image {
    std::string dict;
    std::string data;
    // Adds what the dictionary cannot say as text: indirect objects such as an ICC profile.
    std::function<void(QPDF &, QPDFObjectHandle)> finish = {};
};

struct Placed {
    std::shared_ptr<Image> image; // the same pointer on two pages: one shared object
    double matrix[6];
};

struct Page {
    double width = 612;
    double height = 792;
    std::vector<Placed> images;
    std::string moreContent; // drawn after the images (text, vector art)
};

inline std::string Flate(const std::string &bytes) {
    std::string out;
    Pl_String sink("string", nullptr, out);
    Pl_Flate flate("flate", &sink, Pl_Flate::a_deflate);
    flate.write(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    flate.finish();
    return out;
}

inline std::string RunLength(const std::string &bytes) {
    std::string out;
    Pl_String sink("string", nullptr, out);
    Pl_RunLength encoder("run length", &sink, Pl_RunLength::a_encode);
    encoder.write(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    encoder.finish();
    return out;
}

inline std::string Hex(const std::string &bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + ">";
}

inline std::string Ascii85(const std::string &bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const size_t n = std::min<size_t>(4, bytes.size() - i);
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = (word << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        if (n == 4 && word == 0) {
            out += 'z';
            continue;
        }
        char digits[5];
        for (int k = 4; k >= 0; --k) {
            digits[k] = static_cast<char>('!' + word % 85);
            word /= 85;
        }
        out.append(digits, n + 1);
    }
    return out + "~>";
}

// The whole file. `configure` may set more on the writer (encryption).
inline std::string BuildPdf(const std::vector<Page> &pages,
                            const std::function<void(QPDFWriter &)> &configure = {},
                            const std::function<void(QPDF &)> &decorate = {}) {
    QPDF qpdf;
    qpdf.emptyPDF();
    QPDFPageDocumentHelper document(qpdf);
    std::map<const Image *, QPDFObjectHandle> made;
    for (const Page &page : pages) {
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        std::string content;
        int index = 0;
        for (const Placed &placed : page.images) {
            QPDFObjectHandle &stream = made[placed.image.get()];
            if (!stream.isInitialized()) {
                stream = QPDFObjectHandle::newStream(&qpdf, placed.image->data);
                stream.replaceDict(QPDFObjectHandle::parse("<< /Type /XObject /Subtype /Image " +
                                                           placed.image->dict + " >>"));
                if (placed.image->finish)
                    placed.image->finish(qpdf, stream.getDict());
            }
            std::string name = "/Im" + std::to_string(index++);
            xobjects.replaceKey(name, stream);
            char line[256];
            std::snprintf(line, sizeof line, "q %g %g %g %g %g %g cm %s Do Q\n", placed.matrix[0],
                          placed.matrix[1], placed.matrix[2], placed.matrix[3], placed.matrix[4],
                          placed.matrix[5], name.c_str());
            content += line;
        }
        content += page.moreContent;
        QPDFObjectHandle resources = QPDFObjectHandle::parse(
            "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
        resources.replaceKey("/XObject", xobjects);
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
        dict.replaceKey("/MediaBox", QPDFObjectHandle::newArray(QPDFObjectHandle::Rectangle(
                                         0, 0, page.width, page.height)));
        dict.replaceKey("/Resources", resources);
        dict.replaceKey("/Contents", QPDFObjectHandle::newStream(&qpdf, content));
        document.addPage(QPDFPageObjectHelper(qpdf.makeIndirectObject(dict)), false);
    }
    if (decorate)
        decorate(qpdf);
    QPDFWriter writer(qpdf);
    writer.setOutputMemory();
    writer.setCompressStreams(false);
    writer.setDecodeLevel(qpdf_dl_none);
    if (configure)
        configure(writer);
    writer.write();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char *>(buffer->getBuffer()), buffer->getSize());
}

// A page of `width` × `height` points with one image over all of it.
inline Page FullPage(std::shared_ptr<Image> image, double width, double height) {
    Page page;
    page.width = width;
    page.height = height;
    page.images.push_back({std::move(image), {width, 0, 0, height, 0, 0}});
    return page;
}

} // namespace testsupport::pdfs

#endif
