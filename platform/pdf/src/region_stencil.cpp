// The stencil over a kept scan; see region_stencil.h.
#include "region_stencil.h"

#include <cstdio>
#include <string>

namespace pdf {

void AddRegionStencil(QPDF &qpdf, QPDFPageObjectHelper &page, const std::array<double, 6> &matrix,
                      const std::vector<uint8_t> &group4, uint32_t width, uint32_t height,
                      const std::array<uint8_t, 3> &colour) {
    QPDFObjectHandle stencil =
        QPDFObjectHandle::newStream(&qpdf, std::string(group4.begin(), group4.end()));
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    dict.replaceKey("/ImageMask", QPDFObjectHandle::newBool(true));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(1));
    QPDFObjectHandle parms = QPDFObjectHandle::newDictionary();
    parms.replaceKey("/K", QPDFObjectHandle::newInteger(-1));
    parms.replaceKey("/Columns", QPDFObjectHandle::newInteger(width));
    parms.replaceKey("/Rows", QPDFObjectHandle::newInteger(height));
    dict.replaceKey("/Filter", QPDFObjectHandle::newName("/CCITTFaxDecode"));
    dict.replaceKey("/DecodeParms", parms);
    stencil.replaceDict(dict);

    // The page's own resources and XObject dictionary: shared ones are copied first.
    QPDFObjectHandle resources = page.getAttribute("/Resources", true);
    if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        page.getObjectHandle().replaceKey("/Resources", resources);
    }
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    xobjects = xobjects.isDictionary() ? xobjects.shallowCopy() : QPDFObjectHandle::newDictionary();
    std::string name = "/TrimoraFill";
    for (int n = 1; xobjects.hasKey(name); ++n)
        name = "/TrimoraFill" + std::to_string(n);
    xobjects.replaceKey(name, stencil);
    resources.replaceKey("/XObject", xobjects);

    // The colour in as many digits as 8 bits need; white stays "1 g".
    char paint[64];
    auto level = [&](int i) { return colour[i] / 255.0; };
    if (colour[0] == colour[1] && colour[1] == colour[2])
        std::snprintf(paint, sizeof paint, "%.4g g", level(0));
    else
        std::snprintf(paint, sizeof paint, "%.4g %.4g %.4g rg", level(0), level(1), level(2));
    char drawing[320];
    std::snprintf(drawing, sizeof drawing, "\nQ\nq %s %.6f %.6f %.6f %.6f %.6f %.6f cm %s Do Q\n",
                  paint, matrix[0], matrix[1], matrix[2], matrix[3], matrix[4], matrix[5],
                  name.c_str());
    page.addPageContents(QPDFObjectHandle::newStream(&qpdf, "q\n"), true);
    page.addPageContents(QPDFObjectHandle::newStream(&qpdf, drawing), false);
}

} // namespace pdf
