#include "CorrectAddress.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Text.h"

namespace quorvel {
namespace {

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

// Applies cuts at endings found at positions (npos: not found): an ending at
// the domain's first byte, or one that no longer fits, is passed over.
// Returns whether any cut was made.
template <std::size_t N>
bool cutAtEndings(const std::array<std::size_t, N>& positions,
                  const std::array<std::string_view, N>& endings, std::size_t& length) {
    bool used = false;
    for (std::size_t k = 0; k < N; ++k) {
        const std::size_t end = positions[k] + endings[k].size();
        if (positions[k] != std::string_view::npos && positions[k] > 0 && end <= length) {
            length = end;
            used = true;
        }
    }
    return used;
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

Shape shapeOfScalar(std::string_view s) {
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

// The same, sixteen bytes at a time, for the common line in which no two of
// "@", ".", "-", "_" stand side by side: then only the first "@" is needed.
// Lowering changes none of these bytes, so the raw line serves as well.
Shape shapeOf(std::string_view s) {
#if defined(__SSE2__)
    const std::size_t n = s.size();
    if (n < 16)
        return shapeOfScalar(s);
    const __m128i at = _mm_set1_epi8('@'), dot = _mm_set1_epi8('.'), dash = _mm_set1_epi8('-'),
                  low = _mm_set1_epi8('_');
    std::size_t firstAt = std::string_view::npos;
    unsigned carry = 0; // was the byte before this chunk one of them?
    for (std::size_t i = 0; i < n;) {
        // The last chunk overlaps the one before; its bytes already seen are dropped.
        const std::size_t start = std::min(i, n - 16);
        const unsigned drop = static_cast<unsigned>(i - start);
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + start));
        const __m128i edge = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, dot), _mm_cmpeq_epi8(v, dash)), _mm_cmpeq_epi8(v, low));
        const unsigned atMask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, at))) >> drop;
        const unsigned special = atMask | (static_cast<unsigned>(_mm_movemask_epi8(edge)) >> drop);
        if ((special & ((special << 1) | carry)) != 0)
            return shapeOfScalar(s);
        if (atMask != 0 && firstAt == std::string_view::npos)
            firstAt = i + static_cast<std::size_t>(__builtin_ctz(atMask));
        carry = (special >> (15 - drop)) & 1u;
        i = start + 16;
    }
    Shape shape;
    shape.firstAt = firstAt;
    return shape;
#else
    return shapeOfScalar(s);
#endif
}

// Cuts junk after a known second-level ending, or else after top-level
// endings, each searched in the domain as the previous cut left it, and
// passed over when it stands at the domain's first byte. A cut only
// shortens the domain, so an ending is found in the cut domain exactly when
// its leftmost occurrence in the whole one still fits: one scan finds them all.
std::string_view repairEnding(std::string_view domain) {
    constexpr std::size_t none = std::string_view::npos;
    std::array<std::size_t, tables::SecondLevelEndings.size()> second;
    std::array<std::size_t, tables::TopLevelEndings.size()> top;
    second.fill(none);
    top.fill(none);
    const char* d = domain.data();
    const std::size_t n = domain.size();
    for (const void* hit = std::memchr(d, '.', n); hit;) {
        const auto p = static_cast<std::size_t>(static_cast<const char*>(hit) - d);
        const std::string_view rest = domain.substr(p);
        for (std::size_t k = 0; k < second.size(); ++k)
            if (second[k] == none && rest.starts_with(tables::SecondLevelEndings[k]))
                second[k] = p;
        for (std::size_t k = 0; k < top.size(); ++k)
            if (top[k] == none && rest.starts_with(tables::TopLevelEndings[k]))
                top[k] = p;
        hit = p + 1 < n ? std::memchr(d + p + 1, '.', n - p - 1) : nullptr;
    }
    std::size_t length = n;
    if (!cutAtEndings(second, tables::SecondLevelEndings, length))
        cutAtEndings(top, tables::TopLevelEndings, length);
    return domain.substr(0, length);
}

} // namespace

bool HasListedSuffix(std::string_view domain, std::string_view two, std::string_view three,
                     std::string_view four) {
    return listed(lastBytes(domain, 3), two) || listed(lastBytes(domain, 4), three) ||
           listed(lastBytes(domain, 5), four);
}

namespace detail {
namespace {

constexpr std::size_t kLongestEnding = 5;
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
    const std::size_t slot = slotOf(key, 64 - 8);
    if (m_cacheKeys[slot] == key)
        return m_cacheAnswers[slot];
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
    Shape shape = shapeOf(trimmed);

    // 2. Repair the "@", one pass per entry in order.
    if (shape.atNextToPunctuation) {
        for (std::string_view entry : tables::AtRepairs)
            detail::ReplacePunctuationWithAt(m_buffer, entry);
        shape = shapeOfScalar(m_buffer);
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
