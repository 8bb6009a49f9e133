#pragma once
// A growable byte buffer for the batch paths. Its room is not zero-filled,
// and kSlack spare bytes always stand after the room, so that sixteen-byte
// loads and stores may run past the end of a short line without a bounds
// test for every byte.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "ByteBlock.h"
#include "platform/MemoryHints.h"

namespace quorvel {

/// Bytes that the one-pass line forms may read past a line's end: a line in
/// a ByteBuffer, or in a ByteList, has them, as the buffer's slack or the
/// lines after it.
inline constexpr std::size_t kLineSlack = 32;

class ByteBuffer {
public:
    static constexpr std::size_t kSlack = 64;
    static_assert(kSlack >= kLineSlack);

    ByteBuffer() = default;
    ByteBuffer(ByteBuffer&& other) noexcept { *this = std::move(other); }
    ByteBuffer& operator=(ByteBuffer&& other) noexcept {
        m_data = std::move(other.m_data); // leaves other with no room
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        return *this;
    }

    // A buffer with no room yet shows a block of kSlack zero bytes, so that
    // its (empty) view, too, is followed by readable bytes.
    [[nodiscard]] char* data() { return m_data ? m_data.get() : noRoom(); }
    [[nodiscard]] const char* data() const { return m_data ? m_data.get() : noRoom(); }
    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] std::size_t capacity() const { return m_capacity; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] std::string_view view() const { return {data(), m_size}; }

    /// Makes room for at least n bytes in all; keeps the contents.
    void reserve(std::size_t n) {
        if (n <= m_capacity)
            return;
        auto bigger = std::make_unique_for_overwrite<char[]>(n + kSlack);
        if (m_size != 0)
            std::memcpy(bigger.get(), m_data.get(), m_size);
        m_data = std::move(bigger);
        m_capacity = n;
    }

    /// The end of the contents, with room for at least n more bytes (and
    /// kSlack after those). Bytes written there count once commit()ted.
    [[nodiscard]] char* tail(std::size_t n) {
        if (n > m_capacity - m_size || !m_data)
            grow(n);
        return m_data.get() + m_size;
    }
    void commit(std::size_t n) { m_size += n; }

    void append(std::string_view s) {
        if (s.empty())
            return;
        std::memcpy(tail(s.size()), s.data(), s.size());
        m_size += s.size();
    }
    /// Shortens the contents to n bytes.
    void truncate(std::size_t n) {
        if (n < m_size)
            m_size = n;
    }
    void clear() { m_size = 0; }

private:
    static char* noRoom() {
        alignas(16) static char zeros[kSlack] = {};
        return zeros;
    }
    void grow(std::size_t n) {
        std::size_t want = m_capacity < 256 ? 256 : m_capacity * 2;
        if (want - m_size < n)
            want = m_size + n;
        reserve(want);
    }

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

/// Copies n bytes sixteen at a time, and never fewer than 32, so reading
/// and writing up to kLineSlack bytes past the n on both sides: for short
/// texts in buffers with slack. to may lie before from in the same buffer.
inline void CopyInPieces(char* to, const char* from, std::size_t n) {
    // The first 32 whatever n is: a loop's end would be mispredicted from
    // line to line. Both halves are loaded before either is stored.
    ByteBlock<2>::load(from).store(to);
    for (std::size_t i = 32; i < n; i += 16)
        std::memmove(to + i, from + i, 16);
}

} // namespace quorvel
