#include "DecodingReader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <thread>

namespace quorvel {

bool DecodingReader::start(std::string* error) {
    // The head: what a pipe is judged on, and a file's first bytes.
    m_head.resize(kDetectionHead);
    std::size_t got = 0;
    while (got < m_head.size()) {
        const std::int64_t n = m_file.read(m_head.data() + got, m_head.size() - got, error);
        if (n < 0)
            return false;
        if (n == 0) {
            m_ended = true;
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    m_head.resize(got);

    if (m_chosen || m_ended || m_file.sizeHint() == 0) {
        m_encoding = ChooseEncoding(m_chosen, m_head, m_ended);
    } else {
        // A regular file is judged whole, but only read on until its first
        // sequence that is not UTF-8: CP936 lists show one early.
        EncodingDetector detector;
        bool utf8 = true;
        if (!detector.feed(m_head)) {
            m_encoding = detector.result(true);
            utf8 = detector.validUtf8(true);
        } else if (!judgeRest(detector, error, &utf8)) {
            return false;
        }
        if (!m_encoding.byteOrderMark && !utf8 && !voteMixed(error))
            return false;
    }
    m_markSize = SkippedMark(m_encoding, m_head);
    m_headPos = m_markSize;
    if (m_encoding.encoding == Encoding::Utf16Le || m_encoding.encoding == Encoding::Utf16Be)
        m_decoder.emplace(m_encoding.encoding == Encoding::Utf16Be);
    else if (m_encoding.encoding == Encoding::Mixed)
        m_mixed.emplace();
    return true;
}

bool DecodingReader::voteMixed(std::string* error) {
    // From the start again: the lines before the first that is not UTF-8
    // count too. A CP936 list is known within the head.
    MixedVote vote;
    bool more = vote.feed(m_head);
    std::string chunk;
    for (std::uint64_t offset = m_head.size(); more;) {
        chunk.resize(kReadChunk);
        const std::int64_t n = m_file.readAt(offset, chunk.data(), chunk.size(), error);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        offset += static_cast<std::uint64_t>(n);
        more = vote.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
    }
    if (vote.mixed(true))
        m_encoding = {Encoding::Mixed, false};
    return true;
}

namespace {

// Feeds detector the bytes of file from from to to, or up to the first
// sequence that is not UTF-8, or until stop is set. Returns false with
// error set when the file cannot be read.
bool feedRange(FileReader& file, std::uint64_t from, std::uint64_t to, EncodingDetector& detector,
               const std::atomic<bool>& stop, std::string* error) {
    std::string chunk(kReadChunk, '\0');
    for (std::uint64_t offset = from; offset < to && !stop;) {
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), to - offset));
        const std::int64_t n = file.readAt(offset, chunk.data(), want, error);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        offset += static_cast<std::uint64_t>(n);
        if (!detector.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n))))
            break;
    }
    return true;
}

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

bool DecodingReader::judgeRest(EncodingDetector& first, std::string* error, bool* utf8) {
    const std::uint64_t from = m_head.size();
    const std::uint64_t to = m_file.sizeHint();
    std::atomic<bool> stop = false;
    if (to < from + kTwoThreadDetection || std::thread::hardware_concurrency() < 2) {
        if (!feedRange(m_file, from, UINT64_MAX, first, stop, error))
            return false;
        m_encoding = first.result(true);
        *utf8 = first.validUtf8(true);
        return true;
    }
    // The rest in two halves, one a thread: a list of ASCII or UTF-8 is read
    // to its end before it is known, and checking takes longer than reading.
    // The second half starts at a character, which UTF-8 tells by its
    // bytes: up to three continuation bytes stay with the first half.
    std::uint64_t middle = from + (to - from) / 2;
    char look[3];
    const std::int64_t looked = m_file.readAt(middle, look, sizeof look, error);
    if (looked < 0)
        return false;
    for (std::int64_t i = 0; i < looked && isContinuationByte(look[i]); ++i)
        ++middle;
    EncodingDetector second(false);
    std::string secondError;
    bool secondRead = true;
    std::thread other([&] {
        try {
            secondRead = feedRange(m_file, middle, UINT64_MAX, second, stop, &secondError);
        } catch (const std::bad_alloc&) {
            secondRead = false;
            secondError = "Out of memory";
        }
        if (!secondRead || !second.validUtf8(false))
            stop = true;
    });
    bool firstRead = feedRange(m_file, from, middle, first, stop, error);
    if (!firstRead || !first.validUtf8(true))
        stop = true;
    other.join();
    if (!firstRead)
        return false;
    if (!secondRead) {
        *error = secondError;
        return false;
    }
    *utf8 = first.validUtf8(true) && second.validUtf8(true);
    m_encoding = *utf8 && (first.sawHighBytes() || second.sawHighBytes())
                     ? ListEncoding{Encoding::Utf8, false}
                     : ListEncoding{};
    return true;
}

std::int64_t DecodingReader::readRaw(char* buffer, std::size_t size, std::string* error) {
    if (m_headPos < m_head.size()) {
        const std::size_t n = std::min(size, m_head.size() - m_headPos);
        std::memcpy(buffer, m_head.data() + m_headPos, n);
        m_headPos += n;
        if (m_headPos == m_head.size())
            std::string().swap(m_head);
        return static_cast<std::int64_t>(n);
    }
    if (m_ended)
        return 0;
    return m_file.read(buffer, size, error);
}

std::string DecodingReader::invalidUtf16(std::uint64_t offset) const {
    return "Cannot read file " + m_file.path() + ": it is not valid UTF-16 at byte " +
           std::to_string(offset + m_markSize);
}

bool DecodingReader::decodeMore(std::string* error) {
    m_decoded.clear();
    m_decodedPos = 0;
    m_raw.resize(kReadChunk);
    // After a zero byte, nothing more is text.
    while (m_decoded.empty() && !(m_mixed && m_mixed->zeroOffset())) {
        const std::int64_t n = readRaw(m_raw.data(), m_raw.size(), error);
        if (n < 0)
            return false;
        if (m_mixed) {
            if (n == 0) {
                m_mixed->finish(m_decoded);
                return true;
            }
            m_mixed->decode(std::string_view(m_raw.data(), static_cast<std::size_t>(n)), m_decoded);
            continue;
        }
        if (n == 0) {
            if (!m_decoder->finish()) {
                *error = invalidUtf16(m_decoder->errorOffset());
                return false;
            }
            return true;
        }
        if (!m_decoder->decode(std::string_view(m_raw.data(), static_cast<std::size_t>(n)),
                               m_decoded)) {
            *error = invalidUtf16(m_decoder->errorOffset());
            return false;
        }
    }
    return true;
}

std::int64_t DecodingReader::read(char* buffer, std::size_t size, std::string* error) {
    if (!m_decoder && !m_mixed)
        return readRaw(buffer, size, error);
    if (m_decodedPos == m_decoded.size() && !decodeMore(error))
        return -1;
    const std::size_t n = std::min(size, m_decoded.size() - m_decodedPos);
    std::memcpy(buffer, m_decoded.data() + m_decodedPos, n);
    m_decodedPos += n;
    return static_cast<std::int64_t>(n);
}

std::uint64_t DecodingReader::fileOffset(std::uint64_t textOffset) const {
    // UTF-16 and mixed lists change lengths as they are read; their decoders
    // kept where the zero byte was.
    if (m_decoder && m_decoder->zeroOffset())
        return *m_decoder->zeroOffset() + m_markSize;
    if (m_mixed && m_mixed->zeroOffset())
        return *m_mixed->zeroOffset() + m_markSize;
    return textOffset + m_markSize;
}

bool LoadList(const std::string& path, ByteList& list, ListEncoding* encoding, std::string* error,
              std::optional<Encoding> chosen) {
    return LoadList(path, list, encoding, error, chosen, [](std::uint64_t, std::uint64_t) {});
}

bool LoadList(const std::string& path, ByteList& list, ListFacts* facts, std::string* error,
              std::optional<Encoding> chosen) {
    return LoadList(path, list, facts, error, chosen, [](std::uint64_t, std::uint64_t) {});
}

} // namespace quorvel
