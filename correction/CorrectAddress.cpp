#include "CorrectAddress.h"

#include <algorithm>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Text.h"

namespace quorvel {
namespace {

// The longest ending that a suffix list is searched for.
constexpr std::size_t kLongestEnding = 5;

constexpr bool isEdge(char c) { return c == '.' || c == '-' || c == '_'; }

bool listed(std::string_view ending, std::string_view list) {
    return !ending.empty() && list.find(ending) != std::string_view::npos;
}

// Does the text hold two equal edge characters side by side? Every Table B
// token and every domain run starts with such a pair.
std::size_t firstDoubledEdge(std::string_view s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i)
        if (isEdge(s[i]) && s[i + 1] == s[i])
            return i;
    return std::string_view::npos;
}

std::string_view cap(std::string_view s, std::size_t n) { return s.substr(0, std::min(s.size(), n)); }

void lowerInto(std::string_view src, char* dst) {
    for (std::size_t i = 0; i < src.size(); ++i)
        dst[i] = LowerAsciiByte(static_cast<unsigned char>(src[i]));
}

// The last k bytes of the domain, or the whole domain where it is shorter.
std::string_view lastBytes(std::string_view domain, std::size_t k) {
    return domain.size() <= k ? domain : domain.substr(domain.size() - k);
}

// What one scan of a normalised line tells: where its first "@" is, whether
// any "@" stands next to "@", ".", "-" or "_" (else no "@" repair can match),
// and whether two equal edge characters stand side by side (else no run
// rule can match).
struct Shape {
    std::size_t firstAt = std::string_view::npos;
    bool atNextToPunctuation = false;
    bool doubledEdge = false;
};

Shape shapeOf(std::string_view s) {
    Shape shape;
    unsigned char prev = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        const bool special = b == '@' || isEdge(static_cast<char>(b));
        if (special) {
            if (b == '@' && shape.firstAt == std::string_view::npos)
                shape.firstAt = i;
            if (prev == '@' || (b == '@' && isEdge(static_cast<char>(prev))))
                shape.atNextToPunctuation = true;
            else if (b == prev)
                shape.doubledEdge = true;
        }
        prev = b;
    }
    return shape;
}

// The four bytes that the "@" and run rules look at, by their place here.
constexpr std::string_view kPunctuation = "@.-_";

constexpr std::size_t codeOf(char c) { return kPunctuation.find(c); }

// A pattern made of those bytes, as their places.
struct PunctuationPattern {
    std::array<std::uint8_t, 8> codes{};
    std::size_t size = 0;
};

template <std::size_t N>
constexpr std::array<PunctuationPattern, N> patternsOf(const std::array<std::string_view, N>& texts) {
    std::array<PunctuationPattern, N> patterns{};
    for (std::size_t k = 0; k < N; ++k) {
        patterns[k].size = texts[k].size();
        for (std::size_t i = 0; i < texts[k].size(); ++i)
            patterns[k].codes[i] = static_cast<std::uint8_t>(codeOf(texts[k][i]));
    }
    return patterns;
}

constexpr auto kAtRepairPatterns = patternsOf(tables::AtRepairs);
constexpr auto kLocalRunPatterns = patternsOf(tables::LocalRuns);
static_assert(std::all_of(kAtRepairPatterns.begin(), kAtRepairPatterns.end(),
                          [](const PunctuationPattern& p) { return p.size >= 2 && p.size <= 8; }));
static_assert(std::all_of(kLocalRunPatterns.begin(), kLocalRunPatterns.end(),
                          [](const PunctuationPattern& p) {
                              return p.size >= 2 && p.size <= 8 && p.codes[0] != 0 &&
                                     std::all_of(p.codes.begin(), p.codes.begin() + p.size,
                                                 [&](std::uint8_t c) { return c == p.codes[0]; });
                          }));

// Where '@', '.', '-' and '_' stand in a text of up to 64 bytes, one bit
// per byte.
class PunctuationMarks {
public:
#if defined(__SSE2__)
    /// The marks as they are gathered sixteen bytes at a time: plain
    /// numbers, which stay in registers.
    struct Pieces {
        std::uint64_t at = 0, dot = 0, dash = 0, low = 0;
        /// Marks the sixteen bytes v, which stand at i.
        void add(__m128i v, std::size_t i) {
            at |= BitsOf(_mm_cmpeq_epi8(v, _mm_set1_epi8('@'))) << i;
            dot |= BitsOf(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))) << i;
            dash |= BitsOf(_mm_cmpeq_epi8(v, _mm_set1_epi8('-'))) << i;
            low |= BitsOf(_mm_cmpeq_epi8(v, _mm_set1_epi8('_'))) << i;
        }
    };
    /// The marks of pieces within valid.
    PunctuationMarks(const Pieces& p, std::uint64_t valid)
        : m_masks{p.at & valid, p.dot & valid, p.dash & valid, p.low & valid} {}
    /// The marks of the n (at most 64) bytes at p, which 16 readable bytes follow.
    static PunctuationMarks followedBySlack(const char* p, std::size_t n) {
        Pieces pieces;
        for (std::size_t i = 0; i < n; i += 16)
            pieces.add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), i);
        return PunctuationMarks(pieces, FirstBits(n));
    }
#endif
    [[nodiscard]] std::uint64_t ats() const { return m_masks[0]; }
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
    [[nodiscard]] std::size_t find(const PunctuationPattern& p, std::size_t from, std::size_t to) const {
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
        return to < from + 2 ? std::string_view::npos : first(doubledEdges() & within(from, to - 1));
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
    std::array<std::uint64_t, 4> m_masks; // by their places in kPunctuation
};

#if defined(__SSE2__)
// TextTrimView for a line followed by kLineSlack readable bytes: for one of
// up to 32 bytes, where the blanks end is read off a mask, as a loop over
// them would stop after a number of bytes that varies from line to line.
std::string_view trimBlanks(std::string_view line) {
    if (line.size() > 32)
        return TextTrimView(line);
    std::uint64_t kept = 0; // bytes above 0x20
    for (std::size_t i = 0; i < 32; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
        const __m128i blank = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x20)), v);
        kept |= (~BitsOf(blank) & 0xFFFF) << i;
    }
    kept &= FirstBits(line.size());
    if (kept == 0)
        return line.substr(0, 0);
    const auto from = static_cast<std::size_t>(__builtin_ctzll(kept));
    const auto to = static_cast<std::size_t>(64 - __builtin_clzll(kept));
    return line.substr(from, to - from);
}
#endif

// The endings of both tables, second-level first, each packed as a number
// to be compared with eight bytes of a domain at once: its bytes,
// little-endian, and a mask of its length.
struct PackedEnding {
    std::uint64_t bytes = 0;
    std::uint64_t mask = 0;
    std::size_t size = 0;
};
constexpr std::size_t kSecondCount = tables::SecondLevelEndings.size();
constexpr std::size_t kEndingCount = kSecondCount + tables::TopLevelEndings.size();
static_assert(kEndingCount <= 32);

constexpr std::array<PackedEnding, kEndingCount> kEndings = [] {
    std::array<PackedEnding, kEndingCount> packed{};
    for (std::size_t k = 0; k < kEndingCount; ++k) {
        const std::string_view e = k < kSecondCount ? tables::SecondLevelEndings[k]
                                                    : tables::TopLevelEndings[k - kSecondCount];
        for (std::size_t i = 0; i < e.size() && i < 8; ++i) {
            packed[k].bytes |= static_cast<std::uint64_t>(static_cast<unsigned char>(e[i])) << (8 * i);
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
constexpr std::array<std::uint32_t, 256> kEndingsByNext = [] {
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

std::string_view repairEnding(std::string_view domain) {
    const char* d = domain.data();
    const std::size_t n = domain.size();
    EndingScan scan;
    for (const void* hit = std::memchr(d, '.', n); hit;) {
        const auto p = static_cast<std::size_t>(static_cast<const char*>(hit) - d);
        if (n - p < 2)
            break;
        std::uint64_t word = 0;
        std::memcpy(&word, d + p, std::min<std::size_t>(n - p, 8));
        scan.dotAt(d, n, p, word);
        hit = std::memchr(d + p + 1, '.', n - p - 1);
    }
    return domain.substr(0, scan.length(n));
}

/// repairEnding for a domain of up to 64 bytes whose dots are known (bit i:
/// domain[i]) and which 8 readable bytes follow.
std::string_view repairEnding(std::string_view domain, std::uint64_t dots) {
    const char* d = domain.data();
    const std::size_t n = domain.size();
    EndingScan scan;
    for (; dots != 0; dots &= dots - 1) {
        const auto p = static_cast<std::size_t>(__builtin_ctzll(dots));
        if (n - p < 2)
            break;
        std::uint64_t word;
        std::memcpy(&word, d + p, 8);
        scan.dotAt(d, n, p, word);
    }
    return domain.substr(0, scan.length(n));
}

} // namespace

bool HasListedSuffix(std::string_view domain, std::string_view two, std::string_view three,
                     std::string_view four) {
    return listed(lastBytes(domain, 3), two) || listed(lastBytes(domain, 4), three) ||
           listed(lastBytes(domain, 5), four);
}

namespace detail {
namespace {

constexpr std::size_t kLongestIndexedList = 1024;

std::uint64_t packEnding(std::string_view s) {
    std::uint64_t v = static_cast<std::uint64_t>(s.size()) << 40;
    for (std::size_t i = 0; i < s.size(); ++i)
        v |= static_cast<std::uint64_t>(static_cast<unsigned char>(s[i])) << (8 * i);
    return v;
}

std::size_t slotOf(std::uint64_t key, unsigned shift) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
}

} // namespace

SuffixIndex::SuffixIndex(SuffixLists lists) {
    for (auto [list, text] : {std::pair{&m_two, lists.two}, std::pair{&m_three, lists.three},
                              std::pair{&m_four, lists.four}}) {
        list->text = text;
        if (text.size() > kLongestIndexedList)
            continue; // searched as text instead
        std::size_t capacity = 16;
        unsigned bits = 4;
        while (capacity < 2 * kLongestEnding * text.size()) {
            capacity *= 2;
            ++bits;
        }
        list->slots.assign(capacity, 0);
        list->shift = 64 - bits;
        for (std::size_t k = 1; k <= kLongestEnding; ++k) {
            for (std::size_t i = 0; i + k <= text.size(); ++i) {
                const std::uint64_t key = packEnding(text.substr(i, k));
                std::size_t slot = slotOf(key, list->shift);
                while (list->slots[slot] != 0 && list->slots[slot] != key)
                    slot = (slot + 1) & (capacity - 1);
                list->slots[slot] = key;
            }
        }
    }
}

bool SuffixIndex::List::contains(std::string_view ending) const {
    if (ending.empty())
        return false;
    if (text.size() > kLongestIndexedList)
        return text.find(ending) != std::string_view::npos;
    const std::uint64_t key = packEnding(ending);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = slotOf(key, shift);; slot = (slot + 1) & mask) {
        if (slots[slot] == key)
            return true;
        if (slots[slot] == 0)
            return false;
    }
}

bool SuffixIndex::hasListedSuffix(std::string_view domain) const {
    // 0 only for the empty domain, whose answer, false, an empty slot holds too.
    const std::uint64_t key = packEnding(lastBytes(domain, kLongestEnding));
    const std::size_t slot = slotOf(key, kCacheShift);
    if (m_cacheKeys[slot] == key)
        return m_cacheAnswers[slot];
    return lookup(domain, key, slot);
}

bool SuffixIndex::lookup(std::string_view domain, std::uint64_t key, std::size_t slot) const {
    const bool listed = m_two.contains(lastBytes(domain, 3)) ||
                        m_three.contains(lastBytes(domain, 4)) ||
                        m_four.contains(lastBytes(domain, 5));
    m_cacheKeys[slot] = key;
    m_cacheAnswers[slot] = listed;
    return listed;
}

} // namespace detail

CorrectedView Corrector::correct(std::string_view line) {
    // 1. Normalise, copying and lowering in one pass.
    const std::string_view trimmed = TextTrimView(line);
    m_buffer.resize(trimmed.size());
    lowerInto(trimmed, m_buffer.data());

    // One look at the bytes tells which of the repairs can change anything.
    // Lowering changes none of the bytes looked for, so the line serves.
    Shape shape = shapeOf(trimmed);

    // 2. Repair the "@", one pass per entry in order.
    if (shape.atNextToPunctuation) {
        for (std::string_view entry : tables::AtRepairs)
            detail::ReplacePunctuationWithAt(m_buffer, entry);
        shape = shapeOf(m_buffer);
    }

    // 3. Split at the first "@".
    const std::string_view s = m_buffer;
    std::string_view local, domain;
    if (shape.firstAt == std::string_view::npos) {
        domain = cap(s, tables::MaxDomain);
    } else {
        local = s.substr(0, shape.firstAt);
        domain = cap(s.substr(shape.firstAt + 1), tables::MaxDomain);
    }

    if (shape.doubledEdge) {
        // 4. Runs in the local part: each token once, cutting through its
        // first occurrence and keeping at most 255 bytes after it.
        if (firstDoubledEdge(local) != std::string_view::npos) {
            for (std::string_view token : tables::LocalRuns) {
                std::size_t q = local.find(token);
                if (q != std::string_view::npos)
                    local = cap(local.substr(q + token.size()), tables::MaxKeptLocalPart);
            }
        }
        // 5. Runs in the domain: cut before the first doubled edge character.
        if (std::size_t q = firstDoubledEdge(domain); q != std::string_view::npos)
            domain = domain.substr(0, q);
    }

    // 6. Trailing edge characters.
    while (!domain.empty() && isEdge(domain.back()))
        domain.remove_suffix(1);

    // 7. Ending repair, only when the ending is not already listed.
    bool listedEnding = m_suffixes.hasListedSuffix(domain);
    if (!listedEnding) {
        domain = repairEnding(domain);
        listedEnding = m_suffixes.hasListedSuffix(domain);
    }

    // 8. Leading edge characters, keeping at most 255 bytes each time.
    while (!local.empty() && isEdge(local.front()))
        local = cap(local.substr(1), tables::MaxKeptLocalPart);

    // 9. Verdict.
    const bool meets = listedEnding && local.size() <= tables::MaxMeetingLocalPart &&
                       domain.size() <= tables::MaxMeetingDomain;
    return {local, domain, meets};
}

std::string_view Corrector::displayed(const CorrectedView& r) {
    // Where the two parts still stand around their "@" in the buffer, the
    // displayed form is already there: the local part ends at the first "@"
    // at the latest and the domain starts after it, so one byte between them
    // is that "@".
    const char* b = m_buffer.data();
    const char* e = b + m_buffer.size();
    if (!r.LocalPart.empty() && r.LocalPart.data() >= b && r.Domain.data() <= e &&
        r.LocalPart.data() + r.LocalPart.size() + 1 == r.Domain.data())
        return std::string_view(r.LocalPart.data(), r.LocalPart.size() + 1 + r.Domain.size());
    m_displayed.assign(r.LocalPart);
    m_displayed.push_back('@');
    m_displayed.append(r.Domain);
    return m_displayed;
}

std::string_view Corrector::correctInto(std::string_view line, char* out, bool& meets) {
#if defined(__SSE2__)
    // Lines of up to 64 bytes, nearly all, are corrected in out, with the
    // places of "@", ".", "-" and "_" kept as bit masks: the steps below are
    // those of correct(), searched in the masks. What is left of the line
    // stays in one piece in out: the local part ends at the "@" and the
    // domain starts after it, and only their outer ends are cut.
    // Most lines have nothing to trim: two looks say so without a call.
    const bool untrimmed = !line.empty() && static_cast<unsigned char>(line.front()) > 0x20 &&
                           static_cast<unsigned char>(line.back()) > 0x20;
    const std::string_view s = untrimmed ? line : trimBlanks(line);
    std::size_t n = s.size();
    if (n <= 64) {
        // 1. Normalise: copied lowered to out while the bytes are marked.
        PunctuationMarks::Pieces pieces;
        std::uint64_t highs = 0; // bytes from 0x80: double-byte characters may start there
        auto chunk = [&](std::size_t i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
            highs |= BitsOf(v) << i;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), LowerAscii16(v));
            pieces.add(v, i);
        };
        // Two pieces whatever the length up to 32 bytes, the most common
        // lengths: a loop's end would be mispredicted from line to line.
        chunk(0);
        chunk(16);
        for (std::size_t i = 32; i < n; i += 16)
            chunk(i);
        const std::uint64_t valid = FirstBits(n);
        PunctuationMarks marks(pieces, valid);

        // 2. Repair the "@", one pass per entry in order; a pass is skipped
        // when its bytes cannot occur.
        bool repaired = false;
        if (marks.atNextToPunctuation()) {
            const bool singleByte = (highs & valid) == 0;
            // The passes written out one by one, each with its pattern known
            // here, so that looking for it is a few shifts and ands.
            auto pass = [&]<std::size_t K>() {
                constexpr PunctuationPattern pattern = kAtRepairPatterns[K];
                if (!marks.mayHold(pattern))
                    return;
                if (singleByte) {
                    n = marks.replaceWithAt(out, n, pattern);
                    repaired = true;
                    return;
                }
                const std::size_t before = n;
                n = detail::ReplacePunctuationWithAt(out, n, tables::AtRepairs[K]);
                if (n != before) { // every replacement shortens
                    repaired = true;
                    marks = PunctuationMarks::followedBySlack(out, n);
                }
            };
            [&]<std::size_t... K>(std::index_sequence<K...>) {
                (pass.template operator()<K>(), ...);
            }(std::make_index_sequence<tables::AtRepairs.size()>{});
        }

        // 3. Split at the first "@"; without one, the whole is the domain.
        const bool hasAt = marks.ats() != 0;
        std::size_t localFrom = 0, localTo = 0, domainFrom = 0, domainTo = n;
        if (hasAt) {
            localTo = static_cast<std::size_t>(__builtin_ctzll(marks.ats()));
            domainFrom = localTo + 1;
        }

        if (marks.doubledEdge()) {
            // 4. Runs in the local part: each token once, cutting through
            // its first occurrence.
            if (marks.findDoubledEdge(localFrom, localTo) != std::string_view::npos) {
                // Written out token by token, as the "@" passes are; the
                // tokens of a character are passed over together when it
                // stands doubled nowhere in what is left.
                bool none = false;
                auto cutThrough = [&]<std::size_t K>() {
                    constexpr PunctuationPattern token = kLocalRunPatterns[K];
                    if constexpr (K == 0 || kLocalRunPatterns[K - 1].codes[0] != token.codes[0])
                        none = !marks.doubled(token.codes[0], localFrom, localTo);
                    if (none)
                        return;
                    const std::size_t q = marks.find(token, localFrom, localTo);
                    if (q != std::string_view::npos)
                        localFrom = q + token.size;
                };
                [&]<std::size_t... K>(std::index_sequence<K...>) {
                    (cutThrough.template operator()<K>(), ...);
                }(std::make_index_sequence<kLocalRunPatterns.size()>{});
            }
            // 5. Runs in the domain: cut before the first doubled edge character.
            if (std::size_t q = marks.findDoubledEdge(domainFrom, domainTo);
                q != std::string_view::npos)
                domainTo = q;
        }

        // 6. Trailing edge characters: one look says whether there are any,
        // and the marks say how many, so that a line with some costs one
        // mispredicted branch, not also a loop's end.
        if (domainTo > domainFrom && isEdge(out[domainTo - 1]))
            domainTo = marks.lastNonEdgeEnd(domainFrom, domainTo);

        // 7. Ending repair, only when the ending is not already listed.
        std::string_view domain(out + domainFrom, domainTo - domainFrom);
        bool listed = false;
        if (!repaired && domain.size() >= kLongestEnding) {
            // Read from the line, lowered here: reading back the bytes just
            // stored to out would wait for the stores.
            const char* end = s.data() + domainTo;
            std::uint32_t first4 = 0;
            std::memcpy(&first4, end - kLongestEnding, 4);
            const std::uint64_t last5 =
                LowerAsciiWord(first4 | std::uint64_t{static_cast<unsigned char>(end[-1])} << 32);
            listed = m_suffixes.hasListedSuffix(domain, last5);
        } else {
            listed = m_suffixes.hasListedSuffix(domain);
        }
        if (!listed) {
            if (!domain.empty()) { // so domainFrom < 64
                const std::uint64_t dots = marks.dots() >> domainFrom;
                domain = repairEnding(domain, dots & ~(~std::uint64_t{1} << (domain.size() - 1)));
            }
            listed = m_suffixes.hasListedSuffix(domain);
        }

        // 8. Leading edge characters, the same way.
        if (localFrom < localTo && isEdge(out[localFrom]))
            localFrom = marks.firstNonEdge(localFrom, localTo);

        // 9. Verdict.
        meets = listed && localTo - localFrom <= tables::MaxMeetingLocalPart &&
                domain.size() <= tables::MaxMeetingDomain;
        if (!hasAt) {
            std::memmove(out + 1, out, domain.size());
            out[0] = '@';
            return std::string_view(out, 1 + domain.size());
        }
        return std::string_view(out + localFrom, domainFrom + domain.size() - localFrom);
    }
#endif
    const CorrectedView r = correct(line);
    const std::string_view shown = displayed(r);
    std::memcpy(out, shown.data(), shown.size());
    meets = r.Meets;
    return std::string_view(out, shown.size());
}

CorrectedAddress CorrectAddress(std::string_view line, std::string_view two,
                                std::string_view three, std::string_view four) {
    Corrector corrector(SuffixLists{two, three, four});
    CorrectedView v = corrector.correct(line);
    return {std::string(v.LocalPart), std::string(v.Domain), v.Meets};
}

CorrectedAddress CorrectAddressPlain(std::string_view line, SuffixLists lists) {
    std::string s = TextLower(TextTrim(line));
    for (std::string_view entry : tables::AtRepairs)
        s = TextReplaceAll(s, entry, "@");

    const auto p = static_cast<std::int64_t>(TextPos("@", s));
    std::string local = TextCopy(s, 1, p - 1);
    std::string domain = TextCopy(s, p + 1, 255);

    for (std::string_view token : tables::LocalRuns) {
        const auto q = static_cast<std::int64_t>(TextPos(token, local));
        if (q > 0)
            local = TextCopy(local, q + static_cast<std::int64_t>(TextLength(token)), 255);
    }

    std::int64_t cut = 0;
    for (std::string_view run : {"..", "--", "__"}) {
        const auto q = static_cast<std::int64_t>(TextPos(run, domain));
        if (q > 0 && (cut == 0 || q < cut))
            cut = q;
    }
    if (cut > 0)
        domain = TextCopy(domain, 1, cut - 1);

    while (!domain.empty() && isEdge(domain.back()))
        domain = TextCopy(domain, 1, static_cast<std::int64_t>(TextLength(domain)) - 1);

    if (!HasListedSuffix(domain, lists.two, lists.three, lists.four)) {
        bool used = false;
        for (std::string_view ending : tables::SecondLevelEndings) {
            const auto q = static_cast<std::int64_t>(TextPos(ending, domain));
            if (q > 1) {
                domain = TextCopy(domain, 1, q + 6);
                used = true;
            }
        }
        if (!used) {
            for (std::string_view ending : tables::TopLevelEndings) {
                const auto q = static_cast<std::int64_t>(TextPos(ending, domain));
                if (q > 1)
                    domain = TextCopy(domain, 1,
                                      q + static_cast<std::int64_t>(TextLength(ending)) - 1);
            }
        }
    }

    while (!local.empty() && isEdge(local.front()))
        local = TextCopy(local, 2, 255);

    const bool meets = HasListedSuffix(domain, lists.two, lists.three, lists.four) &&
                       TextLength(local) <= 20 && TextLength(domain) <= 30;
    return {local, domain, meets};
}

} // namespace quorvel
