// Whole-or-nothing file writes; see atomic_file.h.
#include "atomic_file.h"

#include "file_placement.h"
#include "temporary_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging {

namespace {

std::string Reason(const std::string &what, const std::string &path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

} // namespace

AtomicFile::~AtomicFile() {
    Abort();
}

bool AtomicFile::Open(const std::string &target, std::string &error) {
    Abort();
    std::filesystem::path path(target);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot write " + target + ": it is a folder";
        return false;
    }
    std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::string pattern = TemporaryPatternFor(path);
    int fd = mkstemp(pattern.data());
    if (fd >= 0)
        registered_ = RegisterTemporaryFile(pattern.c_str());
    if (fd < 0) {
        error = Reason("cannot create a file in", folder.string(), errno);
        return false;
    }
    // mkstemp makes the file private; a finished output gets the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    stream_ = fdopen(fd, "w+b");
    if (stream_ == nullptr) {
        error = Reason("cannot write", pattern, errno);
        close(fd);
        unlink(pattern.c_str());
        UnregisterTemporaryFile(registered_);
        registered_ = -1;
        return false;
    }
    target_ = target;
    temporary_ = pattern;
    return true;
}

bool AtomicFile::Finish(std::string &error) {
    if (stream_ == nullptr) {
        if (temporary_.empty())
            error = "nothing to write";
        return !temporary_.empty();
    }
    // The stream's error flag catches a write whose failure its writer did not check: by
    // the time of the flush, the bytes it lost are gone from the buffer too.
    const bool lostWrite = std::ferror(stream_) != 0;
    errno = 0;
    bool ok = std::fflush(stream_) == 0 && fsync(fileno(stream_)) == 0 && !lostWrite;
    int saved = errno;
    ok = std::fclose(stream_) == 0 && ok;
    stream_ = nullptr;
    if (!ok) {
        if (lostWrite && saved == 0)
            error = "cannot write " + target_ + ": a write to it failed";
        else
            error = Reason("cannot write", target_, saved ? saved : errno);
        Abort();
        return false;
    }
    return true;
}

bool AtomicFile::Commit(std::string &error, bool replace) {
    if (!Finish(error))
        return false;
    if (!PlaceFile(temporary_, target_, replace, error)) {
        Abort();
        return false;
    }
    temporary_.clear();
    UnregisterTemporaryFile(registered_);
    registered_ = -1;
    return true;
}

void AtomicFile::Abort() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
    UnregisterTemporaryFile(registered_);
    registered_ = -1;
}

} // namespace imaging
