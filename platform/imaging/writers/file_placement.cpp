// Placing finished files under their final names; see file_placement.h.
#include "file_placement.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging {

namespace {

// Bytes of the target's name kept in its temporary name: with the dot and the random
// suffix it stays well below the 255 bytes a name may have.
constexpr size_t kKeptNameBytes = 64;

std::string Failure(const std::string &to, int error) {
    if (error == EEXIST)
        return "cannot write " + to +
               ": a file of that name appeared while this one was written (another program "
               "writing into the same folder?); it was left as it is";
    return "cannot write " + to + ": " + std::strerror(error);
}

// True where the file system cannot do an exclusive rename or a hard link, so that only
// a plain rename is left.
bool Unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP ||
           error == EPERM;
}

bool PlaceWithoutReplacing(const std::string &from, const std::string &to, std::string &error) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int failure = errno;
    if (Unsupported(failure)) {
        if (link(from.c_str(), to.c_str()) == 0) {
            unlink(from.c_str());
            return true;
        }
        failure = errno;
        if (Unsupported(failure)) {
            // Neither is available here: the check and the rename are two steps.
            struct stat info;
            if (lstat(to.c_str(), &info) == 0)
                failure = EEXIST;
            else if (std::rename(from.c_str(), to.c_str()) == 0)
                return true;
            else
                failure = errno;
        }
    }
    error = Failure(to, failure);
    return false;
}

// A file that is replaced keeps what its owner set: its permission bits (a read-only or
// private file stays so) and, where we may set it, its group. Best effort: a new file
// with the usual permissions is still better than no file.
void KeepModeOf(const std::string &replaced, const std::string &replacement) {
    struct stat info;
    if (stat(replaced.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    if (chown(replacement.c_str(), static_cast<uid_t>(-1), info.st_gid) != 0) {
        // Not a member of that group: the file keeps ours, as any new file would.
    }
    if (chmod(replacement.c_str(), info.st_mode & 0777) != 0) {
        // The temporary file is ours; this fails only if it vanished, which the rename
        // then reports.
    }
}

} // namespace

std::string NonRegularKind(const std::string &path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return "";
    if (S_ISLNK(info.st_mode))
        return "a symbolic link";
    if (S_ISDIR(info.st_mode))
        return "a folder";
    if (S_ISFIFO(info.st_mode))
        return "a FIFO";
    if (S_ISSOCK(info.st_mode))
        return "a socket";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return "a device";
    return "not a regular file";
}

bool PlaceFile(const std::string &from, const std::string &to, bool replace, std::string &error) {
    if (!replace)
        return PlaceWithoutReplacing(from, to, error);
    std::string kind = NonRegularKind(to);
    if (!kind.empty()) {
        error = "will not replace " + to + ": it is " + kind + ", not a regular file";
        return false;
    }
    KeepModeOf(to, from);
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        error = Failure(to, errno);
        return false;
    }
    return true;
}

std::string TemporaryPatternFor(const std::filesystem::path &target) {
    std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    std::string name = target.filename().string();
    if (name.size() > kKeptNameBytes)
        name.resize(kKeptNameBytes);
    return (folder / ("." + name + ".XXXXXX")).string();
}

} // namespace imaging
