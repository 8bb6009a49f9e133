/*
 * Turns a line's domain into an index into m_entries. Both add() and find() have key() write the
 * lowered domain into the shared m_key, which even the const find() overwrites, so two threads
 * must not use one table at once.
 */
#include "DomainTable.h"

#include "HostName.h"

namespace quorvel::dns {

DomainTable::DomainTable(CodePage page) : m_page(page) {
    // Takes index 0, which add() and find() return for a line without '@'.
    m_entries.push_back({"", DomainStatus::Invalid, false});
}

bool DomainTable::key(std::string_view line) const {
    const std::size_t at = line.find('@');
    if (at == std::string_view::npos)
        return false;
    m_key.assign(line.substr(at + 1));
    TextLowerInPlace(m_key);
    return true;
}

std::uint32_t DomainTable::find(std::string_view line) const {
    if (!key(line))
        return 0;
    // Spellings are not converted here: one that add() has not seen gives kNotFound, even if its
    // ASCII form is known.
    const auto it = m_ids.find(std::string_view(m_key));
    return it == m_ids.end() ? kNotFound : it->second;
}

std::uint32_t DomainTable::add(std::string_view line, bool* isNew) {
    *isNew = false;
    if (!key(line))
        return 0;
    if (const auto it = m_ids.find(std::string_view(m_key)); it != m_ids.end())
        return it->second;
    *isNew = true;
    const auto next = static_cast<std::uint32_t>(m_entries.size());
    auto ascii = HostNameToAscii(m_key, m_page);
    if (!ascii) {
        m_entries.push_back({m_key, DomainStatus::Invalid, false});
        m_ids.emplace(m_key, next);
        return next;
    }
    if (*ascii != m_key) {
        // Another spelling of a name already seen shares its entry.
        if (const auto it = m_ids.find(std::string_view(*ascii)); it != m_ids.end()) {
            *isNew = false;
            m_ids.emplace(m_key, it->second);
            return it->second;
        }
        // Lets a later line that uses the ASCII form find this entry.
        m_ids.emplace(*ascii, next);
    }
    m_ids.emplace(m_key, next);
    m_entries.push_back({std::move(*ascii), DomainStatus::Unknown, true});
    return next;
}

} // namespace quorvel::dns
