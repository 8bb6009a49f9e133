#pragma once
// Splits text into lines: a line ends at CR, LF or CR LF (one line end), the
// last line needs no line end, and the first zero byte ends the text. Fed in
// chunks of any size, so that a file never has to be held whole.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "ByteBlock.h"

namespace quorvel {
namespace detail {

/// Index of the first CR, LF or zero byte in d[i, n), or n.
inline std::size_t FindLineEnd(const char* d, std::size_t i, std::size_t n) {
    for (; i + 16 <= n; i += 16) {
        const auto b = ByteBlock<1>::load(d + i);
        if (const std::uint64_t ends = b.equal('\n') | b.equal('\r') | b.equal('\0'))
            return i + static_cast<std::size_t>(__builtin_ctzll(ends));
    }
    while (i < n && d[i] != '\n' && d[i] != '\r' && d[i] != '\0')
        ++i;
    return i;
}

} // namespace detail

class LineSplitter {
public:
    /// Feeds the next chunk; calls onLine(std::string_view) for every line
    /// that the chunk completes. Returns false once a zero byte ended the text.
    template <class OnLine> bool feed(std::string_view chunk, OnLine&& onLine) {
        if (m_done)
            return false;
        const char* d = chunk.data();
        const std::size_t n = chunk.size();
        std::size_t i = 0;
        if (m_afterCR && n > 0) {
            m_afterCR = false;
            if (d[0] == '\n')
                i = 1;
        }
        while (i < n) {
            std::size_t j = detail::FindLineEnd(d, i, n);
            if (j == n) {
                m_carry.append(d + i, n - i);
                return true;
            }
            if (d[j] == '\0' && j == i && m_carry.empty()) {
                m_done = true; // a zero byte where a line would start
                return false;
            }
            if (m_carry.empty()) {
                onLine(std::string_view(d + i, j - i));
            } else {
                m_carry.append(d + i, j - i);
                onLine(std::string_view(m_carry));
                m_carry.clear();
            }
            if (d[j] == '\0') {
                m_done = true;
                return false;
            }
            if (d[j] == '\r') {
                ++j;
                if (j == n) {
                    m_afterCR = true;
                    return true;
                }
            }
            if (d[j] == '\n')
                ++j;
            i = j;
        }
        return true;
    }

    /// Ends the text: the unfinished last line, if any, is a line.
    template <class OnLine> void finish(OnLine&& onLine) {
        if (!m_done && !m_carry.empty())
            onLine(std::string_view(m_carry));
        m_carry.clear();
        m_done = true;
    }

    /// Bytes of the unfinished line held between chunks.
    [[nodiscard]] std::size_t pendingBytes() const { return m_carry.size(); }

private:
    std::string m_carry;
    bool m_afterCR = false;
    bool m_done = false;
};

/// Length of a prefix of data whose lines are complete and end in a way that
/// no later byte can change: through the last LF if there is one, else
/// through the last CR that is not data's final byte (an LF may follow
/// that). Splitting the prefix and the rest apart gives the lines of the
/// whole. Text after a zero byte must be cut off first.
[[nodiscard]] inline std::size_t CompleteLinesEnd(std::string_view data) {
    std::size_t lf = data.rfind('\n');
    if (lf != std::string_view::npos)
        return lf + 1;
    if (data.size() < 2)
        return 0;
    std::size_t cr = data.rfind('\r', data.size() - 2);
    return cr == std::string_view::npos ? 0 : cr + 1;
}

/// Splits a whole text in one go, as LineSplitter does. Returns false when a
/// zero byte ended the text.
template <class OnLine> bool SplitLines(std::string_view text, OnLine&& onLine) {
    const char* d = text.data();
    const std::size_t n = text.size();
    std::size_t start = 0; // where the next line starts
    std::size_t i = 0;
    // The line ends of 64 bytes at once, as bit masks: every CR and LF but
    // the LF of a CR LF. Most lines are short, and a search or a test per
    // line end would cost more than the line.
    std::uint64_t crBefore = 0; // the last byte of the previous 64 was a CR
    for (; i + 64 <= n; i += 64) {
        const auto b = ByteBlock<4>::load(d + i);
        const std::uint64_t lfs = b.equal('\n'), crs = b.equal('\r');
        if (b.equal('\0') != 0)
            break; // the text ends in these bytes: the plain loop below finds where
        std::uint64_t ends = (lfs | crs) & ~(lfs & ((crs << 1) | crBefore));
        crBefore = crs >> 63;
        // The CRs that an LF follows, the next 64 bytes' first one included:
        // after them the next line starts a byte later. Taken from the masks,
        // as a test of the bytes would be mispredicted where CR LF and LF mix.
        const bool lfNext = i + 64 < n && d[i + 64] == '\n';
        const std::uint64_t crlfs = crs & ((lfs >> 1) | (std::uint64_t{lfNext} << 63));
        for (; ends != 0; ends &= ends - 1) {
            const auto k = static_cast<std::size_t>(__builtin_ctzll(ends));
            const std::size_t j = i + k;
            onLine(std::string_view(d + start, j - start));
            start = j + 1 + static_cast<std::size_t>((crlfs >> k) & 1);
        }
    }
    for (; i < n; ++i) {
        const char c = d[i];
        if ((c != '\n' && c != '\r' && c != '\0') || i < start)
            continue; // not a line end, or the LF of a CR LF
        if (c == '\0') {
            // A zero byte ends the text; where a line would start, it ends
            // it without a line.
            if (i > start)
                onLine(std::string_view(d + start, i - start));
            return false;
        }
        onLine(std::string_view(d + start, i - start));
        start = i + 1;
        if (c == '\r' && start < n && d[start] == '\n')
            ++start;
    }
    if (start < n)
        onLine(std::string_view(d + start, n - start));
    return true;
}

} // namespace quorvel
