#pragma once
// Splits text into lines: a line ends at CR, LF or CR LF (one line end), the
// last line needs no line end, and the first zero byte ends the text. Fed in
// chunks of any size, so that a file never has to be held whole.

#include <cstring>
#include <string>
#include <string_view>

namespace quorvel {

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
            std::size_t j = i;
            while (j < n && d[j] != '\n' && d[j] != '\r' && d[j] != '\0')
                ++j;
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

/// Splits a whole text in one go.
template <class OnLine> void SplitLines(std::string_view text, OnLine&& onLine) {
    LineSplitter s;
    s.feed(text, onLine);
    s.finish(onLine);
}

} // namespace quorvel
