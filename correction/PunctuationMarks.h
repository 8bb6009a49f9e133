#pragma once
// The correction's view of a line: where "@" and the edge characters stand,
// and the "@" and run patterns searched there. PunctuationMarks keeps them
// as bit masks, for a line of up to 64 bytes; ScannedMarks answers the same
// questions by looking, for longer ones. Internal to CorrectAddress.cpp,
// whose steps take either.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ByteBlock.h"
#include "ByteBuffer.h"
#include "CorrectAddress.h"
#include "Text.h"

namespace quorvel::detail {

/// The bytes that the "@" and run rules look at: "@" first, then the edge
/// characters.
inline constexpr std::array<char, 1 + tables::EdgeCharacters.size()> kPunctuation = {
    '@', tables::EdgeCharacters[0], tables::EdgeCharacters[1], tables::EdgeCharacters[2]};

[[nodiscard]] constexpr std::size_t codeOf(char c) {
    return static_cast<std::size_t>(std::find(kPunctuation.begin(), kPunctuation.end(), c) -
                                    kPunctuation.begin());
}

/// A pattern made of those bytes, as their places.
struct PunctuationPattern {
    std::array<std::uint8_t, 8> codes{};
    std::size_t size = 0;
};

template <std::size_t N>
constexpr std::array<PunctuationPattern, N>
patternsOf(const std::array<std::string_view, N>& texts) {
    std::array<PunctuationPattern, N> patterns{};
    for (std::size_t k = 0; k < N; ++k) {
        patterns[k].size = texts[k].size();
        for (std::size_t i = 0; i < texts[k].size(); ++i)
            patterns[k].codes[i] = static_cast<std::uint8_t>(codeOf(texts[k][i]));
    }
    return patterns;
}

inline constexpr auto kAtRepairPatterns = patternsOf(tables::AtRepairs);
inline constexpr auto kLocalRunPatterns = patternsOf(tables::LocalRuns);
static_assert(std::all_of(kAtRepairPatterns.begin(), kAtRepairPatterns.end(),
                          [](const PunctuationPattern& p) {
                              return p.size >= 2 && p.size <= 8 &&
                                     std::all_of(
                                         p.codes.begin(), p.codes.begin() + p.size,
                                         [](std::uint8_t c) { return c < kPunctuation.size(); });
                          }));
static_assert(std::all_of(kLocalRunPatterns.begin(), kLocalRunPatterns.end(),
                          [](const PunctuationPattern& p) {
                              return p.size >= 2 && p.size <= 8 && p.codes[0] != 0 &&
                                     std::all_of(p.codes.begin(), p.codes.begin() + p.size,
                                                 [&](std::uint8_t c) { return c == p.codes[0]; });
                          }));

// Where the bytes of kPunctuation stand in a text of up to 64 bytes, one
// bit per byte.
class PunctuationMarks {
public:
    /// The masks as they are gathered a block at a time: plain numbers, one
    /// for each byte of kPunctuation, which stay in registers (as an array
    /// they would go through memory).
    struct Pieces {
        std::uint64_t at = 0, edge0 = 0, edge1 = 0, edge2 = 0;
        /// Marks the block, which stands at i.
        template <class Block>
        __attribute__((always_inline)) void add(const Block& block, std::size_t i) {
            at |= block.equal(kPunctuation[0]) << i;
            edge0 |= block.equal(kPunctuation[1]) << i;
            edge1 |= block.equal(kPunctuation[2]) << i;
            edge2 |= block.equal(kPunctuation[3]) << i;
        }
    };
    static_assert(kPunctuation.size() == 4);
    /// Marks the pieces' bytes within valid.
    __attribute__((always_inline)) void mark(const Pieces& p, std::uint64_t valid) {
        m_masks = {p.at & valid, p.edge0 & valid, p.edge1 & valid, p.edge2 & valid};
    }
    /// Marks the n (at most 64) bytes at p, which kLineSlack readable bytes
    /// follow.
    void markFollowedBySlack(const char* p, std::size_t n) {
        Pieces pieces;
        for (std::size_t i = 0; i < n; i += 16)
            pieces.add(ByteBlock<1>::load(p + i), i);
        mark(pieces, FirstBits(n));
    }
    /// The line is short enough for no cap of the rules to bind.
    static constexpr bool kCapped = false;
    [[nodiscard]] std::uint64_t ats() const { return m_masks[0]; }
    /// Where the first "@" stands, or npos.
    [[nodiscard]] std::size_t firstAt() const { return first(m_masks[0]); }
    [[nodiscard]] std::uint64_t dots() const { return m_masks[1]; }
    /// Does an "@" touch "@", ".", "-" or "_"? Else no "@" repair can match.
    [[nodiscard]] bool atNextToPunctuation() const {
        const std::uint64_t special = m_masks[0] | m_masks[1] | m_masks[2] | m_masks[3];
        return (m_masks[0] & ((special << 1) | (special >> 1))) != 0;
    }
    /// False only when the pattern occurs nowhere.
    [[nodiscard]] bool mayHold(const PunctuationPattern& p) const { return starts(p) != 0; }
    [[nodiscard]] bool doubledEdge() const { return doubledEdges() != 0; }
    /// Where the first occurrence of p starts within [from, to), or npos.
    [[nodiscard]] std::size_t find(const PunctuationPattern& p, std::size_t from,
                                   std::size_t to) const {
        return to < from + p.size ? std::string_view::npos
                                  : first(starts(p) & within(from, to - p.size + 1));
    }
    /// TextReplaceAll(text, p, "@") on the n bytes at out, which hold no
    /// double-byte character and are followed by room for 32 more, with the
    /// marks kept up to date; returns the new number of bytes. The matches
    /// are the leftmost ones that do not overlap, each cut to an "@".
    std::size_t replaceWithAt(char* out, std::size_t n, const PunctuationPattern& p) {
        const std::size_t m = p.size;
        std::uint64_t chosen = 0;
        for (std::uint64_t left = starts(p); left != 0;) {
            const auto q = static_cast<std::size_t>(__builtin_ctzll(left));
            chosen |= std::uint64_t{1} << q;
            left = q + m >= 64 ? 0 : left & ~((std::uint64_t{1} << (q + m)) - 1);
        }
        // From the right, so that the places still to do stay where they are.
        while (chosen != 0) {
            const auto q = static_cast<std::size_t>(63 - __builtin_clzll(chosen));
            chosen &= ~(std::uint64_t{1} << q);
            out[q] = '@';
            CopyInPieces(out + q + 1, out + q + m, n - (q + m));
            n -= m - 1;
            const std::uint64_t kept = (std::uint64_t{2} << q) - 1; // bits 0..q
            for (std::uint64_t& mask : m_masks)
                mask = (mask & kept) | ((mask >> (m - 1)) & ~kept);
            for (std::size_t c = 1; c < m_masks.size(); ++c)
                m_masks[c] &= ~(std::uint64_t{1} << q);
            m_masks[0] |= std::uint64_t{1} << q;
        }
        return n;
    }
    /// The end of [from, to) once the edge characters at its end are cut.
    [[nodiscard]] std::size_t lastNonEdgeEnd(std::size_t from, std::size_t to) const {
        const std::uint64_t kept = ~edges() & within(from, to);
        return kept == 0 ? from : static_cast<std::size_t>(64 - __builtin_clzll(kept));
    }
    /// The start of [from, to) once the edge characters at its start are cut.
    [[nodiscard]] std::size_t firstNonEdge(std::size_t from, std::size_t to) const {
        const std::uint64_t kept = ~edges() & within(from, to);
        return kept == 0 ? to : static_cast<std::size_t>(__builtin_ctzll(kept));
    }
    /// Does the byte of code (its place in kPunctuation) stand twice in a
    /// row within [from, to)?
    [[nodiscard]] bool doubled(std::size_t code, std::size_t from, std::size_t to) const {
        const std::uint64_t m = m_masks[code];
        return to >= from + 2 && (m & (m >> 1) & within(from, to - 1)) != 0;
    }
    /// Where the first doubled edge character within [from, to) starts, or npos.
    [[nodiscard]] std::size_t findDoubledEdge(std::size_t from, std::size_t to) const {
        return to < from + 2 ? std::string_view::npos
                             : first(doubledEdges() & within(from, to - 1));
    }

private:
    [[nodiscard]] std::uint64_t starts(const PunctuationPattern& p) const {
        std::uint64_t bits = m_masks[p.codes[0]];
        for (std::size_t k = 1; k < p.size; ++k)
            bits &= m_masks[p.codes[k]] >> k;
        return bits;
    }
    [[nodiscard]] std::uint64_t edges() const { return m_masks[1] | m_masks[2] | m_masks[3]; }
    [[nodiscard]] std::uint64_t doubledEdges() const {
        return (m_masks[1] & (m_masks[1] >> 1)) | (m_masks[2] & (m_masks[2] >> 1)) |
               (m_masks[3] & (m_masks[3] >> 1));
    }
    static std::uint64_t within(std::size_t from, std::size_t to) { // bits [from, to), to <= 64
        return FirstBits(to) & ~FirstBits(from);
    }
    static std::size_t first(std::uint64_t bits) {
        return bits == 0 ? std::string_view::npos : static_cast<std::size_t>(__builtin_ctzll(bits));
    }
    std::array<std::uint64_t, kPunctuation.size()> m_masks{}; // by their places in kPunctuation
};

// The same questions for a line too long for the masks, answered by looking
// at its bytes: out, n as the last mark() or markFollowedBySlack() left them.
class ScannedMarks {
public:
    /// The caps of the rules (the domain's, the kept local part's) may bind.
    static constexpr bool kCapped = true;

    void markFollowedBySlack(const char* p, std::size_t n) {
        m_text = std::string_view(p, n);
        m_firstAt = m_text.find('@');
        m_atNextToPunctuation = m_doubledEdge = false;
        char prev = 0;
        for (const char b : m_text) {
            if (b == '@' || tables::IsEdgeCharacter(b)) {
                if (prev == '@' || (b == '@' && tables::IsEdgeCharacter(prev)))
                    m_atNextToPunctuation = true;
                else if (b == prev)
                    m_doubledEdge = true;
            }
            prev = b;
        }
    }
    [[nodiscard]] std::size_t firstAt() const { return m_firstAt; }
    [[nodiscard]] bool atNextToPunctuation() const { return m_atNextToPunctuation; }
    [[nodiscard]] bool mayHold(const PunctuationPattern& p) const {
        return m_text.find(text(p)) != std::string_view::npos;
    }
    [[nodiscard]] bool doubledEdge() const { return m_doubledEdge; }
    [[nodiscard]] std::size_t find(const PunctuationPattern& p, std::size_t from,
                                   std::size_t to) const {
        const std::size_t q = range(from, to).find(text(p));
        return q == std::string_view::npos ? q : from + q;
    }
    std::size_t replaceWithAt(char* out, std::size_t n, const PunctuationPattern& p) {
        const std::size_t before = n;
        n = ReplacePunctuationWithAt(out, n, text(p), CodePage::Utf8);
        if (n != before)
            markFollowedBySlack(out, n);
        return n;
    }
    [[nodiscard]] std::size_t lastNonEdgeEnd(std::size_t from, std::size_t to) const {
        while (to > from && tables::IsEdgeCharacter(m_text[to - 1]))
            --to;
        return to;
    }
    [[nodiscard]] std::size_t firstNonEdge(std::size_t from, std::size_t to) const {
        while (from < to && tables::IsEdgeCharacter(m_text[from]))
            ++from;
        return from;
    }
    [[nodiscard]] bool doubled(std::size_t code, std::size_t from, std::size_t to) const {
        const char pair[2] = {kPunctuation[code], kPunctuation[code]};
        return range(from, to).find(std::string_view(pair, 2)) != std::string_view::npos;
    }
    [[nodiscard]] std::size_t findDoubledEdge(std::size_t from, std::size_t to) const {
        for (std::size_t i = from; i + 1 < to; ++i)
            if (tables::IsEdgeCharacter(m_text[i]) && m_text[i + 1] == m_text[i])
                return i;
        return std::string_view::npos;
    }

private:
    [[nodiscard]] std::string_view range(std::size_t from, std::size_t to) const {
        return m_text.substr(from, to - from);
    }
    [[nodiscard]] std::string_view text(const PunctuationPattern& p) const {
        for (std::size_t i = 0; i < p.size; ++i)
            m_pattern[i] = kPunctuation[p.codes[i]];
        return std::string_view(m_pattern.data(), p.size);
    }
    std::string_view m_text;
    std::size_t m_firstAt = std::string_view::npos;
    bool m_atNextToPunctuation = false, m_doubledEdge = false;
    mutable std::array<char, 8> m_pattern{}; // a pattern as bytes: 8 at most
};

} // namespace quorvel::detail
