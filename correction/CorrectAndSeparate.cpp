#include "CorrectAndSeparate.h"

#include <cstring>

#include "LineSplitter.h"

namespace quorvel {

void AppendCorrected(const ByteList& lines, Corrector& corrector, ResultViews& views) {
    ByteBuffer out;
    const std::size_t n = lines.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view line = lines[i];
        bool met = false;
        const std::string_view shown = corrector.correctInto(line, out.tail(line.size() + 32), met);
        views.append(met ? ResultView::Meets : ResultView::Fails, shown);
    }
}

ViewCounts CorrectAndSeparate(const ByteList& lines, SuffixLists lists, ResultViews& views) {
    views.clearBoth();
    // An entry is at most a byte longer than its line.
    views.reserve(lines.size(), lines.byteSize() + lines.size());
    Corrector corrector(lists);
    AppendCorrected(lines, corrector, views);
    return views.counts();
}

bool CorrectText(std::string_view text, Corrector& corrector, LineOutputs& outputs) {
    ByteBuffer& meets = outputs.list[0];
    ByteBuffer& fails = outputs.list[1];
    return SplitLines(
        text, [&](std::string_view line) __attribute__((always_inline)) {
            ++outputs.lines;
            // Written where an entry that meets the conditions goes, the common
            // case, and moved when it does not.
            char* out = meets.tail(line.size() + 32);
            bool met = false;
            const std::string_view shown = corrector.correctInto(line, out, met);
            if (met) {
                if (shown.data() != out)
                    CopyInPieces(out, shown.data(), shown.size());
                out[shown.size()] = '\n';
                meets.commit(shown.size() + 1);
                ++outputs.count[0];
            } else {
                char* to = fails.tail(shown.size() + 1);
                CopyInPieces(to, shown.data(), shown.size());
                to[shown.size()] = '\n';
                fails.commit(shown.size() + 1);
                ++outputs.count[1];
            }
        });
}

} // namespace quorvel
