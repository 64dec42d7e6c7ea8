// Writing a Group 4 image stream; see group4_image.h.
#include "group4_image.h"

#include <string>

namespace pdf {

void StoreGroup4(QPDFObjectHandle image, const std::vector<uint8_t> &group4, uint32_t width,
                 uint32_t height) {
    QPDFObjectHandle dict = image.getDict();
    const bool mask =
        dict.getKey("/ImageMask").isBool() && dict.getKey("/ImageMask").getBoolValue();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(height));
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(1));
    if (mask)
        dict.removeKey("/ColorSpace");
    else
        dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
    // The old samples' mapping and colour-key mask mean nothing for the new ones.
    dict.removeKey("/Decode");
    if (dict.getKey("/Mask").isArray())
        dict.removeKey("/Mask");
    QPDFObjectHandle parms = QPDFObjectHandle::newDictionary();
    parms.replaceKey("/K", QPDFObjectHandle::newInteger(-1));
    parms.replaceKey("/Columns", QPDFObjectHandle::newInteger(width));
    parms.replaceKey("/Rows", QPDFObjectHandle::newInteger(height));
    image.replaceStreamData(std::string(group4.begin(), group4.end()),
                            QPDFObjectHandle::newName("/CCITTFaxDecode"), parms);
}

} // namespace pdf
