#include "LinePreparer.h"

#include "Extract.h"
#include "JoinDots.h"
#include "LineScan.h"
#include "WidthFold.h"

namespace quorvel::options {

namespace {

template <CodePage Page>
bool mayChangeIn(const char* p, std::size_t n, const LineOptions& options) {
    if (options.extract)
        return detail::AnyFlaggedOrDotRun(p, n, detail::MaybeSeparatorOrSpecial<Page>{},
                                          options.joinDots);
    if (options.foldWidth)
        return detail::AnyFlaggedOrDotRun(p, n, detail::SpecialLeads<Page>{}, options.joinDots);
    return detail::AnyFlaggedOrDotRun(p, n, detail::NoBytes{}, true);
}

} // namespace

bool LinePreparer::mayChange(std::string_view line) const {
    // Folding and extraction need a character that folds or separates, or
    // for extraction an ASCII separator; joining needs two dots side by side.
    if (m_page == CodePage::Cp936)
        return mayChangeIn<CodePage::Cp936>(line.data(), line.size(), m_options);
    return mayChangeIn<CodePage::Utf8>(line.data(), line.size(), m_options);
}

std::span<const PreparedEntry> LinePreparer::prepareSlowly(std::string_view line) {
    std::string_view text = line;
    const bool folded = m_options.foldWidth && FoldWidth(line, m_page, m_buffer);
    if (folded)
        text = m_buffer.view();

    m_entries.clear();
    if (m_options.extract && ExtractEntries(text, m_page, m_views)) {
        for (std::string_view v : m_views)
            m_entries.push_back(PreparedEntry{v, folded, true});
    } else {
        m_entries.push_back(PreparedEntry{text, folded});
    }

    if (m_options.joinDots) {
        bool copied = folded; // the entries lie in m_buffer, where they may change
        for (PreparedEntry& e : m_entries) {
            const std::size_t at = FindDotRun(e.text);
            if (at == e.text.size())
                continue;
            if (!copied) {
                // Entries never overlap and only shrink: all of them are
                // moved to one copy of the line and joined there.
                m_buffer.clear();
                m_buffer.append(text);
                for (PreparedEntry& moved : m_entries)
                    moved.text = std::string_view(
                        m_buffer.data() + (moved.text.data() - text.data()), moved.text.size());
                copied = true;
            }
            char* s = m_buffer.data() + (e.text.data() - m_buffer.data());
            e.text = std::string_view(s, at + JoinDots(s + at, e.text.size() - at));
            e.dots = true;
        }
    }
    return m_entries;
}

} // namespace quorvel::options
