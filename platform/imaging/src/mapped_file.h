// A file's bytes in memory for the decoders: mapped read-only where the file is a
// regular file (so that loading holds no second copy of a large file), read whole from
// a pipe, up to kMaxStreamBytes. Devices and sockets are refused: /dev/zero or a terminal
// would be read forever, growing until the system killed the program.
#ifndef TRIMORA_IMAGING_MAPPED_FILE_H
#define TRIMORA_IMAGING_MAPPED_FILE_H

#include <cstddef>
#include <cstdint>

namespace imaging {

// More than any image file we decode holds; a pipe that gives more is not an image.
inline constexpr size_t kMaxStreamBytes = size_t{1} << 30;

class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // False when the file cannot be opened or read, is a device or a socket, or is a pipe
    // that gives more than kMaxStreamBytes.
    bool Open(const char *path);
    const uint8_t *data() const { return data_; }
    size_t size() const { return size_; }

  private:
    void Close();

    const uint8_t *data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
};

} // namespace imaging

#endif
