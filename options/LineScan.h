#pragma once
// The quick looks at a whole line that let the options pass over most lines
// untouched: 64 bytes at a time through ByteBlock's masks. Each wants the
// line followed by kLineSlack readable bytes, as a line of a ByteList or a
// ByteBuffer is.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "ByteBlock.h"
#include "Text.h"

namespace quorvel::options::detail {

/// The bytes where a character other than ASCII may begin.
struct HighBytes {
    template <class Block> [[nodiscard]] std::uint64_t operator()(const Block& b) const {
        return b.high();
    }
};

/// ASCII bytes that no option changes and that separate nothing: '-' to
/// '9', '@' to 'Z' and '_' to '~'. A line of only these is left as it is,
/// but for a run of dots.
struct QuietBytes {
    template <class Block> [[nodiscard]] std::uint64_t operator()(const Block& b) const {
        return with(b);
    }
    /// These bytes and those in more ranges, in one mask.
    template <class Block, class... More>
    [[nodiscard]] static std::uint64_t with(const Block& b, More... more) {
        return b.within({0x2D, 0x39}, ByteRange{0x40, 0x5A}, ByteRange{0x5F, 0x7E}, more...);
    }
};

/// The bytes that may separate tokens or begin a character other than
/// ASCII, in few questions: 0x00-0x2C (blanks, controls, " ' ( ) , and the
/// rare ! # $ % & * +), 0x3A-0x3F (: ; < > and = ?), 0x5B-0x5E ([ ] and
/// \ ^), 0x7F and 0x80 on: the bytes other than QuietBytes, in one mask. A
/// line with one of them goes to the walk over its characters, which
/// decides; addresses rarely hold the extra few.
struct MaybeSeparatorBytes {
    template <class Block> [[nodiscard]] std::uint64_t operator()(const Block& b) const {
        return ~QuietBytes{}(b);
    }
};

/// The lead bytes of every character other than ASCII that folds or
/// separates (Characters.h): in CP936 each is a pair led by 0xA1 or 0xA3, in
/// UTF-8 three bytes led by 0xE2, 0xE3 or 0xEF. A line without one has no
/// such character, whatever its other bytes.
template <CodePage Page> struct SpecialLeads {
    template <class Block> [[nodiscard]] std::uint64_t operator()(const Block& b) const {
        if constexpr (Page == CodePage::Cp936)
            return b.within({0xA1, 0xA1}, ByteRange{0xA3, 0xA3});
        else
            return b.within({0xE2, 0xE3}, ByteRange{0xEF, 0xEF});
    }
};

/// MaybeSeparatorBytes' ASCII bytes, and of the others only SpecialLeads:
/// what extraction may cut at. Bytes of 0x80 on merely join ASCII bytes to
/// pairs, which can take a separator away but never make one.
template <CodePage Page> struct MaybeSeparatorOrSpecial {
    template <class Block> [[nodiscard]] std::uint64_t operator()(const Block& b) const {
        return ~QuietBytes::with(b, ByteRange{0x80, 0xFF}) | SpecialLeads<Page>{}(b);
    }
};

/// Flags no byte.
struct NoBytes {
    template <class Block> [[nodiscard]] std::uint64_t operator()(const Block&) const { return 0; }
};

/// The position of the first of the n bytes at p that mask flags, or n.
template <class Mask>
[[nodiscard]] std::size_t FindFlagged(const char* p, std::size_t n, Mask mask) {
    std::size_t i = 0;
    for (; n - i > 64; i += 64)
        if (const std::uint64_t m = mask(ByteBlock<4>::load(p + i)))
            return i + static_cast<std::size_t>(std::countr_zero(m));
    const std::uint64_t m =
        WithBlockOf(p + i, n - i, [&](const auto& b) { return mask(b); }) & FirstBits(n - i);
    return m ? i + static_cast<std::size_t>(std::countr_zero(m)) : n;
}

/// The position of the first of two '.' side by side among the n bytes at
/// p, or n.
[[nodiscard]] inline std::size_t FindDotRun(const char* p, std::size_t n) {
    std::uint64_t before = 0; // 1 when the byte before the block is a '.'
    auto runs = [&](std::uint64_t dots) { return dots & (dots << 1 | before); };
    std::size_t i = 0;
    for (; n - i > 64; i += 64) {
        const std::uint64_t dots = ByteBlock<4>::load(p + i).equal('.');
        if (const std::uint64_t r = runs(dots))
            return i + static_cast<std::size_t>(std::countr_zero(r)) - 1;
        before = dots >> 63;
    }
    const std::uint64_t dots =
        WithBlockOf(p + i, n - i, [](const auto& b) { return b.equal('.'); }) & FirstBits(n - i);
    const std::uint64_t r = runs(dots);
    return r ? i + static_cast<std::size_t>(std::countr_zero(r)) - 1 : n;
}

/// Does mask flag any of the n bytes at p, or, with dots, do two '.' stand
/// side by side? One pass for all the options' first looks.
template <class Mask>
[[nodiscard]] bool AnyFlaggedOrDotRun(const char* p, std::size_t n, Mask mask, bool dots) {
    std::uint64_t before = 0; // 1 when the byte before the block is a '.'
    auto look = [&](const auto& b) {
        std::uint64_t m = mask(b);
        if (dots) {
            const std::uint64_t d = b.equal('.');
            m |= d & (d << 1 | before);
            before = d >> 63;
        }
        return m;
    };
    std::size_t i = 0;
    for (; n - i > 64; i += 64)
        if (look(ByteBlock<4>::load(p + i)) != 0)
            return true;
    // The last block's bytes past n are masked off; a '.' among them pairs
    // with nothing that counts.
    return (WithBlockOf(p + i, n - i, look) & FirstBits(n - i)) != 0;
}

} // namespace quorvel::options::detail
