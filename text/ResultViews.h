#pragma once
// What the commands change: the two result lists, as the window's views
// (ResultViews) or as the bytes of the batch tool's files (LineOutputs).
// What the counts mean to a user is the caller's business.

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ByteBuffer.h"

namespace quorvel {

/// The two lists, by the one name they have everywhere: the entries that
/// meet the conditions (or match), and the others.
enum class ResultView : std::uint8_t { Meets = 0, Fails = 1 };
inline constexpr std::array<ResultView, 2> kResultViews = {ResultView::Meets, ResultView::Fails};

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
    /// Adds one entry, made from the list's line-th line (0-based), at the
    /// end of a view.
    virtual void append(ResultView view, std::string_view entry, std::uint64_t line) = 0;
    [[nodiscard]] virtual std::uint64_t itemCount(ResultView view) const = 0;

    [[nodiscard]] ViewCounts counts() const {
        return {itemCount(ResultView::Meets), itemCount(ResultView::Fails)};
    }
};

/// The two result lists of a command run over a text, as the bytes of
/// their files: each entry followed by LF.
struct LineOutputs {
    std::array<ByteBuffer, 2> lists;
    std::array<std::uint64_t, 2> counts{};
    std::uint64_t lines = 0;

    [[nodiscard]] ByteBuffer& list(ResultView view) { return lists[index(view)]; }
    [[nodiscard]] const ByteBuffer& list(ResultView view) const { return lists[index(view)]; }
    [[nodiscard]] std::uint64_t count(ResultView view) const { return counts[index(view)]; }

    /// Room for an entry of up to size bytes and its LF at the end of a list.
    [[nodiscard]] char* room(ResultView view, std::size_t size) {
        return list(view).tail(size + 1);
    }
    /// Ends the entry of size bytes just written at at, which room(view,
    /// ...) gave, with its LF, and counts it.
    void putWritten(ResultView view, char* at, std::size_t size) {
        at[size] = '\n';
        list(view).commit(size + 1);
        ++counts[index(view)];
    }
    /// Adds an entry at the end of a list.
    void put(ResultView view, std::string_view entry) {
        char* to = room(view, entry.size());
        std::memcpy(to, entry.data(), entry.size());
        putWritten(view, to, entry.size());
    }

    void clear() {
        for (ByteBuffer& list : lists)
            list.clear();
        counts.fill(0);
        lines = 0;
    }

private:
    static constexpr std::size_t index(ResultView view) { return static_cast<std::size_t>(view); }
};

} // namespace quorvel
