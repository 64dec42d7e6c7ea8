// Writing a qpdf document; see document_writing.h.
#include "document_writing.h"

#include <exception>

#include <qpdf/QPDFWriter.hh>

namespace pdf {

bool WriteDocument(QPDF &qpdf, std::FILE *file, bool copyStreams, std::string &error) {
    try {
        QPDFWriter writer(qpdf);
        writer.setOutputFile("output", file, false);
        if (copyStreams)
            writer.setDecodeLevel(qpdf_dl_none);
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
