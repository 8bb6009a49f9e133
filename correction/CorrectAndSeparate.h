#pragma once
// The correct-and-separate command: every line is corrected and its
// displayed form (local part "@" domain) goes to the view of addresses that
// meet the conditions or to the other one.

#include "ByteBuffer.h"
#include "ByteList.h"
#include "CorrectAddress.h"
#include "ResultViews.h"

namespace quorvel {

/// Runs the whole command over lines: clears both views, appends one entry
/// per line in order, and returns the views' counts.
ViewCounts CorrectAndSeparate(const ByteList& lines, SuffixLists lists, ResultViews& views);

/// The command's loop alone: appends the entry of every line, in order.
void AppendCorrected(const ByteList& lines, Corrector& corrector, ResultViews& views);

/// The command over a whole text, for the batch tool: splits it into lines
/// as SplitLines does and adds every line's entry to outputs, in order.
/// Returns false when a zero byte ended the text. The text must be followed
/// by kLineSlack readable bytes, as a ByteBuffer's is.
bool CorrectText(std::string_view text, Corrector& corrector, LineOutputs& outputs);
inline bool CorrectText(const ByteBuffer& text, Corrector& corrector, LineOutputs& outputs) {
    return CorrectText(text.view(), corrector, outputs);
}

} // namespace quorvel
