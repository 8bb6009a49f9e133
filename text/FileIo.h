#pragma once
// Reading input files and writing result files. Errors come back as values:
// a message in the system's own encoding, without the closing full stop.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ByteList.h"
#include "LineSplitter.h"

namespace quorvel {

/// A file opened for reading only; "-" is standard input.
class FileReader {
public:
    FileReader() = default;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    ~FileReader();

    /// Fails with "Cannot open file PATH" for a missing file, a folder or a
    /// file without read permission.
    [[nodiscard]] bool open(const std::string& path, std::string* error);
    /// Reads up to size bytes; 0 at the end of the file, -1 on an error. A
    /// file that ends before the size it had when opened was cut short by
    /// another program while it was read: an error, not a shorter text.
    [[nodiscard]] std::int64_t read(char* buffer, std::size_t size, std::string* error);
    /// Reads up to size bytes from offset of a regular file, leaving the
    /// position of read() alone; 0 at the end, -1 on an error. Threads may
    /// call it at once.
    [[nodiscard]] std::int64_t readAt(std::uint64_t offset, char* buffer, std::size_t size,
                                      std::string* error);
    /// The file's size when it is a regular file, else 0 (a hint only).
    [[nodiscard]] std::uint64_t sizeHint() const { return m_sizeHint; }
    [[nodiscard]] const std::string& path() const { return m_path; }
    void close();

private:
    int m_fd = -1;
    bool m_ownsFd = false;
    bool m_unnamed = false;  // written without a name (m_temp empty)
    bool m_replaces = false; // m_final was a regular file when opened
    bool m_linked = false;   // the unnamed file took m_final's name itself
    std::uint64_t m_sizeHint = 0;
    std::uint64_t m_read = 0; // bytes read so far
    std::string m_path;
};

inline constexpr std::size_t kReadChunk = 1 << 20;

/// Where the first zero byte ended a text, so that the user can be told:
/// the line that holds it (from 1; a zero byte where a line would start is
/// on a line of its own) and its offset among the bytes read.
struct ZeroByte {
    std::uint64_t line = 0;
    std::uint64_t offset = 0;
    friend bool operator==(const ZeroByte&, const ZeroByte&) = default;
};

/// Reads an open file to its end (or its first zero byte) and calls
/// onLine(std::string_view) for every line. When a zero byte ended the text
/// and zero is given, *zero tells where.
template <class Reader, class OnLine>
[[nodiscard]] bool ReadLines(Reader& file, OnLine&& onLine, std::string* error,
                             std::optional<ZeroByte>* zero = nullptr) {
    std::string buffer(kReadChunk, '\0');
    LineSplitter splitter;
    std::uint64_t lines = 0, offset = 0;
    char before = '\n'; // the byte before the chunk; the text starts a line
    const auto counted = [&](std::string_view line) {
        ++lines;
        onLine(line);
    };
    for (;;) {
        std::int64_t n = file.read(buffer.data(), buffer.size(), error);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
        if (!splitter.feed(chunk, counted)) {
            // A zero byte ended the text: nothing after it counts.
            if (zero) {
                const std::size_t at = chunk.find('\0');
                const char previous = at == 0 ? before : chunk[at - 1];
                const bool lineStart = previous == '\n' || previous == '\r';
                *zero = ZeroByte{lines + (lineStart ? 1 : 0), offset + at};
            }
            return true;
        }
        offset += chunk.size();
        before = chunk.back();
    }
    splitter.finish(counted);
    return true;
}

/// Lines read between two calls of LoadLinesFrom's progress function.
inline constexpr std::size_t kLoadProgressLines = std::size_t{1} << 18;

/// Reads the lines of an open reader into list, replacing its contents only
/// on success; size is the file's size where known, else 0. Every
/// kLoadProgressLines lines, onProgress(bytesRead, size) tells how far it
/// got; bytesRead counts one byte per line end. zero as ReadLines'.
template <class Reader, class OnProgress>
[[nodiscard]] bool LoadLinesFrom(Reader& reader, std::uint64_t size, ByteList& list,
                                 std::string* error, OnProgress&& onProgress,
                                 std::optional<ZeroByte>* zero = nullptr) {
    ByteList lines;
    // Bytes are at most the file's, UTF-16 aside; entries are guessed and
    // grow if needed.
    lines.reserve(static_cast<std::size_t>(size / 24 + 16), static_cast<std::size_t>(size));
    const auto onLine = [&](std::string_view line) {
        lines.append(line);
        if (lines.size() % kLoadProgressLines == 0)
            onProgress(lines.byteSize() + lines.size(), size);
    };
    if (!ReadLines(reader, onLine, error, zero))
        return false;
    list.swap(lines);
    return true;
}

/// Reads a whole file's lines, as bytes, into list, replacing its contents
/// only on success; on failure list is unchanged and error says why.
[[nodiscard]] bool LoadLines(const std::string& path, ByteList& list, std::string* error);

/// Writes one result file. A regular file (or a new one) is written to a
/// temporary file in the same folder and put in place by commit(), so a
/// failed write leaves an existing file exactly as it was and no temporary
/// file behind. Where the system has them (Linux), the temporary file has no
/// name until commit() gives it one, so that not even SIGKILL or a power cut
/// leaves it behind. Anything else (standard output, a FIFO, a device) is
/// written directly and never replaced.
class AtomicFileWriter {
public:
    AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter(); // discards unless committed

    /// "-" is standard output.
    [[nodiscard]] bool open(const std::string& path, std::string* error);
    [[nodiscard]] bool write(std::string_view bytes, std::string* error);
    /// Writes bytes followed by one LF.
    [[nodiscard]] bool writeLine(std::string_view bytes, std::string* error);
    /// Flushes and starts putting what is still only in memory on the disk,
    /// without waiting: a writer committed after another then finds its disk
    /// writes under way, not queued behind the other's.
    [[nodiscard]] bool startCommit(std::string* error);
    /// Flushes and puts the file in place.
    [[nodiscard]] bool commit(std::string* error);
    /// Drops what was written, removing the temporary file.
    void discard();
    [[nodiscard]] bool isDirect() const { return m_direct; }
    /// Why the last open() failed, as an errno value; 0 when not known.
    [[nodiscard]] int openError() const { return m_openError; }
    /// The temporary file being written, or empty (direct writes, a file
    /// without a name, or done).
    [[nodiscard]] const std::string& tempPath() const { return m_temp; }

private:
    class DiskSync;

    bool flush(std::string* error);
    /// Starts the disk writes of what was handed to the file so far.
    void writeBehind();
    /// Waits for the disk writes started so far; their error, or 0.
    int stopWriteBehind();
    bool writeAll(std::string_view bytes, std::string* error);
    bool fail(std::string* error, std::string message);
    /// Gives the unnamed file m_final's name, or a hidden one (m_temp) to
    /// be renamed over m_final; 0 or the error number.
    int nameUnnamed();
    /// "Cannot write file PATH", with the reason for err when it is not 0.
    bool failWrite(std::string* error, int err);

    int m_fd = -1;
    int m_openError = 0;
    bool m_direct = false;
    bool m_ownsFd = false;
    bool m_unnamed = false;  // written without a name (m_temp empty)
    bool m_replaces = false; // m_final was a regular file when opened
    bool m_linked = false;   // the unnamed file took m_final's name itself
    std::string m_target;    // the path as the user gave it
    std::string m_final;     // where the rename goes (a symlink's target)
    std::string m_temp;
    std::string m_buffer;
    std::uint64_t m_written = 0;          // bytes handed to the file so far
    std::uint64_t m_writeBackFrom = 0;    // m_written when the disk writes last started
    std::unique_ptr<DiskSync> m_diskSync; // started once the file is large
};

/// Writes preamble, then every entry of list, each followed by one LF,
/// atomically.
[[nodiscard]] bool SaveLines(const std::string& path, const ByteList& list, std::string* error,
                             std::string_view preamble = {});

} // namespace quorvel
