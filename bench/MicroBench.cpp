// Micro-benchmarks of the per-line work. Run: build/release/bench/micro_bench

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ByteList.h"
#include "CorrectAddress.h"
#include "DefaultDomains.h"
#include "Defaults.h"
#include "LineSplitter.h"
#include "ListGenerator.h"
#include "MainstreamFilter.h"
#include "Text.h"

using namespace quorvel;

namespace {

const std::string& generatedText() {
    static const std::string text = [] {
        bench::ListGenerator gen(1);
        std::string s;
        for (int i = 0; i < 100000; ++i)
            gen.appendLine(s);
        return s;
    }();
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

void BM_CorrectAddress(benchmark::State& state) {
    const ByteList& lines = generatedLines();
    Corrector corrector(SuffixLists{defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes,
                                    defaults::FourLetterSuffixes});
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(corrector.correct(lines[i]));
        if (++i == lines.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CorrectAddress);

void BM_CorrectAddressPlain(benchmark::State& state) {
    const ByteList& lines = generatedLines();
    const SuffixLists lists{defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes,
                            defaults::FourLetterSuffixes};
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CorrectAddressPlain(lines[i], lists));
        if (++i == lines.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CorrectAddressPlain);

void BM_TextReplaceAll(benchmark::State& state) {
    const ByteList& lines = generatedLines();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextReplaceAll(lines[i], "@@", "@"));
        if (++i == lines.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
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
    const ByteList& lines = generatedLines();
    DomainList domains(defaults::CommonDomains);
    std::string scratch;
    std::size_t i = 0;
    for (auto _ : state) {
        FilterEntry e = FormFilterEntry(lines[i]);
        benchmark::DoNotOptimize(domains.contains(e.domain, scratch));
        if (++i == lines.size())
            i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FilterLookup);

} // namespace

BENCHMARK_MAIN();
