#include "DomainIndex.h"

#include <algorithm>
#include <cstring>

#include "DomainKey.h"
#include "HostName.h"

namespace quorvel {

void DomainIndex::add(std::string_view line) {
    ++m_count;
    m_keys.push_back(DomainKey(line.substr(0, std::min(line.size(), kMaxDomainListLine)), m_page));
}

std::uint64_t DomainIndex::hashOf(KeyWords key) {
    if (key.size <= 16)
        return hashShort(key.words[0], key.words[1], key.size);
    if (key.size <= 32)
        return hashMid(key.words, key.size);
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size;
    std::size_t i = 0;
    for (; 8 * (i + 1) <= key.size; ++i) {
        h = (h ^ key.words[i]) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    const std::uint64_t tail = 8 * i == key.size ? 0 : key.words[i];
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

void DomainIndex::buildTable() {
    std::sort(m_keys.begin(), m_keys.end());
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());
    std::size_t capacity = 16;
    unsigned bits = 4;
    // Most lookups miss, and a miss probes up to a free slot: a short list
    // gets a sparse table (64 KB at most), a long one half its slots free.
    while (capacity < 2 * m_keys.size() || (capacity < 8 * m_keys.size() && capacity < 4096)) {
        capacity *= 2;
        ++bits;
    }
    m_slots.assign(capacity, Slot{});
    m_shift = 64 - bits;
    // Index 0 stands for a free slot: four zero words, so that a key of up
    // to 32 bytes can be compared with a free slot's words too.
    m_keyWords.assign(kMinKeyWords, 0);
    m_keyWordStart.assign(1, 0);
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        const std::string& key = m_keys[k];
        // An ASCII domain found is its key lowered, and a host name exactly
        // when its key is.
        const bool ascii = std::all_of(key.begin(), key.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii && !IsAsciiHostName(key))
            m_asciiHostNames = false;
        const std::size_t start = m_keyWords.size();
        m_keyWordStart.push_back(start);
        m_keyWords.resize(start + std::max(kMinKeyWords, (key.size() + 7) / 8), 0);
        if (!key.empty())
            std::memcpy(m_keyWords.data() + start, key.data(), key.size());
        const std::uint64_t* words = m_keyWords.data() + start;
        const std::uint64_t hash = hashOf({words, key.size()});
        std::size_t slot = static_cast<std::size_t>(hash >> m_shift);
        while (m_slots[slot].key != 0)
            slot = (slot + 1) & (capacity - 1);
        m_slots[slot] = Slot{hash, words[0], words[1], static_cast<std::uint32_t>(k + 1),
                             static_cast<std::uint32_t>(key.size())};
    }
}

bool DomainIndex::containsMid(const std::uint64_t* w, std::size_t size) const {
    const std::uint64_t hash = hashMid(w, size);
    const std::size_t mask = m_slots.size() - 1;
    // As for short keys, one branch a probe, on the smaller of how the
    // slot differs and its key; then one more, nearly always taken, that
    // tells a free slot or the key from another key of the same hash.
    for (std::size_t slot = static_cast<std::size_t>(hash >> m_shift);; slot = (slot + 1) & mask) {
        const Slot& s = m_slots[slot];
        const std::uint64_t differs = (s.hash ^ hash) | (s.size ^ size);
        if (std::min<std::uint64_t>(differs, s.key) != 0)
            continue;
        const std::uint64_t* k = m_keyWords.data() + m_keyWordStart[s.key];
        const std::uint64_t wordsDiffer =
            (k[0] ^ w[0]) | (k[1] ^ w[1]) | (k[2] ^ w[2]) | (k[3] ^ w[3]);
        if (std::min<std::uint64_t>(s.key, wordsDiffer) == 0)
            return s.key != 0;
    }
}

bool DomainIndex::containsLong(KeyWords key) const {
    const std::uint64_t hash = hashOf(key);
    const std::size_t mask = m_slots.size() - 1;
    // The whole hash is kept, so that keys are compared only when it matches.
    for (std::size_t slot = static_cast<std::size_t>(hash >> m_shift);; slot = (slot + 1) & mask) {
        const Slot& s = m_slots[slot];
        if (s.key == 0)
            return false;
        if (s.hash == hash && s.size == key.size &&
            std::memcmp(m_keyWords.data() + m_keyWordStart[s.key], key.words,
                        8 * ((key.size + 7) / 8)) == 0)
            return true;
    }
}

} // namespace quorvel
