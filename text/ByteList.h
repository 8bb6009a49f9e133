#pragma once
// An ordered list of byte texts in one buffer, with one offset per entry:
// ten million short lines cost their bytes plus 8 bytes each, not a heap
// string apiece.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ByteBuffer.h"

namespace quorvel {

class ByteList {
public:
    [[nodiscard]] std::size_t size() const { return m_ends.size(); }
    [[nodiscard]] bool empty() const { return m_ends.empty(); }
    /// An entry; kLineSlack readable bytes follow it (the entries after it
    /// or the buffer's slack), as the one-pass line forms need.
    [[nodiscard]] std::string_view operator[](std::size_t i) const {
        const std::uint64_t b = i == 0 ? 0 : m_ends[i - 1];
        return std::string_view(m_data.data() + b, static_cast<std::size_t>(m_ends[i] - b));
    }
    /// Appends one entry; should memory run out, the list is as it was.
    void append(std::string_view text) {
        reserveOneMore();
        m_data.append(text);
        m_ends.push_back(m_data.size()); // cannot throw: room was made
        if (m_data.size() >= m_dataAhead.end)
            m_dataAhead.advance(m_data.data(), m_data.size(), m_data.capacity());
        if (m_ends.size() >= m_endsAhead.end)
            m_endsAhead.advance(m_ends.data(), m_ends.size(), m_ends.capacity());
    }
    void reserve(std::size_t entries, std::size_t bytes) {
        m_ends.reserve(entries);
        m_data.reserve(bytes);
    }
    void clear() {
        std::vector<std::uint64_t>().swap(m_ends);
        m_data = ByteBuffer();
        m_dataAhead = m_endsAhead = Ahead();
    }
    void swap(ByteList& other) noexcept {
        std::swap(m_data, other.m_data);
        m_ends.swap(other.m_ends);
        std::swap(m_dataAhead, other.m_dataAhead);
        std::swap(m_endsAhead, other.m_endsAhead);
    }
    /// Asks the processor to fetch what operator[](i) reads first, the
    /// entry's bounds, and then, once they are at hand, its bytes: for
    /// lookups in an order of their own, where each would miss the cache.
    void prefetchBounds(std::size_t i) const { __builtin_prefetch(m_ends.data() + i); }
    void prefetchBytes(std::size_t i) const {
        __builtin_prefetch(m_data.data() + (i == 0 ? 0 : m_ends[i - 1]));
    }
    /// Total bytes of all entries.
    [[nodiscard]] std::uint64_t byteSize() const { return m_data.size(); }
    /// Keeps the entries i for which keep(i) holds, in order, moving their
    /// bytes forward in place: no second copy of the list is ever needed.
    /// Returns how many entries were dropped.
    template <class Keep> std::size_t retain(Keep&& keep) {
        std::size_t out = 0;
        std::uint64_t write = 0;
        std::uint64_t begin = 0;
        char* data = m_data.data();
        for (std::size_t i = 0; i < m_ends.size(); ++i) {
            const std::uint64_t end = m_ends[i];
            if (keep(i)) {
                if (write != begin)
                    std::memmove(data + write, data + begin, static_cast<std::size_t>(end - begin));
                write += end - begin;
                m_ends[out++] = write;
            }
            begin = end;
        }
        const std::size_t dropped = m_ends.size() - out;
        m_ends.resize(out);
        m_data.truncate(static_cast<std::size_t>(write));
        return dropped;
    }

private:
    // A list of millions of entries touches tens of megabytes of fresh
    // memory: asking the system for it a few megabytes at a time, ahead of
    // use, costs one call where page faults would cost one trap a page.
    struct Ahead {
        const void* base = nullptr; // the buffer this is about
        std::size_t end = 0;        // its elements [0, end) are mapped
        // Called once the buffer's size has reached end.
        template <class T> void advance(const T* data, std::size_t size, std::size_t capacity) {
            if (data != base) { // a new buffer: what is used so far is mapped
                base = data;
                end = size;
                PreferLargePages(data, capacity * sizeof(T));
            }
            const std::size_t next = std::min(capacity, end + (std::size_t{4} << 20) / sizeof(T));
            if (next > end)
                MapForWriting(data + end, (next - end) * sizeof(T));
            end = next;
        }
    };

    void reserveOneMore() {
        if (m_ends.size() == m_ends.capacity())
            m_ends.reserve(m_ends.empty() ? 64 : m_ends.size() * 2);
    }

    ByteBuffer m_data; // not zero-filled as it grows
    std::vector<std::uint64_t> m_ends;
    Ahead m_dataAhead, m_endsAhead;
};

} // namespace quorvel
