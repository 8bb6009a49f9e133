#pragma once
// A command's rules with the options around them, for the one driver
// (text/Entries.h): each line goes through the line preparer (fold, extract,
// join dots), each of its entries through the rules, and with --strict each
// entry that meets the conditions through the strict check. Made only when
// an option is on, so that the loops without options are the plain rules'.

#include <cstring>
#include <string_view>

#include "ByteBuffer.h"
#include "CorrectAddress.h"
#include "Entries.h"
#include "FilterRules.h"
#include "LinePreparer.h"
#include "StrictCheck.h"

namespace quorvel {

/// 校正分离's rules, one entry per line.
struct CorrectEntryRules {
    Corrector& corrector;
    std::string_view operator()(std::string_view line, char* room, bool& meets) {
        return corrector.correctInto(line, room, meets);
    }
};

// 筛选主流's rules are the plain loops' own FilterRules, inlined here too.

/// Rules, with the options around them; several entries a line.
template <class Rules> struct WithOptions {
    static constexpr bool kEntriesOfLine = true;

    Rules rules;
    options::LinePreparer& preparer;
    bool strict;
    ByteBuffer room{};
    options::StrictChecker checker{preparer.page()};

    template <class Put> void entries(std::string_view line, Put&& put) {
        // Most lines are left as they are and go to the rules as
        // themselves: a one-entry span of each cost a stalled load a line.
        if (preparer.leavesAlone(line)) {
            entry(line, put);
            return;
        }
        for (const options::PreparedEntry& e : preparer.prepareChanging(line))
            entry(e.text, put);
    }

private:
    template <class Put>
    __attribute__((always_inline)) void entry(std::string_view text, Put& put) {
        bool meets = false;
        // Each entry goes to its list before the next is made here.
        char* at = nullptr;
        if constexpr (UsesRoom<Rules>()) {
            room.clear();
            at = room.tail(text.size() + kEntryRoom);
        }
        const std::string_view shown = rules(text, at, meets);
        // An entry that fails already fails; its reasons are the story's.
        if (strict && meets && checker.fails(shown))
            meets = false;
        put(meets ? ResultView::Meets : ResultView::Fails, shown);
    }
};

} // namespace quorvel
