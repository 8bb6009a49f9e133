#pragma once
// "Did you mean": the one common domain that a mistyped domain is one edit
// away from. Only suggested, never applied.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// Is b one edit away from a: one byte inserted, deleted or replaced, or two
/// neighbouring bytes swapped? Equal texts are not. Bytes compare as given.
[[nodiscard]] bool OneEditApart(std::string_view a, std::string_view b);

/// The common-domain list for suggestions, compared in ASCII lower case.
class DomainSuggester {
public:
    template <class Range> explicit DomainSuggester(const Range& domains) {
        for (const auto& domain : domains)
            add(std::string_view(domain));
    }

    /// The listed domain, as the list writes it, that domain is one edit away
    /// from, when there is exactly one such and domain itself is not listed.
    [[nodiscard]] std::optional<std::string_view> suggest(std::string_view domain) const;

private:
    void add(std::string_view domain);

    struct Entry {
        std::string lowered;
        std::string written;
        std::uint64_t bytes; ///< the bytes that occur in lowered, as bits
    };
    /// The domains by their length, distinct by their lowered form.
    std::vector<std::vector<Entry>> m_byLength;
};

} // namespace quorvel
