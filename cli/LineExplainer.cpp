/*
 * Turns a batch's text into result entries plus the reasons behind them. Each line is told as a
 * story by the calling thread's own teller, and the entry goes to the list for meeting or failing
 * lines. The same story then feeds the tally and, when wanted, a report row, so the three agree.
 */
#include "LineExplainer.h"

#include <algorithm>
#include <cstring>

#include "LineSplitter.h"
#include "Report.h"

namespace quorvel::cli {

LineExplainer::LineExplainer(SuffixLists lists, const DomainList* domains,
                             const DomainSuggester& suggester, bool rows, unsigned threads)
    : m_rows(rows) {
    // Zero threads still makes one teller, so thread 0 has one to use.
    for (unsigned i = 0; i < std::max(1u, threads); ++i)
        m_tellers.push_back(domains ? std::make_unique<LineTeller>(*domains, suggester)
                                    : std::make_unique<LineTeller>(lists, suggester));
}

bool LineExplainer::process(Batch& batch, unsigned thread) const {
    LineTeller& teller = *m_tellers[thread];
    LineOutputs& out = batch.out;
    Explained& explained = batch.explained;
    return SplitLines(batch.text, [&](std::string_view line) {
        const LineStory story = teller.tell(line);
        ++out.lines;
        const int view = story.meets ? 0 : 1;
        char* to = out.list[view].tail(story.shown.size() + 1);
        std::memcpy(to, story.shown.data(), story.shown.size());
        to[story.shown.size()] = '\n';
        out.list[view].commit(story.shown.size() + 1);
        ++out.count[view];

        story.changes.forEach(
            [&](Change change) { ++explained.tally[static_cast<std::size_t>(change)]; });
        // The slot after the last change, index 20, counts lines with a suggestion.
        if (!story.suggestion.empty())
            ++explained.tally[kChangeCount];
        if (m_rows) {
            const ReportRow row{0, line, story.shown, story.meets, story.changes, story.suggestion};
            // Room is taken for the longest possible row, but only the bytes written are
            // committed.
            char* to = explained.rows.tail(ReportFieldsBound(row));
            explained.rows.commit(static_cast<std::size_t>(WriteReportFields(to, row) - to));
            explained.rowEnds.push_back(static_cast<std::uint32_t>(explained.rows.size()));
        }
    });
}

} // namespace quorvel::cli
