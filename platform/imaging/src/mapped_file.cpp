// Mapping or reading a file for the decoders; see mapped_file.h.
#include "mapped_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging {

namespace {

// Reads what a pipe gives, growing the buffer as needed, up to kMaxStreamBytes.
bool ReadAll(int fd, uint8_t *&data, size_t &size) {
    size_t capacity = 0;
    size = 0;
    data = nullptr;
    for (;;) {
        if (size == capacity) {
            if (capacity >= kMaxStreamBytes)
                return false;
            const size_t grown = capacity ? std::min(capacity * 2, kMaxStreamBytes) : 65536;
            auto *bigger = static_cast<uint8_t *>(std::realloc(data, grown));
            if (bigger == nullptr)
                return false;
            data = bigger;
            capacity = grown;
        }
        ssize_t n = read(fd, data + size, capacity - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        size += static_cast<size_t>(n);
    }
}

} // namespace

MappedFile::~MappedFile() {
    Close();
}

void MappedFile::Close() {
    if (mapped_)
        munmap(const_cast<uint8_t *>(data_), size_);
    else
        std::free(const_cast<uint8_t *>(data_));
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
}

bool MappedFile::Open(const char *path) {
    Close();
    if (path == nullptr)
        return false;
    // Opening a device can itself do something (a tape rewinds), so devices are refused by
    // name first and again, race-free, by what was opened.
    struct stat named = {};
    if (stat(path, &named) == 0 && !S_ISREG(named.st_mode) && !S_ISFIFO(named.st_mode))
        return false;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info = {};
    bool ok = fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    if (ok && S_ISREG(info.st_mode)) {
        size_ = static_cast<size_t>(info.st_size);
        if (size_ > 0) {
            void *address = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
            ok = address != MAP_FAILED;
            if (ok) {
                data_ = static_cast<const uint8_t *>(address);
                mapped_ = true;
            } else {
                size_ = 0;
            }
        }
    } else if (ok && S_ISFIFO(info.st_mode)) {
        uint8_t *buffer = nullptr;
        size_t length = 0;
        ok = ReadAll(fd, buffer, length);
        data_ = buffer;
        size_ = ok ? length : 0;
        if (!ok)
            Close();
    } else {
        ok = false;
    }
    close(fd);
    return ok;
}

} // namespace imaging
