#include "NativeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <mutex>
#include <windows.h>

#include "WideText.h"

namespace quorvel::platform {
namespace {

// At most this much is read or written in one call.
constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;

// The errno value of a Windows error, so that messages say what they say on
// other systems ("No space left on device", "Broken pipe").
int errnoOf(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EACCES;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return EPIPE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

int lastError() {
    return errnoOf(::GetLastError());
}

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

/// Opens path with CreateFileW; INVALID_HANDLE_VALUE for a path that is not
/// UTF-8.
HANDLE openHandle(const std::string& path, DWORD access, DWORD share, DWORD disposition,
                  DWORD flags) {
    const std::wstring wide = toWide(path);
    if (wide.empty()) {
        ::SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return ::CreateFileW(wide.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

/// A C runtime descriptor that owns handle; -1 (and the handle closed) on failure.
int descriptorOf(HANDLE handle, int flags) {
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0)
        ::CloseHandle(handle);
    return fd;
}

/// What an open handle is, for paths that exist.
FileKind kindOf(HANDLE handle) {
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return FileKind::Other;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileInformationByHandle(handle, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return FileKind::Folder;
    return FileKind::Regular;
}

/// Queries what is at path without reading or writing it.
HANDLE openForQuery(const std::string& path) {
    return openHandle(path, 0, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
}

/// The full form of a path, for comparing paths to files not yet there.
std::wstring fullPath(const std::string& path) {
    const std::wstring wide = toWide(path);
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (wide.empty() || n == 0)
        return wide;
    std::wstring full(n, L'\0');
    full.resize(::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr));
    return full;
}

} // namespace

// Binary whatever the C runtime's mode: reads and writes go to the handles.
int standardInput() {
    return 0;
}
int standardOutput() {
    return 1;
}

int openForReading(const std::string& path, std::uint64_t* regularSize) {
    *regularSize = 0;
    // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS.
    const HANDLE handle = openHandle(path, GENERIC_READ, kShareAll, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    if (kindOf(handle) == FileKind::Folder) {
        ::CloseHandle(handle);
        return -1;
    }
    LARGE_INTEGER size{};
    if (::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileSizeEx(handle, &size))
        *regularSize = static_cast<std::uint64_t>(size.QuadPart);
    return descriptorOf(handle, _O_RDONLY);
}

// Reads and writes go to the handle itself, so that errors are Windows' own
// and say the same under any C runtime.
std::int64_t readSome(int fd, char* buffer, std::size_t size) {
    DWORD got = 0;
    if (::ReadFile(handleOf(fd), buffer, static_cast<DWORD>(std::min(size, kMostAtOnce)), &got,
                   nullptr))
        return got;
    const DWORD error = ::GetLastError();
    if (error == ERROR_BROKEN_PIPE) // the writing end of a pipe is closed: its end
        return 0;
    errno = errnoOf(error);
    return -1;
}

std::int64_t readAt(int fd, std::uint64_t offset, char* buffer, std::size_t size) {
    const HANDLE handle = handleOf(fd);
    // A read at an offset moves a synchronous handle's position: it is put
    // back, one read at a time, so that reads from several threads (as
    // pread allows) leave the position as it was.
    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> lock(oneAtATime);
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT)) {
        errno = lastError();
        return -1;
    }
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const BOOL ok =
        ::ReadFile(handle, buffer, static_cast<DWORD>(std::min(size, kMostAtOnce)), &got, &at);
    const DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
    ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN);
    if (ok || error == ERROR_HANDLE_EOF)
        return got;
    errno = errnoOf(error);
    return -1;
}

std::int64_t writeSome(int fd, const char* bytes, std::size_t size) {
    DWORD put = 0;
    if (::WriteFile(handleOf(fd), bytes, static_cast<DWORD>(std::min(size, kMostAtOnce)), &put,
                    nullptr) &&
        put > 0)
        return put;
    errno = put == 0 && ::GetLastError() == ERROR_SUCCESS ? ENOSPC : lastError();
    return -1;
}

int closeFile(int fd) {
    return ::_close(fd) == 0 ? 0 : errno;
}

PathInfo inspect(const std::string& path) {
    PathInfo info;
    const HANDLE handle = openForQuery(path);
    if (handle == INVALID_HANDLE_VALUE)
        return info; // missing, or out of reach: creating the file tells which
    info.kind = kindOf(handle);
    ::CloseHandle(handle);
    return info;
}

int openForWriting(const std::string& path) {
    return descriptorOf(
        openHandle(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0),
        _O_WRONLY);
}

// Links on Windows are rare in lists' folders; MoveFileExW replaces a link
// itself.
std::string resolveLinks(const std::string& path) {
    return path;
}

std::size_t lastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

namespace {

bool setDeleteOnClose(HANDLE handle, bool on) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = on ? TRUE : FALSE;
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                        sizeof disposition) != 0;
}

} // namespace

int createNew(const std::string& path) {
    // Shared for deletion, so that Ctrl+C can remove it while it is open.
    const HANDLE handle =
        openHandle(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, CREATE_NEW,
                   FILE_ATTRIBUTE_NORMAL);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = lastError();
        return -1;
    }
    // Gone with its last handle, even when the process is ended outright,
    // until keepOnClose(); a system that refuses the mark keeps the file, as
    // before, for the clean-up of a failed run or of Ctrl+C.
    setDeleteOnClose(handle, true);
    return descriptorOf(handle, _O_WRONLY);
}

int keepOnClose(int fd) {
    const HANDLE handle = handleOf(fd);
    if (setDeleteOnClose(handle, false))
        return 0;
    const int err = lastError();
    // Where the mark was refused, there is none to clear.
    FILE_STANDARD_INFO info{};
    if (::GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info) &&
        !info.DeletePending)
        return 0;
    return err;
}

// Windows has no files without a name.
int createUnnamed(const std::string&) {
    errno = EOPNOTSUPP;
    return -1;
}

int linkUnnamed(int, const std::string&) {
    return EOPNOTSUPP;
}

// A new file takes the folder's inherited permissions, as a replaced one had.
void takePermissions(int, const PathInfo&) {}

int syncData(int fd) {
    return syncFile(fd);
}

int syncFile(int fd) {
    return ::FlushFileBuffers(handleOf(fd)) ? 0 : lastError();
}

int replaceFile(const std::string& from, const std::string& to) {
    const std::wstring wideFrom = toWide(from);
    const std::wstring wideTo = toWide(to);
    return ::MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : lastError();
}

void removeFile(const std::string& path) {
    ::DeleteFileW(toWide(path).c_str());
}

std::string errorText(int err) {
    return std::strerror(err);
}

bool sameFile(const std::string& a, const std::string& b, bool* regular) {
    *regular = false;
    if (a == "-" || b == "-")
        return a == b;
    const HANDLE ha = openForQuery(a);
    const HANDLE hb = openForQuery(b);
    BY_HANDLE_FILE_INFORMATION ia{}, ib{};
    const bool known = ha != INVALID_HANDLE_VALUE && hb != INVALID_HANDLE_VALUE &&
                       ::GetFileInformationByHandle(ha, &ia) &&
                       ::GetFileInformationByHandle(hb, &ib);
    if (ha != INVALID_HANDLE_VALUE) {
        *regular = kindOf(ha) == FileKind::Regular;
        ::CloseHandle(ha);
    } else {
        *regular = true; // a file still to be created
    }
    if (hb != INVALID_HANDLE_VALUE)
        ::CloseHandle(hb);
    if (!known) // names are compared as Windows does, without case
        return ::CompareStringOrdinal(fullPath(a).c_str(), -1, fullPath(b).c_str(), -1, TRUE) ==
               CSTR_EQUAL;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

} // namespace quorvel::platform
