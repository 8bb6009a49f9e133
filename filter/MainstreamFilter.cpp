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

// A quick hash of a short key, eight bytes at a time.
std::uint64_t hashKey(std::string_view key) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size();
    std::size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, key.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, key.data() + i, key.size() - i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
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
    while (capacity < 2 * m_keys.size()) {
        capacity *= 2;
        ++bits;
    }
    m_slots.assign(capacity, 0);
    m_shift = 64 - bits;
    for (std::size_t k = 0; k < m_keys.size(); ++k) {
        std::size_t slot = static_cast<std::size_t>(hashKey(m_keys[k]) >> m_shift);
        while (m_slots[slot] != 0)
            slot = (slot + 1) & (capacity - 1);
        m_slots[slot] = static_cast<std::uint32_t>(k + 1);
    }
}

bool DomainList::contains(std::string_view domain, std::string& scratch) const {
    DomainKey(domain, scratch);
    return containsKey(scratch);
}

bool DomainList::containsKey(std::string_view key) const {
    if (m_keys.empty())
        return false;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hashKey(key) >> m_shift);;
         slot = (slot + 1) & mask) {
        const std::uint32_t k = m_slots[slot];
        if (k == 0)
            return false;
        if (m_keys[k - 1] == key)
            return true;
    }
}

bool FilterText(const ByteBuffer& text, const DomainList& domains, LineOutputs& outputs) {
    std::string entry, scratch;
    auto add = [&](bool found, std::string_view shown) {
        ByteBuffer& list = outputs.list[found ? 0 : 1];
        char* out = list.tail(shown.size() + 1);
        std::memcpy(out, shown.data(), shown.size());
        out[shown.size()] = '\n';
        list.commit(shown.size() + 1);
        ++outputs.count[found ? 0 : 1];
    };
    return SplitLines(text.view(), [&](std::string_view line) {
        ++outputs.lines;
        const std::size_t n = line.size();
#if defined(__SSE2__)
        // The common line, in one pass over at most 64 bytes: its "@" found
        // and a lowered copy made, which is the domain's compared form when
        // the domain is ASCII. Such a domain is shorter than the 255-byte cut.
        if (n != 0 && n <= 64) {
            alignas(16) char lowered[64];
            const __m128i at = _mm_set1_epi8('@');
            const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
            const __m128i below = _mm_set1_epi8(static_cast<char>(-128 + 26));
            const __m128i bit = _mm_set1_epi8(0x20);
            std::uint64_t ats = 0, high = 0;
            for (std::size_t i = 0; i < n; i += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
                const __m128i upper = _mm_cmplt_epi8(_mm_add_epi8(v, shift), below);
                _mm_store_si128(reinterpret_cast<__m128i*>(lowered + i),
                                _mm_or_si128(v, _mm_and_si128(upper, bit)));
                ats |= static_cast<std::uint64_t>(
                           static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, at))))
                       << i;
                high |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v))) << i;
            }
            const std::uint64_t valid = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
            ats &= valid;
            high &= valid;
            const std::size_t start = ats == 0 ? 0 : static_cast<std::size_t>(__builtin_ctzll(ats)) + 1;
            if (start == 64 || (high >> start) == 0) {
                const bool found = domains.containsKey(std::string_view(lowered + start, n - start));
                if (ats != 0) {
                    add(found, line);
                } else {
                    entry.assign(1, '@');
                    entry.append(line);
                    add(found, entry);
                }
                return;
            }
        }
#endif
        const FilterEntry e = FormFilterEntry(line);
        std::string_view shown;
        if (e.hasAt) {
            shown = line.substr(0, e.localPart.size() + 1 + e.domain.size());
        } else {
            entry.assign(e.localPart);
            entry.push_back('@');
            entry.append(e.domain);
            shown = entry;
        }
        add(domains.contains(e.domain, scratch), shown);
    });
}

void AppendFiltered(const ByteList& lines, const DomainList& domains, ResultViews& views) {
    std::string entry, scratch;
    const std::size_t n = lines.size();
    for (std::size_t i = 0; i < n; ++i)
        AppendFilteredLine(lines[i], domains, entry, scratch, views);
}

void FilterMainstream(const ByteList& lines, const DomainList& domains, ResultViews& views) {
    views.clearBoth();
    views.setPanelText(panel::MeetsCount, {});
    views.setPanelText(panel::FailsCount, {});
    AppendFiltered(lines, domains, views);
    ShowCount(views, panel::MeetsCount, views.itemCount(ResultView::Meets));
    ShowCount(views, panel::FailsCount, views.itemCount(ResultView::Fails));
}

} // namespace quorvel
