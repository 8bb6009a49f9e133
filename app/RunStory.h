#pragma once
// What the last command ran with, kept so that its entries can tell their
// story later: the suffix lists or the domain list as they were then, not as
// the user has edited them since.

#include <QString>

#include <memory>
#include <string_view>

#include "Command.h"
#include "ListText.h"

namespace quorvel {

class RunStory {
public:
    /// text: how the list's bytes read.
    RunStory(std::shared_ptr<const Command> command, ListText text)
        : m_command(std::move(command)), m_worker(*m_command), m_text(text) {}

    /// The story of the entry made from an imported line under the command
    /// that ran (a line makes several with some options); its texts stay
    /// valid until the next call.
    [[nodiscard]] LineStory tell(std::string_view line, std::string_view entry) const;
    /// The tooltip of an entry made from line.
    [[nodiscard]] QString toolTip(std::string_view line, std::string_view entry) const;

private:
    std::shared_ptr<const Command> m_command;
    mutable Command::Worker m_worker;
    ListText m_text;
};

/// The Chinese words for a change's code.
[[nodiscard]] QString ChangeName(Change change);

} // namespace quorvel
