#include "MainstreamFilter.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "DomainKey.h"
#include "LineSplitter.h"
#include "Text.h"

namespace quorvel {

FilterEntry FormFilterEntry(std::string_view line) {
    std::size_t at = line.find('@');
    if (at == std::string_view::npos)
        return {{}, line.substr(0, std::min(line.size(), kMaxFilterDomain))};
    std::string_view domain = line.substr(at + 1);
    return {line.substr(0, at), domain.substr(0, std::min(domain.size(), kMaxFilterDomain)), true};
}

std::vector<std::string> DomainListLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t lf = text.find('\n', start);
        std::string_view line =
            text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (lf == std::string_view::npos) {
            if (!line.empty())
                lines.emplace_back(line.substr(0, std::min(line.size(), kMaxDomainListLine)));
            break;
        }
        lines.emplace_back(line.substr(0, std::min(line.size(), kMaxDomainListLine)));
        start = lf + 1;
    }
    return lines;
}

namespace {

// The hash of a key of up to 16 bytes, nearly all, from its two words: two
// products, whose top bits (the slot) depend on every bit of their word.
// Nearly every line is looked up, so this is kept short.
std::uint64_t hashShort(std::uint64_t w0, std::uint64_t w1, std::size_t size) {
    return ((w0 ^ size) * 0xFF51AFD7ED558CCDull) ^ (w1 * 0xC4CEB9FE1A85EC53ull);
}

// The same for a key of 17 to 32 bytes, from its four words: two more
// products.
std::uint64_t hashMid(std::uint64_t w0, std::uint64_t w1, std::uint64_t w2, std::uint64_t w3,
                      std::size_t size) {
    return hashShort(w0, w1, size) ^ (w2 * 0x9E3779B97F4A7C15ull) ^ (w3 * 0xD6E8FEB86659FD93ull);
}

// The hash of a key of size bytes, eight bytes at a time; word(i) gives the
// key's i-th eight bytes as a little-endian number, zero past its end.
template <class Word> std::uint64_t hashWords(std::size_t size, Word word) {
    if (size <= 16)
        return hashShort(size == 0 ? 0 : word(0), size > 8 ? word(1) : 0, size);
    if (size <= 32)
        return hashMid(word(0), word(1), word(2), size > 24 ? word(3) : 0, size);
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ size;
    std::size_t i = 0;
    for (; 8 * (i + 1) <= size; ++i) {
        h = (h ^ word(i)) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    const std::uint64_t tail = 8 * i == size ? 0 : word(i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
}

std::uint64_t wordOf(std::string_view key, std::size_t i) {
    std::uint64_t w = 0;
    std::memcpy(&w, key.data() + 8 * i, std::min<std::size_t>(8, key.size() - 8 * i));
    return w;
}

std::uint64_t hashKey(std::string_view key) {
    return hashWords(key.size(), [&](std::size_t i) { return wordOf(key, i); });
}

} // namespace

void DomainList::add(std::string_view line) {
    ++m_count;
    m_keys.push_back(DomainKey(line.substr(0, std::min(line.size(), kMaxDomainListLine))));
}

void DomainList::buildTable() {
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
    m_keyWords.assign(4, 0);
    m_keyWordStart.assign(1, 0);
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        const std::string& key = m_keys[k];
        m_keyWordStart.push_back(m_keyWords.size());
        for (std::size_t i = 0; 8 * i < key.size(); ++i)
            m_keyWords.push_back(wordOf(key, i));
        // At least four words each, so that keys up to 32 bytes compare as four.
        while (m_keyWords.size() - m_keyWordStart.back() < 4)
            m_keyWords.push_back(0);
        const std::uint64_t hash = hashKey(key);
        std::size_t slot = static_cast<std::size_t>(hash >> m_shift);
        while (m_slots[slot].key != 0)
            slot = (slot + 1) & (capacity - 1);
        const std::uint64_t* words = m_keyWords.data() + m_keyWordStart.back();
        m_slots[slot] = Slot{hash, words[0], words[1], static_cast<std::uint32_t>(k + 1),
                             static_cast<std::uint32_t>(key.size())};
    }
}

bool DomainList::contains(std::string_view domain, std::string& scratch) const {
    DomainKey(domain, scratch);
    return containsKey(scratch);
}

bool DomainList::containsKey(std::string_view key) const {
    return find(key.size(), hashKey(key), [&](std::size_t i) { return wordOf(key, i); });
}

bool DomainList::containsKeyWords(const std::uint64_t* words, std::size_t size) const {
    if (size <= 16)
        return containsShortKey(words[0], size > 8 ? words[1] : 0, size);
    if (size <= 32)
        return containsMidKey(words[0], words[1], words[2], size > 24 ? words[3] : 0, size);
    return find(size, hashWords(size, [&](std::size_t i) { return words[i]; }),
                [&](std::size_t i) { return words[i]; });
}

bool DomainList::containsShortKey(std::uint64_t w0, std::uint64_t w1, std::size_t size) const {
    const std::uint64_t hash = hashShort(w0, w1, size);
    const std::size_t mask = m_slots.size() - 1;
    // A key of up to 16 bytes is its size and two words. Whether it is found
    // is left as a value: a branch on it, or on whether the slot is free,
    // would be mispredicted line by line, while a slot that is neither it
    // nor free is rare in a sparse table. So the one branch is on the
    // smaller of "how it differs" and the slot's key, zero when either is.
    for (std::size_t slot = static_cast<std::size_t>(hash >> m_shift);; slot = (slot + 1) & mask) {
        const Slot& s = m_slots[slot];
        const std::uint64_t differs = (s.w0 ^ w0) | (s.w1 ^ w1) | (s.size ^ size);
        if (std::min<std::uint64_t>(differs, s.key) == 0)
            return differs == 0;
    }
}

bool DomainList::containsMidKey(std::uint64_t w0, std::uint64_t w1, std::uint64_t w2,
                                std::uint64_t w3, std::size_t size) const {
    const std::uint64_t hash = hashMid(w0, w1, w2, w3, size);
    const std::size_t mask = m_slots.size() - 1;
    // As for short keys, one branch a probe, on the smaller of how the slot
    // differs and its key; then one more, nearly always taken, that tells a
    // free slot or the key from another key of the same hash.
    for (std::size_t slot = static_cast<std::size_t>(hash >> m_shift);; slot = (slot + 1) & mask) {
        const Slot& s = m_slots[slot];
        const std::uint64_t differs = (s.hash ^ hash) | (s.size ^ size);
        if (std::min<std::uint64_t>(differs, s.key) != 0)
            continue;
        const std::uint64_t* k = m_keyWords.data() + m_keyWordStart[s.key];
        const std::uint64_t wordsDiffer = (k[0] ^ w0) | (k[1] ^ w1) | (k[2] ^ w2) | (k[3] ^ w3);
        if (std::min<std::uint64_t>(s.key, wordsDiffer) == 0)
            return s.key != 0;
    }
}

template <class Word> bool DomainList::find(std::size_t size, std::uint64_t hash, Word word) const {
    const std::size_t mask = m_slots.size() - 1;
    // The whole hash is kept, so that keys are compared only when it matches.
    for (std::size_t slot = static_cast<std::size_t>(hash >> m_shift);; slot = (slot + 1) & mask) {
        const Slot& s = m_slots[slot];
        if (s.key == 0)
            return false;
        if (s.hash == hash && s.size == size) {
            const std::uint64_t* keyWords = m_keyWords.data() + m_keyWordStart[s.key];
            std::size_t i = 0;
            while (8 * i < size && keyWords[i] == word(i))
                ++i;
            if (8 * i >= size)
                return true;
        }
    }
}

namespace {

#if defined(__SSE2__)
// A vector's low and high eight bytes as numbers.
std::uint64_t LowWord(__m128i v) { return static_cast<std::uint64_t>(_mm_cvtsi128_si64(v)); }
std::uint64_t HighWord(__m128i v) { return LowWord(_mm_unpackhi_epi64(v, v)); }

// The sixteen bytes at d lowered, with all but the first k (0 to 16)
// cleared: a key's words, straight from the line.
__m128i LoweredFirst(const char* d, std::size_t k) {
    // Sixteen bytes from here + 16 - k keep the first k bytes, with an and.
    alignas(16) static constexpr unsigned char kFirstBytes[32] = {
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
        0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    return _mm_and_si128(LowerAscii16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(d))),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstBytes + 16 - k)));
}
#endif

// The verdict of the common line, in one pass over at most 64 bytes: its "@"
// found and whether its domain is ASCII. Such a domain is shorter than the
// 255-byte cut. Returns false for the other lines.
[[gnu::always_inline]] inline bool QuickVerdict(std::string_view line, const DomainList& domains,
                                                FilterVerdict& v) {
    const std::size_t n = line.size();
#if defined(__SSE2__)
    if (n != 0 && n <= 64) {
        const __m128i at = _mm_set1_epi8('@');
        std::uint64_t ats = 0, high = 0;
        // Always 32 bytes, or 64: a loop over the line's own length would
        // be mispredicted from line to line.
        auto scan = [&](std::size_t i) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
            ats |= BitsOf(_mm_cmpeq_epi8(v, at)) << i;
            high |= BitsOf(v) << i;
        };
        scan(0);
        scan(16);
        if (n > 32) {
            scan(32);
            scan(48);
        }
        const std::uint64_t valid = FirstBits(n);
        ats &= valid;
        high &= valid;
        const std::size_t start = ats == 0 ? 0 : static_cast<std::size_t>(__builtin_ctzll(ats)) + 1;
        if (start == 64 || (high >> start) == 0) {
            // An ASCII domain: its compared form is its bytes lowered, taken
            // as numbers straight from the line; most take two.
            const std::size_t size = n - start;
            const char* d = line.data() + start;
            if (size <= 16) {
                const __m128i key = LoweredFirst(d, size);
                v = {domains.containsShortKey(LowWord(key), HighWord(key), size), ats == 0, line};
                return true;
            }
            if (size <= 32) {
                const __m128i lo = LoweredFirst(d, 16);
                const __m128i hi = LoweredFirst(d + 16, size - 16);
                v = {domains.containsMidKey(LowWord(lo), HighWord(lo), LowWord(hi), HighWord(hi), size),
                     ats == 0, line};
                return true;
            }
            auto bytes = [](std::size_t k) { // a mask of the first k (1 to 8) bytes
                return k >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * k)) - 1;
            };
            std::uint64_t words[8];
            for (std::size_t i = 0; 8 * i < size; ++i) {
                std::uint64_t w;
                std::memcpy(&w, d + 8 * i, 8);
                words[i] = LowerAsciiWord(w);
            }
            words[(size - 1) / 8] &= bytes(size - 8 * ((size - 1) / 8));
            v = {domains.containsKeyWords(words, size), ats == 0, line};
            return true;
        }
    }
#endif
    return false;
}

[[gnu::noinline]] FilterVerdict GeneralVerdict(std::string_view line, const DomainList& domains,
                                               std::string& scratch) {
    const FilterEntry e = FormFilterEntry(line);
    // The entry is the line's first bytes, or "@" and the domain.
    const std::string_view shown =
        e.hasAt ? line.substr(0, e.localPart.size() + 1 + e.domain.size()) : e.domain;
    return {domains.contains(e.domain, scratch), !e.hasAt, shown};
}

} // namespace

FilterVerdict FilterLine(std::string_view line, const DomainList& domains, std::string& scratch) {
    FilterVerdict v;
    if (QuickVerdict(line, domains, v))
        return v;
    return GeneralVerdict(line, domains, scratch);
}

bool FilterText(std::string_view text, const DomainList& domains, LineOutputs& outputs) {
    std::string scratch;
    return SplitLines(
        text, [&](std::string_view line) __attribute__((always_inline)) {
            ++outputs.lines;
            FilterVerdict v;
            if (!QuickVerdict(line, domains, v))
                v = GeneralVerdict(line, domains, scratch);
            ByteBuffer& list = outputs.list[v.found ? 0 : 1];
            const std::size_t size = (v.atFirst ? 1 : 0) + v.shown.size();
            char* out = list.tail(size + 1);
            out[0] = '@';
            // shown lies within the text, which slack follows.
            if (v.shown.size() <= 64)
                CopyInPieces(out + size - v.shown.size(), v.shown.data(), v.shown.size());
            else
                std::memcpy(out + size - v.shown.size(), v.shown.data(), v.shown.size());
            out[size] = '\n';
            list.commit(size + 1);
            ++outputs.count[v.found ? 0 : 1];
        });
}

void AppendFiltered(const ByteList& lines, const DomainList& domains, ResultViews& views) {
    std::string entry, scratch;
    const std::size_t n = lines.size();
    for (std::size_t i = 0; i < n; ++i) {
        const FilterVerdict v = FilterLine(lines[i], domains, scratch);
        std::string_view shown = v.shown;
        if (v.atFirst) {
            entry.assign(1, '@');
            entry.append(shown);
            shown = entry;
        }
        views.append(v.found ? ResultView::Meets : ResultView::Fails, shown);
    }
}

ViewCounts FilterMainstream(const ByteList& lines, const DomainList& domains, ResultViews& views) {
    views.clearBoth();
    // An entry is at most a byte longer than its line.
    views.reserve(lines.size(), lines.byteSize() + lines.size());
    AppendFiltered(lines, domains, views);
    return views.counts();
}

} // namespace quorvel
