/*
 * Tells whether a domain's last bytes occur anywhere in one of three list texts, as a text search
 * would, but by hash lookups where a list is not too long. The constructor stores each short
 * substring of such a list in an open-addressed table, which contains then probes. hasListedSuffix
 * first asks a cache keyed by the domain's last bytes; on a miss, lookup consults the lists and,
 * though const, overwrites that cache slot.
 */
#include <utility>

#include "CorrectAddress.h"

namespace quorvel {
namespace detail {
namespace {

constexpr std::size_t kLongestIndexedList = 1024;
constexpr std::size_t kLongestEnding = tables::FourLetterEnding;

// The last k bytes of the domain, or the whole domain where it is shorter.
std::string_view lastBytes(std::string_view domain, std::size_t k) {
    return domain.size() <= k ? domain : domain.substr(domain.size() - k);
}

// The bytes take bits 0 to 39 and the length sits above them, so s may have at most five bytes:
// ".de" gives 0x3000065642E. A non-empty text never packs to 0, which marks a free slot.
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
        // Each length adds at most text.size() keys, so the table stays at most half full: the
        // probes here and in contains need a free slot to end at.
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
    // Without this, find would place an empty ending at 0 and so call it listed.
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
    const bool listed = m_two.contains(lastBytes(domain, tables::TwoLetterEnding)) ||
                        m_three.contains(lastBytes(domain, tables::ThreeLetterEnding)) ||
                        m_four.contains(lastBytes(domain, tables::FourLetterEnding));
    m_cacheKeys[slot] = key;
    m_cacheAnswers[slot] = listed;
    return listed;
}

} // namespace detail

} // namespace quorvel
