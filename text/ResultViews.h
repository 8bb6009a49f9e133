#pragma once
// What the commands change: the two result views. The window implements it
// over its list views; what the counts mean to a user is the caller's
// business.

#include <cstdint>
#include <string_view>

namespace quorvel {

enum class ResultView { Meets = 1, Fails = 2 };

/// How many entries a command left in each view.
struct ViewCounts {
    std::uint64_t meets = 0;
    std::uint64_t fails = 0;
    friend bool operator==(const ViewCounts&, const ViewCounts&) = default;
};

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

    [[nodiscard]] ViewCounts counts() const {
        return {itemCount(ResultView::Meets), itemCount(ResultView::Fails)};
    }
};

} // namespace quorvel
