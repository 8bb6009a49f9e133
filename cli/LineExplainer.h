#pragma once
// Each line of a batch explained: its entry as the command makes it, what
// the rules changed, why it fails and what was perhaps meant. For --report
// and --stats; without them the batch tool never comes here.

#include <optional>
#include <string>
#include <string_view>

#include "Batch.h"
#include "CorrectAddress.h"
#include "DomainSuggestion.h"
#include "MainstreamFilter.h"

namespace quorvel::cli {

class LineExplainer {
public:
    /// domains: the filter's list, or null to correct with lists.
    /// suggester: the common domains that suggestions come from. rows:
    /// whether report rows are wanted, or only the tally.
    LineExplainer(SuffixLists lists, const DomainList* domains, const DomainSuggester& suggester,
                  bool rows);

    /// Works through the batch's text as the command does, and explains
    /// every line. Returns false when a zero byte ended the text.
    bool process(Batch& batch) const;

private:
    SuffixLists m_lists;
    const DomainList* m_domains;
    const DomainSuggester& m_suggester;
    bool m_rows;
};

} // namespace quorvel::cli
