#pragma once
// The domain list, indexed once per run: a hash table of the lines'
// compared forms (DomainKey). A lookup gives the same answer as comparing
// the domain with every line in turn.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Text.h"

namespace quorvel {

/// A compared form (see DomainKey) to look up, as little-endian numbers of
/// eight bytes each, zero past its size: at least four of them, so that a
/// key of up to 32 bytes is compared as four numbers.
struct KeyWords {
    const std::uint64_t* words;
    std::size_t size; ///< in bytes
};
inline constexpr std::size_t kMinKeyWords = 4;

/// A line of the list is compared by its first 4096 bytes.
inline constexpr std::size_t kMaxDomainListLine = 4096;

class DomainIndex {
public:
    /// page: how the lines' and the looked-up domains' bytes form characters.
    template <class Range>
    explicit DomainIndex(const Range& lines, CodePage page = CodePage::Cp936) : m_page(page) {
        for (const auto& line : lines)
            add(std::string_view(line));
        buildTable();
    }
    [[nodiscard]] CodePage page() const { return m_page; }
    /// Is key the compared form of one of the lines?
    [[nodiscard]] __attribute__((always_inline)) bool contains(KeyWords key) const {
        // Nearly every line is looked up: a key of up to 32 bytes, nearly
        // all, is compared in registers.
        if (key.size <= 16)
            return containsShort(key.words[0], key.words[1], key.size);
        if (key.size <= 32)
            return containsMid(key.words, key.size);
        return containsLong(key);
    }
    /// The number of lines, equal ones each counted.
    [[nodiscard]] std::size_t size() const { return m_count; }

    /// Is every compared form of ASCII bytes only a host name
    /// (text/HostName.h)? Then so is every ASCII domain found, whatever its
    /// letters' case.
    [[nodiscard]] bool asciiKeysAreHostNames() const { return m_asciiHostNames; }

private:
    void add(std::string_view line);
    void buildTable();

    // The hash of a key of up to 16 bytes from its two words: two products,
    // whose top bits (the slot) depend on every bit of their word.
    [[nodiscard]] static std::uint64_t hashShort(std::uint64_t w0, std::uint64_t w1,
                                                 std::size_t size) {
        return ((w0 ^ size) * 0xFF51AFD7ED558CCDull) ^ (w1 * 0xC4CEB9FE1A85EC53ull);
    }
    // The same for a key of 17 to 32 bytes, from its four words: two more products.
    [[nodiscard]] static std::uint64_t hashMid(const std::uint64_t* w, std::size_t size) {
        return hashShort(w[0], w[1], size) ^ (w[2] * 0x9E3779B97F4A7C15ull) ^
               (w[3] * 0xD6E8FEB86659FD93ull);
    }
    [[nodiscard]] static std::uint64_t hashOf(KeyWords key);

    [[nodiscard]] bool containsShort(std::uint64_t w0, std::uint64_t w1, std::size_t size) const {
        const std::uint64_t hash = hashShort(w0, w1, size);
        const std::size_t mask = m_slots.size() - 1;
        // A key of up to 16 bytes is its size and two words. Whether it is
        // found is left as a value: a branch on it, or on whether the slot is
        // free, would be mispredicted line by line, while a slot that is
        // neither it nor free is rare in a sparse table. So the one branch is
        // on the smaller of "how it differs" and the slot's key, zero when
        // either is.
        for (std::size_t slot = static_cast<std::size_t>(hash >> m_shift);;
             slot = (slot + 1) & mask) {
            const Slot& s = m_slots[slot];
            const std::uint64_t differs = (s.w0 ^ w0) | (s.w1 ^ w1) | (s.size ^ size);
            if (std::min<std::uint64_t>(differs, s.key) == 0)
                return differs == 0;
        }
    }

    // Out of line: inlined, its probes would crowd the common short key's
    // loop (measured).
    [[nodiscard]] bool containsMid(const std::uint64_t* w, std::size_t size) const;
    [[nodiscard]] bool containsLong(KeyWords key) const;

    // Open addressing over the distinct keys: a slot holds a key's hash,
    // first words, index + 1 and size, or 0 as its index when free.
    struct Slot {
        std::uint64_t hash = 0;
        std::uint64_t w0 = 0, w1 = 0; ///< the key's first two words
        std::uint32_t key = 0;
        std::uint32_t size = UINT32_MAX; ///< the key's; no key's when free
    };
    std::vector<std::string> m_keys;
    std::vector<Slot> m_slots;
    // Each key as numbers of eight bytes, zero past its end and at least
    // four, to compare with; by index + 1, with four zeros at 0 for a free
    // slot.
    std::vector<std::uint64_t> m_keyWords;
    std::vector<std::size_t> m_keyWordStart;
    unsigned m_shift = 64;
    std::size_t m_count = 0;
    bool m_asciiHostNames = true;
    CodePage m_page;
};

} // namespace quorvel
