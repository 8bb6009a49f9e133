/*
 * Builds two implementations of a byte block from the same random bytes and requires the same
 * answer from both for each query, transform and word read. One template does the comparison for a
 * block of 16 times Pieces bytes, and the test calls it for one to four pieces. The calls share
 * one generator, so each size continues the random stream where the size before it stopped.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <random>

#include "ByteBlock.h"

using namespace quorvel;

#if QUORVEL_BYTEBLOCK_HAS_SSE2

namespace {

// Bytes the rules ask about and their neighbours, the edges of the ranges the
// back ends compute with (letters, controls, the top bit), and any byte.
unsigned char someByte(std::mt19937& rng) {
    static constexpr unsigned char kNear[] = {
        '@', '.', '-', '_', '#', ' ', '\t', '\r', '\n', 0x00, 0x1F, 0x20, 0x21, '@' - 1,
        'A', 'Z', '[', '`', 'a', 'z', '{',  0x7F, 0x80, 0x81, 0xA1, 0xFE, 0xFF};
    // Half the draws come from the table, so a block often holds several of the edge bytes; an
    // even draw would give each value about once in 256.
    return rng() % 2 == 0 ? kNear[rng() % std::size(kNear)] : static_cast<unsigned char>(rng());
}

// The array starts as zeros, so bytes past the end of a smaller block compare equal between two
// results.
template <class Block> std::array<char, 64> bytesOf(const Block& block) {
    std::array<char, 64> out{};
    block.store(out.data());
    return out;
}

// On random blocks, every answer of the SSE2 back end equals the plain one.
template <std::size_t Pieces> void expectSameAnswers(std::mt19937& rng) {
    constexpr std::size_t kSize = 16 * Pieces;
    for (int round = 0; round < 5000; ++round) {
        std::array<char, 64> bytes{};
        for (std::size_t i = 0; i < kSize; ++i)
            bytes[i] = static_cast<char>(someByte(rng));
        const auto plain = plain::ByteBlock<Pieces>::load(bytes.data());
        const auto sse2 = sse2::ByteBlock<Pieces>::load(bytes.data());
        const char c = static_cast<char>(someByte(rng));
        // The mask keeps the bound in 0x00 to 0x7F: a drawn 0xA1 becomes 0x21.
        const unsigned char below80 = static_cast<unsigned char>(someByte(rng) & 0x7F);
        // The +1 lets n reach the full block: 0 to 16 for one piece, 0 to 64 for four.
        const std::size_t n = rng() % (kSize + 1);
        ByteRange ranges[3];
        for (ByteRange& r : ranges) {
            // The braced form of minmax returns values, not references, so lo and hi outlive the
            // two temporaries. It also gives lo <= hi for every range.
            const auto [lo, hi] = std::minmax({someByte(rng), someByte(rng)});
            // The range of all 256 values is never asked for; it is narrowed to end at 0xFE.
            r = lo == 0x00 && hi == 0xFF ? ByteRange{0x00, 0xFE} : ByteRange{lo, hi};
        }
        const auto where = [&] {
            return testing::Message() << Pieces << " pieces, round " << round << ", c " << int(c)
                                      << ", at most " << int(below80) << ", n " << n;
        };
        ASSERT_EQ(plain.equal(c), sse2.equal(c)) << where();
        ASSERT_EQ(plain.atMost(below80), sse2.atMost(below80)) << where();
        ASSERT_EQ(plain.high(), sse2.high()) << where();
        ASSERT_EQ(plain.letters(), sse2.letters()) << where();
        const auto [r0, r1, r2] = ranges;
        const auto rangesShown = [&] {
            testing::Message m;
            for (const ByteRange& r : ranges)
                m << " " << int(r.lo) << "-" << int(r.hi);
            return m;
        };
        ASSERT_EQ(plain.within(r0), sse2.within(r0)) << where() << rangesShown();
        ASSERT_EQ(plain.within(r0, r1, r2), sse2.within(r0, r1, r2)) << where() << rangesShown();
        // Ties the three-range answer to the union of three single ones. With the check above,
        // this holds for SSE2 too.
        ASSERT_EQ(plain.within(r0, r1, r2), plain.within(r0) | plain.within(r1) | plain.within(r2))
            << where() << rangesShown();
        ASSERT_EQ(bytesOf(plain), bytesOf(sse2)) << where();
        ASSERT_EQ(bytesOf(plain.lowered()), bytesOf(sse2.lowered())) << where();
        ASSERT_EQ(bytesOf(plain.firstBytes(n)), bytesOf(sse2.firstBytes(n))) << where();
        // A word is eight bytes, so there are two per piece.
        for (std::size_t i = 0; i < kSize / 8; ++i)
            ASSERT_EQ(plain.word(i), sse2.word(i)) << where() << ", word " << i;
    }
}

} // namespace

// The plain loops are the reference the SSE2 back end is held to, as the
// nosimd build runs them.
TEST(ByteBlock, Sse2GivesThePlainAnswers) {
    // The fixed seed makes a failing round come back with the same bytes on the next run.
    std::mt19937 rng(20261216);
    expectSameAnswers<1>(rng);
    expectSameAnswers<2>(rng);
    expectSameAnswers<3>(rng);
    expectSameAnswers<4>(rng);
}

#endif
