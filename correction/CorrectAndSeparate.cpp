#include "CorrectAndSeparate.h"

namespace quorvel {

void AppendCorrected(const ByteList& lines, Corrector& corrector, ResultViews& views) {
    const std::size_t n = lines.size();
    for (std::size_t i = 0; i < n; ++i)
        AppendCorrectedLine(lines[i], corrector, views);
}

void CorrectAndSeparate(const ByteList& lines, SuffixLists lists, ResultViews& views) {
    views.clearBoth();
    views.setPanelText(panel::MeetsCount, {});
    views.setPanelText(panel::FailsCount, {});
    Corrector corrector(lists);
    AppendCorrected(lines, corrector, views);
    ShowCount(views, panel::MeetsCount, views.itemCount(ResultView::Meets));
    ShowCount(views, panel::FailsCount, views.itemCount(ResultView::Fails));
}

} // namespace quorvel
