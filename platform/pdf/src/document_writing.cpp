// Writing a qpdf document; see document_writing.h.
#include "document_writing.h"

#include <exception>

#include <qpdf/QPDFWriter.hh>

namespace pdf {

bool WriteDocument(QPDF &qpdf, std::FILE *file, bool copyStreams, std::string &error) {
    try {
        QPDFWriter writer(qpdf);
        writer.setOutputFile("output", file, false);
        if (copyStreams) {
            writer.setDecodeLevel(qpdf_dl_none);
            // qpdf would otherwise inflate and deflate again every stream whose /Filter is
            // not the bare name /FlateDecode ([/FlateDecode], as ImageMagick writes it), and
            // deflate the uncompressed ones: the bytes would change though the content did
            // not.
            writer.setCompressStreams(false);
        }
        writer.write();
    } catch (const std::exception &e) {
        error = std::string("cannot write the PDF: ") + e.what();
        return false;
    }
    if (std::fflush(file) != 0) {
        error = "cannot write the PDF";
        return false;
    }
    return true;
}

} // namespace pdf
