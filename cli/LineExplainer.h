#pragma once
// Each line of a batch explained: its entry as the command makes it, what
// the rules changed, why it fails and what was perhaps meant. For --report
// and --stats; without them the batch tool never comes here.

#include <memory>
#include <vector>

#include "Batch.h"
#include "LineStory.h"

namespace quorvel::cli {

class LineExplainer {
public:
    /// domains: the filter's list, or null to correct with lists.
    /// suggester: the common domains that suggestions come from. rows:
    /// whether report rows are wanted, or only the tally. threads: how many
    /// threads call process at once.
    LineExplainer(SuffixLists lists, const DomainList* domains, const DomainSuggester& suggester,
                  bool rows, unsigned threads);

    /// Works through the batch's text as the command does, and explains
    /// every line. Returns false when a zero byte ended the text.
    bool process(Batch& batch, unsigned thread) const;

private:
    // One a thread, kept with its buffers and remembered answers.
    std::vector<std::unique_ptr<LineTeller>> m_tellers;
    bool m_rows;
};

} // namespace quorvel::cli
