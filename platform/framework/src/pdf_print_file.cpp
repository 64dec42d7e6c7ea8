// Printing into a PDF file through the imaging layer's one placement path; see
// pdf_print_file.h.
#include "pdf_print_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <QFile>
#include <QIODevice>
#include <QPdfWriter>
#include <QPrinter>

// The temporary file as a Qt device. Qt's PDF writer does not look at what its writes
// return, so the first failure (a full disk, a quota, an I/O error) is kept here and
// decides the job when it ends.
class PdfPrintFile::CheckedDevice : public QIODevice {
  public:
    explicit CheckedDevice(std::FILE *stream) : m_stream(stream) {}

    bool Failed() const { return m_error != 0; }
    QString Reason() const { return QString::fromLocal8Bit(std::strerror(m_error)); }

  protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 length) override {
        if (m_error != 0) {
            return -1;
        }
        errno = 0;
        const size_t written = std::fwrite(data, 1, static_cast<size_t>(length), m_stream);
        if (written != static_cast<size_t>(length)) {
            m_error = errno != 0 ? errno : EIO;
            return -1;
        }
        return length;
    }

  private:
    std::FILE *m_stream;
    int m_error = 0;
};

PdfPrintFile::PdfPrintFile(const QString &target) : m_target(target) {}

PdfPrintFile::~PdfPrintFile() {
    // The writer may still refer to the device; both go before the file is removed.
    m_writer.reset();
    m_device.reset();
}

bool PdfPrintFile::Open(const QPrinter &printer, QString &reason) {
    const QByteArray path = QFile::encodeName(m_target);
    struct stat info {};
    if (::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode)) {
        reason = QString::fromLocal8Bit(std::strerror(EISDIR));
        return false;
    }
    std::string error;
    if (!m_file.Open(path.toStdString(), error)) {
        reason = QString::fromLocal8Bit(error.c_str());
        return false;
    }
    m_device = std::make_unique<CheckedDevice>(m_file.stream());
    m_device->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    m_writer = std::make_unique<QPdfWriter>(m_device.get());
    m_writer->setResolution(printer.resolution());
    m_writer->setPageLayout(printer.pageLayout());
    m_writer->setTitle(printer.docName());
    m_writer->setCreator(printer.creator());
    return true;
}

bool PdfPrintFile::Commit(QString &reason) {
    if (!m_device) {
        reason = QStringLiteral("nothing was printed");
        return false;
    }
    m_writer.reset();
    const bool failed = m_device->Failed();
    if (failed) {
        reason = m_device->Reason();
    }
    m_device.reset();
    if (failed) {
        m_file.Abort();
        return false;
    }
    std::string error;
    if (!m_file.Commit(error, true)) {
        reason = QString::fromLocal8Bit(error.c_str());
        return false;
    }
    return true;
}
