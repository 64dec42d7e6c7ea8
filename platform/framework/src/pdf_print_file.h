// A print job into a PDF file (the command line's PRINTER ending in .pdf, the print
// dialog's "print to file"): the pages go to a hidden temporary file beside the target
// through a device that checks every write; once the job has ended, the flush, the sync
// and the close are checked too, and only then does the file take its name. A job that
// fails anywhere leaves no file under the name, and any file that was there stays as it
// was.
#ifndef TRIMORA_FRAMEWORK_PDF_PRINT_FILE_H
#define TRIMORA_FRAMEWORK_PDF_PRINT_FILE_H

#include <memory>

#include <QString>

#include "atomic_file.h"

class QPdfWriter;
class QPrinter;

class PdfPrintFile {
  public:
    explicit PdfPrintFile(const QString &target);
    ~PdfPrintFile();
    PdfPrintFile(const PdfPrintFile &) = delete;
    PdfPrintFile &operator=(const PdfPrintFile &) = delete;

    // Creates the temporary file and a PDF writer on it with the printer's page layout,
    // resolution and document name. On failure gives false and the reason.
    bool Open(const QPrinter &printer, QString &reason);
    // The device to paint the pages on, once open.
    QPdfWriter *Writer() const { return m_writer.get(); }
    // After the painter has ended: the first failed write, or the failed flush, sync or
    // close, gives false and its reason and removes the temporary file; otherwise the
    // file replaces whatever regular file had the name.
    bool Commit(QString &reason);

  private:
    class CheckedDevice;

    QString m_target;
    imaging::AtomicFile m_file;
    std::unique_ptr<CheckedDevice> m_device;
    std::unique_ptr<QPdfWriter> m_writer;
};

#endif
