#include "FileIo.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>

#include "platform/NativeFile.h"

namespace quorvel {
namespace {

constexpr std::size_t kWriteBuffer = 1 << 20;
// Pieces this large are written as they come, not copied into the buffer.
constexpr std::size_t kWriteDirectly = 64 << 10;
// How much a temporary file grows between starts of its disk writes.
constexpr std::uint64_t kWriteBehind = 8 << 20;

std::string cannotOpen(const std::string& path) {
    return "Cannot open file " + path;
}

std::string withReason(std::string message, int err) {
    message += ": ";
    message += platform::errorText(err);
    return message;
}

std::string folderOf(const std::string& path) {
    auto slash = platform::lastSeparator(path);
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    auto slash = platform::lastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hidden name beside final that no file has: the named temporary file, or
// the second name of an unnamed one. make(name) creates it and gives 0,
// EEXIST to try another name, or another error number.
template <class Make> int hiddenName(const std::string& final, std::string* name, Make&& make) {
    const std::string prefix = folderOf(final) + "/." + baseOf(final) + ".";
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
        std::string candidate = prefix + suffix + ".tmp";
        const int err = make(candidate);
        if (err == EEXIST)
            continue;
        if (err == 0)
            *name = std::move(candidate);
        return err;
    }
    return EEXIST;
}

} // namespace

FileReader::~FileReader() {
    close();
}

void FileReader::close() {
    if (m_fd >= 0 && m_ownsFd)
        platform::closeFile(m_fd);
    m_fd = -1;
    m_ownsFd = false;
}

bool FileReader::open(const std::string& path, std::string* error) {
    close();
    m_path = path;
    m_sizeHint = 0;
    m_read = 0;
    if (path == "-") {
        m_fd = platform::standardInput();
        m_ownsFd = false;
        return true;
    }
    const int fd = platform::openForReading(path, &m_sizeHint);
    if (fd < 0) {
        *error = cannotOpen(path);
        return false;
    }
    m_fd = fd;
    m_ownsFd = true;
    return true;
}

std::int64_t FileReader::read(char* buffer, std::size_t size, std::string* error) {
    const std::int64_t n = platform::readSome(m_fd, buffer, size);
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
    const std::int64_t n = platform::readAt(m_fd, offset, buffer, size);
    if (n < 0) {
        *error = withReason("Cannot read file " + m_path, errno);
        return -1;
    }
    return n;
}

bool LoadLines(const std::string& path, ByteList& list, std::string* error) {
    FileReader file;
    if (!file.open(path, error))
        return false;
    return LoadLinesFrom(file, file.sizeHint(), list, error, [](std::uint64_t, std::uint64_t) {});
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
            const int err = platform::syncData(m_fd);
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
AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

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
    m_openError = 0;
    m_target = path;
    m_buffer.clear();
    m_buffer.reserve(kWriteBuffer);
    m_written = m_writeBackFrom = 0;
    if (path == "-") {
        m_fd = platform::standardOutput();
        m_direct = true;
        m_ownsFd = false;
        return true;
    }
    m_final = path;
    const platform::PathInfo existing = platform::inspect(path);
    if (existing.kind == platform::FileKind::Folder) {
        m_openError = EISDIR;
        return fail(error, cannotOpen(path));
    }
    if (existing.kind == platform::FileKind::Other) {
        // A FIFO or device: write into it, never replace it.
        const int fd = platform::openForWriting(path);
        if (fd < 0) {
            m_openError = errno;
            return fail(error, cannotOpen(path));
        }
        m_fd = fd;
        m_direct = true;
        m_ownsFd = true;
        return true;
    }
    if (existing.kind == platform::FileKind::Regular)
        m_final = platform::resolveLinks(path); // replace the file a link names, not the link
    m_direct = false;
    m_replaces = existing.kind == platform::FileKind::Regular;
    // A file without a name until it is complete: a run stopped in any way,
    // even by SIGKILL or a power cut, leaves nothing behind.
    m_fd = platform::createUnnamed(folderOf(m_final));
    if (m_fd >= 0) {
        m_ownsFd = true;
        m_unnamed = true;
        platform::takePermissions(m_fd, existing);
        return true;
    }
    if (errno != EOPNOTSUPP) {
        m_openError = errno;
        return fail(error, cannotOpen(path));
    }
    // Else a named temporary file, removed when the run fails or is stopped
    // by a signal it can catch.
    const int err = hiddenName(m_final, &m_temp, [&](const std::string& name) {
        m_fd = platform::createNew(name);
        return m_fd >= 0 ? 0 : errno;
    });
    if (err != 0) {
        m_openError = err;
        return fail(error, cannotOpen(path));
    }
    m_ownsFd = true;
    platform::takePermissions(m_fd, existing);
    return true;
}

int AtomicFileWriter::nameUnnamed() {
    // A new file takes its name at once. An existing one is replaced by a
    // rename of a second name, so that the name gives the old file or the
    // new one, never neither: only a crash between the two calls leaves
    // that second name behind.
    if (!m_replaces) {
        const int err = platform::linkUnnamed(m_fd, m_final);
        if (err != EEXIST) {
            m_linked = err == 0;
            return err;
        }
    }
    return hiddenName(m_final, &m_temp,
                      [&](const std::string& name) { return platform::linkUnnamed(m_fd, name); });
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
        const std::int64_t n = platform::writeSome(m_fd, bytes.data() + done, bytes.size() - done);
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
        if (const int err = m_ownsFd ? platform::closeFile(m_fd) : 0; err != 0) {
            m_fd = -1;
            return failWrite(error, err);
        }
        m_fd = -1;
        m_ownsFd = false;
        return true;
    }
    if (const int err = stopWriteBehind(); err != 0)
        return failWrite(error, err);
    if (const int err = platform::syncFile(m_fd); err != 0)
        return failWrite(error, err);
    if (const int err = m_unnamed ? nameUnnamed() : platform::keepOnClose(m_fd); err != 0)
        return failWrite(error, err);
    const int closeErr = platform::closeFile(m_fd);
    m_fd = -1;
    if (closeErr != 0)
        return failWrite(error, closeErr);
    m_unnamed = false;
    if (m_linked) { // already in place
        m_linked = false;
        return true;
    }
    if (const int err = platform::replaceFile(m_temp, m_final); err != 0)
        return failWrite(error, err);
    m_temp.clear();
    return true;
}

void AtomicFileWriter::discard() {
    stopWriteBehind(); // before the file it syncs is closed
    if (m_fd >= 0 && m_ownsFd)
        platform::closeFile(m_fd);
    m_fd = -1;
    m_ownsFd = false;
    if (!m_temp.empty()) {
        platform::removeFile(m_temp);
        m_temp.clear();
    }
    if (m_linked) // named, but its close failed: the new file is not ours to keep
        platform::removeFile(m_final);
    m_unnamed = m_linked = false;
    m_buffer.clear();
}

bool SaveLines(const std::string& path, const ByteList& list, std::string* error,
               std::string_view preamble) {
    AtomicFileWriter out;
    if (!out.open(path, error))
        return false;
    if (!preamble.empty() && !out.write(preamble, error))
        return false;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!out.writeLine(list[i], error))
            return false;
    return out.commit(error);
}

} // namespace quorvel
