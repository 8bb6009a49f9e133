#pragma once
// An ordered list of byte texts in one buffer, with one offset per entry:
// ten million short lines cost their bytes plus 4 bytes each, not a heap
// string apiece. An offset keeps its low 32 bits only; the entries at which
// the offsets pass a multiple of 4 GiB are listed apart, so that a list of
// more bytes than that still works, while a smaller one (nearly every list)
// pays one test for the high bits.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ByteBuffer.h"

namespace quorvel {

/// The list, its offsets kept in LowBits bits: ByteList below, and a few
/// bits in the tests, which pass the multiples without gigabytes.
template <unsigned LowBits> class BasicByteList {
    static_assert(LowBits >= 1 && LowBits <= 32);

public:
    [[nodiscard]] std::size_t size() const { return m_ends.size(); }
    [[nodiscard]] bool empty() const { return m_ends.empty(); }
    /// An entry; kLineSlack readable bytes follow it (the entries after it
    /// or the buffer's slack), as the one-pass line forms need.
    [[nodiscard]] std::string_view operator[](std::size_t i) const {
        const std::uint64_t b = i == 0 ? 0 : end(i - 1);
        return std::string_view(m_data.data() + b, static_cast<std::size_t>(end(i) - b));
    }
    /// Appends one entry; should memory run out, the list is as it was.
    void append(std::string_view text) {
        reserveOneMore();
        const std::uint64_t before = m_data.size();
        const std::uint64_t passed = (before + text.size()) >> LowBits;
        const std::size_t more = static_cast<std::size_t>(passed - (before >> LowBits));
        if (more != 0)
            m_passes.reserve(m_passes.size() + more);
        m_data.append(text);
        // Neither can throw: room was made.
        if (more != 0 && m_passes.empty())
            m_firstPass = m_ends.size();
        m_passes.insert(m_passes.end(), more, m_ends.size());
        m_ends.push_back(static_cast<std::uint32_t>(m_data.size() & kLowMask));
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
        std::vector<std::uint32_t>().swap(m_ends);
        std::vector<std::size_t>().swap(m_passes);
        m_firstPass = kNoPass;
        m_data = ByteBuffer();
        m_dataAhead = m_endsAhead = Ahead();
    }
    void swap(BasicByteList& other) noexcept {
        std::swap(m_data, other.m_data);
        m_ends.swap(other.m_ends);
        m_passes.swap(other.m_passes);
        std::swap(m_firstPass, other.m_firstPass);
        std::swap(m_dataAhead, other.m_dataAhead);
        std::swap(m_endsAhead, other.m_endsAhead);
    }
    /// For lookups in an order of their own, where each would miss the
    /// cache (RemoveDuplicates): where entry i is, as a number to keep
    /// (place), the entry found by it (at), and prefetch(place, step) for
    /// each step in turn, some time apart, which asks the processor to fetch
    /// what at(place) reads: the entry's bounds (step 0) and then, once they
    /// are at hand, its bytes (step 1).
    [[nodiscard]] std::size_t place(std::size_t i) const { return i; }
    [[nodiscard]] std::string_view at(std::size_t place) const { return (*this)[place]; }
    void prefetch(std::size_t i, int step) const {
        if (step == 0)
            __builtin_prefetch(m_ends.data() + i);
        else
            __builtin_prefetch(m_data.data() + (i == 0 ? 0 : end(i - 1)));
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
        // The passes are read and rewritten in place: the kept entries' ends
        // lie no further on than before, so no more passes are written than
        // were read.
        std::size_t readPass = 0, writtenPasses = 0;
        char* data = m_data.data();
        for (std::size_t i = 0; i < m_ends.size(); ++i) {
            while (readPass < m_passes.size() && m_passes[readPass] <= i)
                ++readPass;
            const std::uint64_t end = std::uint64_t{readPass} << LowBits | m_ends[i];
            if (keep(i)) {
                if (write != begin)
                    std::memmove(data + write, data + begin, static_cast<std::size_t>(end - begin));
                const std::uint64_t passed = (write + (end - begin)) >> LowBits;
                for (; writtenPasses < passed; ++writtenPasses)
                    m_passes[writtenPasses] = out;
                write += end - begin;
                m_ends[out++] = static_cast<std::uint32_t>(write & kLowMask);
            }
            begin = end;
        }
        const std::size_t dropped = m_ends.size() - out;
        m_ends.resize(out);
        m_passes.resize(writtenPasses);
        m_firstPass = m_passes.empty() ? kNoPass : m_passes.front();
        m_data.truncate(static_cast<std::size_t>(write));
        return dropped;
    }

private:
    static constexpr std::uint64_t kLowMask = (std::uint64_t{1} << LowBits) - 1;

    // Where entry i ends: its low bits, and as high bits the multiples of
    // 2^LowBits passed up to it.
    [[nodiscard]] std::uint64_t end(std::size_t i) const {
        if (i < m_firstPass) [[likely]]
            return m_ends[i];
        const auto passed = static_cast<std::uint64_t>(
            std::upper_bound(m_passes.begin(), m_passes.end(), i) - m_passes.begin());
        return passed << LowBits | m_ends[i];
    }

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

    ByteBuffer m_data;                 // not zero-filled as it grows
    std::vector<std::uint32_t> m_ends; // the low bits of where each entry ends
    // Entries whose end passes a multiple of 2^LowBits, in order; an entry
    // that passes several stands as often.
    std::vector<std::size_t> m_passes;
    // The first of them; entries before it end below 2^LowBits.
    static constexpr std::size_t kNoPass = ~std::size_t{0};
    std::size_t m_firstPass = kNoPass;
    Ahead m_dataAhead, m_endsAhead;
};

using ByteList = BasicByteList<32>;

} // namespace quorvel
