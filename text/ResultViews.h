#pragma once
// What the commands change: the two result views and the status panels. The
// window implements it over its list views and status bar, the batch tool
// over its output files.

#include <cstdint>
#include <string_view>

#include "Text.h"

namespace quorvel {

enum class ResultView { Meets = 1, Fails = 2 };

/// Status panels that the commands write.
namespace panel {
inline constexpr int LineCount = 1;
inline constexpr int MeetsCount = 3;
inline constexpr int FailsCount = 5;
inline constexpr int Summary = 6;
} // namespace panel

class ResultViews {
public:
    virtual ~ResultViews() = default;
    /// Empties the view of entries that meet the conditions, then the other.
    virtual void clearBoth() = 0;
    /// A hint before a command's entries: either view may receive up to
    /// entries entries of bytes bytes in all. Room reserved but not used
    /// costs address space only, not memory, where pages are given on first
    /// touch.
    virtual void reserve(std::uint64_t entries, std::uint64_t bytes) {
        (void)entries;
        (void)bytes;
    }
    /// Adds one entry at the end of a view.
    virtual void append(ResultView view, std::string_view entry) = 0;
    [[nodiscard]] virtual std::uint64_t itemCount(ResultView view) const = 0;
    /// Replaces a status panel's whole text; the empty text empties it.
    virtual void setPanelText(int panel, std::string_view text) = 0;
};

/// Shows a count in a status panel.
inline void ShowCount(ResultViews& views, int panel, std::uint64_t count) {
    views.setPanelText(panel, TextFromInt(static_cast<std::int64_t>(count)));
}

} // namespace quorvel
