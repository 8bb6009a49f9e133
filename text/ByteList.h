#pragma once
// An ordered list of byte texts in one buffer, with one offset per entry:
// ten million short lines cost their bytes plus 8 bytes each, not a heap
// string apiece.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ByteBuffer.h"

namespace quorvel {

class ByteList {
public:
    [[nodiscard]] std::size_t size() const { return m_ends.size(); }
    [[nodiscard]] bool empty() const { return m_ends.empty(); }
    [[nodiscard]] std::string_view operator[](std::size_t i) const {
        const std::uint64_t b = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_data.data() + b, static_cast<std::size_t>(m_ends[i] - b));
    }
    /// Appends one entry; should memory run out, the list is as it was.
    void append(std::string_view text) {
        reserveOneMore();
        m_data.append(text);
        m_ends.push_back(m_data.size()); // cannot throw: room was made
    }
    void reserve(std::size_t entries, std::size_t bytes) {
        m_ends.reserve(entries);
        m_data.reserve(bytes);
    }
    void clear() {
        std::vector<std::uint64_t>().swap(m_ends);
        std::string().swap(m_data);
    }
    void swap(ByteList& other) noexcept {
        m_data.swap(other.m_data);
        m_ends.swap(other.m_ends);
    }
    /// Total bytes of all entries.
    [[nodiscard]] std::uint64_t byteSize() const { return m_data.size(); }

private:
    void reserveOneMore() {
        if (m_ends.size() == m_ends.capacity())
            m_ends.reserve(m_ends.empty() ? 64 : m_ends.size() * 2);
    }

    std::string m_data;
    std::vector<std::uint64_t> m_ends;
};

/// Calls f(entry) for every entry of lines, in order, each followed by at
/// least kLineSlack readable bytes, as the one-pass line forms need. Entries stand
/// back to back in the list's buffer, so only the last few are copied.
template <class F> void ForEachLineWithSlack(const ByteList& lines, F&& f) {
    const std::size_t n = lines.size();
    if (n == 0)
        return;
    const std::string_view last = lines[n - 1];
    const char* end = last.data() + last.size();
    ByteBuffer copy;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view line = lines[i];
        if (end - (line.data() + line.size()) >= static_cast<std::ptrdiff_t>(kLineSlack)) {
            f(line);
        } else {
            copy.clear();
            copy.reserve(line.size() + 1); // room, and slack, even for an empty line
            copy.append(line);
            f(copy.view());
        }
    }
}

} // namespace quorvel
