// Micro-benchmarks of the per-line work. Run: build/release/bench/micro_bench

#include <benchmark/benchmark.h>

#include <iterator>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "ByteList.h"
#include "CorrectAddress.h"
#include "CorrectAndSeparate.h"
#include "DefaultDomains.h"
#include "Defaults.h"
#include "LineSplitter.h"
#include "ListGenerator.h"
#include "MainstreamFilter.h"
#include "ReferenceRules.h"
#include "Text.h"

using namespace quorvel;

namespace {

// 100,000 lines of gen, with their line ends.
std::string linesOf(bench::ListGenerator gen) {
    std::string s;
    for (int i = 0; i < 100000; ++i)
        gen.appendLine(s);
    return s;
}

const std::string& generatedText() {
    static const std::string text = linesOf(bench::ListGenerator(1));
    return text;
}

const ByteList& generatedLines() {
    static const ByteList lines = [] {
        ByteList l;
        SplitLines(generatedText(), [&](std::string_view line) { l.append(line); });
        return l;
    }();
    return lines;
}

// Runs perLine on the generated lines in turn, once per iteration.
template <class PerLine> void overLines(benchmark::State& state, PerLine perLine) {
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
    ByteBuffer text;
    text.append(lines);
    LineOutputs out;
    for (auto _ : state) {
        out.clear();
        command(text, out);
        benchmark::DoNotOptimize(out.count(ResultView::Meets));
    }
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
    const auto kind = static_cast<std::size_t>(state.range(0));
    state.SetLabel(std::string(bench::ListGenerator::kKinds[kind].name));
    overText(state, linesOf(bench::ListGenerator(1, kind)), command);
}

void BM_CorrectTextByKind(benchmark::State& state) {
    Corrector corrector(SuffixLists{defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes,
                                    defaults::FourLetterSuffixes});
    overKind(state,
             [&](const ByteBuffer& text, LineOutputs& out) { CorrectText(text, corrector, out); });
}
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
        SplitLines(text, [&](std::string_view) { ++n; });
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SplitLines);

void BM_FilterLookup(benchmark::State& state) {
    DomainList domains(defaults::CommonDomains);
    LookupScratch scratch;
    overLines(state, [&](std::string_view line) {
        benchmark::DoNotOptimize(IsListed(domains, FormFilterEntry(line).domain, scratch));
    });
}
BENCHMARK(BM_FilterLookup);

} // namespace

BENCHMARK_MAIN();
