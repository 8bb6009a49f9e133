#pragma once
// A list file read in its own encoding: finds the encoding first, skips the
// byte-order mark, and turns UTF-16 and lists of mixed encodings into UTF-8,
// so that what it reads is the list's bytes in CP936 or UTF-8, ready for the
// line rules.

#include <cstdint>
#include <optional>
#include <string>

#include "Encoding.h"
#include "FileIo.h"

namespace quorvel {

/// Bytes a list from a pipe is judged on.
inline constexpr std::size_t kDetectionHead = std::size_t{4} << 20;
/// A regular file with at least this many bytes after its head is judged
/// on two threads.
inline constexpr std::uint64_t kTwoThreadDetection = std::uint64_t{32} << 20;

class DecodingReader {
public:
    /// chosen: the encoding to read in, or nullopt to find it.
    DecodingReader(FileReader& file, std::optional<Encoding> chosen)
        : m_file(file), m_chosen(chosen) {}

    /// Finds the encoding: a regular file is judged on all its bytes, a pipe
    /// on its first kDetectionHead; one that is not UTF-8 is judged by
    /// MixedVote too. Call once, before read().
    [[nodiscard]] bool start(std::string* error);
    [[nodiscard]] ListEncoding encoding() const { return m_encoding; }
    /// Of a list of mixed encodings: the lines read so far that were
    /// converted from CP936.
    [[nodiscard]] std::uint64_t convertedLines() const {
        return m_mixed ? m_mixed->convertedLines() : 0;
    }
    /// As FileReader::read, over the list's bytes. UTF-16 that is not valid
    /// is an error that names the file and the byte offset.
    [[nodiscard]] std::int64_t read(char* buffer, std::size_t size, std::string* error);
    /// Where in the file the text's first zero byte stands, given where it
    /// stands in what read() gave.
    [[nodiscard]] std::uint64_t fileOffset(std::uint64_t textOffset) const;

private:
    [[nodiscard]] bool judgeRest(EncodingDetector& first, std::string* error, bool* utf8);
    [[nodiscard]] bool voteMixed(std::string* error);
    [[nodiscard]] std::int64_t readRaw(char* buffer, std::size_t size, std::string* error);
    [[nodiscard]] bool decodeMore(std::string* error);
    [[nodiscard]] std::string invalidUtf16(std::uint64_t offset) const;

    FileReader& m_file;
    std::optional<Encoding> m_chosen;
    ListEncoding m_encoding;
    std::string m_head; ///< bytes read to find the encoding, served first
    std::size_t m_headPos = 0;
    std::size_t m_markSize = 0;
    bool m_ended = false; ///< the file has no more bytes
    std::optional<Utf16Decoder> m_decoder;
    std::optional<MixedDecoder> m_mixed;
    std::string m_raw, m_decoded;
    std::size_t m_decodedPos = 0;
};

/// What reading a list file found besides its lines.
struct ListFacts {
    ListEncoding encoding;
    /// Of a list of mixed encodings: the lines converted from CP936.
    std::uint64_t convertedLines = 0;
    /// Where the first zero byte ended the text, its offset in the file.
    std::optional<ZeroByte> zeroByte;
};

/// Reads a whole list file's lines into list in its encoding (chosen, or
/// found when nullopt), replacing list's contents only on success; on
/// failure list is unchanged and error says why. onProgress as LoadLines'.
template <class OnProgress>
[[nodiscard]] bool LoadList(const std::string& path, ByteList& list, ListFacts* facts,
                            std::string* error, std::optional<Encoding> chosen,
                            OnProgress&& onProgress) {
    FileReader file;
    if (!file.open(path, error))
        return false;
    DecodingReader reader(file, chosen);
    std::optional<ZeroByte> zero;
    if (!reader.start(error) ||
        !LoadLinesFrom(reader, file.sizeHint(), list, error, onProgress, &zero))
        return false;
    facts->encoding = reader.encoding();
    facts->convertedLines = reader.convertedLines();
    if (zero)
        zero->offset = reader.fileOffset(zero->offset);
    facts->zeroByte = zero;
    return true;
}

template <class OnProgress>
[[nodiscard]] bool LoadList(const std::string& path, ByteList& list, ListEncoding* encoding,
                            std::string* error, std::optional<Encoding> chosen,
                            OnProgress&& onProgress) {
    ListFacts facts;
    if (!LoadList(path, list, &facts, error, chosen, onProgress))
        return false;
    *encoding = facts.encoding;
    return true;
}

[[nodiscard]] bool LoadList(const std::string& path, ByteList& list, ListEncoding* encoding,
                            std::string* error, std::optional<Encoding> chosen = std::nullopt);
[[nodiscard]] bool LoadList(const std::string& path, ByteList& list, ListFacts* facts,
                            std::string* error, std::optional<Encoding> chosen = std::nullopt);

} // namespace quorvel
