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
    if (a.size() != b.size())
        return a.substr(i + 1) == b.substr(i);
    if (a.substr(i + 1) == b.substr(i + 1))
        return true;
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2);
}

void DomainSuggester::add(std::string_view domain) {
    std::string lowered = TextLower(domain);
    const bool known = std::any_of(m_domains.begin(), m_domains.end(),
                                   [&](const Entry& entry) { return entry.lowered == lowered; });
    if (!known)
        m_domains.push_back({std::move(lowered), std::string(domain)});
}

std::optional<std::string_view> DomainSuggester::suggest(std::string_view domain) const {
    const std::string lowered = TextLower(domain);
    const Entry* found = nullptr;
    for (const Entry& entry : m_domains) {
        if (entry.lowered == lowered)
            return std::nullopt;
        // An empty line of the list is no domain to suggest.
        if (!entry.lowered.empty() && OneEditApart(entry.lowered, lowered)) {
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
