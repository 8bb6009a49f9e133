#pragma once
// Step 7 of the fast path: the endings of the second- and top-level tables
// packed as numbers, and one scan of a domain's dots that finds where each
// occurs. Internal to the fast path (CorrectAddress.cpp).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "CorrectAddress.h"

namespace quorvel::detail {

// The endings of both tables, second-level first, each packed as a number
// to be compared with eight bytes of a domain at once: its bytes,
// little-endian, and a mask of its length.
struct PackedEnding {
    std::uint64_t bytes = 0;
    std::uint64_t mask = 0;
    std::size_t size = 0;
};
inline constexpr std::size_t kSecondCount = tables::SecondLevelEndings.size();
inline constexpr std::size_t kEndingCount = kSecondCount + tables::TopLevelEndings.size();
static_assert(kEndingCount <= 32);

inline constexpr std::array<PackedEnding, kEndingCount> kEndings = [] {
    std::array<PackedEnding, kEndingCount> packed{};
    for (std::size_t k = 0; k < kEndingCount; ++k) {
        const std::string_view e = k < kSecondCount ? tables::SecondLevelEndings[k]
                                                    : tables::TopLevelEndings[k - kSecondCount];
        for (std::size_t i = 0; i < e.size() && i < 8; ++i) {
            packed[k].bytes |= static_cast<std::uint64_t>(static_cast<unsigned char>(e[i]))
                               << (8 * i);
            packed[k].mask |= std::uint64_t{0xFF} << (8 * i);
        }
        packed[k].size = e.size();
    }
    return packed;
}();
static_assert(std::all_of(kEndings.begin(), kEndings.end(), [](const PackedEnding& e) {
    return e.size >= 2 && e.size <= 8 && (e.bytes & 0xFF) == '.';
}));

// For each byte, the endings whose byte after the '.' it is: the few worth
// comparing at a '.'.
inline constexpr std::array<std::uint32_t, 256> kEndingsByNext = [] {
    std::array<std::uint32_t, 256> by{};
    for (std::size_t k = 0; k < kEndingCount; ++k)
        by[(kEndings[k].bytes >> 8) & 0xFF] |= std::uint32_t{1} << k;
    return by;
}();

// Cuts junk after a known second-level ending, or else after top-level
// endings, each searched in the domain as the previous cut left it, and
// passed over when it stands at the domain's first byte. A cut only
// shortens the domain, so an ending is found in the cut domain exactly when
// its leftmost occurrence in the whole one still fits: one scan finds them all.
class EndingScan {
public:
    /// Looks at the '.' at p of the n bytes at d; word holds the bytes from
    /// p on (those past the end are never compared).
    void dotAt(const char* d, std::size_t n, std::size_t p, std::uint64_t word) {
        const std::size_t rest = n - p;
        for (std::uint32_t c = kEndingsByNext[static_cast<unsigned char>(d[p + 1])] & ~m_found;
             c != 0; c &= c - 1) {
            const auto k = static_cast<std::size_t>(__builtin_ctz(c));
            if (kEndings[k].size <= rest && ((word ^ kEndings[k].bytes) & kEndings[k].mask) == 0) {
                m_found |= std::uint32_t{1} << k;
                m_at[k] = p;
            }
        }
    }
    /// The domain's length after the cuts, in table order.
    [[nodiscard]] std::size_t length(std::size_t n) const {
        std::size_t length = n;
        auto cut = [&](std::uint32_t which) {
            bool used = false;
            for (std::uint32_t c = m_found & which; c != 0; c &= c - 1) {
                const auto k = static_cast<std::size_t>(__builtin_ctz(c));
                if (m_at[k] > 0 && m_at[k] + kEndings[k].size <= length) {
                    length = m_at[k] + kEndings[k].size;
                    used = true;
                }
            }
            return used;
        };
        constexpr std::uint32_t second = (std::uint32_t{1} << kSecondCount) - 1;
        if (!cut(second))
            cut(~second);
        return length;
    }

private:
    std::uint32_t m_found = 0; // endings seen so far
    std::array<std::size_t, kEndingCount> m_at;
};

} // namespace quorvel::detail
