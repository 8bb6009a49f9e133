#pragma once
// The command as a value: which of the two commands runs, with what lists,
// over which kind of bytes. Both front ends build one from their inputs and
// hand it to the same driver, so that what a command implies (its rules, its
// entries, when two entries repeat one another, its story) is said here once.

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ByteList.h"
#include "CorrectAddress.h"
#include "Deduplicate.h"
#include "DomainSuggestion.h"
#include "Entries.h"
#include "LineStory.h"
#include "MainstreamFilter.h"
#include "Options.h"
#include "ResultViews.h"

namespace quorvel {

/// "校正分离": every line repaired, then sorted by the conditions.
struct Correct {
    std::string two, three, four; ///< the suffix lists
};
/// "筛选主流": every line as it is, sorted by whether its domain is common.
struct Filter {};

class Command {
public:
    /// domains: the common domains, which the filter looks up and which
    /// suggestions come from. page: how the list's bytes form characters.
    /// options: the steps around the rules (选项, --fold-width ...), all off
    /// by default.
    Command(std::variant<Correct, Filter> what, std::vector<std::string> domains, CodePage page,
            options::Options options = {});
    Command(const Command&) = delete; // its lookup and suggester point into it
    Command& operator=(const Command&) = delete;

    [[nodiscard]] bool filters() const { return std::holds_alternative<Filter>(m_what); }
    [[nodiscard]] CodePage page() const { return m_page; }
    [[nodiscard]] const options::Options& options() const { return m_options; }
    /// When two entries repeat one another (去除重复项, --unique): the
    /// filter finds domains without regard to case, and its entries repeat
    /// one another in the same way.
    [[nodiscard]] EntryComparison comparison() const;

    /// The whole command over lines: clears both views, appends each line's
    /// entries (one, unless an option takes several out of a line) in
    /// order, each with its line's index, and returns the views' counts.
    ViewCounts run(const ByteList& lines, ResultViews& views) const;

    /// What one thread needs to run the command: a corrector's remembered
    /// answers, a lookup's scratch, a teller's buffers. The command must
    /// outlive it.
    class Worker {
    public:
        explicit Worker(const Command& command);
        /// The command over a whole text (see EntriesOfText). Returns false
        /// when a zero byte ended the text.
        bool run(std::string_view text, LineOutputs& outputs);
        /// The same, telling each entry's story to told(line, story, entry)
        /// as well, entry counting a line's entries from 0.
        template <class Told>
        bool explain(std::string_view text, LineOutputs& outputs, Told&& told);
        /// The story of one line's first entry; its texts stay valid until
        /// the next call.
        [[nodiscard]] LineStory tell(std::string_view line) { return teller().tell(line); }
        /// The stories of all of one line's entries, in order.
        [[nodiscard]] std::span<const LineStory> tellEntries(std::string_view line) {
            return teller().tellEntries(line);
        }

    private:
        LineTeller& teller();
        bool runWithOptions(std::string_view text, LineOutputs& outputs);

        const Command& m_command;
        std::optional<Corrector> m_corrector;
        LookupScratch m_scratch;
        std::unique_ptr<LineTeller> m_teller;
        std::optional<options::LinePreparer> m_preparer; // with an option on
    };

private:
    [[nodiscard]] SuffixLists lists() const;

    std::variant<Correct, Filter> m_what;
    std::vector<std::string> m_domainLines;
    CodePage m_page;
    options::Options m_options;
    std::optional<DomainList> m_domains; // for the filter
    // Made when a line's story is first told: few runs need it, and a long
    // list of domains takes a while.
    [[nodiscard]] const DomainSuggester& suggester() const;
    mutable std::once_flag m_suggesterMade;
    mutable std::optional<DomainSuggester> m_suggester;
};

namespace detail {
// Each line's entries told and put, for a run with options.
template <class Told> struct ToldEntries {
    static constexpr bool kEntriesOfLine = true;
    LineTeller& teller;
    Told& told;
    ByteBuffer shown{};
    template <class Put> void entries(std::string_view line, Put&& put) {
        std::size_t entry = 0;
        for (const LineStory& story : teller.tellEntries(line)) {
            told(line, story, entry++);
            // The driver reads past an entry's end, and a story's texts have
            // no slack after them.
            shown.clear();
            shown.append(story.shown);
            put(story.meets ? ResultView::Meets : ResultView::Fails, shown.view());
        }
    }
};
} // namespace detail

template <class Told>
bool Command::Worker::explain(std::string_view text, LineOutputs& outputs, Told&& told) {
    LineTeller& t = teller();
    if (m_command.options().any())
        return EntriesOfText(text, detail::ToldEntries<Told>{t, told}, outputs);
    return EntriesOfText(
        text,
        [&](std::string_view line, char* room, bool& meets) {
            const LineStory story = t.tell(line);
            told(line, story, std::size_t{0});
            meets = story.meets;
            std::memcpy(room, story.shown.data(), story.shown.size());
            return std::string_view(room, story.shown.size());
        },
        outputs);
}

} // namespace quorvel
