#include "CorrectAddress.h"

#include <algorithm>
#include <cstring>

#include "Text.h"

namespace quorvel {
namespace {

constexpr bool isEdge(char c) { return c == '.' || c == '-' || c == '_'; }

bool listed(std::string_view ending, std::string_view list) {
    return !ending.empty() && list.find(ending) != std::string_view::npos;
}

// Could any Table A entry match? Every entry is an '@' next to '@', '.', '-'
// or '_'; a line without such a pair is left alone by all eight passes.
bool mayNeedAtRepair(std::string_view s) {
    const char* d = s.data();
    const std::size_t n = s.size();
    const void* hit = std::memchr(d, '@', n);
    while (hit) {
        std::size_t i = static_cast<std::size_t>(static_cast<const char*>(hit) - d);
        if ((i > 0 && (isEdge(d[i - 1]) || d[i - 1] == '@')) ||
            (i + 1 < n && (isEdge(d[i + 1]) || d[i + 1] == '@')))
            return true;
        hit = i + 1 < n ? std::memchr(d + i + 1, '@', n - i - 1) : nullptr;
    }
    return false;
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

} // namespace

bool HasListedSuffix(std::string_view domain, std::string_view two, std::string_view three,
                     std::string_view four) {
    const std::size_t n = domain.size();
    auto last = [&](std::size_t k) { return n <= k ? domain : domain.substr(n - k); };
    return listed(last(3), two) || listed(last(4), three) || listed(last(5), four);
}

namespace detail {
namespace {

constexpr std::size_t kLongestEnding = 5;
constexpr std::size_t kLongestIndexedList = 4096;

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
        while (capacity < 4 * kLongestEnding * text.size()) {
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
    const std::size_t n = domain.size();
    auto last = [&](std::size_t k) { return n <= k ? domain : domain.substr(n - k); };
    return m_two.contains(last(3)) || m_three.contains(last(4)) || m_four.contains(last(5));
}

} // namespace detail

CorrectedView Corrector::correct(std::string_view line) {
    // 1. Normalise.
    m_buffer.assign(TextTrimView(line));
    TextLowerInPlace(m_buffer);

    // 2. Repair the "@", one pass per entry in order.
    if (mayNeedAtRepair(m_buffer))
        for (std::string_view entry : tables::AtRepairs)
            detail::ReplacePunctuationWithAt(m_buffer, entry);

    // 3. Split at the first "@".
    std::string_view s = m_buffer;
    std::string_view local, domain;
    std::size_t at = s.find('@');
    if (at == std::string_view::npos) {
        domain = cap(s, tables::MaxDomain);
    } else {
        local = s.substr(0, at);
        domain = cap(s.substr(at + 1), tables::MaxDomain);
    }

    // 4. Runs in the local part: each token once, cutting through its first
    // occurrence and keeping at most 255 bytes after it.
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

    // 6. Trailing edge characters.
    while (!domain.empty() && isEdge(domain.back()))
        domain.remove_suffix(1);

    // 7. Ending repair, only when the ending is not already listed. An ending
    // at the domain's first byte is passed over.
    bool listedEnding = m_suffixes.hasListedSuffix(domain);
    if (!listedEnding) {
        bool used = false;
        for (std::string_view ending : tables::SecondLevelEndings) {
            std::size_t q = domain.find(ending);
            if (q != std::string_view::npos && q > 0) {
                domain = domain.substr(0, q + ending.size());
                used = true;
            }
        }
        if (!used) {
            for (std::string_view ending : tables::TopLevelEndings) {
                std::size_t q = domain.find(ending);
                if (q != std::string_view::npos && q > 0)
                    domain = domain.substr(0, q + ending.size());
            }
        }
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
