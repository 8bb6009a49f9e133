#pragma once
// The distinct domains of a list's lines, each with its status: a line's
// domain is what follows its first '@', in ASCII lower case, and domains
// with the same ASCII form share one entry, so that each is looked up once.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "DnsCache.h"
#include "DomainStatus.h"
#include "Text.h"

namespace quorvel::dns {

struct DomainEntry {
    std::string ascii; ///< the name asked for; for an invalid one, the domain as found
    DomainStatus status = DomainStatus::Unknown;
    bool needsLookup = false; ///< a host name whose status is still to be found
};

class DomainTable {
public:
    /// page: how the list's bytes form characters.
    explicit DomainTable(CodePage page);

    /// The entry of a line's domain, added when new (then isNew is set).
    std::uint32_t add(std::string_view line, bool* isNew);
    /// The entry of a line's domain, or kNotFound.
    [[nodiscard]] std::uint32_t find(std::string_view line) const;
    static constexpr std::uint32_t kNotFound = UINT32_MAX;

    [[nodiscard]] DomainEntry& operator[](std::uint32_t id) { return m_entries[id]; }
    [[nodiscard]] const DomainEntry& operator[](std::uint32_t id) const { return m_entries[id]; }
    [[nodiscard]] std::size_t size() const { return m_entries.size(); }

private:
    /// The line's domain in ASCII lower case into m_key; false without '@'.
    bool key(std::string_view line) const;

    CodePage m_page;
    std::vector<DomainEntry> m_entries; // [0]: lines without '@'
    std::unordered_map<std::string, std::uint32_t, TransparentHash, std::equal_to<>> m_ids;
    mutable std::string m_key;
};

} // namespace quorvel::dns
