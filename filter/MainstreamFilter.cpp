#include "MainstreamFilter.h"

#include <algorithm>
#include <cstring>

#include "DomainKey.h"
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
    if (m_keys.empty())
        return false;
    DomainKey(domain, scratch);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hashKey(scratch) >> m_shift);;
         slot = (slot + 1) & mask) {
        const std::uint32_t k = m_slots[slot];
        if (k == 0)
            return false;
        if (m_keys[k - 1] == scratch)
            return true;
    }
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
