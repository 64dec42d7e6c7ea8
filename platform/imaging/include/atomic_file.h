// A file written in full or not at all: the bytes go to a temporary file in the target's
// folder, which replaces the target by a rename only once it is complete and on disk. On
// failure, or when the object is destroyed uncommitted, the temporary file is removed and
// the target is as it was.
#ifndef TRIMORA_IMAGING_ATOMIC_FILE_H
#define TRIMORA_IMAGING_ATOMIC_FILE_H

#include <cstdio>
#include <string>

namespace imaging {

class AtomicFile {
  public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    // Creates the temporary file for `target`; the stream is readable, writable and
    // seekable (as libtiff needs).
    bool Open(const std::string &target, std::string &error);
    std::FILE *stream() const { return stream_; }
    // Flushes, syncs and closes the temporary file, which stays hidden until Commit().
    bool Finish(std::string &error);
    // Finishes when not done yet, and gives the temporary file the target's name.
    // `replace`: an existing regular file of that name may be replaced; otherwise the
    // commit fails when the name is taken, however late it was taken (see
    // file_placement.h).
    bool Commit(std::string &error, bool replace = true);
    // Removes the temporary file; the target stays as it was.
    void Abort();

  private:
    std::string target_;
    std::string temporary_;
    std::FILE *stream_ = nullptr;
    int registered_ = -1; // the temporary file's slot in temporary_files.h
};

} // namespace imaging

#endif
