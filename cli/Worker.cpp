#include "Worker.h"

#include <algorithm>

#include "Report.h"

namespace quorvel::cli {

Worker::Worker(const Command& command, bool explains, bool rows, unsigned threads)
    : m_explains(explains), m_rows(rows) {
    for (unsigned i = 0; i < std::max(1u, threads); ++i)
        m_workers.push_back(std::make_unique<Command::Worker>(command));
}

void Worker::process(Batch& batch, unsigned thread) const {
    // Entries are at most a byte longer than their lines. Rounded up, so
    // that blocks cut a few bytes apart ask for the same room: a reused
    // batch then never trades its buffer for a slightly larger one,
    // whose fresh pages would each cost a page fault.
    constexpr std::size_t kRoomStep = std::size_t{1} << 16;
    const std::size_t want = batch.text.size() + batch.text.size() / 8;
    batch.out.list(ResultView::Meets).reserve((want + kRoomStep - 1) / kRoomStep * kRoomStep);
    Command::Worker& worker = *m_workers[thread];
    if (!m_explains) {
        batch.textEnded = !worker.run(batch.text, batch.out);
        return;
    }
    // Each line explained: for --report and --stats.
    Explained& explained = batch.explained;
    batch.textEnded = !worker.explain(
        batch.text, batch.out,
        [&](std::string_view line, const LineStory& story, std::size_t entry) {
            story.changes.forEach(
                [&](Change change) { ++explained.tally[static_cast<std::size_t>(change)]; });
            if (!story.suggestion.empty())
                ++explained.tally[kChangeCount];
            if (m_rows) {
                const ReportRow row =
                    ReportRowOf(0, entry == 0 ? line : RepeatedOriginal(line), story);
                char* to = explained.rows.tail(ReportFieldsBound(row));
                explained.rows.commit(static_cast<std::size_t>(WriteReportFields(to, row) - to));
                // A line's later entries share its number.
                explained.rowEnds.push_back(std::uint64_t{explained.rows.size()} |
                                            (entry != 0 ? kSameLine : 0));
            }
        });
}

} // namespace quorvel::cli
