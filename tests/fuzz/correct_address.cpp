// CorrectAddress with any lines and any suffix lists: the fast path must
// agree with the step-by-step rules, and every result must keep the limits
// and shapes that the rules guarantee.
//
// Input: lines separated by LF, then, after zero bytes, up to three suffix
// lists (two-, three- and four-letter). A list that is not given keeps its
// default, so that most runs exercise the lists that users actually have.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ByteBuffer.h"
#include "ByteList.h"
#include "CorrectAddress.h"
#include "CorrectAndSeparate.h"
#include "Defaults.h"
#include "LineSplitter.h"
#include "ReferenceRules.h"
#include "command_views.h"
#include "fuzz_support.h"

namespace {

using namespace quorvel;

bool isEdge(char c) {
    return c == '.' || c == '-' || c == '_';
}

std::string describe(std::string_view line, const SuffixLists& lists) {
    return "line " + fuzz::Escaped(line) + " lists " + fuzz::Escaped(lists.two) + " " +
           fuzz::Escaped(lists.three) + " " + fuzz::Escaped(lists.four) +
           (lists.page == CodePage::Utf8 ? " (UTF-8)" : "");
}

std::string describe(std::string_view line, const SuffixLists& lists, const CorrectedAddress& r) {
    return describe(line, lists) + "\n  gives " + fuzz::Escaped(r.LocalPart) + " @ " +
           fuzz::Escaped(r.Domain) + (r.Meets ? " meets" : " fails");
}

// line is followed by kLineSlack readable bytes, as the one pass needs.
void checkLine(std::string_view line, const SuffixLists& lists) {
    const ExplainedAddress explained = ExplainAddress(line, lists);
    const CorrectedAddress& plain = explained.address;
    Corrector corrector(lists);
    const CorrectedView view = corrector.correct(line);
    const CorrectedAddress fast{std::string(view.LocalPart), std::string(view.Domain), view.Meets};
    FUZZ_CHECK(fast.LocalPart == plain.LocalPart && fast.Domain == plain.Domain &&
                   fast.Meets == plain.Meets,
               describe(line, lists, fast) + "\n  step by step " + fuzz::Escaped(plain.LocalPart) +
                   " @ " + fuzz::Escaped(plain.Domain) + (plain.Meets ? " meets" : " fails"));

    // The fast explanation: the same address and the same changes.
    std::string out(line.size() + 32, '\0');
    bool meets = false;
    Changes changes;
    const std::string_view shown = corrector.explainInto(line, out.data(), meets, changes);
    FUZZ_CHECK(shown == plain.LocalPart + "@" + plain.Domain && meets == plain.Meets &&
                   changes == explained.changes,
               describe(line, lists, fast) + "\n  explained in one pass as " +
                   fuzz::Escaped(shown));

    const std::string& local = fast.LocalPart;
    const std::string& domain = fast.Domain;
    FUZZ_CHECK(domain.size() <= tables::MaxDomain, describe(line, lists, fast));

    const bool listed = HasListedSuffix(domain, lists.two, lists.three, lists.four);
    FUZZ_CHECK(fast.Meets == (listed && local.size() <= tables::MaxMeetingLocalPart &&
                              domain.size() <= tables::MaxMeetingDomain),
               describe(line, lists, fast));

    // Shapes that the repairs leave behind: the local part is what stood
    // before the first "@" and starts with no edge character; the domain
    // holds no doubled edge character and does not end with one.
    FUZZ_CHECK(local.find('@') == std::string::npos, describe(line, lists, fast));
    FUZZ_CHECK(local.empty() || !isEdge(local.front()), describe(line, lists, fast));
    FUZZ_CHECK(domain.empty() || !isEdge(domain.back()), describe(line, lists, fast));
    for (std::string_view run : {"..", "--", "__"})
        FUZZ_CHECK(domain.find(run) == std::string::npos, describe(line, lists, fast));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts =
        fuzz::SplitAtZero(std::string_view(reinterpret_cast<const char*>(data), size));
    const SuffixLists lists{
        parts.size() > 1 ? parts[1] : defaults::TwoLetterSuffixes,
        parts.size() > 2 ? parts[2] : defaults::ThreeLetterSuffixes,
        parts.size() > 3 ? parts[3] : defaults::FourLetterSuffixes,
    };

    const ByteList lines = fuzz::LinesAtLf(parts[0]);
    for (const CodePage page : {CodePage::Cp936, CodePage::Utf8}) {
        SuffixLists read = lists;
        read.page = page;
        for (std::size_t i = 0; i < lines.size(); ++i)
            checkLine(lines[i], read);
    }

    // The command: one entry per line, in order, in the view that the
    // verdict names, and its caption is local part "@" domain.
    fuzz::RecordingViews views;
    const ViewCounts counts = CorrectAndSeparate(lines, lists, views);
    FUZZ_CHECK(views.entries.size() == lines.size(), describe(parts[0], lists));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CorrectedAddress r = CorrectAddressPlain(lines[i], lists);
        FUZZ_CHECK(views.entries[i].text == r.LocalPart + "@" + r.Domain,
                   describe(lines[i], lists, r) + "\n  shown " +
                       fuzz::Escaped(views.entries[i].text));
        FUZZ_CHECK(views.entries[i].view == (r.Meets ? ResultView::Meets : ResultView::Fails),
                   describe(lines[i], lists, r));
        FUZZ_CHECK(views.entries[i].line == i, describe(lines[i], lists, r));
    }
    FUZZ_CHECK(counts.meets == views.counts[0] && counts.fails == views.counts[1],
               describe(parts[0], lists));

    // The batch tool's path over the whole text, line ends of every kind
    // included: the same entries in the same files.
    std::string want[2];
    std::uint64_t count = 0;
    SplitLines(parts[0], [&](std::string_view line) {
        const CorrectedAddress r = CorrectAddressPlain(line, lists);
        want[r.Meets ? 0 : 1] += r.LocalPart + "@" + r.Domain + "\n";
        ++count;
    });
    ByteBuffer text;
    text.append(parts[0]);
    Corrector corrector(lists);
    LineOutputs out;
    CorrectText(text, corrector, out);
    FUZZ_CHECK(out.lines == count && out.list(ResultView::Meets).view() == want[0] &&
                   out.list(ResultView::Fails).view() == want[1],
               describe(parts[0], lists) + "\n  gives " +
                   fuzz::Escaped(out.list(ResultView::Meets).view()) + " | " +
                   fuzz::Escaped(out.list(ResultView::Fails).view()));
    return 0;
}
