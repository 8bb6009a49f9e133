#include "LineExplainer.h"

#include <cstring>

#include "LineSplitter.h"
#include "LineStory.h"
#include "Report.h"

namespace quorvel::cli {

LineExplainer::LineExplainer(SuffixLists lists, const DomainList* domains,
                             const DomainSuggester& suggester, bool rows)
    : m_lists(lists), m_domains(domains), m_suggester(suggester), m_rows(rows) {}

bool LineExplainer::process(Batch& batch) const {
    LookupScratch scratch;
    std::optional<Corrector> corrector;
    if (!m_domains)
        corrector.emplace(m_lists);
    LineOutputs& out = batch.out;
    Explained& explained = batch.explained;
    return SplitLines(batch.text, [&](std::string_view line) {
        const LineStory story = m_domains ? TellFiltered(line, *m_domains, m_suggester, scratch)
                                          : TellCorrected(line, m_lists, *corrector, m_suggester);
        ++out.lines;
        const int view = story.meets ? 0 : 1;
        char* to = out.list[view].tail(story.shown.size() + 1);
        std::memcpy(to, story.shown.data(), story.shown.size());
        to[story.shown.size()] = '\n';
        out.list[view].commit(story.shown.size() + 1);
        ++out.count[view];

        story.changes.forEach(
            [&](Change change) { ++explained.tally[static_cast<std::size_t>(change)]; });
        if (!story.suggestion.empty())
            ++explained.tally[kChangeCount];
        if (m_rows) {
            AppendReportFields(explained.rows, {0, line, story.shown, story.meets, story.changes,
                                                story.suggestion});
            explained.rowEnds.push_back(static_cast<std::uint32_t>(explained.rows.size()));
        }
    });
}

} // namespace quorvel::cli
