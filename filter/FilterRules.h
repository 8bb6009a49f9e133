#pragma once
// The filter's rules for the one driver (text/Entries.h), in a header so
// that the options' loops wrap the same inlined rules as the plain ones.

#include <cstring>
#include <string_view>

#include "ByteBlock.h"
#include "ByteBuffer.h"
#include "MainstreamFilter.h"
#include "Text.h"

namespace quorvel {
namespace detail {

// The verdict of a line of at most 64 bytes from its masks: its "@" bytes
// and its bytes from 0x80 on (none past its end). True, with v set, when its
// domain is ASCII, as in the common line; such a domain is shorter than the
// 255-byte cut.
__attribute__((always_inline)) inline bool VerdictOfMasks(std::string_view line, std::uint64_t ats,
                                                          std::uint64_t high,
                                                          const DomainList& domains,
                                                          FilterVerdict& v) {
    const std::size_t n = line.size();
    const std::size_t start = ats == 0 ? 0 : static_cast<std::size_t>(__builtin_ctzll(ats)) + 1;
    if (start != 64 && (high >> start) != 0)
        return false;
    // An ASCII domain: its compared form is its bytes lowered, taken as
    // numbers straight from the line; most take two.
    const std::size_t size = n - start;
    const char* d = line.data() + start;
    auto found = [&](const std::uint64_t* words) __attribute__((always_inline)) {
        v = {domains.contains({words, size}), ats == 0, line};
        return true;
    };
    // Each size in words of its own, so that the short ones stay in registers.
    if (size <= 16) {
        const auto key = ByteBlock<1>::load(d).lowered().firstBytes(size);
        const std::uint64_t words[kMinKeyWords] = {key.word(0), key.word(1), 0, 0};
        return found(words);
    }
    if (size <= 32) {
        const auto low = ByteBlock<1>::load(d).lowered();
        const auto high16 = ByteBlock<1>::load(d + 16).lowered().firstBytes(size - 16);
        const std::uint64_t words[kMinKeyWords] = {low.word(0), low.word(1), high16.word(0),
                                                   high16.word(1)};
        return found(words);
    }
    const auto key = ByteBlock<4>::load(d).lowered().firstBytes(size);
    std::uint64_t words[8];
    for (std::size_t i = 0; i < 8; ++i)
        words[i] = key.word(i);
    return found(words);
}

// The verdict of the common line, in one pass over at most 64 bytes (the
// empty line included): its "@" found and whether its domain is ASCII.
// Returns false for the other lines.
__attribute__((always_inline)) inline bool
QuickVerdict(std::string_view line, const DomainList& domains, FilterVerdict& v) {
    const std::size_t n = line.size();
    if (n > 64)
        return false;
    std::uint64_t ats = 0, high = 0;
    WithBlockOf(
        line.data(), n, [&](const auto& block) __attribute__((always_inline)) {
            ats = block.equal('@');
            high = block.high();
        });
    const std::uint64_t valid = FirstBits(n);
    ats &= valid;
    high &= valid;
    return VerdictOfMasks(line, ats, high, domains, v);
}

/// The verdict of any other line, with the domain's key made in scratch.
[[gnu::noinline]] FilterVerdict GeneralVerdict(std::string_view line, const DomainList& domains,
                                               LookupScratch& scratch);

} // namespace detail

// The command's rules for the one driver (Entries.h). An entry is the
// line's first bytes, or "@" and the domain, made in the rules' own room:
// the common entry is copied once, straight to its list.
struct FilterRules {
    static constexpr bool kUsesRoom = false;
    const DomainList& domains;
    LookupScratch& scratch;
    char room[1 + kMaxFilterDomain + kLineSlack];
    __attribute__((always_inline)) std::string_view operator()(std::string_view line, char*,
                                                               bool& meets) {
        FilterVerdict v;
        if (!detail::QuickVerdict(line, domains, v))
            v = detail::GeneralVerdict(line, domains, scratch);
        meets = v.found;
        return entryOf(v);
    }
    /// The entry a verdict shows.
    __attribute__((always_inline)) std::string_view entryOf(const FilterVerdict& v) {
        if (!v.atFirst)
            return v.shown;
        room[0] = '@';
        // shown lies within the line, which slack follows.
        if (v.shown.size() <= 64)
            CopyInPieces(room + 1, v.shown.data(), v.shown.size());
        else
            std::memcpy(room + 1, v.shown.data(), v.shown.size());
        return {room, 1 + v.shown.size()};
    }
};

} // namespace quorvel
