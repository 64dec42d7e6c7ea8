// Writing a qpdf document; see document_writing.h.
#include "document_writing.h"

#include <cerrno>
#include <cstring>
#include <exception>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFWriter.hh>

namespace pdf {

namespace {

// The end of qpdf's output chain. A write that the file takes only in part (a full disc, a
// file size limit) must fail the whole document, or a short file would be called written;
// so every write and the final flush are checked here. The failure is kept, not thrown:
// qpdf finishes its pipelines from destructors, where an exception would end the program,
// so the rest of the document goes nowhere and the writer reports the failure afterwards.
class CheckedFileOutput : public Pipeline {
  public:
    explicit CheckedFileOutput(std::FILE *file) : Pipeline("PDF output", nullptr), file_(file) {}

    void write(unsigned char const *data, size_t length) override {
        if (failure_ != 0 || length == 0)
            return;
        errno = 0;
        if (std::fwrite(data, 1, length, file_) != length)
            failure_ = errno != 0 ? errno : EIO;
    }

    void finish() override {
        if (failure_ != 0)
            return;
        errno = 0;
        if (std::fflush(file_) != 0 || std::ferror(file_))
            failure_ = errno != 0 ? errno : EIO;
    }

    // The system's error number of the first write that failed, or 0.
    int failure() const { return failure_; }

  private:
    std::FILE *file_;
    int failure_ = 0;
};

} // namespace

bool WriteDocument(QPDF &qpdf, std::FILE *file, bool copyStreams, std::string &error) {
    try {
        CheckedFileOutput output(file);
        QPDFWriter writer(qpdf);
        writer.setOutputPipeline(&output);
        // The second half of the file's /ID from its content rather than the clock, so that
        // the same run over the same input gives the same bytes; the first half, the
        // document's lasting identity, stays the input's.
        writer.setDeterministicID(true);
        if (copyStreams) {
            writer.setDecodeLevel(qpdf_dl_none);
            // qpdf would otherwise inflate and deflate again every stream whose /Filter is
            // not the bare name /FlateDecode ([/FlateDecode], as ImageMagick writes it), and
            // deflate the uncompressed ones: the bytes would change though the content did
            // not.
            writer.setCompressStreams(false);
        }
        writer.write();
        if (output.failure() != 0) {
            error = std::string("cannot write the PDF: ") + std::strerror(output.failure());
            return false;
        }
    } catch (const std::exception &e) {
        error = std::string("cannot write the PDF: ") + e.what();
        return false;
    }
    return true;
}

} // namespace pdf
