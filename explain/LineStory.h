#pragma once
// One line's story under either command: its entry, its verdict, what the
// rules changed, why it fails, and the address perhaps meant. The batch
// tool's report and the window's tooltips tell the same story.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ByteBuffer.h"
#include "Changes.h"
#include "CorrectAddress.h"
#include "DomainSuggestion.h"
#include "MainstreamFilter.h"
#include "Options.h"

namespace quorvel {

struct LineStory {
    std::string_view shown; ///< the entry, as the command shows it
    bool meets = false;
    Changes changes;
    std::string_view suggestion; ///< empty: none
};

/// Tells lines' stories one after the other: with the options a line may
/// make several entries, each with its own story. A story's texts stay valid
/// until the next line; one teller per thread.
class LineTeller {
public:
    /// Under "校正分离" with these suffix lists.
    LineTeller(SuffixLists lists, const DomainSuggester& suggester, options::Options options = {})
        : m_corrector(std::in_place, lists), m_suggester(suggester), m_options(options),
          m_preparer(options.line, lists.page) {}
    /// Under "筛选主流" with this domain list, which must outlive the teller.
    LineTeller(const DomainList& domains, const DomainSuggester& suggester,
               options::Options options = {})
        : m_domains(&domains), m_suggester(suggester), m_options(options),
          m_preparer(options.line, domains.page()) {}

    /// The story of the line's first entry (its only one without options).
    [[nodiscard]] LineStory tell(std::string_view line) { return tellEntries(line).front(); }
    /// The stories of all the line's entries, in order: at least one.
    [[nodiscard]] std::span<const LineStory> tellEntries(std::string_view line);

private:
    [[nodiscard]] LineStory tellEntry(const options::PreparedEntry& entry);
    [[nodiscard]] std::string_view suggest(std::string_view local, std::string_view domain);

    std::optional<Corrector> m_corrector;  // for "校正分离"
    const DomainList* m_domains = nullptr; // for "筛选主流"
    const DomainSuggester& m_suggester;
    LookupScratch m_scratch;
    options::Options m_options;
    options::LinePreparer m_preparer;
    std::string m_shown, m_suggestion;
    ByteBuffer m_line; // the line, followed by the slack the one pass reads
    // A line's stories; when there are several, their texts are kept in
    // m_texts, each at an offset until all are made.
    std::vector<LineStory> m_stories = std::vector<LineStory>(1);
    std::string m_texts;
    std::vector<std::size_t> m_offsets;
    // Lists repeat their domains: recent domains' suggestions, by a hash of
    // their bytes.
    struct Remembered {
        std::string domain;
        std::optional<std::string_view> listed;
        bool used = false;
    };
    std::array<Remembered, 1024> m_remembered;
};

} // namespace quorvel
