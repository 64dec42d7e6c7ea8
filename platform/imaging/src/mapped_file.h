// A file's bytes in memory for the decoders: mapped read-only where the file is a
// regular file (so that loading holds no second copy of a large file), read whole
// otherwise (pipes, devices).
#ifndef TRIMORA_IMAGING_MAPPED_FILE_H
#define TRIMORA_IMAGING_MAPPED_FILE_H

#include <cstddef>
#include <cstdint>

namespace imaging {

class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    // False when the file cannot be opened or read.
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
