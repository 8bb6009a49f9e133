/*
 * Plugs the address correction into the shared entry drivers: each function wraps a Corrector in
 * one small functor, which the drivers call for a line.
 */
#include "CorrectAndSeparate.h"

#include "Entries.h"

namespace quorvel {
namespace {

// The command's rules for the one driver (Entries.h).
struct CorrectRules {
    Corrector& corrector;
    __attribute__((always_inline)) std::string_view operator()(std::string_view line, char* room,
                                                               bool& meets) {
        return corrector.correctInto(line, room, meets);
    }
};

} // namespace

void AppendCorrected(const ByteList& lines, Corrector& corrector, ResultViews& views) {
    AppendEntries(lines, CorrectRules{corrector}, views);
}

ViewCounts CorrectAndSeparate(const ByteList& lines, SuffixLists lists, ResultViews& views) {
    // One for the whole list, so that suffix answers cached for one line serve later ones.
    Corrector corrector(lists);
    return EntriesOfList(lines, CorrectRules{corrector}, views);
}

bool CorrectText(std::string_view text, Corrector& corrector, LineOutputs& outputs) {
    return EntriesOfText(text, CorrectRules{corrector}, outputs);
}

} // namespace quorvel
