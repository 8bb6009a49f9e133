#include "FileIo.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "RetryOnInterrupt.h"

namespace quorvel {
namespace {

constexpr std::size_t kWriteBuffer = 1 << 20;
// Pieces this large are written as they come, not copied into the buffer.
constexpr std::size_t kWriteDirectly = 64 << 10;
// How much a temporary file grows between starts of its disk writes.
constexpr std::uint64_t kWriteBehind = 8 << 20;

std::string cannotOpen(const std::string& path) { return "Cannot open file " + path; }

std::string withReason(std::string message, int err) {
    message += ": ";
    message += std::strerror(err);
    return message;
}

mode_t currentUmask() {
    // Read once; umask() cannot be queried without setting it.
    static const mode_t mask = [] {
        mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

FileReader::~FileReader() { close(); }

void FileReader::close() {
    if (m_fd >= 0 && m_ownsFd)
        ::close(m_fd);
    m_fd = -1;
    m_ownsFd = false;
}

bool FileReader::open(const std::string& path, std::string* error) {
    close();
    m_path = path;
    m_sizeHint = 0;
    m_read = 0;
    if (path == "-") {
        m_fd = STDIN_FILENO;
        m_ownsFd = false;
        return true;
    }
    const int fd = retryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0) {
        *error = cannotOpen(path);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        *error = cannotOpen(path);
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        m_sizeHint = static_cast<std::uint64_t>(st.st_size);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL); // a hint: read far ahead
    }
    m_fd = fd;
    m_ownsFd = true;
    return true;
}

std::int64_t FileReader::read(char* buffer, std::size_t size, std::string* error) {
    const ssize_t n = retryOnInterrupt([&] { return ::read(m_fd, buffer, size); });
    if (n > 0) {
        m_read += static_cast<std::uint64_t>(n);
        return n;
    }
    if (n == 0) {
        if (m_read < m_sizeHint) {
            *error = "Cannot read file " + m_path + ": it was cut short while being read";
            return -1;
        }
        return 0;
    }
    *error = withReason("Cannot read file " + m_path, errno);
    return -1;
}

std::int64_t FileReader::readAt(std::uint64_t offset, char* buffer, std::size_t size,
                               std::string* error) {
    const ssize_t n = retryOnInterrupt(
        [&] { return ::pread(m_fd, buffer, size, static_cast<off_t>(offset)); });
    if (n < 0) {
        *error = withReason("Cannot read file " + m_path, errno);
        return -1;
    }
    return n;
}

bool LoadLines(const std::string& path, ByteList& list, std::string* error) {
    return LoadLines(path, list, error, [](std::uint64_t, std::uint64_t) {});
}

// Puts a growing temporary file on the disk while it is written, with
// fdatasync on a thread of its own. Asking the kernel only to start the
// writes (sync_file_range) is not enough where the disk keeps them in a cache
// of its own: the fsync before the rename then waits for all of that cache to
// be flushed, about 0.1 s for 180 MB on a virtual disk.
class AtomicFileWriter::DiskSync {
public:
    explicit DiskSync(int fd) : m_fd(fd), m_thread([this] { run(); }) {}
    DiskSync(const DiskSync&) = delete;
    DiskSync& operator=(const DiskSync&) = delete;
    ~DiskSync() { stop(); }

    void request() {
        {
            std::lock_guard lock(m_mutex);
            m_pending = true;
        }
        m_wake.notify_one();
    }

    /// Waits for the sync under way and any asked for; the first error or 0.
    int stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        return m_error;
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_pending || m_stop; });
            if (!m_pending)
                return;
            m_pending = false;
            lock.unlock();
            // An error is reported to one fsync of the file only: keep it,
            // since the one before the rename will not see it again.
            const int err = ::fdatasync(m_fd) == 0 || errno == EINVAL ? 0 : errno;
            lock.lock();
            if (m_error == 0)
                m_error = err;
        }
    }

    const int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_pending = false;
    bool m_stop = false;
    int m_error = 0;
    std::thread m_thread; // last: started once the rest is ready
};

AtomicFileWriter::AtomicFileWriter() = default;
AtomicFileWriter::~AtomicFileWriter() { discard(); }

bool AtomicFileWriter::fail(std::string* error, std::string message) {
    *error = std::move(message);
    discard();
    return false;
}

bool AtomicFileWriter::failWrite(std::string* error, int err) {
    std::string message = "Cannot write file " + m_target;
    return fail(error, err != 0 ? withReason(std::move(message), err) : std::move(message));
}

bool AtomicFileWriter::open(const std::string& path, std::string* error) {
    discard();
    m_target = path;
    m_buffer.clear();
    m_buffer.reserve(kWriteBuffer);
    m_written = m_writeBackFrom = 0;
    if (path == "-") {
        m_fd = STDOUT_FILENO;
        m_direct = true;
        m_ownsFd = false;
        return true;
    }
    m_final = path;
    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return fail(error, cannotOpen(path));
    if (exists && !S_ISREG(st.st_mode)) {
        // A FIFO or device: write into it, never replace it.
        const int fd = retryOnInterrupt([&] { return ::open(path.c_str(), O_WRONLY | O_CLOEXEC); });
        if (fd < 0)
            return fail(error, cannotOpen(path));
        m_fd = fd;
        m_direct = true;
        m_ownsFd = true;
        return true;
    }
    if (exists) {
        // Through a symbolic link, replace the file it names, not the link.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            m_final = resolved;
    }
    const std::string folder = folderOf(m_final);
    const std::string base = baseOf(m_final);
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
        std::string temp = folder + "/." + base + "." + suffix + ".tmp";
        const int fd = retryOnInterrupt(
            [&] { return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(error, cannotOpen(path));
        }
        m_fd = fd;
        m_ownsFd = true;
        m_temp = std::move(temp);
        m_direct = false;
        if (exists) {
            // Keep the replaced file's permissions and, where allowed, owner.
            ::fchmod(fd, st.st_mode & 07777);
            if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
                // Not permitted for other users' files; the mode still holds.
            }
        } else {
            ::fchmod(fd, 0666 & ~currentUmask());
        }
        return true;
    }
    return fail(error, cannotOpen(path));
}

void AtomicFileWriter::writeBehind() {
    if (m_written == m_writeBackFrom)
        return;
    m_writeBackFrom = m_written;
    if (!m_diskSync) {
        try {
            m_diskSync = std::make_unique<DiskSync>(m_fd);
        } catch (const std::system_error&) {
            return; // no thread to spare: the fsync before the rename does it all
        }
    }
    m_diskSync->request();
}

int AtomicFileWriter::stopWriteBehind() {
    if (!m_diskSync)
        return 0;
    const int err = m_diskSync->stop();
    m_diskSync.reset();
    return err;
}

bool AtomicFileWriter::writeAll(std::string_view bytes, std::string* error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = retryOnInterrupt(
            [&] { return ::write(m_fd, bytes.data() + done, bytes.size() - done); });
        if (n < 0)
            return failWrite(error, errno);
        done += static_cast<std::size_t>(n);
    }
    m_written += bytes.size();
    // Put a temporary file on the disk as it grows, so that the fsync before
    // the rename finds little left to do.
    if (!m_direct && m_written - m_writeBackFrom >= kWriteBehind)
        writeBehind();
    return true;
}

bool AtomicFileWriter::flush(std::string* error) {
    if (!writeAll(m_buffer, error))
        return false;
    m_buffer.clear();
    return true;
}

bool AtomicFileWriter::write(std::string_view bytes, std::string* error) {
    if (m_fd < 0)
        return failWrite(error, 0);
    if (m_buffer.size() + bytes.size() > kWriteBuffer || bytes.size() >= kWriteDirectly) {
        if (!flush(error))
            return false;
        if (bytes.size() >= kWriteDirectly)
            return writeAll(bytes, error); // large pieces skip the extra copy
    }
    m_buffer.append(bytes);
    return true;
}

bool AtomicFileWriter::writeLine(std::string_view bytes, std::string* error) {
    if (!write(bytes, error))
        return false;
    if (m_buffer.size() + 1 > kWriteBuffer && !flush(error))
        return false;
    m_buffer.push_back('\n');
    return true;
}

bool AtomicFileWriter::startCommit(std::string* error) {
    if (m_fd < 0)
        return failWrite(error, 0);
    if (!flush(error))
        return false;
    if (!m_direct)
        writeBehind();
    return true;
}

bool AtomicFileWriter::commit(std::string* error) {
    if (m_fd < 0)
        return failWrite(error, 0);
    if (!flush(error))
        return false;
    if (m_direct) {
        if (m_ownsFd && ::close(m_fd) != 0) {
            const int err = errno;
            m_fd = -1;
            return failWrite(error, err);
        }
        m_fd = -1;
        m_ownsFd = false;
        return true;
    }
    if (const int err = stopWriteBehind(); err != 0)
        return failWrite(error, err);
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        return failWrite(error, errno);
    const int rc = ::close(m_fd);
    const int closeErr = errno;
    m_fd = -1;
    if (rc != 0)
        return failWrite(error, closeErr);
    if (::rename(m_temp.c_str(), m_final.c_str()) != 0)
        return failWrite(error, errno);
    m_temp.clear();
    return true;
}

void AtomicFileWriter::discard() {
    stopWriteBehind(); // before the file it syncs is closed
    if (m_fd >= 0 && m_ownsFd)
        ::close(m_fd);
    m_fd = -1;
    m_ownsFd = false;
    if (!m_temp.empty()) {
        ::unlink(m_temp.c_str());
        m_temp.clear();
    }
    m_buffer.clear();
}

bool SaveLines(const std::string& path, const ByteList& list, std::string* error) {
    AtomicFileWriter out;
    if (!out.open(path, error))
        return false;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!out.writeLine(list[i], error))
            return false;
    return out.commit(error);
}

} // namespace quorvel
