#include "Deduplicate.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Text.h"

namespace quorvel {
namespace {

constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

[[nodiscard]] std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
    h = (h ^ word) * kMultiplier;
    return h ^ (h >> 29);
}

// Hashes n bytes eight at a time, lowering ASCII letters when lower is set.
// The bytes past p + n up to the next multiple of eight must be readable:
// an entry of a ByteList is followed by kLineSlack readable bytes.
[[nodiscard]] std::uint64_t hashBytes(const char* p, std::size_t n, bool lower, std::uint64_t h) {
    for (;; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (n < 8)
            word &= n == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * n);
        if (lower)
            word = LowerAsciiWord(word);
        h = mix(h, word);
        if (n <= 8)
            return h;
        n -= 8;
    }
}

// Hashes and compares entries by one EntryComparison, without copying them.
class EntryKeys {
public:
    explicit EntryKeys(EntryComparison comparison)
        : m_domain(comparison != EntryComparison::Bytes),
          m_pairs(comparison == EntryComparison::DomainIgnoringCase) {}

    [[nodiscard]] std::uint64_t hash(std::string_view entry) const {
        std::uint64_t h = entry.size() * kMultiplier;
        const std::size_t domain = domainStart(entry);
        h = hashBytes(entry.data(), domain, false, h);
        if (domain < entry.size())
            h = hashBytes(entry.data() + domain, entry.size() - domain, true, h);
        h ^= h >> 32;
        h *= kMultiplier;
        return h ^ (h >> 29);
    }

    [[nodiscard]] bool equal(std::string_view a, std::string_view b) const {
        if (a.size() != b.size())
            return false;
        // Most repeats are byte for byte the same.
        if (std::memcmp(a.data(), b.data(), a.size()) == 0)
            return true;
        if (!m_domain)
            return false;
        const std::size_t domain = domainStart(a);
        // Equal bytes up to a's first "@" put b's first "@" at the same place.
        if (std::memcmp(a.data(), b.data(), domain) != 0)
            return false;
        for (std::size_t i = domain; i < a.size();) {
            const auto x = static_cast<unsigned char>(a[i]);
            const auto y = static_cast<unsigned char>(b[i]);
            if (m_pairs && IsLeadByte(x) && i + 1 < a.size()) { // a double-byte character, as it is
                if (x != y || a[i + 1] != b[i + 1])
                    return false;
                i += 2;
            } else {
                if (LowerAsciiByte(x) != LowerAsciiByte(y))
                    return false;
                ++i;
            }
        }
        return true;
    }

private:
    // Where the part that compares without case begins: after the first
    // "@", or at the end.
    [[nodiscard]] std::size_t domainStart(std::string_view entry) const {
        if (!m_domain)
            return entry.size();
        // Entries are short: a plain loop beats a call of memchr.
        for (std::size_t i = 0; i < entry.size(); ++i)
            if (entry[i] == '@')
                return i + 1;
        return entry.size();
    }

    bool m_domain;
    bool m_pairs; // CP936: a lead byte's next byte is no letter
};

// Open addressing over the kept entries. A slot holds the entry's place in
// its list (ByteList::place) + 1 in its low 40 bits and the top 24 bits of
// its key's hash above them, so that most probes that miss never read the
// entry itself; 0 is a free slot.
class SeenTable {
public:
    static constexpr unsigned kIndexBits = 40;
    static constexpr std::uint64_t kIndexMask = (std::uint64_t{1} << kIndexBits) - 1;

    explicit SeenTable(std::size_t entries) {
        std::size_t size = 16;
        while (size / 10 * 7 < entries) // at most 70 % full
            size *= 2;
        m_slots.assign(size, 0);
        m_mask = size - 1;
    }
    [[nodiscard]] const std::uint64_t* slotFor(std::uint64_t hash) const {
        return &m_slots[hash & m_mask];
    }
    /// The place + 1 in the slot where a lookup of hash starts, if its hash
    /// could be the same; else 0. A hint for fetching ahead only.
    [[nodiscard]] std::size_t candidate(std::uint64_t hash) const {
        const std::uint64_t slot = m_slots[hash & m_mask];
        return (slot >> kIndexBits) == (hash >> kIndexBits)
                   ? static_cast<std::size_t>(slot & kIndexMask)
                   : 0;
    }
    /// Looks for an entry equal to the one at place; records it when there
    /// is none. Returns whether there was one.
    template <class Equal>
    [[nodiscard]] bool findOrAdd(std::uint64_t hash, std::size_t place, Equal&& equal) {
        const std::uint64_t tag = hash >> kIndexBits;
        for (std::size_t s = hash & m_mask;; s = (s + 1) & m_mask) {
            const std::uint64_t slot = m_slots[s];
            if (slot == 0) {
                m_slots[s] = (tag << kIndexBits) | (static_cast<std::uint64_t>(place) + 1);
                return false;
            }
            if ((slot >> kIndexBits) == tag &&
                equal(static_cast<std::size_t>((slot & kIndexMask) - 1)))
                return true;
        }
    }

private:
    std::vector<std::uint64_t> m_slots;
    std::size_t m_mask = 0;
};

// Which entries equal an earlier one; List is a ByteList or an EntryList.
template <class List>
std::vector<bool> findRepeated(const List& entries, EntryComparison comparison,
                               const std::function<void(std::size_t)>& onProgress) {
    using Place = decltype(entries.place(0));
    const std::size_t n = entries.size();
    const EntryKeys keys(comparison);
    std::vector<bool> repeated(n, false);
    SeenTable seen(n);
    // Looking up ten million entries in a table of a hundred megabytes,
    // nearly every probe misses the cache, and so does reading the
    // earlier entry that it finds. So each entry is hashed and its slot
    // fetched kAhead entries before its turn; the earlier entry in that
    // slot (by its place in the list) has its bounds fetched kBounds entries
    // before, and its bytes kBytes entries before.
    constexpr std::size_t kAhead = 16;
    constexpr std::size_t kBounds = 8;
    constexpr std::size_t kBytes = 4;
    std::uint64_t hashes[kAhead] = {};
    std::size_t candidates[kAhead] = {}; // an earlier entry's place + 1, or 0
    for (std::size_t t = 0; t < n + kAhead; ++t) {
        if (t >= kAhead) { // entry i's turn, its slot in the ring is t's next
            const std::size_t i = t - kAhead;
            const std::string_view entry = entries[i];
            repeated[i] =
                seen.findOrAdd(hashes[i % kAhead], entries.place(i), [&](std::size_t earlier) {
                    return keys.equal(entries.at(static_cast<Place>(earlier)), entry);
                });
            if (onProgress && (i + 1) % kDeduplicateProgressStep == 0)
                onProgress(i + 1);
        }
        // The entries hashed in turn are fetched ahead too: a view's entries
        // may be lines far apart in the imported list.
        if (t + kBounds < n)
            entries.prefetch(entries.place(t + kBounds), 0);
        if (t + kBytes < n)
            entries.prefetch(entries.place(t + kBytes), 1);
        if (t < n) {
            hashes[t % kAhead] = keys.hash(entries[t]);
            candidates[t % kAhead] = 0;
            __builtin_prefetch(seen.slotFor(hashes[t % kAhead]));
        }
        if (t >= kAhead - kBounds && t - (kAhead - kBounds) < n) {
            const std::size_t j = (t - (kAhead - kBounds)) % kAhead;
            candidates[j] = seen.candidate(hashes[j]);
            if (candidates[j] != 0)
                entries.prefetch(static_cast<Place>(candidates[j] - 1), 0);
        }
        if (t >= kAhead - kBytes && t - (kAhead - kBytes) < n) {
            const std::size_t j = (t - (kAhead - kBytes)) % kAhead;
            if (candidates[j] != 0)
                entries.prefetch(static_cast<Place>(candidates[j] - 1), 1);
        }
    }
    return repeated;
}

} // namespace

std::size_t RemoveDuplicates(ByteList& entries, EntryComparison comparison,
                             const std::function<void(std::size_t)>& onProgress,
                             std::vector<std::uint32_t>* alongside) {
    if (entries.size() < 2)
        return 0;
    const std::vector<bool> repeated = findRepeated(entries, comparison, onProgress);
    if (alongside) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < alongside->size(); ++i)
            if (!repeated[i])
                (*alongside)[kept++] = (*alongside)[i];
        alongside->resize(kept);
    }
    return entries.retain([&](std::size_t i) { return !repeated[i]; });
}

std::size_t RemoveDuplicates(EntryList& entries, EntryComparison comparison,
                             const std::function<void(std::size_t)>& onProgress) {
    if (entries.size() < 2)
        return 0;
    const std::vector<bool> repeated = findRepeated(entries, comparison, onProgress);
    return entries.retain([&](std::size_t i) { return !repeated[i]; });
}

} // namespace quorvel
