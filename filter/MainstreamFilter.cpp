#include "MainstreamFilter.h"

#include "DomainKey.h"
#include "Text.h"

namespace quorvel {

FilterEntry FormFilterEntry(std::string_view line) {
    std::size_t at = line.find('@');
    if (at == std::string_view::npos)
        return {{}, line.substr(0, std::min(line.size(), kMaxFilterDomain))};
    std::string_view domain = line.substr(at + 1);
    return {line.substr(0, at), domain.substr(0, std::min(domain.size(), kMaxFilterDomain))};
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

void DomainList::add(std::string_view line) {
    ++m_count;
    m_keys.insert(DomainKey(line.substr(0, std::min(line.size(), kMaxDomainListLine))));
}

bool DomainList::contains(std::string_view domain, std::string& scratch) const {
    if (m_keys.empty())
        return false;
    DomainKey(domain, scratch);
    return m_keys.find(scratch) != m_keys.end();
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
