/*
 * Carries out file operations with POSIX calls on plain descriptors, opened close-on-exec so that
 * child programs do not inherit them. Opening, reading and writing go through retryOnInterrupt;
 * closing, syncing, linking and renaming are tried once and hand back 0 or errno's value. An
 * output can start in createUnnamed(), or in createNew() where that gives EOPNOTSUPP.
 * linkUnnamed() must run before closeFile(), since a file without a name goes with its descriptor;
 * replaceFile() then moves the named file into place.
 */
#include "NativeFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "RetryOnInterrupt.h"

namespace quorvel::platform {
namespace {

mode_t currentUmask() {
    // Read once; umask() cannot be queried without setting it.
    static const mode_t mask = [] {
        mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

} // namespace

int standardInput() {
    return STDIN_FILENO;
}
int standardOutput() {
    return STDOUT_FILENO;
}

int openForReading(const std::string& path, std::uint64_t* regularSize) {
    *regularSize = 0;
    const int fd = retryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0)
        return -1;
    struct stat st {};
    // open() accepts a folder for reading, so folders are turned away here. Asking the descriptor
    // rather than the path describes the very file that was opened.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (S_ISREG(st.st_mode)) {
        *regularSize = static_cast<std::uint64_t>(st.st_size);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL); // a hint: read far ahead
    }
    return fd;
}

std::int64_t readSome(int fd, char* buffer, std::size_t size) {
    return retryOnInterrupt([&] { return ::read(fd, buffer, size); });
}

std::int64_t readAt(int fd, std::uint64_t offset, char* buffer, std::size_t size) {
    return retryOnInterrupt([&] { return ::pread(fd, buffer, size, static_cast<off_t>(offset)); });
}

std::int64_t writeSome(int fd, const char* bytes, std::size_t size) {
    return retryOnInterrupt([&] { return ::write(fd, bytes, size); });
}

int closeFile(int fd) {
    // Not retried after EINTR: Linux has released the descriptor by then, and a second close could
    // hit a file another thread has just opened.
    return ::close(fd) == 0 ? 0 : errno;
}

PathInfo inspect(const std::string& path) {
    struct stat st {};
    PathInfo info;
    // stat() follows links, so a link to nothing counts as Missing, as does a path that cannot be
    // reached.
    if (::stat(path.c_str(), &st) != 0)
        return info;
    info.kind = S_ISDIR(st.st_mode)   ? FileKind::Folder
                : S_ISREG(st.st_mode) ? FileKind::Regular
                                      : FileKind::Other;
    // Drops the file type bits and keeps the permission, set-ID and sticky bits: 0100644 becomes
    // 0644.
    info.mode = st.st_mode & 07777;
    info.owner = st.st_uid;
    info.group = st.st_gid;
    return info;
}

int openForWriting(const std::string& path) {
    return retryOnInterrupt([&] { return ::open(path.c_str(), O_WRONLY | O_CLOEXEC); });
}

std::string resolveLinks(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::size_t lastSeparator(const std::string& path) {
    return path.rfind('/');
}

int createNew(const std::string& path) {
    return retryOnInterrupt(
        [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
}

namespace {

// The descriptor's name under /proc, which linkat() follows to the file:
// unlike AT_EMPTY_PATH, it needs no privilege.
std::string procName(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

int createUnnamed(const std::string& folder) {
#if defined(O_TMPFILE)
    // O_EXCL is left out on purpose: with O_TMPFILE it would forbid linkUnnamed() to name the file
    // later.
    const int fd = retryOnInterrupt(
        [&] { return ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666); });
    if (fd < 0) {
        // Refused by kernels and file systems without it (EISDIR, EINVAL).
        if (errno == EISDIR || errno == EINVAL)
            errno = EOPNOTSUPP;
        return -1;
    }
    // Without /proc it could not be named later.
    if (::access(procName(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        // Set after close(), which may change errno itself.
        errno = EOPNOTSUPP;
        return -1;
    }
    return fd;
#else
    errno = EOPNOTSUPP;
    return -1;
#endif
}

int linkUnnamed(int fd, const std::string& path) {
    // Without AT_SYMLINK_FOLLOW the link under /proc would itself be linked, not the file it leads
    // to.
    return ::linkat(AT_FDCWD, procName(fd).c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

int keepOnClose(int) {
    return 0;
}

void takePermissions(int fd, const PathInfo& replaced) {
    // fchmod() ignores the umask, so it is applied by hand: a umask of 022 gives 0644.
    if (replaced.kind == FileKind::Missing) {
        ::fchmod(fd, 0666 & ~currentUmask());
        return;
    }
    ::fchmod(fd, replaced.mode);
    if (::fchown(fd, replaced.owner, replaced.group) != 0) {
        // Not permitted for other users' files; the mode still holds.
    }
}

int syncData(int fd) {
    // EINVAL means the descriptor, such as a pipe, cannot be synced, which counts as success.
    return ::fdatasync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

int syncFile(int fd) {
    return ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
}

int replaceFile(const std::string& from, const std::string& to) {
    // rename() works only within one file system, so the temporary file has to be on the target's.
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void removeFile(const std::string& path) {
    ::unlink(path.c_str());
}

std::string errorText(int err) {
    return std::strerror(err);
}

bool sameFile(const std::string& a, const std::string& b, bool* regular) {
    *regular = false;
    if (a == "-" || b == "-")
        return a == b;
    struct stat sa {};
    struct stat sb {};
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) {
        *regular = true; // a file still to be created
        return a == b;
    }
    *regular = S_ISREG(sa.st_mode);
    // Device and inode together identify a file, so hard links and symbolic links to it match too.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace quorvel::platform
