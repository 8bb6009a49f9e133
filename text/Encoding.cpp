#include "Encoding.h"

#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstring>
#include <stdexcept>
#include <utility>

#include "LineSplitter.h"

namespace quorvel {
namespace {

// Reads the 16-bit code unit at p.
inline std::uint16_t unitAt(const unsigned char* p, bool bigEndian) {
    return bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                     : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

// Is every byte of the 8 at p below 0x80?
inline bool asciiWord(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080ULL) == 0;
}

// Turns whole code units and pairs of data into UTF-8 and returns how many
// bytes it took; an unfinished unit or pair at the end stays. Sets *bad to the
// offset of a unit that is not valid UTF-16, or leaves it alone, and *zero to
// that of the first unit 0 when it is still SIZE_MAX.
std::size_t decodeUnits(const unsigned char* data, std::size_t n, bool bigEndian, std::string& out,
                        std::size_t* bad, std::size_t* zero) {
    std::size_t i = 0;
    while (i + 1 < n) {
        const std::uint16_t unit = unitAt(data + i, bigEndian);
        if (unit < 0x80) {
            if (unit == 0 && *zero == SIZE_MAX) [[unlikely]]
                *zero = i;
            out += static_cast<char>(unit);
            i += 2;
            continue;
        }
        UChar32 c = unit;
        std::size_t size = 2;
        if (U16_IS_LEAD(unit)) {
            if (i + 3 >= n)
                break;
            const std::uint16_t trail = unitAt(data + i + 2, bigEndian);
            if (!U16_IS_TRAIL(trail)) {
                *bad = i;
                return i;
            }
            c = U16_GET_SUPPLEMENTARY(unit, trail);
            size = 4;
        } else if (U16_IS_TRAIL(unit)) {
            *bad = i;
            return i;
        }
        char bytes[U8_MAX_LENGTH];
        std::size_t length = 0;
        U8_APPEND_UNSAFE(bytes, length, c);
        out.append(bytes, length);
        i += size;
    }
    return i;
}

} // namespace

std::string_view OutputPreamble(ListEncoding list) {
    return list.byteOrderMark ? kUtf8ByteOrderMark : std::string_view();
}

std::optional<ByteOrderMark> FindByteOrderMark(std::string_view bytes) {
    if (bytes.starts_with(kUtf8ByteOrderMark))
        return ByteOrderMark{Encoding::Utf8, 3};
    if (bytes.starts_with("\xFF\xFE"))
        return ByteOrderMark{Encoding::Utf16Le, 2};
    if (bytes.starts_with("\xFE\xFF"))
        return ByteOrderMark{Encoding::Utf16Be, 2};
    return std::nullopt;
}

namespace {

// Scans bytes for UTF-8. Returns false at the first sequence that is not
// UTF-8; otherwise sets *whole to the length of the bytes up to a sequence
// that their end cuts short, and *high when a byte of 0x80 or above came.
bool scanUtf8(std::string_view bytes, std::size_t* whole, bool* high) {
    const char* s = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Most lists are almost all ASCII: eight bytes at a time.
        if (i + 8 <= n && asciiWord(s + i)) {
            i += 8;
            continue;
        }
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        *high = true;
        const std::size_t start = i;
        UChar32 c;
        U8_NEXT(s, i, n, c);
        if (c < 0) {
            const bool cutShort =
                i == n && n - start < 1 + static_cast<std::size_t>(U8_COUNT_TRAIL_BYTES(s[start]));
            if (!cutShort)
                return false;
            *whole = start;
            return true;
        }
    }
    *whole = n;
    return true;
}

} // namespace

bool EncodingDetector::feed(std::string_view bytes) {
    if (m_marked || m_invalid)
        return false;
    if (!m_started) {
        // A mark is three bytes at most: wait for them, unless the text is
        // shorter.
        if (m_carry.size() + bytes.size() < kUtf8ByteOrderMark.size()) {
            m_carry.append(bytes);
            return true;
        }
        m_started = true;
        const std::string head = m_carry + std::string(bytes.substr(0, kUtf8ByteOrderMark.size()));
        if (const auto mark = FindByteOrderMark(head)) {
            m_marked = ListEncoding{mark->encoding, true};
            return false;
        }
        if (!m_carry.empty()) { // the first few bytes, held back for the mark
            const std::string joined = m_carry + std::string(bytes);
            m_carry.clear();
            return scanPiece(joined);
        }
    }
    if (!m_carry.empty()) {
        // Finish the sequence that the last piece cut, from a copy of its
        // bytes alone.
        const std::size_t need =
            1 + static_cast<std::size_t>(U8_COUNT_TRAIL_BYTES(m_carry[0])) - m_carry.size();
        const std::size_t take = std::min(need, bytes.size());
        const std::string sequence = m_carry + std::string(bytes.substr(0, take));
        bytes.remove_prefix(take);
        std::size_t whole = 0;
        if (!scanUtf8(sequence, &whole, &m_high)) {
            m_invalid = true;
            return false;
        }
        m_carry.assign(sequence, whole);
        if (!m_carry.empty())
            return true;
    }
    return scanPiece(bytes);
}

bool EncodingDetector::scanPiece(std::string_view bytes) {
    std::size_t whole = 0;
    if (!scanUtf8(bytes, &whole, &m_high)) {
        m_invalid = true;
        return false;
    }
    m_carry.assign(bytes.substr(whole));
    return true;
}

ListEncoding EncodingDetector::result(bool complete) const {
    if (m_marked)
        return *m_marked;
    if (!m_started) // shorter than a mark
        return DetectEncoding(m_carry, complete);
    if (m_invalid || (complete && !m_carry.empty()))
        return {};
    return m_high ? ListEncoding{Encoding::Utf8, false} : ListEncoding{};
}

namespace {

// Finds the encoding as DetectEncoding does; with vote, a text that is not
// UTF-8 may be found of mixed encodings.
ListEncoding detect(std::string_view bytes, bool complete, bool vote) {
    if (const auto mark = FindByteOrderMark(bytes))
        return {mark->encoding, true};
    std::size_t whole = 0;
    bool high = false;
    if (!scanUtf8(bytes, &whole, &high) || (complete && whole != bytes.size()))
        return vote && MixedVote::of(bytes, complete) ? ListEncoding{Encoding::Mixed, false}
                                                      : ListEncoding{};
    return high ? ListEncoding{Encoding::Utf8, false} : ListEncoding{};
}

// Does a byte-order mark of encoding mark belong to a list read as list?
bool markFits(Encoding mark, Encoding list) {
    return mark == list || (list == Encoding::Mixed && mark == Encoding::Utf8);
}

// Checks part of a line, after the parts before it, for UTF-8: *bad once a
// sequence is not UTF-8, *high once a byte of 0x80 or above came; cut keeps a
// sequence that the part's end cuts short.
void checkLinePart(std::string_view part, std::string& cut, bool* high, bool* bad) {
    if (*bad)
        return;
    std::size_t whole = 0;
    if (!cut.empty()) {
        // Finish the cut sequence from a copy of its bytes alone.
        const std::size_t need =
            1 + static_cast<std::size_t>(U8_COUNT_TRAIL_BYTES(cut[0])) - cut.size();
        const std::size_t take = std::min(need, part.size());
        const std::string sequence = cut + std::string(part.substr(0, take));
        part.remove_prefix(take);
        if (!scanUtf8(sequence, &whole, high)) {
            *bad = true;
            cut.clear();
            return;
        }
        cut.assign(sequence, whole);
        if (!cut.empty())
            return;
    }
    if (!scanUtf8(part, &whole, high)) {
        *bad = true;
        return;
    }
    cut.assign(part.substr(whole));
}

bool isUtf8(std::string_view line) {
    std::size_t whole = 0;
    bool high = false;
    return scanUtf8(line, &whole, &high) && whole == line.size();
}

} // namespace

ListEncoding DetectEncoding(std::string_view bytes, bool complete) {
    return detect(bytes, complete, false);
}

std::size_t MixedVote::countUtf8Lines(std::string_view bytes, std::size_t i) {
    const std::size_t last = bytes.find_last_of("\r\n");
    if (last == bytes.npos || last < i)
        return i;
    const std::string_view lines = bytes.substr(i, last - i);
    if (std::memchr(lines.data(), '\0', lines.size()) != nullptr || !isUtf8(lines))
        return i;
    // Only the lines that hold a byte of 0x80 or above vote: from each such
    // byte, on to the next line.
    const char* s = lines.data();
    const std::size_t n = lines.size();
    for (std::size_t k = 0; k < n;) {
        if (k + 8 <= n && asciiWord(s + k)) {
            k += 8;
            continue;
        }
        if (static_cast<unsigned char>(s[k]) < 0x80) {
            ++k;
            continue;
        }
        ++m_utf8;
        k = detail::FindLineEnd(s, k, n) + 1;
    }
    return last + 1;
}

bool MixedVote::feed(std::string_view bytes) {
    const char* d = bytes.data();
    const std::size_t n = bytes.size();
    bool counted = false;
    for (std::size_t i = 0; i < n && !m_over;) {
        // Before the first line that is not UTF-8, the piece's whole lines
        // are most likely all UTF-8, and counted at once.
        if (!counted && m_end == UINT64_MAX && m_lineStart == m_offset + i) {
            counted = true;
            i = countUtf8Lines(bytes, i);
            m_lineStart = m_offset + i;
            if (i == n)
                break;
        }
        // A zero byte ends a line as it ends the text.
        const std::size_t j = detail::FindLineEnd(d, i, n);
        checkLinePart(bytes.substr(i, j - i), m_cut, &m_high, &m_bad);
        if (j == n)
            break;
        endLine();
        i = j + 1;
        m_lineStart = m_offset + i;
        m_over = d[j] == '\0' || m_lineStart >= m_end;
    }
    m_offset += n;
    return !m_over;
}

void MixedVote::endLine() {
    if (m_bad || !m_cut.empty()) {
        ++m_other;
        if (m_end == UINT64_MAX)
            m_end = m_lineStart + kMixedVoteBytes;
    } else if (m_high) {
        ++m_utf8;
    }
    m_high = m_bad = false;
    m_cut.clear();
}

bool MixedVote::mixed(bool complete) const {
    MixedVote last = *this;
    if (complete && !m_over)
        last.endLine();
    return last.m_other > 0 && last.m_utf8 > last.m_other;
}

bool MixedVote::of(std::string_view bytes, bool complete) {
    MixedVote vote;
    vote.feed(bytes);
    return vote.mixed(complete);
}

ListEncoding ChooseEncoding(std::optional<Encoding> chosen, std::string_view head, bool complete) {
    if (!chosen)
        return detect(head, complete, true);
    const auto mark = FindByteOrderMark(head);
    // CP936 knows no byte-order mark: its bytes are the first line's.
    return {*chosen, *chosen != Encoding::Gbk && mark && markFits(mark->encoding, *chosen)};
}

std::size_t SkippedMark(ListEncoding list, std::string_view head) {
    if (!list.byteOrderMark)
        return 0;
    const auto mark = FindByteOrderMark(head);
    return mark && markFits(mark->encoding, list.encoding) ? mark->size : 0;
}

bool ParseEncodingName(std::string_view name, std::optional<Encoding>* chosen) {
    static constexpr std::pair<std::string_view, std::optional<Encoding>> kNames[] = {
        {"auto", std::nullopt},          {"gbk", Encoding::Gbk},
        {"utf-8", Encoding::Utf8},       {"utf-16le", Encoding::Utf16Le},
        {"utf-16be", Encoding::Utf16Be}, {"mixed", Encoding::Mixed},
    };
    for (const auto& [known, encoding] : kNames)
        if (name == known) {
            *chosen = encoding;
            return true;
        }
    return false;
}

bool Utf16Decoder::decode(std::string_view bytes, std::string& out) {
    auto data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    std::size_t bad = SIZE_MAX, zero = SIZE_MAX;
    if (m_pendingSize > 0) {
        // Finish the unit or pair that the last piece cut, from a copy.
        unsigned char joined[4];
        const std::size_t p = m_pendingSize;
        const std::size_t take = std::min(n, sizeof joined - p);
        std::memcpy(joined, m_pending, p);
        std::memcpy(joined + p, data, take);
        const std::size_t used = decodeUnits(joined, p + take, m_bigEndian, out, &bad, &zero);
        if (zero != SIZE_MAX && !m_zeroOffset)
            m_zeroOffset = m_offset - p + zero;
        zero = SIZE_MAX;
        if (bad != SIZE_MAX) {
            m_errorOffset = m_offset - p + bad;
            return false;
        }
        if (used <= p) { // still unfinished
            std::memcpy(m_pending, joined, p + take);
            m_pendingSize = p + take;
            m_offset += take;
            return true;
        }
        m_pendingSize = 0;
        data += used - p;
        n -= used - p;
        m_offset += used - p;
    }
    out.reserve(out.size() + n / 2 + 16);
    const std::size_t used = decodeUnits(data, n, m_bigEndian, out, &bad, &zero);
    if (zero != SIZE_MAX && !m_zeroOffset)
        m_zeroOffset = m_offset + zero;
    if (bad != SIZE_MAX) {
        m_errorOffset = m_offset + bad;
        return false;
    }
    m_pendingSize = n - used;
    std::memcpy(m_pending, data + used, m_pendingSize);
    m_offset += n;
    return true;
}

bool Utf16Decoder::finish() {
    if (m_pendingSize == 0)
        return true;
    m_errorOffset = m_offset - m_pendingSize;
    return false;
}

MixedDecoder::MixedDecoder() {
    UErrorCode status = U_ZERO_ERROR;
    m_converter = ucnv_open("windows-936", &status);
    if (U_FAILURE(status))
        throw std::runtime_error("The CP936 converter is missing from ICU");
}

MixedDecoder::~MixedDecoder() {
    ucnv_close(m_converter);
}

void MixedDecoder::decode(std::string_view bytes, std::string& out) {
    if (m_zeroOffset)
        return;
    const char* d = bytes.data();
    const std::size_t n = bytes.size();
    out.reserve(out.size() + n + 16);
    std::size_t i = 0;   // where a line starts
    std::size_t run = 0; // where the bytes that stay as they are start
    if (!m_line.empty()) {
        const std::size_t j = detail::FindLineEnd(d, 0, n);
        m_line.append(d, j);
        if (j == n) {
            m_offset += n;
            return;
        }
        endLine(m_line, out);
        m_line.clear();
        run = i = j;
        if (d[j] == '\0') {
            out += '\0';
            m_zeroOffset = m_offset + j;
            return;
        }
        ++i;
    }
    // Most pieces hold lines of UTF-8 only: their whole lines pass at once,
    // without a look at each. (A sequence is never valid across a line end.)
    if (const std::size_t last = bytes.find_last_of("\r\n"); last != bytes.npos && last >= i) {
        const std::string_view lines = bytes.substr(i, last - i);
        if (std::memchr(lines.data(), '\0', lines.size()) == nullptr && isUtf8(lines))
            i = last + 1;
    }
    for (;;) {
        const std::size_t j = detail::FindLineEnd(d, i, n);
        if (j == n) {
            out.append(d + run, i - run);
            m_line.assign(d + i, n - i);
            break;
        }
        const std::string_view line(d + i, j - i);
        if (!isUtf8(line)) {
            out.append(d + run, i - run);
            convert(line, out);
            run = j;
        }
        if (d[j] == '\0') {
            out.append(d + run, j + 1 - run);
            m_zeroOffset = m_offset + j;
            return;
        }
        i = j + 1;
    }
    m_offset += n;
}

void MixedDecoder::finish(std::string& out) {
    if (!m_zeroOffset && !m_line.empty())
        endLine(m_line, out);
    m_line.clear();
}

void MixedDecoder::endLine(std::string_view line, std::string& out) {
    if (isUtf8(line))
        out.append(line);
    else
        convert(line, out);
}

void MixedDecoder::convert(std::string_view line, std::string& out) {
    ++m_converted;
    ucnv_reset(m_converter);
    const char* source = line.data();
    const char* const sourceEnd = source + line.size();
    // A line of any length, a buffer at a time; CP936 gives no surrogates.
    UChar units[4096];
    for (;;) {
        UChar* target = units;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(m_converter, &target, units + std::size(units), &source, sourceEnd, nullptr,
                       true, &status);
        for (const UChar* u = units; u != target; ++u) {
            const UChar32 c = U16_IS_SURROGATE(*u) ? 0xFFFD : *u;
            char bytes[U8_MAX_LENGTH];
            std::size_t length = 0;
            U8_APPEND_UNSAFE(bytes, length, c);
            out.append(bytes, length);
        }
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(status))
            throw std::runtime_error("Cannot convert a line from CP936");
        return;
    }
}

} // namespace quorvel
