// The correction rules' fast path. Each step has its twin, under the same
// name, in ReferenceRules.cpp, which the differential tests compare it with;
// "// N." marks step N of the list in CorrectAddress.h.
// One pass over a line of any length: it corrects a copy of the line and
// keeps the parts as ranges of it. Where the bytes that the rules look for
// stand, the steps ask of marks: bit masks for a line of up to 64 bytes
// (PunctuationMarks), a look at the bytes for a longer one (ScannedMarks).

#include "CorrectAddress.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ByteBlock.h"
#include "EndingScan.h"
#include "PunctuationMarks.h"
#include "Text.h"

namespace quorvel {
namespace {

using detail::EndingScan;
using detail::PunctuationMarks;
using detail::PunctuationPattern;
using detail::ScannedMarks;
using tables::IsEdgeCharacter;

// What the steps note: nothing, or the changes they made.
struct NoNotes {
    static constexpr bool kNoting = false;
    void operator()(bool, Change) {}
};
struct ChangeNotes {
    static constexpr bool kNoting = true;
    Changes changes;
    void operator()(bool changed, Change change) {
        if (changed)
            changes.add(change);
    }
};

constexpr std::size_t kLongestEnding = tables::FourLetterEnding;
// The longest line of the one pass: one bit per byte in a mask.
constexpr std::size_t kOnePassBytes = 64;

// Step 7's cuts: junk after a known ending goes, every dot's ending looked
// up in one scan.
std::string_view cutAfterEndings(std::string_view domain) {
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

// The same for a domain of up to 64 bytes whose dots are known (bit i:
// domain[i]) and which 8 readable bytes follow.
std::string_view cutAfterEndings(std::string_view domain, std::uint64_t dots) {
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

// 7.'s cuts as the marks know the dots: the masks' for a domain that is not
// empty (so it starts within the 64 bytes), a look for a longer line.
__attribute__((always_inline)) inline std::string_view
cutAfterEndings(const PunctuationMarks& marks, std::string_view domain, std::size_t from) {
    const std::uint64_t dots = marks.dots() >> from;
    return cutAfterEndings(domain, dots & ~(~std::uint64_t{1} << (domain.size() - 1)));
}
std::string_view cutAfterEndings(const ScannedMarks&, std::string_view domain, std::size_t) {
    return cutAfterEndings(domain);
}

// 9.
__attribute__((always_inline)) inline bool verdict(bool listed, std::size_t localSize,
                                                   std::size_t domainSize) {
    return listed && localSize <= tables::MaxMeetingLocalPart &&
           domainSize <= tables::MaxMeetingDomain;
}

// ---------------------------------------------------------------------------
// The steps of the one pass (Corrector::correctInto): a line of up to 64
// bytes corrected in out, its punctuation kept as bit masks. What is left of
// the line stays in one piece in out: the local part ends at the "@" and the
// domain starts after it, and only their outer ends are cut.

struct OnePass {
    char* out;
    std::size_t n = 0;       // bytes in out
    std::uint64_t highs = 0; // bytes from 0x80: double-byte characters may start there
    bool repaired = false;   // an "@" repair changed the line
    bool hasAt = false;
    std::size_t localFrom = 0, localTo = 0, domainFrom = 0, domainTo = 0;
};

// TextTrimView for a line followed by kLineSlack readable bytes: for one of
// up to 32 bytes, where the blanks end is read off a mask, as a loop over
// them would stop after a number of bytes that varies from line to line.
std::string_view trimBlanks(std::string_view line) {
    if (line.size() > 32)
        return TextTrimView(line);
    const std::uint64_t kept =
        ~ByteBlock<2>::load(line.data()).atMost(0x20) & FirstBits(line.size());
    if (kept == 0)
        return line.substr(0, 0);
    const auto from = static_cast<std::size_t>(__builtin_ctzll(kept));
    const auto to = static_cast<std::size_t>(64 - __builtin_clzll(kept));
    return line.substr(from, to - from);
}

// 1. Copied lowered to out while the bytes are marked. s is the trimmed line.
__attribute__((always_inline)) inline void normalise(OnePass& p, PunctuationMarks& marks,
                                                     std::string_view s) {
    p.n = s.size();
    PunctuationMarks::Pieces pieces;
    std::uint64_t highs = 0;
    auto piece = [&](std::size_t i) __attribute__((always_inline)) {
        const auto block = ByteBlock<1>::load(s.data() + i);
        block.lowered().store(p.out + i);
        highs |= block.high() << i;
        pieces.add(block, i);
    };
    // Two pieces whatever the length up to 32 bytes, the most common
    // lengths: a loop's end would be mispredicted from line to line.
    piece(0);
    piece(16);
    for (std::size_t i = 32; i < p.n; i += 16)
        piece(i);
    p.highs = highs;
    marks.mark(pieces, FirstBits(p.n));
}

// The same for a longer line, looked at once copied.
inline void normalise(OnePass& p, ScannedMarks& marks, std::string_view s) {
    p.n = s.size();
    char* out = p.out; // a local pointer, so that the loop is vectorised
    unsigned char highs = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        out[i] = LowerAsciiByte(b);
        highs |= b;
    }
    p.highs = highs >> 7;
    marks.markFollowedBySlack(p.out, p.n);
}

// 2. One pass per entry in order; a pass is skipped when its bytes cannot
// occur. The passes are written out one by one, each with its pattern known
// here, so that looking for it is a few shifts and ands.
template <std::size_t K, class Marks>
__attribute__((always_inline)) inline void repairAtWith(OnePass& p, Marks& marks, bool singleByte) {
    constexpr PunctuationPattern pattern = detail::kAtRepairPatterns[K];
    if (!marks.mayHold(pattern))
        return;
    if (singleByte) {
        p.n = marks.replaceWithAt(p.out, p.n, pattern);
        p.repaired = true;
        return;
    }
    const std::size_t before = p.n;
    p.n = detail::ReplacePunctuationWithAt(p.out, p.n, tables::AtRepairs[K], CodePage::Cp936);
    if (p.n != before) { // every replacement shortens
        p.repaired = true;
        marks.markFollowedBySlack(p.out, p.n);
    }
}

template <class Marks>
__attribute__((always_inline)) inline void repairAt(OnePass& p, Marks& marks, CodePage page) {
    if (!marks.atNextToPunctuation())
        return;
    // UTF-8 puts no ASCII byte inside a character: its lines are searched as
    // single bytes.
    const bool singleByte = page == CodePage::Utf8 || (p.highs & FirstBits(p.n)) == 0;
    [&]<std::size_t... K>(std::index_sequence<K...>) __attribute__((always_inline)) {
        (repairAtWith<K>(p, marks, singleByte), ...);
    }
    (std::make_index_sequence<tables::AtRepairs.size()>{});
}

// 3. Without an "@", the whole is the domain.
template <class Marks>
__attribute__((always_inline)) inline void splitAtFirstAt(OnePass& p, Marks& marks) {
    if constexpr (!Marks::kCapped) {
        p.hasAt = marks.ats() != 0;
        p.domainTo = p.n;
        if (p.hasAt) {
            p.localTo = static_cast<std::size_t>(__builtin_ctzll(marks.ats()));
            p.domainFrom = p.localTo + 1;
        }
    } else {
        p.hasAt = marks.firstAt() != std::string_view::npos;
        p.domainTo = p.n;
        if (p.hasAt) {
            p.localTo = marks.firstAt();
            p.domainFrom = p.localTo + 1;
        }
        p.domainTo = std::min(p.domainTo, p.domainFrom + tables::MaxDomain);
    }
}

// 4. Written out token by token, as the "@" passes are; the tokens of a
// character are passed over together when it stands doubled nowhere in what
// is left.
template <std::size_t K, class Marks>
__attribute__((always_inline)) inline void cutLocalRunOf(OnePass& p, Marks& marks, bool& none) {
    constexpr PunctuationPattern token = detail::kLocalRunPatterns[K];
    if constexpr (K == 0 || detail::kLocalRunPatterns[K - 1].codes[0] != token.codes[0])
        none = !marks.doubled(token.codes[0], p.localFrom, p.localTo);
    if (none)
        return;
    const std::size_t q = marks.find(token, p.localFrom, p.localTo);
    if (q != std::string_view::npos) {
        p.localFrom = q + token.size;
        if constexpr (Marks::kCapped)
            p.localTo = std::min(p.localTo, p.localFrom + tables::MaxKeptLocalPart);
    }
}

template <class Marks>
__attribute__((always_inline)) inline void cutLocalRuns(OnePass& p, Marks& marks) {
    if (marks.findDoubledEdge(p.localFrom, p.localTo) == std::string_view::npos)
        return;
    bool none = false;
    [&]<std::size_t... K>(std::index_sequence<K...>) __attribute__((always_inline)) {
        (cutLocalRunOf<K>(p, marks, none), ...);
    }
    (std::make_index_sequence<detail::kLocalRunPatterns.size()>{});
}

// 5.
template <class Marks>
__attribute__((always_inline)) inline void cutDomainRun(OnePass& p, Marks& marks) {
    if (std::size_t q = marks.findDoubledEdge(p.domainFrom, p.domainTo);
        q != std::string_view::npos)
        p.domainTo = q;
}

// 6. One look says whether there are any, and the marks say how many, so
// that a line with some costs one mispredicted branch, not also a loop's end.
template <class Marks>
__attribute__((always_inline)) inline void dropTrailingEdges(OnePass& p, Marks& marks) {
    if (p.domainTo > p.domainFrom && IsEdgeCharacter(p.out[p.domainTo - 1]))
        p.domainTo = marks.lastNonEdgeEnd(p.domainFrom, p.domainTo);
}

// 7., only when the ending is not listed already; returns whether the domain
// left is. s is the trimmed line.
template <class Marks>
__attribute__((always_inline)) inline bool repairEnding(OnePass& p, const Marks& marks,
                                                        std::string_view s,
                                                        const detail::SuffixIndex& suffixes) {
    std::string_view domain(p.out + p.domainFrom, p.domainTo - p.domainFrom);
    bool listed = false;
    if (!p.repaired && domain.size() >= kLongestEnding) {
        // Read from the line, lowered here: reading back the bytes just
        // stored to out would wait for the stores.
        const char* end = s.data() + p.domainTo;
        std::uint32_t first4 = 0;
        std::memcpy(&first4, end - kLongestEnding, 4);
        const std::uint64_t last5 =
            LowerAsciiWord(first4 | std::uint64_t{static_cast<unsigned char>(end[-1])} << 32);
        listed = suffixes.hasListedSuffix(domain, last5);
    } else {
        listed = suffixes.hasListedSuffix(domain);
    }
    if (listed)
        return true;
    if (!domain.empty()) {
        domain = cutAfterEndings(marks, domain, p.domainFrom);
        p.domainTo = p.domainFrom + domain.size();
    }
    return suffixes.hasListedSuffix(domain);
}

// 8. The same way as 6.
template <class Marks>
__attribute__((always_inline)) inline void dropLeadingEdges(OnePass& p, Marks& marks) {
    if (p.localFrom < p.localTo && IsEdgeCharacter(p.out[p.localFrom])) {
        // The kept local part's cap counts from the first byte dropped.
        if constexpr (Marks::kCapped)
            p.localTo = std::min(p.localTo, p.localFrom + 1 + tables::MaxKeptLocalPart);
        p.localFrom = marks.firstNonEdge(p.localFrom, p.localTo);
    }
}

// The steps in order, over the marks that suit the line's length. s is the
// trimmed line. Every step that changes the text shortens it, except
// lowering: a length tells whether a step did anything.
template <class Marks, class Notes>
__attribute__((always_inline)) inline std::string_view
correctLine(std::string_view line, std::string_view s, char* out, bool& meets, Notes& notes,
            const detail::SuffixIndex& suffixes, CodePage page) {
    OnePass p{out};
    Marks marks;
    normalise(p, marks, s); // 1.
    if constexpr (Notes::kNoting) {
        notes(s.size() != line.size(), Change::Trim);
        notes(p.n != 0 && std::memcmp(p.out, s.data(), p.n) != 0, Change::Lower);
    }
    const std::size_t normalised = p.n;
    repairAt(p, marks, page); // 2.
    splitAtFirstAt(p, marks); // 3.
    notes(p.n != normalised, Change::At);
    notes(!p.hasAt, Change::NoAt);
    if constexpr (Marks::kCapped)
        notes(p.n - p.domainFrom > tables::MaxDomain, Change::DomainCap);
    if (marks.doubledEdge()) {
        const std::size_t localFrom = p.localFrom, domainTo = p.domainTo;
        cutLocalRuns(p, marks); // 4.
        cutDomainRun(p, marks); // 5.
        notes(p.localFrom != localFrom, Change::LocalRun);
        notes(p.domainTo != domainTo, Change::DomainRun);
    }
    std::size_t domainTo = p.domainTo;
    dropTrailingEdges(p, marks); // 6.
    notes(p.domainTo != domainTo, Change::DomainEdge);
    domainTo = p.domainTo;
    const bool listed = repairEnding(p, marks, s, suffixes); // 7.
    notes(p.domainTo != domainTo, Change::EndingCut);
    const std::size_t localFrom = p.localFrom;
    dropLeadingEdges(p, marks); // 8.
    notes(p.localFrom != localFrom, Change::LocalEdge);
    const std::size_t localSize = p.localTo - p.localFrom, domainSize = p.domainTo - p.domainFrom;
    meets = verdict(listed, localSize, domainSize); // 9.
    if constexpr (Notes::kNoting) {
        if (!meets) {
            notes(!listed, Change::EndingNotListed);
            notes(localSize > tables::MaxMeetingLocalPart, Change::LocalTooLong);
            notes(domainSize > tables::MaxMeetingDomain, Change::DomainTooLong);
        }
    }
    if (!p.hasAt) { // 10.
        std::memmove(out + 1, out, p.domainTo);
        out[0] = '@';
        return std::string_view(out, 1 + p.domainTo);
    }
    if constexpr (Marks::kCapped) {
        // A capped local part no longer ends at the "@": the domain follows it.
        if (p.localTo + 1 != p.domainFrom) {
            out[p.localTo] = '@';
            std::memmove(out + p.localTo + 1, out + p.domainFrom, domainSize);
            return std::string_view(out + p.localFrom, localSize + 1 + domainSize);
        }
    }
    return std::string_view(out + p.localFrom, p.domainTo - p.localFrom);
}

// Lines past the masks' width are rare: kept out of the common path's code.
template <class Notes>
__attribute__((noinline)) std::string_view
correctLong(std::string_view line, std::string_view s, char* out, bool& meets, Notes& notes,
            const detail::SuffixIndex& suffixes, CodePage page) {
    return correctLine<ScannedMarks>(line, s, out, meets, notes, suffixes, page);
}

} // namespace

CorrectedView Corrector::correct(std::string_view line) {
    // The pass reads kLineSlack bytes past the line and writes up to 32
    // past its result.
    m_line.assign(line);
    m_line.resize(line.size() + kLineSlack);
    m_buffer.resize(line.size() + kLineSlack);
    NoNotes none;
    bool meets = false;
    const std::string_view shown =
        into(std::string_view(m_line.data(), line.size()), m_buffer.data(), meets, none);
    // The local part holds no "@": it ends at the first one.
    const std::size_t at = shown.find('@');
    return {shown.substr(0, at), shown.substr(at + 1), meets};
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

template <class Notes>
std::string_view Corrector::into(std::string_view line, char* out, bool& meets, Notes& notes) {
    // Most lines have nothing to trim: two looks say so without a call.
    const bool untrimmed = !line.empty() && static_cast<unsigned char>(line.front()) > 0x20 &&
                           static_cast<unsigned char>(line.back()) > 0x20;
    const std::string_view s = untrimmed ? line : trimBlanks(line);
    if (s.size() > kOnePassBytes)
        return correctLong(line, s, out, meets, notes, m_suffixes, m_page);
    return correctLine<PunctuationMarks>(line, s, out, meets, notes, m_suffixes, m_page);
}

std::string_view Corrector::correctInto(std::string_view line, char* out, bool& meets) {
    NoNotes none;
    return into(line, out, meets, none);
}

std::string_view Corrector::explainInto(std::string_view line, char* out, bool& meets,
                                        Changes& changes) {
    ChangeNotes notes;
    const std::string_view shown = into(line, out, meets, notes);
    changes = notes.changes;
    return shown;
}

CorrectedAddress CorrectAddress(std::string_view line, std::string_view two, std::string_view three,
                                std::string_view four) {
    Corrector corrector(SuffixLists{two, three, four});
    CorrectedView v = corrector.correct(line);
    return {std::string(v.LocalPart), std::string(v.Domain), v.Meets};
}

} // namespace quorvel
