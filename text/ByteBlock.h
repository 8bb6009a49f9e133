#pragma once
// Questions about 16, 32 or 64 bytes at once, each answered as a mask with
// one bit per byte (bit i: byte i), and lowered copies. The fast paths ask
// these instead of looping over bytes. This is the only file with processor
// intrinsics. Two back ends with the same answers, each in its namespace:
// plain:: loops, always compiled so that tests can hold the other to them,
// and sse2:: where the target has SSE2. ByteBlock is sse2::'s unless the
// build turns it off (QUORVEL_SIMD=OFF defines QUORVEL_NO_SIMD).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Text.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#define QUORVEL_BYTEBLOCK_HAS_SSE2 1
#else
#define QUORVEL_BYTEBLOCK_HAS_SSE2 0
#endif
#if QUORVEL_BYTEBLOCK_HAS_SSE2 && !defined(QUORVEL_NO_SIMD)
#define QUORVEL_BYTEBLOCK_SSE2 1
#else
#define QUORVEL_BYTEBLOCK_SSE2 0
#endif

namespace quorvel {

/// The bytes from lo to hi, compared as unsigned: lo at most hi, and not
/// 0x00 to 0xFF.
struct ByteRange {
    unsigned char lo, hi;
    [[nodiscard]] constexpr bool has(unsigned char b) const {
        return static_cast<unsigned char>(b - lo) <= hi - lo;
    }
};

namespace plain {

/// 16 * Pieces bytes (Pieces 1 to 4) loaded from memory.
template <std::size_t Pieces> class ByteBlock {
    static_assert(Pieces >= 1 && Pieces <= 4, "a mask holds 64 bytes at most");

public:
    static constexpr std::size_t kSize = 16 * Pieces;

    /// The kSize bytes at p, all of which must be readable.
    [[nodiscard]] static ByteBlock load(const char* p) {
        ByteBlock b;
        std::memcpy(b.m_v.data(), p, kSize);
        return b;
    }

    /// Stores the kSize bytes at p.
    void store(char* p) const { std::memcpy(p, m_v.data(), kSize); }

    /// The bytes equal to c.
    [[nodiscard]] std::uint64_t equal(char c) const {
        const std::uint64_t cc = kOnes * static_cast<unsigned char>(c);
        return gather([&](std::uint64_t w) { return zeroBytes(w ^ cc); });
    }

    /// The bytes at most c (below 0x80), compared as unsigned.
    [[nodiscard]] std::uint64_t atMost(unsigned char c) const {
        // With the top bit of each byte cleared, the sum carries into no
        // other byte: its top bit tells whether the byte is above c.
        const std::uint64_t above = kOnes * (0x7F - c);
        return gather([&](std::uint64_t w) { return ~(w | ((w & kLow7) + above)); });
    }

    /// The bytes from 0x80 on, where double-byte characters may start.
    [[nodiscard]] std::uint64_t high() const {
        return gather([](std::uint64_t w) { return w; });
    }

    /// The bytes within any of the ranges (see ByteRange), in one mask.
    template <class... Ranges>
    [[nodiscard]] std::uint64_t within(ByteRange first, Ranges... rest) const {
        std::uint64_t mask = 0;
        for (std::size_t i = 0; i < kSize; ++i) {
            const bool in = (first.has(m_v[i]) || ... || ByteRange(rest).has(m_v[i]));
            mask |= std::uint64_t{in} << i;
        }
        return mask;
    }

    /// The ASCII letters, A-Z and a-z.
    [[nodiscard]] std::uint64_t letters() const { return within({'A', 'Z'}, ByteRange{'a', 'z'}); }

    /// The block with LowerAsciiByte applied to every byte.
    [[nodiscard]] ByteBlock lowered() const {
        ByteBlock b;
        for (std::size_t i = 0; i < kSize / 8; ++i)
            b.setWord(i, LowerAsciiWord(word(i)));
        return b;
    }

    /// The block with every byte from the n-th on (n at most kSize) zeroed.
    [[nodiscard]] ByteBlock firstBytes(std::size_t n) const {
        ByteBlock b;
        for (std::size_t i = 0; i < kSize / 8; ++i) {
            const std::size_t kept = n <= 8 * i ? 0 : std::min<std::size_t>(n - 8 * i, 8);
            b.setWord(i, kept == 8 ? word(i) : word(i) & ((std::uint64_t{1} << (8 * kept)) - 1));
        }
        return b;
    }

    /// Bytes 8i to 8i + 7 as a little-endian number.
    [[nodiscard]] std::uint64_t word(std::size_t i) const {
        std::uint64_t w;
        std::memcpy(&w, m_v.data() + 8 * i, 8);
        return w;
    }

private:
    static constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    static constexpr std::uint64_t kLow7 = 0x7F * kOnes;
    void setWord(std::size_t i, std::uint64_t w) { std::memcpy(m_v.data() + 8 * i, &w, 8); }
    // The top bit set in each zero byte of w, and no other bit.
    [[nodiscard]] static std::uint64_t zeroBytes(std::uint64_t w) {
        return ~(((w & kLow7) + kLow7) | w | kLow7);
    }
    // The top bits of what test(word) gives for each eight bytes, one bit
    // per byte, in one mask.
    template <class Test> [[nodiscard]] std::uint64_t gather(Test test) const {
        std::uint64_t mask = 0;
        for (std::size_t i = 0; i < kSize / 8; ++i) {
            const std::uint64_t tops = (test(word(i)) >> 7) & kOnes;
            mask |= (tops * 0x0102040810204080ull >> 56) << (8 * i);
        }
        return mask;
    }
    std::array<unsigned char, kSize> m_v;
};

} // namespace plain

#if QUORVEL_BYTEBLOCK_HAS_SSE2
namespace sse2 {

/// plain::ByteBlock with SSE2: the same answers.
template <std::size_t Pieces> class ByteBlock {
    static_assert(Pieces >= 1 && Pieces <= 4, "a mask holds 64 bytes at most");

public:
    static constexpr std::size_t kSize = 16 * Pieces;

    /// The kSize bytes at p, all of which must be readable.
    [[nodiscard]] static ByteBlock load(const char* p) {
        ByteBlock b;
        for (std::size_t k = 0; k < Pieces; ++k)
            b.m_v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        return b;
    }

    /// Stores the kSize bytes at p.
    void store(char* p) const {
        for (std::size_t k = 0; k < Pieces; ++k)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16 * k), m_v[k]);
    }

    /// The bytes equal to c.
    [[nodiscard]] std::uint64_t equal(char c) const {
        const __m128i cc = _mm_set1_epi8(c);
        return gather([&](__m128i v) { return _mm_cmpeq_epi8(v, cc); });
    }

    /// The bytes at most c (below 0x80), compared as unsigned.
    [[nodiscard]] std::uint64_t atMost(unsigned char c) const {
        const __m128i cc = _mm_set1_epi8(static_cast<char>(c));
        return gather([&](__m128i v) { return _mm_cmpeq_epi8(_mm_min_epu8(v, cc), v); });
    }

    /// The bytes from 0x80 on, where double-byte characters may start.
    [[nodiscard]] std::uint64_t high() const {
        return gather([](__m128i v) { return v; });
    }

    /// The bytes within any of the ranges (see ByteRange), in one mask.
    template <class... Ranges>
    [[nodiscard]] std::uint64_t within(ByteRange first, Ranges... rest) const {
        // Each range moved so that its lo is the bottom of the signed range:
        // one compare a range, and one mask for all.
        const auto in = [](__m128i v, ByteRange r) {
            const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - r.lo));
            const __m128i bound = _mm_set1_epi8(static_cast<char>(-128 + (r.hi - r.lo + 1)));
            return _mm_cmplt_epi8(_mm_add_epi8(v, shift), bound);
        };
        return gather([&](__m128i v) {
            __m128i m = in(v, first);
            ((m = _mm_or_si128(m, in(v, ByteRange(rest)))), ...);
            return m;
        });
    }

    /// The ASCII letters, A-Z and a-z: with bit 5 set, the capitals are the
    /// small letters and no other byte becomes one.
    [[nodiscard]] std::uint64_t letters() const {
        const __m128i small = _mm_set1_epi8(0x20);
        const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
        const __m128i bound = _mm_set1_epi8(static_cast<char>(-128 + 26));
        return gather([&](__m128i v) {
            return _mm_cmplt_epi8(_mm_add_epi8(_mm_or_si128(v, small), shift), bound);
        });
    }

    /// The block with LowerAsciiByte applied to every byte.
    [[nodiscard]] ByteBlock lowered() const {
        ByteBlock b;
        // 'A'-'Z' moved to the bottom of the signed range: one compare finds them.
        const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
        const __m128i bound = _mm_set1_epi8(static_cast<char>(-128 + 26));
        for (std::size_t k = 0; k < Pieces; ++k) {
            const __m128i upper = _mm_cmplt_epi8(_mm_add_epi8(m_v[k], shift), bound);
            b.m_v[k] = _mm_or_si128(m_v[k], _mm_and_si128(upper, _mm_set1_epi8(0x20)));
        }
        return b;
    }

    /// The block with every byte from the n-th on (n at most kSize) zeroed.
    [[nodiscard]] ByteBlock firstBytes(std::size_t n) const {
        ByteBlock b;
        // Sixteen bytes from kOnes + 16 - k keep the first k bytes, with an and.
        alignas(16) static constexpr unsigned char kOnes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                                0xFF, 0xFF, 0xFF, 0xFF};
        for (std::size_t k = 0; k < Pieces; ++k) {
            const std::size_t kept = Pieces == 1   ? n
                                     : n <= 16 * k ? 0
                                                   : std::min<std::size_t>(n - 16 * k, 16);
            b.m_v[k] = _mm_and_si128(
                m_v[k], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kOnes + 16 - kept)));
        }
        return b;
    }

    /// Bytes 8i to 8i + 7 as a little-endian number.
    [[nodiscard]] std::uint64_t word(std::size_t i) const {
        const __m128i v = m_v[i / 2];
        return static_cast<std::uint64_t>(
            _mm_cvtsi128_si64(i % 2 == 0 ? v : _mm_unpackhi_epi64(v, v)));
    }

private:
    // The top bits of what compare(piece) gives for each piece, in one mask.
    template <class Compare> [[nodiscard]] std::uint64_t gather(Compare compare) const {
        std::uint64_t mask = 0;
        for (std::size_t k = 0; k < Pieces; ++k)
            mask |= static_cast<std::uint64_t>(
                        static_cast<unsigned>(_mm_movemask_epi8(compare(m_v[k]))))
                    << (16 * k);
        return mask;
    }
    __m128i m_v[Pieces];
};

} // namespace sse2
#endif

#if QUORVEL_BYTEBLOCK_SSE2
template <std::size_t Pieces> using ByteBlock = sse2::ByteBlock<Pieces>;
#else
template <std::size_t Pieces> using ByteBlock = plain::ByteBlock<Pieces>;
#endif

/// Calls use with the block of the n (at most 64) bytes at p: 32 bytes for
/// n up to 32, else 64, so that the number of pieces is known where the
/// block is used. p + n must be followed by 32 readable bytes (kLineSlack).
template <class Use>
__attribute__((always_inline)) inline decltype(auto) WithBlockOf(const char* p, std::size_t n,
                                                                 Use&& use) {
    if (n <= 32)
        return use(ByteBlock<2>::load(p));
    return use(ByteBlock<4>::load(p));
}

} // namespace quorvel
