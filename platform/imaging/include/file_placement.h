// Giving a finished temporary file its final name. Two programs writing into one folder
// at the same moment must not replace each other's files: without permission to replace,
// the name is taken only while it is free, in one step that the file system itself
// checks (renameat2 with RENAME_NOREPLACE, or link and unlink where that is missing).
// With permission, only a regular file is ever replaced: a device, FIFO, symbolic link or
// folder under the target's name is left as it is and the placing fails. The new file
// takes the permission bits (and, where allowed, the group) of the one it replaces.
#ifndef TRIMORA_IMAGING_FILE_PLACEMENT_H
#define TRIMORA_IMAGING_FILE_PLACEMENT_H

#include <filesystem>
#include <string>

namespace imaging {

// Renames `from` to `to`. `replace`: an existing regular file `to` may be replaced.
// On failure gives false with a message naming `to` and the reason; `from` is then
// left in place for its owner to remove.
bool PlaceFile(const std::string &from, const std::string &to, bool replace, std::string &error);

// A mkstemp() pattern for a hidden temporary file beside `target`, short enough to be a
// valid file name whatever the length of the target's own name.
std::string TemporaryPatternFor(const std::filesystem::path &target);

// Why `path` may not be written over: empty when it does not exist or is a regular file,
// otherwise what it is ("a FIFO", "a symbolic link", ...).
std::string NonRegularKind(const std::string &path);

} // namespace imaging

#endif
