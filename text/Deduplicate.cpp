#include "Deduplicate.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Text.h"

namespace quorvel {
namespace {

// An entry in the form that is compared byte for byte: itself, or with the
// domain's ASCII letters lowered.
class KeyMaker {
public:
    explicit KeyMaker(EntryComparison comparison) : m_comparison(comparison) {}

    [[nodiscard]] std::string_view key(std::string_view entry, std::string& scratch) const {
        if (m_comparison == EntryComparison::Bytes)
            return entry;
        const std::size_t at = entry.find('@');
        if (at == std::string_view::npos)
            return entry;
        scratch.assign(entry);
        for (std::size_t i = at + 1; i < scratch.size(); ++i) {
            const auto b = static_cast<unsigned char>(scratch[i]);
            if (IsLeadByte(b) && i + 1 < scratch.size())
                ++i; // the trail byte belongs to the character
            else
                scratch[i] = LowerAsciiByte(b);
        }
        return scratch;
    }

private:
    EntryComparison m_comparison;
};

// Open addressing over the kept entries. A slot holds the entry's index + 1
// in its low 40 bits and the top 24 bits of its key's hash above them, so
// that most probes that miss never read the entry itself; 0 is a free slot.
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
    /// Looks for an entry equal to the one of index; records it when there
    /// is none. Returns whether there was one.
    template <class Equal>
    [[nodiscard]] bool findOrAdd(std::uint64_t hash, std::size_t index, Equal&& equal) {
        const std::uint64_t tag = hash >> kIndexBits;
        for (std::size_t s = hash & m_mask;; s = (s + 1) & m_mask) {
            const std::uint64_t slot = m_slots[s];
            if (slot == 0) {
                m_slots[s] = (tag << kIndexBits) | (static_cast<std::uint64_t>(index) + 1);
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

} // namespace

std::size_t RemoveDuplicates(ByteList& entries, EntryComparison comparison,
                             const std::function<void(std::size_t)>& onProgress) {
    const std::size_t n = entries.size();
    if (n < 2)
        return 0;
    const KeyMaker keys(comparison);
    std::vector<bool> repeated(n, false);
    {
        SeenTable seen(n);
        const std::hash<std::string_view> hasher;
        std::string scratch, other;
        const auto hashOf = [&](std::size_t i) {
            return static_cast<std::uint64_t>(hasher(keys.key(entries[i], scratch)));
        };
        // The slots are hashed a few entries ahead and fetched into the cache
        // while the entries before them are looked up: in a table of a
        // hundred megabytes, nearly every first probe misses the cache.
        constexpr std::size_t kAhead = 16;
        std::uint64_t ahead[kAhead];
        for (std::size_t i = 0; i < kAhead && i < n; ++i) {
            ahead[i] = hashOf(i);
            __builtin_prefetch(seen.slotFor(ahead[i]));
        }
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint64_t hash = ahead[i % kAhead];
            if (i + kAhead < n) {
                ahead[i % kAhead] = hashOf(i + kAhead);
                __builtin_prefetch(seen.slotFor(ahead[i % kAhead]));
            }
            const std::string_view key = keys.key(entries[i], scratch);
            repeated[i] = seen.findOrAdd(hash, i, [&](std::size_t earlier) {
                return keys.key(entries[earlier], other) == key;
            });
            if (onProgress && (i + 1) % kDeduplicateProgressStep == 0)
                onProgress(i + 1);
        }
    }
    return entries.retain([&](std::size_t i) { return !repeated[i]; });
}

} // namespace quorvel
