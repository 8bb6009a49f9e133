#pragma once
// A command's rules with the options around them, for the one driver
// (text/Entries.h): each line goes through the line preparer (fold, extract,
// join dots), each of its entries through the rules, and with --strict each
// entry that meets the conditions through the strict check. Made only when
// an option is on, so that the loops without options are the plain rules'.

#include <cstring>
#include <string_view>
#include <type_traits>

#include "ByteBuffer.h"
#include "CorrectAddress.h"
#include "Entries.h"
#include "FilterRules.h"
#include "LinePreparer.h"
#include "LineScan.h"
#include "StrictCheck.h"
#include "StrictLook.h"

namespace quorvel {

/// 校正分离's rules, one entry per line.
struct CorrectEntryRules {
    Corrector& corrector;
    std::string_view operator()(std::string_view line, char* room, bool& meets) {
        return corrector.correctInto(line, room, meets);
    }
};

// 筛选主流's rules are the plain loops' own FilterRules, inlined here too.

// Whether every ASCII domain that 筛选主流's rules find is a host name.
template <class Rules> bool ListedAreHostNames(const Rules& rules) {
    if constexpr (std::is_same_v<Rules, FilterRules>)
        return rules.domains.asciiKeysAreHostNames();
    else
        return false;
}

/// Rules, with the options around them; several entries a line.
template <class Rules> struct WithOptions {
    static constexpr bool kEntriesOfLine = true;

    Rules rules;
    options::LinePreparer& preparer;
    bool strict;
    ByteBuffer room{};
    options::StrictChecker checker{preparer.page()};
    bool joinDots = preparer.options().joinDots;
    bool changesLines = preparer.options().any();
    bool listedAreHosts = ListedAreHostNames(rules);

    template <class Put>
    __attribute__((always_inline)) void entries(std::string_view line, Put&& put) {
        if constexpr (std::is_same_v<Rules, FilterRules>) {
            if (line.size() <= 64 && plainFilterEntry(line, put))
                return;
        } else {
            if (line.size() <= 64 && quiet(line)) {
                entry(line, put);
                return;
            }
        }
        otherEntries(line, put);
    }

private:
    template <class Put> [[gnu::noinline]] void otherEntries(std::string_view line, Put& put) {
        // Most lines are left as they are and go to the rules as
        // themselves: a one-entry span of each cost a stalled load a line.
        if (preparer.leavesAlone(line)) {
            entry(line, put);
            return;
        }
        for (const options::PreparedEntry& e : preparer.prepareChanging(line))
            entry(e.text, put);
    }

    // Whether a line of at most 64 bytes is one that the preparer leaves as
    // it is because it holds QuietBytes only (and no run of dots, when
    // those are joined): one look at one block, inline.
    __attribute__((always_inline)) bool quiet(std::string_view line) const {
        if (!changesLines)
            return true;
        const std::size_t n = line.size();
        return WithBlockOf(
            line.data(), n, [&](const auto& b) __attribute__((always_inline)) {
                return quietIn(b, FirstBits(n));
            });
    }
    // The same of the bytes of block b that all flags.
    template <class Block>
    __attribute__((always_inline)) bool quietIn(const Block& b, std::uint64_t all) const {
        if ((all & ~options::detail::QuietBytes{}(b)) != 0)
            return false;
        const std::uint64_t dots = joinDots ? b.equal('.') & all : 0;
        return (dots & dots << 1) == 0;
    }

    // 筛选主流 of a line of at most 64 bytes of QuietBytes only, as nearly
    // every address is, from one block: no option but joining dots changes
    // such a line, and its verdict and strict check read the same block.
    // False for other lines.
    template <class Put>
    __attribute__((always_inline)) bool plainFilterEntry(std::string_view line, Put& put) {
        const char* p = line.data();
        const std::size_t n = line.size();
        return WithBlockOf(
            p, n, [&](const auto& b) __attribute__((always_inline)) {
                const std::uint64_t all = FirstBits(n);
                if (!quietIn(b, all))
                    return false;
                const std::uint64_t ats = b.equal('@') & all;
                FilterVerdict v;
                // An ASCII domain: the verdict is always made here.
                (void)detail::VerdictOfMasks(line, ats, 0, rules.domains, v);
                bool meets = v.found;
                if (strict && listedAreHosts) {
                    // The domain of an entry that meets is a host name: the
                    // local part decides, and it holds only bytes a local part
                    // may (quiet bytes before the first "@"). It must not be
                    // empty, nor have a '.' first, last or after another.
                    const std::uint64_t local = (ats & -ats) - 1; // ~0 without an "@"
                    const std::uint64_t dots = b.equal('.') & local;
                    const std::uint64_t last = local & ~(local >> 1);
                    meets = meets & ((ats & 1) == 0) & (ats != 0) &
                            ((dots & (dots << 1 | 1 | last)) == 0);
                } else if (strict) {
                    // Without an "@" the entry is "@" and the line: local-empty,
                    // as the look says of a line with none. Looked at whether the
                    // entry meets or not: a branch on the verdict would be
                    // mispredicted, the look's own branches rarely are.
                    const options::detail::Look look = options::detail::LookStrict(
                        options::detail::AddressMasks::of(b, n), p, n, preparer.page());
                    if (look == options::detail::Look::Unsure) [[unlikely]]
                        meets = meets && !checker.fails(line);
                    else
                        meets = meets & (look == options::detail::Look::Passes);
                }
                put(meets ? ResultView::Meets : ResultView::Fails, rules.entryOf(v));
                return true;
            });
    }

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
        if (strict && meets && options::detail::FailsStrict(checker, shown))
            meets = false;
        put(meets ? ResultView::Meets : ResultView::Fails, shown);
    }
};

} // namespace quorvel
