// The fast paths against the plain ones, on the generated lists that the
// benchmarks use.

#include <gtest/gtest.h>

#include "CorrectAddress.h"
#include "DefaultDomains.h"
#include "Defaults.h"
#include "DomainKey.h"
#include "LineSplitter.h"
#include "ListGenerator.h"
#include "MainstreamFilter.h"

using namespace quorvel;

namespace {
std::string generated(std::uint64_t seed, int lines) {
    bench::ListGenerator gen(seed);
    std::string text;
    for (int i = 0; i < lines; ++i)
        gen.appendLine(text);
    return text;
}
} // namespace

TEST(GeneratedList, CorrectorEqualsThePlainSteps) {
    const std::string text = generated(1, 200000);
    const SuffixLists lists[] = {
        {defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes, defaults::FourLetterSuffixes},
        {".de#.cn", ".com", ""},
    };
    for (const SuffixLists& l : lists) {
        Corrector corrector(l);
        SplitLines(text, [&](std::string_view line) {
            CorrectedView fast = corrector.correct(line);
            CorrectedAddress plain = CorrectAddressPlain(line, l);
            ASSERT_EQ(fast.LocalPart, plain.LocalPart) << line;
            ASSERT_EQ(fast.Domain, plain.Domain) << line;
            ASSERT_EQ(fast.Meets, plain.Meets) << line;
            ASSERT_EQ(fast.Meets, HasListedSuffix(plain.Domain, l.two, l.three, l.four) &&
                                      plain.LocalPart.size() <= 20 && plain.Domain.size() <= 30);
        });
    }
}

TEST(GeneratedList, DomainIndexEqualsScanning) {
    const std::string text = generated(2, 50000);
    const DomainList index(defaults::CommonDomains);
    SplitLines(text, [&](std::string_view line) {
        std::string_view domain = FormFilterEntry(line).domain;
        bool scanned = false;
        for (std::string_view d : defaults::CommonDomains)
            scanned = scanned || EqualIgnoringCase(d, domain);
        ASSERT_EQ(index.contains(domain), scanned) << line;
    });
}

TEST(GeneratedList, BlocksCutAtCompleteLinesSplitLikeTheWhole) {
    const std::string text = generated(3, 20000);
    std::vector<std::string> whole, blocks;
    SplitLines(text, [&](std::string_view l) { whole.emplace_back(l); });
    std::string_view rest = text;
    for (std::size_t size : {7u, 4096u, 100u, 65536u, 1u}) {
        std::size_t cut = CompleteLinesEnd(rest.substr(0, std::min(size, rest.size())));
        SplitLines(rest.substr(0, cut), [&](std::string_view l) { blocks.emplace_back(l); });
        rest.remove_prefix(cut);
    }
    SplitLines(rest, [&](std::string_view l) { blocks.emplace_back(l); });
    EXPECT_EQ(blocks, whole);
}
