// A new PDF of cleaned pages; see pdf_builder.h.
#include "pdf_builder.h"

#include <cmath>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include "ccitt_strip.h"
#include "document_writing.h"
#include "group4_image.h"

namespace pdf {

bool PdfBuilder::SetPage(uint32_t pageIndex, const CxImage &page, std::string &error) {
    Page encoded;
    if (page.GetBpp() == 1) {
        if (!imaging::EncodeGroup4Strip(page, encoded.group4, error))
            return false;
    } else {
        const bool grey = page.GetBpp() <= 8 && page.IsGrayScale();
        encoded.components = grey ? 1 : 3;
        encoded.samples.reserve(size_t{page.GetWidth()} * page.GetHeight() * encoded.components);
        for (uint32_t y = 0; y < page.GetHeight(); ++y)
            for (uint32_t x = 0; x < page.GetWidth(); ++x) {
                RGBQUAD c = page.GetPixelColor(x, y);
                encoded.samples.push_back(c.rgbRed);
                if (!grey) {
                    encoded.samples.push_back(c.rgbGreen);
                    encoded.samples.push_back(c.rgbBlue);
                }
            }
    }
    encoded.set = true;
    encoded.width = page.GetWidth();
    encoded.height = page.GetHeight();
    const bool stated = page.ResolutionIsStated() && page.GetXDPI() > 0 && page.GetYDPI() > 0;
    encoded.xDpi = stated ? page.GetXDPI() : kAssumedDpi;
    encoded.yDpi = stated ? page.GetYDPI() : kAssumedDpi;
    std::lock_guard<std::mutex> lock(mutex_);
    if (pages_.size() <= pageIndex)
        pages_.resize(size_t{pageIndex} + 1);
    pages_[pageIndex] = std::move(encoded);
    return true;
}

bool PdfBuilder::Write(std::FILE *file, std::string &error) const {
    std::lock_guard<std::mutex> lock(mutex_);
    QPDF qpdf;
    try {
        qpdf.emptyPDF();
        QPDFPageDocumentHelper document(qpdf);
        for (const Page &page : pages_) {
            if (!page.set)
                continue;
            const double width = page.width * 72.0 / page.xDpi;
            const double height = page.height * 72.0 / page.yDpi;
            QPDFObjectHandle image = QPDFObjectHandle::newStream(&qpdf);
            image.replaceDict(QPDFObjectHandle::newDictionary());
            if (page.samples.empty()) {
                StoreGroup4(image, page.group4, page.width, page.height);
            } else {
                // Unfiltered here; the writer compresses it with Flate.
                image.replaceStreamData(std::string(page.samples.begin(), page.samples.end()),
                                        QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
                QPDFObjectHandle dict = image.getDict();
                dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
                dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
                dict.replaceKey("/Width", QPDFObjectHandle::newInteger(page.width));
                dict.replaceKey("/Height", QPDFObjectHandle::newInteger(page.height));
                dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
                dict.replaceKey(
                    "/ColorSpace",
                    QPDFObjectHandle::newName(page.components == 1 ? "/DeviceGray" : "/DeviceRGB"));
            }

            char content[160];
            std::snprintf(content, sizeof content, "q %.4f 0 0 %.4f 0 0 cm /Im0 Do Q\n", width,
                          height);
            QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
            QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
            xobjects.replaceKey("/Im0", image);
            resources.replaceKey("/XObject", xobjects);
            QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
            dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
            dict.replaceKey("/MediaBox", QPDFObjectHandle::newArray(
                                             QPDFObjectHandle::Rectangle(0, 0, width, height)));
            dict.replaceKey("/Resources", resources);
            dict.replaceKey("/Contents", QPDFObjectHandle::newStream(&qpdf, content));
            document.addPage(QPDFPageObjectHelper(qpdf.makeIndirectObject(dict)), false);
        }
    } catch (const std::exception &e) {
        error = std::string("cannot write the PDF: ") + e.what();
        return false;
    }
    return WriteDocument(qpdf, file, false, error);
}

} // namespace pdf
