// Texts for files that do not decode; see load_failure_text.h.
#include "load_failure_text.h"
#include "size_limits.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// Why the file could not be read at all, from the system. Opened without blocking, so
// that a FIFO named here cannot hang the run.
std::string UnreadableReason(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::string("cannot open the file: ") + std::strerror(errno);
    struct stat info;
    std::string reason = "cannot read the file";
    if (fstat(fd, &info) == 0) {
        if (S_ISDIR(info.st_mode))
            reason = std::string("cannot read the file: ") + std::strerror(EISDIR);
        else if (!S_ISREG(info.st_mode))
            reason = "not a regular file";
        else if (info.st_size == 0)
            reason = "the file is empty";
    }
    close(fd);
    return reason;
}

} // namespace

std::string LoadFailureText(const CxImage &image, const std::string &path) {
    const uint32_t width = image.GetRefusedWidth();
    const uint32_t height = image.GetRefusedHeight();
    if (width != 0 || height != 0)
        return imaging::OverSizeLimitText(width, height, image.GetMaxPixels());
    const char *text = image.GetLastError();
    if (text[0] != '\0')
        return text;
    return UnreadableReason(path);
}

} // namespace cli
