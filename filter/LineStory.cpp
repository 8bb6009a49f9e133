/*
 * Makes the story of one entry for either command: the text shown, the verdict, the changes and a
 * suggested address. Correcting first takes a quick pass and runs the explaining one only if the
 * entry was altered. Filtering splits the entry and looks its domain up in the list. Both build
 * suggestions from the local part and domain they arrived at, not from the raw line.
 */
#include "LineStory.h"

#include "Report.h"

namespace quorvel {
namespace {

std::string suggest(const DomainSuggester& suggester, std::string_view local,
                    std::string_view domain) {
    const auto listed = suggester.suggest(domain);
    // An empty text stands for no suggestion, whether the domain is listed, near to none or near
    // to several.
    return listed ? SuggestedAddress(local, *listed) : std::string();
}

} // namespace

LineStory TellCorrected(std::string_view line, SuffixLists lists, Corrector& fast,
                        const DomainSuggester& suggester) {
    LineStory story;
    const CorrectedView quick = fast.correct(line);
    if (LeftAsItIs(line, quick.LocalPart, quick.Domain)) {
        // No step changed a byte: only the reasons are left to tell.
        story.shown = line;
        story.meets = quick.Meets;
        if (!story.meets)
            story.changes = FailureReasons(quick.LocalPart, quick.Domain, lists);
        story.suggestion = suggest(suggester, quick.LocalPart, quick.Domain);
        return story;
    }
    // The quick pass yields a result but not the steps behind it, so an altered entry is worked
    // through again from the original line, and all its fields come from this second result.
    const ExplainedAddress explained = ExplainAddress(line, lists);
    const CorrectedAddress& address = explained.address;
    story.shown = SuggestedAddress(address.LocalPart, address.Domain);
    story.meets = address.Meets;
    story.changes = explained.changes;
    story.suggestion = suggest(suggester, address.LocalPart, address.Domain);
    return story;
}

LineStory TellFiltered(std::string_view line, const DomainList& domains,
                       const DomainSuggester& suggester, LookupScratch& scratch) {
    LineStory story;
    const FilterEntry parts = FormFilterEntry(line);
    story.shown = SuggestedAddress(parts.localPart, parts.domain);
    story.meets = IsListed(domains, parts.domain, scratch);
    // An unlisted domain is the sole reason for failing here, so an entry that meets has no
    // changes and no suggestion.
    if (!story.meets) {
        story.changes.add(Change::DomainNotCommon);
        story.suggestion = suggest(suggester, parts.localPart, parts.domain);
    }
    return story;
}

} // namespace quorvel
