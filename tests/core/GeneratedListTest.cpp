// The fast paths against the plain ones, on the generated lists that the
// benchmarks use.

#include <gtest/gtest.h>

#include <set>

#include "ByteBuffer.h"
#include "Command.h"
#include "CorrectAddress.h"
#include "CorrectAndSeparate.h"
#include "DefaultDomains.h"
#include "Defaults.h"
#include "DomainKey.h"
#include "FakeViews.h"
#include "LineSplitter.h"
#include "ListGenerator.h"
#include "MainstreamFilter.h"
#include "ReferenceRules.h"

using namespace quorvel;

namespace {
std::string generated(std::uint64_t seed, int lines) {
    bench::ListGenerator gen(seed);
    std::string text;
    for (int i = 0; i < lines; ++i)
        gen.appendLine(text);
    return text;
}

// Lines that sit on the edges of the batch paths' one-pass forms: at and
// around 64 bytes, blanks and edge characters at either end, no "@" or an
// "@" at either end, short and empty domains, double-byte text whose trail
// byte is "@", junk after endings, every line end and an unfinished last line.
std::string awkwardLines() {
    const std::string y64(64 - std::string_view("a@.com").size(), 'y');
    std::string text;
    for (const std::string& line : std::vector<std::string>{
             "a@" + y64 + ".com", "ab@" + y64 + ".com", "a@" + y64 + ".co", "  Li@QQ.com\t",
             "_.wu@example.com.", ".-li@qq.com-.", "li.@qq.com", "li@.qq.com", "163.com", "@qq.com",
             "-163.com.", "li@", "li@qq", "@", "", " ", "qq.c", "\x81@li@qq.com", "\xc4\xe3@qq.com",
             "li@example.com.cnxyz", "li@a.com.cn.net", "li@example.de", "li..wang@qq.com",
             "li@qq..com", "li@@qq.com", "li_@qq.com", "li..@qq.com", "li--@qq.com", "li@qq.com--",
             "x@y.info.name.", "zhang.mary@yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyexample.com.cn",
             // Blanks next to double-byte text, and lines of 32 and 33 bytes with
             // blanks, the bound of the one-look trim.
             " \xc4\xe3@qq.com\xba ", "\t\x81@\x81 ", " zhang.mary@example.com.cn.hk   ",
             " zhang.mary@example.com.cn.hk    ",
             // "@" repairs with several matches, overlapping ones and all of them.
             "a@@@@b.com", "a@@@@@b.com", "a.@.@b.com", "a@.@.b.com", "x_@-@@.y.com", "@@@@@@",
             "a@@.@@b.cn", "-@.@_", "\xc4@@\xe3@.com",
             // Domains of 8, 16, 17, 24, 25, 32 and 33 bytes, the bounds of the
             // lookup's word forms: found in other case, or one byte off.
             "a@ABCDEFGH", "a@abcdefghijklmnoP", "a@abcdefghijklmnopQ", "abcdefghijklmnoq",
             "a@abcdefghijklmno", "a@Mail.Example-Company.COM", "a@mail.example-company.con",
             "a@mail.example-company.com.cn", "a@MAIL.EXAMPLE-COMPANY.COM.CN.HK",
             "a@mail.example-company.com.cn.hx", "a@XMAIL.example-company.com.cn.hk9",
             "a@xmail.example-company.com.cn.hk8", "a@xxmail.example-company.com.cn.hk9",
             "a@abcdefghijklmnopqrstuvwx", "a@abcdefghijklmnopqrstuvwxY",
             // Upper case past the 32 bytes of the two-piece key.
             "a@XXMAIL.EXAMPLE-COMPANY.COM.CN.HK9", "a@XXMAIL.EXAMPLE-COMPANY.COM.CN.HK99",
             // UTF-8's 张 ends in a byte that CP936 takes for a lead byte.
             "\xe5\xbc\xa0@@qq.com", "\xe5\xbc\xa0@.QQ.com", "\xe5\xbc\xa0.@qq.com",
             // Past the one pass's 64 bytes: every step, and the domain's cap.
             " _Li..Wang" + y64 + "@@-Q" + y64 + "..com.cnX. ", "a@" + std::string(300, 'Z'),
             std::string(300, 'z') + ".com.cn"}) {
        text += line;
        text += text.size() % 3 == 0 ? "\r\n" : text.size() % 3 == 1 ? "\r" : "\n";
    }
    return text + "Last@Line.COM";
}

// The same lines past the one pass's 64 bytes, where the steps look at the
// bytes rather than at masks: behind 65 letters (every step but the leading
// edges) and behind 66 edge characters that no two alike touch (those too).
std::string pastTheOnePass(const std::string& text) {
    const std::string letters(65, 'k');
    std::string edges;
    while (edges.size() < 66)
        edges += "._-";
    std::string out;
    SplitLines(text, [&](std::string_view line) {
        for (const std::string_view pad : {std::string_view(letters), std::string_view(edges)}) {
            out += pad;
            out += line;
            out += '\n';
        }
    });
    return out;
}

// Every line u@hotmail.??? with three letters: keys that share their first
// eight bytes and their size with a listed one, and differ after them.
std::string hotmailFamily() {
    std::string text;
    for (char a = 'a'; a <= 'z'; ++a)
        for (char b = 'a'; b <= 'z'; ++b)
            for (char c = 'a'; c <= 'z'; ++c)
                text += std::string("u@hotmail.") + a + b + c + "\n";
    return text;
}

// Where two long outputs first differ, from the start of that line: a diff
// of megabytes would take the test's memory.
std::string firstDifference(std::string_view got, std::string_view want) {
    if (got == want)
        return {};
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i])
        ++i;
    const std::size_t line = i == 0 ? 0 : want.rfind('\n', i - 1) + 1;
    return "got \"" + std::string(got.substr(line, 80)) + "\" where \"" +
           std::string(want.substr(line, 80)) + "\" was due";
}

ByteBuffer bufferOf(std::string_view text) {
    ByteBuffer b;
    b.append(text);
    return b;
}

} // namespace

TEST(GeneratedList, CorrectTextEqualsThePlainStepsLineByLine) {
    const SuffixLists lists[] = {
        {defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes, defaults::FourLetterSuffixes},
        {".de#.cn", ".com", ""},
        {defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes, defaults::FourLetterSuffixes,
         CodePage::Utf8},
    };
    for (const std::string& text : {generated(4, 100000), awkwardLines()}) {
        for (const SuffixLists& l : lists) {
            std::string want[2];
            std::uint64_t lines = 0;
            SplitLines(text, [&](std::string_view line) {
                const CorrectedAddress r = CorrectAddressPlain(line, l);
                want[r.Meets ? 0 : 1] += r.LocalPart + "@" + r.Domain + "\n";
                ++lines;
            });
            Corrector corrector(l);
            LineOutputs out;
            EXPECT_TRUE(CorrectText(bufferOf(text), corrector, out));
            EXPECT_EQ(out.lines, lines);
            EXPECT_EQ(firstDifference(out.list(ResultView::Meets).view(), want[0]), "");
            EXPECT_EQ(firstDifference(out.list(ResultView::Fails).view(), want[1]), "");
            EXPECT_EQ(out.count(ResultView::Meets) + out.count(ResultView::Fails), lines);
        }
    }
}

TEST(GeneratedList, FilterTextEqualsTheLineByLineCommand) {
    const std::vector<std::string> mixedCase = {"QQ.com",
                                                "example.DE",
                                                "\xc4\xe3.com",
                                                "y",
                                                "abcdefgh",
                                                "ABCDEFGHIJKLMNOP",
                                                "abcdefghijklmnopq",
                                                "mail.example-company.com",
                                                "Mail.Example-Company.com.cn.hk",
                                                "xmail.example-company.com.cn.hk9",
                                                "xxmail.example-company.com.cn.hk9",
                                                "abcdefghijklmnopqrstuvwx",
                                                "abcdefghijklmnopqrstuvwxy"};
    const std::vector<std::string> commonDomains(defaults::CommonDomains.begin(),
                                                 defaults::CommonDomains.end());
    for (const std::string& text : {generated(5, 100000), awkwardLines(), hotmailFamily()}) {
        for (const std::vector<std::string>& domains :
             {commonDomains, mixedCase, std::vector<std::string>{}}) {
            // The plain lookup: the domain's compared form among the lines'.
            std::set<std::string> keys;
            for (const std::string& d : domains)
                keys.insert(DomainKey(d));
            const DomainList list(domains);
            std::string want[2];
            std::uint64_t lines = 0;
            SplitLines(text, [&](std::string_view line) {
                const FilterEntry e = FormFilterEntry(line);
                const bool found = keys.count(DomainKey(e.domain)) != 0;
                want[found ? 0 : 1] +=
                    std::string(e.localPart) + "@" + std::string(e.domain) + "\n";
                ++lines;
            });
            LineOutputs out;
            EXPECT_TRUE(FilterText(bufferOf(text), list, out));
            EXPECT_EQ(out.lines, lines);
            EXPECT_EQ(firstDifference(out.list(ResultView::Meets).view(), want[0]), "");
            EXPECT_EQ(firstDifference(out.list(ResultView::Fails).view(), want[1]), "");
        }
    }
}

TEST(GeneratedList, TextCommandsStopAtTheFirstZeroByte) {
    using namespace std::string_literals;
    const std::string text = "li@qq.com\nwang@163.com\0zhao@qq.com\n"s;
    Corrector corrector(SuffixLists{defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes,
                                    defaults::FourLetterSuffixes});
    LineOutputs corrected, filtered;
    EXPECT_FALSE(CorrectText(bufferOf(text), corrector, corrected));
    EXPECT_FALSE(FilterText(bufferOf(text), DomainList(defaults::CommonDomains), filtered));
    EXPECT_EQ(corrected.list(ResultView::Meets).view(),
              std::string_view("li@qq.com\nwang@163.com\n"));
    EXPECT_EQ(filtered.list(ResultView::Meets).view(),
              std::string_view("li@qq.com\nwang@163.com\n"));
    EXPECT_EQ(corrected.lines, 2u);
}

TEST(GeneratedList, CorrectorAndItsExplanationsEqualThePlainSteps) {
    const std::string text =
        generated(1, 200000) + pastTheOnePass(generated(4, 20000) + awkwardLines());
    const SuffixLists lists[] = {
        {defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes, defaults::FourLetterSuffixes},
        {".de#.cn", ".com", ""},
        {defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes, defaults::FourLetterSuffixes,
         CodePage::Utf8},
    };
    for (const SuffixLists& l : lists) {
        Corrector corrector(l);
        ByteBuffer line;
        std::string out;
        SplitLines(text + awkwardLines(), [&](std::string_view text) {
            line.clear();
            line.append(text); // followed by the slack that the one pass reads
            const ExplainedAddress plain = ExplainAddress(line.view(), l);
            const CorrectedAddress& want = plain.address;
            const std::string shown = want.LocalPart + "@" + want.Domain;

            const CorrectedView fast = corrector.correct(line.view());
            ASSERT_EQ(fast.LocalPart, want.LocalPart) << text;
            ASSERT_EQ(fast.Domain, want.Domain) << text;
            ASSERT_EQ(fast.Meets, want.Meets) << text;
            ASSERT_EQ(want.Meets, HasListedSuffix(want.Domain, l.two, l.three, l.four) &&
                                      want.LocalPart.size() <= 20 && want.Domain.size() <= 30);

            out.resize(line.size() + 32);
            bool meets = false;
            Changes changes;
            ASSERT_EQ(corrector.explainInto(line.view(), out.data(), meets, changes), shown)
                << text;
            ASSERT_EQ(meets, want.Meets) << text;
            ASSERT_EQ(changes, plain.changes) << text;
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
        ASSERT_EQ(IsListed(index, domain), scanned) << line;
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

// Each option and all four, under both commands: the loop over lines, the
// loop over a text and the stories give the same entries, each with its
// line; and a line of ASCII bytes with no separator and no ".." comes out
// as the command without options makes it.
TEST(GeneratedList, OptionsAgreeAcrossLoopsAndLeavePlainLinesAlone) {
    const std::string text = generated(6, 20000) + "\n" + awkwardLines();
    ByteList lines;
    SplitLines(text, [&](std::string_view line) { lines.append(line); });
    const auto untouched = [](std::string_view line) {
        for (const char c : line)
            if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F ||
                std::string_view(",;<>()[]\"':").find(c) != std::string_view::npos)
                return false;
        return line.find("..") == std::string_view::npos;
    };
    const options::Options settings[] = {
        {{true, false, false}, false}, {{false, true, false}, false}, {{false, false, true}, false},
        {{false, false, false}, true}, {{true, true, true}, true},
    };
    const std::vector<std::string> domains(defaults::CommonDomains.begin(),
                                           defaults::CommonDomains.end());
    for (const bool filters : {false, true}) {
        std::variant<Correct, Filter> what = Filter{};
        if (!filters)
            what = Correct{std::string(defaults::TwoLetterSuffixes),
                           std::string(defaults::ThreeLetterSuffixes),
                           std::string(defaults::FourLetterSuffixes)};
        const Command plain(what, domains, CodePage::Cp936);
        for (const options::Options& o : settings) {
            const Command command(what, domains, CodePage::Cp936, o);
            FakeViews views;
            command.run(lines, views);
            // The entries in order across both views, from the stories.
            Command::Worker worker(command);
            std::string told[2];
            std::vector<std::uint64_t> lineOf;
            for (std::size_t i = 0; i < lines.size(); ++i)
                for (const LineStory& s : worker.tellEntries(lines[i])) {
                    told[s.meets ? 0 : 1] += std::string(s.shown) + "\n";
                    lineOf.push_back(i);
                }
            std::string viewed[2];
            for (const std::string& e : views.meets)
                viewed[0] += e + "\n";
            for (const std::string& e : views.fails)
                viewed[1] += e + "\n";
            EXPECT_EQ(firstDifference(viewed[0], told[0]), "");
            EXPECT_EQ(firstDifference(viewed[1], told[1]), "");
            EXPECT_EQ(views.lines, lineOf);
            LineOutputs out;
            EXPECT_TRUE(worker.run(bufferOf(text).view(), out));
            EXPECT_EQ(firstDifference(out.list(ResultView::Meets).view(), told[0]), "");
            EXPECT_EQ(firstDifference(out.list(ResultView::Fails).view(), told[1]), "");
            EXPECT_EQ(out.lines, lines.size());
            if (o.strict)
                continue;
            // Lines no option touches tell the story they tell without options.
            Command::Worker plainWorker(plain);
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (!untouched(lines[i]))
                    continue;
                const auto stories = worker.tellEntries(lines[i]);
                ASSERT_EQ(stories.size(), 1u) << lines[i];
                const LineStory want = plainWorker.tell(lines[i]);
                ASSERT_EQ(stories[0].shown, want.shown) << lines[i];
                ASSERT_EQ(stories[0].meets, want.meets) << lines[i];
                ASSERT_EQ(stories[0].changes, want.changes) << lines[i];
            }
        }
    }
}
