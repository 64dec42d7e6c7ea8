// Which inputs `info` and `convert` read as scanned PDFs: those named .pdf (as `clean` tells
// them), and a file that no image decoder takes but that begins as a PDF does.
#ifndef TRIMORA_CLI_PDF_FILE_H
#define TRIMORA_CLI_PDF_FILE_H

#include <string>

namespace cli {

bool HasPdfName(const std::string &path);
// The PDF header within the first kilobyte, where readers accept it.
bool BeginsAsPdf(const std::string &path);

} // namespace cli

#endif
