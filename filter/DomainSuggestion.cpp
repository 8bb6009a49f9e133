/*
 * Finds the one listed domain that a mistyped domain is a single edit away from. Listed domains
 * are kept in groups by length, in lowered form for comparing and as written for the answer. A
 * lookup therefore reads just three groups, and gives nothing when the domain is itself listed or
 * when several are equally near.
 */
#include "DomainSuggestion.h"

#include <algorithm>

#include "Text.h"

namespace quorvel {

bool OneEditApart(std::string_view a, std::string_view b) {
    if (a.size() < b.size())
        std::swap(a, b);
    if (a.size() - b.size() > 1)
        return false;
    const std::size_t i =
        static_cast<std::size_t>(std::mismatch(b.begin(), b.end(), a.begin()).first - b.begin());
    if (i == b.size()) // b is a with its last byte deleted, or a itself
        return a.size() != b.size();
    // The longer text has one byte extra at i: "gmaill.com" and "gmail.com" part at 5, and ".com"
    // follows in both once that byte is skipped.
    if (a.size() != b.size())
        return a.substr(i + 1) == b.substr(i);
    if (a.substr(i + 1) == b.substr(i + 1))
        return true;
    // Two neighbouring bytes swapped count as one edit: "gmial.com" and "gmail.com" part at 2,
    // cross over there, and share "l.com".
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2);
}

void DomainSuggester::add(std::string_view domain) {
    std::string lowered = TextLower(domain);
    if (lowered.size() >= m_byLength.size())
        m_byLength.resize(lowered.size() + 1);
    std::vector<Entry>& same = m_byLength[lowered.size()];
    // Spellings that differ only in case must share one entry, or suggest() would count them as
    // two candidates and give none.
    const bool known = std::any_of(same.begin(), same.end(),
                                   [&](const Entry& entry) { return entry.lowered == lowered; });
    if (!known)
        same.push_back({std::move(lowered), std::string(domain)});
}

std::optional<std::string_view> DomainSuggester::suggest(std::string_view domain) const {
    const std::string lowered = TextLower(domain);
    const std::size_t n = lowered.size();
    // One edit changes the length by one byte at most.
    const auto lengthOf = [&](std::size_t size) -> const std::vector<Entry>& {
        static const std::vector<Entry> kNone;
        return size < m_byLength.size() ? m_byLength[size] : kNone;
    };
    const std::vector<Entry>& same = lengthOf(n);
    // A listed domain is taken as meant, even with a near neighbour: "mail.com" is one edit from
    // "gmail.com".
    if (std::any_of(same.begin(), same.end(),
                    [&](const Entry& entry) { return entry.lowered == lowered; }))
        return std::nullopt;
    const Entry* found = nullptr;
    // For an empty domain n - 1 wraps round to SIZE_MAX, which the loop skips. With "live.cn" and
    // "live.com" listed, "live.co" is one edit from both and gets no suggestion.
    for (const std::size_t size : {n - 1, n, n + 1}) {
        // The empty line of a list is no domain to suggest.
        if (size == 0 || size == SIZE_MAX)
            continue;
        for (const Entry& entry : lengthOf(size)) {
            if (!OneEditApart(entry.lowered, lowered))
                continue;
            if (found)
                return std::nullopt; // two candidates: no way to tell which was meant
            found = &entry;
        }
    }
    if (!found)
        return std::nullopt;
    return found->written;
}

} // namespace quorvel
