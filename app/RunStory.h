#pragma once
// What the last command ran with, kept so that its entries can tell their
// story later: the suffix lists or the domain list as they were then, not as
// the user has edited them since.

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LineStory.h"
#include "ResultViews.h"

namespace quorvel {

class RunStory {
public:
    /// A run of "校正分离" with these suffix lists; domains for suggestions.
    static std::shared_ptr<RunStory> corrected(std::string two, std::string three, std::string four,
                                               std::vector<std::string> domains, CodePage page);
    /// A run of "筛选主流" with these domains.
    static std::shared_ptr<RunStory> filtered(std::vector<std::string> domains, CodePage page);

    /// The story of an imported line under the command that ran; its texts
    /// stay valid until the next call.
    [[nodiscard]] LineStory tell(std::string_view line) const;
    /// The tooltip of an entry made from line.
    [[nodiscard]] QString toolTip(std::string_view line, std::string_view entry) const;

    RunStory(const RunStory&) = delete; // its teller points into it
    RunStory& operator=(const RunStory&) = delete;

private:
    RunStory(std::vector<std::string> domains);

    std::string m_two, m_three, m_four;
    std::vector<std::string> m_domainLines;
    DomainSuggester m_suggester;
    std::optional<DomainList> m_domains; // only for the filter
    mutable std::optional<LineTeller> m_teller;
};

/// The Chinese words for a change's code.
[[nodiscard]] QString ChangeName(Change change);

} // namespace quorvel
