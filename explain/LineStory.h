#pragma once
// One line's story under either command: its entry, its verdict, what the
// rules changed, why it fails, and the address perhaps meant. The batch
// tool's report and the window's tooltips tell the same story.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "ByteBuffer.h"
#include "Changes.h"
#include "CorrectAddress.h"
#include "DomainSuggestion.h"
#include "MainstreamFilter.h"

namespace quorvel {

struct LineStory {
    std::string_view shown; ///< the entry, as the command shows it
    bool meets = false;
    Changes changes;
    std::string_view suggestion; ///< empty: none
};

/// Tells lines' stories one after the other. A story's texts stay valid
/// until the next line; one teller per thread.
class LineTeller {
public:
    /// Under "校正分离" with these suffix lists.
    LineTeller(SuffixLists lists, const DomainSuggester& suggester)
        : m_corrector(std::in_place, lists), m_suggester(suggester) {}
    /// Under "筛选主流" with this domain list, which must outlive the teller.
    LineTeller(const DomainList& domains, const DomainSuggester& suggester)
        : m_domains(&domains), m_suggester(suggester) {}

    [[nodiscard]] LineStory tell(std::string_view line);

private:
    [[nodiscard]] std::string_view suggest(std::string_view local, std::string_view domain);

    std::optional<Corrector> m_corrector;  // for "校正分离"
    const DomainList* m_domains = nullptr; // for "筛选主流"
    const DomainSuggester& m_suggester;
    LookupScratch m_scratch;
    std::string m_shown, m_suggestion;
    ByteBuffer m_line; // the line, followed by the slack the one pass reads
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
