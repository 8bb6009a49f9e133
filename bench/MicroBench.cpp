// Micro-benchmarks of the per-line work. Run: build/release/bench/micro_bench

#include <benchmark/benchmark.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "ByteList.h"
#include "CorrectAddress.h"
#include "CorrectAndSeparate.h"
#include "DefaultDomains.h"
#include "Defaults.h"
#include "Extract.h"
#include "JoinDots.h"
#include "LinePreparer.h"
#include "LineSplitter.h"
#include "ListGenerator.h"
#include "MainstreamFilter.h"
#include "ReferenceRules.h"
#include "StrictCheck.h"
#include "Text.h"
#include "WidthFold.h"

using namespace quorvel;

namespace {

// 100,000 lines of gen, with their line ends.
std::string linesOf(bench::ListGenerator gen) {
    // gen arrives by value, so a caller's own generator does not advance, and the same seed gives
    // the same text on every call.
    std::string s;
    for (int i = 0; i < 100000; ++i)
        gen.appendLine(s);
    return s;
}

const std::string& generatedText() {
    // Built on the first call and kept until exit, so the benchmarks that read it share one text
    // from seed 1 and their figures can be compared. Views into it stay valid for the same reason.
    static const std::string text = linesOf(bench::ListGenerator(1));
    return text;
}

const ByteList& generatedLines() {
    // Split once from generatedText(), so that loops over single lines can index them without
    // paying for the search for line ends.
    static const ByteList lines = [] {
        ByteList l;
        SplitLines(generatedText(), [&](std::string_view line) { l.append(line); });
        return l;
    }();
    return lines;
}

// Runs perLine on the generated lines in turn, once per iteration.
template <class PerLine> void overLines(benchmark::State& state, PerLine perLine) {
    // Fetched before the state loop starts the clock: the first benchmark to come here builds the
    // list, and that time must not count.
    const ByteList& lines = generatedLines();
    std::size_t i = 0;
    for (auto _ : state) {
        perLine(lines[i]);
        if (++i == lines.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_CorrectAddress(benchmark::State& state) {
    // Set up outside the timed loop and reused for every line, so the figure holds the correction
    // alone and not the reading of the suffix lists.
    Corrector corrector(SuffixLists{defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes,
                                    defaults::FourLetterSuffixes});
    overLines(state,
              [&](std::string_view line) { benchmark::DoNotOptimize(corrector.correct(line)); });
}
BENCHMARK(BM_CorrectAddress);

// The batch tool's per-block work over a block of the generated lines:
// command(text, outputs) splits it and separates its entries; reported per line.
template <class Command>
void overText(benchmark::State& state, std::string_view lines, Command command) {
    // The commands take a ByteBuffer, so the text is copied into one before the clock starts.
    ByteBuffer text;
    text.append(lines);
    LineOutputs out;
    for (auto _ : state) {
        // One out serves all passes. Emptying it at the start of a pass, not at the end, keeps the
        // results of the last pass for the item count after the loop.
        out.clear();
        command(text, out);
        benchmark::DoNotOptimize(out.count(ResultView::Meets));
    }
    // An iteration handles the whole block, so the lines of one pass are multiplied by the passes:
    // 100,000 lines in 50 passes count as 5,000,000 items.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * out.lines));
}

void BM_CorrectText(benchmark::State& state) {
    Corrector corrector(SuffixLists{defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes,
                                    defaults::FourLetterSuffixes});
    overText(state, generatedText(),
             [&](const ByteBuffer& text, LineOutputs& out) { CorrectText(text, corrector, out); });
}
BENCHMARK(BM_CorrectText);

void BM_FilterText(benchmark::State& state) {
    DomainList domains(defaults::CommonDomains);
    overText(state, generatedText(),
             [&](const ByteBuffer& text, LineOutputs& out) { FilterText(text, domains, out); });
}
BENCHMARK(BM_FilterText);

// The same over lines of one kind each (see ListGenerator::kKinds): what
// each kind of damage costs when it comes alone, with no other kind to
// mispredict against.
template <class Command> void overKind(benchmark::State& state, Command command) {
    // The benchmark's argument is an index into kKinds, so it must stay below the table's size;
    // the registrations below see to that.
    const auto kind = static_cast<std::size_t>(state.range(0));
    state.SetLabel(std::string(bench::ListGenerator::kKinds[kind].name));
    // The temporary string lives until overText returns, which is long enough for the view passed
    // to it. Generating the lines happens before the timed loop.
    overText(state, linesOf(bench::ListGenerator(1, kind)), command);
}

void BM_CorrectTextByKind(benchmark::State& state) {
    Corrector corrector(SuffixLists{defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes,
                                    defaults::FourLetterSuffixes});
    overKind(state,
             [&](const ByteBuffer& text, LineOutputs& out) { CorrectText(text, corrector, out); });
}
// DenseRange includes both ends, hence the size less one: a table of 5 kinds would run 0 to 4. A
// kind added to the table gets its run without a change here.
BENCHMARK(BM_CorrectTextByKind)->DenseRange(0, std::size(bench::ListGenerator::kKinds) - 1);

void BM_FilterTextByKind(benchmark::State& state) {
    DomainList domains(defaults::CommonDomains);
    overKind(state,
             [&](const ByteBuffer& text, LineOutputs& out) { FilterText(text, domains, out); });
}
BENCHMARK(BM_FilterTextByKind)->DenseRange(0, std::size(bench::ListGenerator::kKinds) - 1);

void BM_CorrectAddressPlain(benchmark::State& state) {
    const SuffixLists lists{defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes,
                            defaults::FourLetterSuffixes};
    // Goes over the same lines in the same order as BM_CorrectAddress, so the two figures show
    // what the fast path gains over the plain one.
    overLines(state, [&](std::string_view line) {
        benchmark::DoNotOptimize(CorrectAddressPlain(line, lists));
    });
}
BENCHMARK(BM_CorrectAddressPlain);

void BM_TextReplaceAll(benchmark::State& state) {
    overLines(state, [](std::string_view line) {
        benchmark::DoNotOptimize(TextReplaceAll(line, "@@", "@"));
    });
}
BENCHMARK(BM_TextReplaceAll);

void BM_SplitLines(benchmark::State& state) {
    const std::string& text = generatedText();
    for (auto _ : state) {
        std::size_t n = 0;
        // The callback does no more than count, which leaves the search for line ends as nearly
        // all of the measured work; the count is then handed to DoNotOptimize so that the loop
        // cannot be dropped.
        SplitLines(text, [&](std::string_view) { ++n; });
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SplitLines);

void BM_FilterLookup(benchmark::State& state) {
    DomainList domains(defaults::CommonDomains);
    // Shared by all lookups instead of being set up for each line. The time includes
    // FormFilterEntry, which gets the domain out of the line.
    LookupScratch scratch;
    overLines(state, [&](std::string_view line) {
        benchmark::DoNotOptimize(IsListed(domains, FormFilterEntry(line).domain, scratch));
    });
}
BENCHMARK(BM_FilterLookup);

// The options (options/): each step and the preparer over the generated
// lines, against doing nothing with them; and over the same lines as people
// type them, with full-width forms, names and two addresses on a line
// (typedLines), where the steps have work to do. Arguments: the list (0
// generated, 1 typed).
const ByteList& typedLines() {
    static const ByteList lines = [] {
        ByteList l;
        std::size_t i = 0;
        std::string typed;
        SplitLines(generatedText(), [&](std::string_view line) {
            typed.assign(line);
            const std::size_t at = typed.find('@');
            // i counts every line, changed or not, so 4 lines in 20 are altered, one of each sort,
            // and the other 16 stay as generated.
            switch (i++ % 20) {
            case 0: // a full-width "@"
                if (at != std::string::npos)
                    typed.replace(at, 1, "\xA3\xC0");
                break;
            case 1: // a name before the address
                typed.insert(0, "\xD5\xC5\xC8\xFD <");
                break;
            case 2: // two addresses
                typed += ";wang.wu@163.com";
                break;
            case 3: // an ideographic full stop
                if (at != std::string::npos && typed.find('.', at) != std::string::npos)
                    typed.replace(typed.find('.', at), 1, "\xA1\xA3");
                break;
            default:
                break;
            }
            l.append(typed);
        });
        return l;
    }();
    return lines;
}

template <class PerLine> void overOptionLines(benchmark::State& state, PerLine perLine) {
    // Chosen before the timed loop, which also builds the typed list on its first use outside the
    // measured time.
    const ByteList& lines = state.range(0) == 0 ? generatedLines() : typedLines();
    state.SetLabel(state.range(0) == 0 ? "generated" : "typed");
    std::size_t i = 0;
    for (auto _ : state) {
        perLine(lines[i]);
        if (++i == lines.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_OptionsNothing(benchmark::State& state) {
    // The baseline: it fetches a line and does nothing with it. Subtracting its time from that of
    // a step below leaves the cost of the step itself.
    overOptionLines(state, [](std::string_view line) { benchmark::DoNotOptimize(line.data()); });
}
BENCHMARK(BM_OptionsNothing)->Arg(0)->Arg(1);

void BM_FoldWidth(benchmark::State& state) {
    // Kept across lines so that a buffer grown for one line can serve the next.
    ByteBuffer out;
    overOptionLines(state, [&](std::string_view line) {
        benchmark::DoNotOptimize(options::FoldWidth(line, CodePage::Cp936, out));
    });
}
BENCHMARK(BM_FoldWidth)->Arg(0)->Arg(1);

void BM_ExtractEntries(benchmark::State& state) {
    std::vector<std::string_view> entries;
    overOptionLines(state, [&](std::string_view line) {
        benchmark::DoNotOptimize(options::ExtractEntries(line, CodePage::Cp936, entries));
    });
}
BENCHMARK(BM_ExtractEntries)->Arg(0)->Arg(1);

void BM_FindDotRun(benchmark::State& state) {
    overOptionLines(
        state, [](std::string_view line) { benchmark::DoNotOptimize(options::FindDotRun(line)); });
}
BENCHMARK(BM_FindDotRun)->Arg(0)->Arg(1);

// The strict check on the corrected addresses of the lines.
void BM_StrictCheck(benchmark::State& state) {
    const ByteList& lines = state.range(0) == 0 ? generatedLines() : typedLines();
    Corrector corrector(SuffixLists{defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes,
                                    defaults::FourLetterSuffixes});
    ByteList locals, domains;
    // Correction runs here, ahead of the timed loop, so that check() alone is measured. Both lists
    // get an entry for every line, even an empty one, which keeps locals[i] and domains[i] parts
    // of the same address.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CorrectedView v = corrector.correct(lines[i]);
        locals.append(v.LocalPart);
        domains.append(v.Domain);
    }
    options::StrictChecker checker(CodePage::Cp936);
    state.SetLabel(state.range(0) == 0 ? "generated" : "typed");
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(checker.check(locals[i], domains[i]));
        if (++i == lines.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrictCheck)->Arg(0)->Arg(1);

// The preparer with the options of range(1) (bit 0 fold, 1 extract, 2 dots).
void BM_LinePreparer(benchmark::State& state) {
    const auto on = state.range(1);
    // The three flags are in the order fold, extract, dots: a value of 5 (binary 101) would turn
    // on the first and the third.
    options::LinePreparer preparer({(on & 1) != 0, (on & 2) != 0, (on & 4) != 0}, CodePage::Cp936);
    overOptionLines(state, [&](std::string_view line) {
        benchmark::DoNotOptimize(preparer.prepare(line).data());
    });
}
// Ten runs: both lists, each with no option, each option alone, and all three together (7).
BENCHMARK(BM_LinePreparer)->ArgsProduct({{0, 1}, {0, 1, 2, 4, 7}});

// A stand-in for the wired correct command's per-block work (as
// CorrectText, per line): range(1) 0 with every option off, 1 with all
// four on, the strict check on each entry's displayed form cut at its first
// "@".
void BM_CorrectWithOptions(benchmark::State& state) {
    const bool on = state.range(1) != 0;
    const std::string typed = [&] {
        std::string t;
        const ByteList& lines = typedLines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            t.append(lines[i]).push_back('\n');
        return t;
    }();
    state.SetLabel(std::string(state.range(0) == 0 ? "generated" : "typed") +
                   (on ? ", all four" : ", none"));
    Corrector corrector(SuffixLists{defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes,
                                    defaults::FourLetterSuffixes});
    options::LinePreparer preparer({on, on, on}, CodePage::Cp936);
    options::StrictChecker checker(CodePage::Cp936);
    // CorrectText's loop, with the preparer around the rules and the strict
    // check after them.
    overText(
        state, state.range(0) == 0 ? generatedText() : typed,
        [&](const ByteBuffer& text, LineOutputs& out) {
            ByteBuffer& meets = out.lists[0];
            ByteBuffer& fails = out.lists[1];
            SplitLines(
                text.view(), [&](std::string_view line) __attribute__((always_inline)) {
                    ++out.lines;
                    for (const options::PreparedEntry& e : preparer.prepare(line)) {
                        char* to = meets.tail(e.text.size() + 32);
                        bool met = false;
                        const std::string_view shown = corrector.correctInto(e.text, to, met);
                        if (on && met) {
                            const std::size_t at = shown.find('@');
                            met = !checker.check(shown.substr(0, at), shown.substr(at + 1)).any();
                        }
                        if (met) {
                            if (shown.data() != to)
                                CopyInPieces(to, shown.data(), shown.size());
                            to[shown.size()] = '\n';
                            meets.commit(shown.size() + 1);
                            ++out.counts[0];
                        } else {
                            char* f = fails.tail(shown.size() + 1);
                            CopyInPieces(f, shown.data(), shown.size());
                            f[shown.size()] = '\n';
                            fails.commit(shown.size() + 1);
                            ++out.counts[1];
                        }
                    }
                });
        });
}
BENCHMARK(BM_CorrectWithOptions)->ArgsProduct({{0, 1}, {0, 1}});

} // namespace

BENCHMARK_MAIN();
