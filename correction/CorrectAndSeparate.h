#pragma once
// The correct-and-separate command: every line is corrected and its
// displayed form (local part "@" domain) goes to the view of addresses that
// meet the conditions or to the other one.

#include "ByteList.h"
#include "CorrectAddress.h"
#include "ResultViews.h"

namespace quorvel {

/// Runs the whole command over lines: clears both views and the two count
/// panels, appends one entry per line in order, then shows the two counts.
void CorrectAndSeparate(const ByteList& lines, SuffixLists lists, ResultViews& views);

/// The command's loop alone: appends the entry of every line, in order.
void AppendCorrected(const ByteList& lines, Corrector& corrector, ResultViews& views);

/// One line's step: corrects it and appends its entry (local part "@"
/// domain).
inline void AppendCorrectedLine(std::string_view line, Corrector& corrector, ResultViews& views) {
    CorrectedView r = corrector.correct(line);
    views.append(r.Meets ? ResultView::Meets : ResultView::Fails, corrector.displayed(r));
}

} // namespace quorvel
