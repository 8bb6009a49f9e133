#pragma once
// The one driver of every command: each line becomes its entry through the
// command's rules and goes to one of the two result lists, over a list of
// lines (the window's views) or over a text (the batch tool's files).
//
// The rules are a template parameter, called as
//     std::string_view rules(std::string_view line, char* room, bool& meets)
// which returns the line's entry (in room, or elsewhere where it already
// stands, followed by kLineSlack readable bytes) and says which list it goes
// to. room has space for line.size() + kEntryRoom bytes, and line is
// followed by kLineSlack readable bytes. Rules that never use room say so
// with a static constexpr bool kUsesRoom = false, and are then given none
// over a text. Rules that make any number of entries of a line (the options,
// which take several addresses out of one line) say so with a static
// constexpr bool kEntriesOfLine = true and are called as
//     void rules.entries(std::string_view line, Put&& put)
// calling put(view, entry) for each, in order; they use no room. Each
// command instantiates the loops once with its rules, so that nothing is
// dispatched per line.

#include <cstring>
#include <string_view>
#include <type_traits>

#include "ByteBuffer.h"
#include "ByteList.h"
#include "LineSplitter.h"
#include "ResultViews.h"

namespace quorvel {

/// The room the rules may use for a line's entry, beyond the line's size.
inline constexpr std::size_t kEntryRoom = 32;

template <class Rules> constexpr bool EntriesOfLine() {
    if constexpr (requires { Rules::kEntriesOfLine; })
        return Rules::kEntriesOfLine;
    else
        return false;
}

template <class Rules> constexpr bool UsesRoom() {
    if constexpr (EntriesOfLine<Rules>())
        return false;
    else if constexpr (requires { Rules::kUsesRoom; })
        return Rules::kUsesRoom;
    else
        return true;
}

/// One line's entries, handed to put(view, entry): one, or with rules that
/// make their own (see above) any number. Steps that run before the rules
/// for every command and checks after an entry's verdict wrap the rules so
/// (command/OptionRules.h does for the options), and the loops stay as they
/// are when none is asked for.
template <class Rules, class Put>
__attribute__((always_inline)) inline void EntryOfLine(std::string_view line, Rules& rules,
                                                       char* room, Put&& put) {
    if constexpr (EntriesOfLine<std::remove_cvref_t<Rules>>()) {
        (void)room;
        rules.entries(line, put);
    } else {
        bool meets = false;
        const std::string_view entry = rules(line, room, meets);
        put(meets ? ResultView::Meets : ResultView::Fails, entry);
    }
}

/// The entry of every line of lines appended to views, in order.
template <class Rules>
void AppendEntries(const ByteList& lines, Rules&& rules, ResultViews& views) {
    ByteBuffer room;
    const std::size_t n = lines.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view line = lines[i];
        EntryOfLine(line, rules, room.tail(line.size() + kEntryRoom),
                    [&](ResultView view, std::string_view entry) { views.append(view, entry, i); });
    }
}

/// A whole command over lines: clears both views, appends one entry per
/// line in order, and returns the views' counts.
template <class Rules>
ViewCounts EntriesOfList(const ByteList& lines, Rules&& rules, ResultViews& views) {
    views.clearBoth();
    // An entry is at most a byte longer than its line.
    views.reserve(lines.size(), lines.byteSize() + lines.size());
    AppendEntries(lines, rules, views);
    return views.counts();
}

/// The command over a whole text, for the batch tool: splits it into lines
/// as SplitLines does and adds every line's entry to outputs, in order.
/// Returns false when a zero byte ended the text. The text must be followed
/// by kLineSlack readable bytes, as a ByteBuffer's is.
template <class Rules>
bool EntriesOfText(std::string_view text, Rules&& rules, LineOutputs& outputs) {
    constexpr bool usesRoom = UsesRoom<std::remove_cvref_t<Rules>>();
    return SplitLines(
        text, [&](std::string_view line) __attribute__((always_inline)) {
            ++outputs.lines;
            // Made where an entry that meets the conditions goes, the common
            // case, and moved when it does not.
            char* room = nullptr;
            if constexpr (usesRoom)
                room = outputs.room(ResultView::Meets, line.size() + kEntryRoom);
            const auto put = [&](ResultView view, std::string_view entry)
                __attribute__((always_inline)) {
                if (usesRoom && view == ResultView::Meets) {
                    // Moved within the room, where slack follows.
                    if (entry.data() != room)
                        CopyInPieces(room, entry.data(), entry.size());
                    outputs.putWritten(ResultView::Meets, room, entry.size());
                    return;
                }
                if (usesRoom)
                    view = ResultView::Fails;
                char* const to = outputs.room(view, entry.size());
                // Entries lie where slack follows them.
                if (entry.size() <= 64)
                    CopyInPieces(to, entry.data(), entry.size());
                else
                    std::memcpy(to, entry.data(), entry.size());
                outputs.putWritten(view, to, entry.size());
            };
            EntryOfLine(line, rules, room, put);
        });
}

} // namespace quorvel
