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
/// Whoever streams lines in batches calls it once per batch.
void AppendCorrected(const ByteList& lines, Corrector& corrector, ResultViews& views);

} // namespace quorvel
