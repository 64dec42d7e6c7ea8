// Writing a PDF through the placement path; see pdf_output_file.h.
#include "pdf_output_file.h"

#include "atomic_file.h"

namespace cli {

bool WritePdfFile(const std::filesystem::path &target, bool replace,
                  const std::function<bool(std::FILE *, std::string &)> &write,
                  std::string &error) {
    imaging::AtomicFile file;
    if (!file.Open(target.string(), error))
        return false;
    if (!write(file.stream(), error)) {
        error = target.string() + ": " + error;
        return false;
    }
    return file.Commit(error, replace);
}

} // namespace cli
