// Writing a qpdf document into an open file: the one place that turns qpdf's failures while
// writing (and a full disc) into a message, for the cleaned documents and the new ones.
#ifndef TRIMORA_PDF_DOCUMENT_WRITING_H
#define TRIMORA_PDF_DOCUMENT_WRITING_H

#include <cstdio>
#include <string>

#include <qpdf/QPDF.hh>

namespace pdf {

// `copyStreams`: every stream is written with the bytes it has (a scanned document whose
// other contents must stay as they were); otherwise qpdf compresses what it may.
bool WriteDocument(QPDF &qpdf, std::FILE *file, bool copyStreams, std::string &error);

} // namespace pdf

#endif
