#pragma once
// One line's story under either command: its entry, its verdict, what the
// rules changed, why it fails, and the address perhaps meant. The batch
// tool's report and the window's tooltips tell the same story.

#include <string>
#include <string_view>

#include "CorrectAddress.h"
#include "DomainSuggestion.h"
#include "Explanation.h"
#include "MainstreamFilter.h"

namespace quorvel {

struct LineStory {
    std::string shown; ///< the entry, as the command shows it
    bool meets = false;
    Changes changes;
    std::string suggestion; ///< empty: none
};

/// The story under "校正分离". fast is the caller's corrector for lists,
/// which tells the lines that no step changes without the reference steps.
[[nodiscard]] LineStory TellCorrected(std::string_view line, SuffixLists lists, Corrector& fast,
                                      const DomainSuggester& suggester);

/// The story under "筛选主流".
[[nodiscard]] LineStory TellFiltered(std::string_view line, const DomainList& domains,
                                     const DomainSuggester& suggester, LookupScratch& scratch);

} // namespace quorvel
