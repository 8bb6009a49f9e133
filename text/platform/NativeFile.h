#pragma once
// The system calls behind reading and writing files, one function each, so
// that FileIo says what it does once for every system. Files are descriptors
// on both: POSIX's own, and on Windows the C runtime's, owning a HANDLE opened
// from a wide path, which reads and writes use directly. Paths are UTF-8 on
// Windows and bytes elsewhere. Failures give -1 or an error number (errno's
// values), which errorText() describes in the words of POSIX systems.

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel::platform {

/// Standard input and output, read and written as bytes.
[[nodiscard]] int standardInput();
[[nodiscard]] int standardOutput();

/// Opens path for reading only; -1 for a missing file, a folder or a file
/// without read permission. regularSize becomes the size of a regular file,
/// 0 for anything else.
[[nodiscard]] int openForReading(const std::string& path, std::uint64_t* regularSize);
/// Reads up to size bytes; 0 at the end, -1 with errno set on an error.
[[nodiscard]] std::int64_t readSome(int fd, char* buffer, std::size_t size);
/// Reads up to size bytes from offset, leaving the position of readSome()
/// alone; 0 at the end, -1 with errno set on an error.
[[nodiscard]] std::int64_t readAt(int fd, std::uint64_t offset, char* buffer, std::size_t size);
/// Writes some of the bytes; how many, or -1 with errno set.
[[nodiscard]] std::int64_t writeSome(int fd, const char* bytes, std::size_t size);
/// 0 or the error number.
int closeFile(int fd);

enum class FileKind { Missing, Regular, Folder, Other };

/// What stands at a path before it is written to.
struct PathInfo {
    FileKind kind = FileKind::Missing;
    // What a replacement keeps, where the system has it.
    unsigned mode = 0;
    unsigned owner = 0;
    unsigned group = 0;
};
[[nodiscard]] PathInfo inspect(const std::string& path);

/// Opens what is not a regular file (a FIFO, a device) for writing into it.
[[nodiscard]] int openForWriting(const std::string& path);
/// The file a path names once symbolic links are followed, or the path.
[[nodiscard]] std::string resolveLinks(const std::string& path);
/// Where the folder part of a path ends: its last separator, or npos.
[[nodiscard]] std::size_t lastSeparator(const std::string& path);
/// Creates a new file for writing only, failing with EEXIST when one is there.
/// Where the system can (Windows), the file is deleted when its descriptor
/// is closed, however the process ends, until keepOnClose().
[[nodiscard]] int createNew(const std::string& path);
/// Lets the file of createNew() outlive its descriptor; 0 or the error number.
[[nodiscard]] int keepOnClose(int fd);
/// Creates a file without a name in folder, for writing only. It goes with
/// its descriptor, however the process ends, unless linkUnnamed() names it.
/// -1 with errno set; errno is EOPNOTSUPP where the system or the folder's
/// file system has no such files (then createNew() serves).
[[nodiscard]] int createUnnamed(const std::string& folder);
/// Gives the file of createUnnamed() the name path, failing with EEXIST
/// when one is there; 0 or the error number.
[[nodiscard]] int linkUnnamed(int fd, const std::string& path);
/// Gives a new file the permissions of the one it replaces (replaced is
/// Missing for a new one: then what the user's defaults give).
void takePermissions(int fd, const PathInfo& replaced);

/// Puts the file's data on the disk; 0 or the error number.
[[nodiscard]] int syncData(int fd);
/// Puts the file's data and metadata on the disk; 0 or the error number.
[[nodiscard]] int syncFile(int fd);
/// Puts the closed file from in place of to, at once; 0 or the error number.
[[nodiscard]] int replaceFile(const std::string& from, const std::string& to);
void removeFile(const std::string& path);

/// The system's description of an error number.
[[nodiscard]] std::string errorText(int err);

/// Do the two paths name one file? regular: is the first a regular file, or
/// one still to be created. "-" is only the same as "-".
[[nodiscard]] bool sameFile(const std::string& a, const std::string& b, bool* regular);

} // namespace quorvel::platform
