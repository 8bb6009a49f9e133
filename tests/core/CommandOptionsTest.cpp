// Both commands with the options on, through the command value: lines as
// people type them, with the entries each makes, their verdicts and codes,
// under CP936 and UTF-8. The rows are written in UTF-8 and converted for the
// CP936 run.

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <string>
#include <vector>

#include "Command.h"
#include "DefaultDomains.h"
#include "Defaults.h"
#include "FakeViews.h"
#include "Report.h"

using namespace quorvel;

namespace {

// Converts a row's UTF-8 text to the page under test; for UTF-8 it is a plain copy. Expected
// entries go through it as well as input lines, so both sides of a comparison are in the same
// encoding.
std::string inPage(std::string_view utf8, CodePage page) {
    if (page == CodePage::Utf8)
        return std::string(utf8);
    UErrorCode status = U_ZERO_ERROR;
    // The buffer has twice the source's length plus one byte, so even an empty line has a buffer
    // with room for the terminator ICU writes.
    std::string out(utf8.size() * 2 + 1, '\0');
    const int32_t n =
        ucnv_convert("windows-936", "UTF-8", out.data(), static_cast<int32_t>(out.size()),
                     utf8.data(), static_cast<int32_t>(utf8.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << utf8;
    // Cuts the buffer to the bytes ICU reports as written, which leaves out the terminator and the
    // unused zeros; otherwise they would become part of the line.
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string pageName(CodePage page) {
    return page == CodePage::Utf8 ? "UTF-8" : "CP936";
}

std::vector<std::string> commonDomains() {
    return {defaults::CommonDomains.begin(), defaults::CommonDomains.end()};
}

Correct defaultLists() {
    return Correct{std::string(defaults::TwoLetterSuffixes),
                   std::string(defaults::ThreeLetterSuffixes),
                   std::string(defaults::FourLetterSuffixes)};
}

// An entry as the report tells it: its text, verdict, repairs and reasons.
struct Told {
    std::string entry;
    bool meets;
    // Codes joined by single blanks, such as "width extract", or empty when there are none. They
    // are compared as one string, so their order matters too.
    std::string repairs, reasons;
    friend bool operator==(const Told&, const Told&) = default;
};
// GoogleTest finds this by argument lookup, because it stands in the same namespace as Told, and
// prints readable entries when two vectors differ.
std::ostream& operator<<(std::ostream& os, const Told& t) {
    return os << '{' << t.entry << ' ' << (t.meets ? "meets" : "fails") << " [" << t.repairs
              << "] [" << t.reasons << "]}";
}

// Picks one half of the changes: with reasons false the repairs, with true the reasons. An empty
// line under Correct holds both kinds, and the two calls give "no-at" and "ending-not-listed
// local-empty domain-invalid". The codes come in the order forEach visits them.
std::string codes(Changes changes, bool reasons) {
    std::string s;
    changes.forEach([&](Change c) {
        if (IsReason(c) != reasons)
            return;
        if (!s.empty())
            s += ' ';
        s += ChangeCode(c);
    });
    return s;
}

// The inner braces hold the three options on the line, in the order width folding, extraction,
// dots; the last value is the strict check. The four constants below switch on one of them each,
// so a row can show what an option does without the others.
constexpr options::Options kAll{{true, true, true}, true};
constexpr options::Options kFold{{true, false, false}, false};
constexpr options::Options kExtract{{false, true, false}, false};
constexpr options::Options kDots{{false, false, true}, false};
constexpr options::Options kStrict{{false, false, false}, true};

// One typed line under one set of options, with the entries expected from each command. Extraction
// can make several entries of a line, hence the vectors; their order is the order in which the
// entries must come out.
struct Row {
    options::Options options;
    const char* line;
    std::vector<Told> correct, filter;
};

// The issue's lines and the edges of each option.
const Row kRows[] = {
    {kAll,
     "zhangsan＠qq.com",
     {{"zhangsan@qq.com", true, "width", ""}},
     {{"zhangsan@qq.com", true, "width", ""}}},
    {kAll,
     "wangwu＠１６３．ｃｏｍ",
     {{"wangwu@163.com", true, "width", ""}},
     {{"wangwu@163.com", true, "width", ""}}},
    {kAll,
     "lisi@163。com",
     {{"lisi@163.com", true, "width", ""}},
     {{"lisi@163.com", true, "width", ""}}},
    {kAll,
     "张三 <zhangsan@qq.com",
     {{"zhangsan@qq.com", true, "extract", ""}},
     {{"zhangsan@qq.com", true, "extract", ""}}},
    {kAll,
     "张三,zhangsan@qq.com",
     {{"zhangsan@qq.com", true, "extract", ""}},
     {{"zhangsan@qq.com", true, "extract", ""}}},
    {kAll,
     "mailto:abc@sina.com",
     {{"abc@sina.com", true, "extract", ""}},
     {{"abc@sina.com", true, "extract", ""}}},
    {kAll,
     "@tom.com",
     {{"@tom.com", false, "", "local-empty"}},
     {{"@tom.com", false, "", "local-empty"}}},
    {kAll,
     "a@qq.com;b@163.com",
     {{"a@qq.com", true, "extract", ""}, {"b@163.com", true, "extract", ""}},
     {{"a@qq.com", true, "extract", ""}, {"b@163.com", true, "extract", ""}}},
    {kAll,
     "chen1161@qq..com",
     {{"chen1161@qq.com", true, "dots", ""}},
     {{"chen1161@qq.com", true, "dots", ""}}},
    {kAll,
     "zhang..san@163.com",
     {{"zhang.san@163.com", true, "dots", ""}},
     {{"zhang.san@163.com", true, "dots", ""}}},
    {kAll,
     "c@sina.com..cn",
     {{"c@sina.com.cn", true, "dots", ""}},
     {{"c@sina.com.cn", false, "dots", "domain-not-common"}}},
    // A valid form whose ending no list holds.
    {kAll,
     "用户@例子.中国",
     {{"用户@例子.中国", false, "", "ending-not-listed"}},
     {{"用户@例子.中国", false, "", "domain-not-common"}}},
    {kAll,
     "x@qq.con、张三",
     {{"x@qq.con", false, "extract", "ending-not-listed"}},
     {{"x@qq.con", false, "extract", "domain-not-common"}}},
    // Folding a separator marks every entry of the line; a blank that
    // folding made trims as any blank does.
    {kAll,
     "张三，a@qq.com；b@qq.com",
     {{"a@qq.com", true, "width extract", ""}, {"b@qq.com", true, "width extract", ""}},
     {{"a@qq.com", true, "width extract", ""}, {"b@qq.com", true, "width extract", ""}}},
    {kAll,
     "Li.Si@QQ.COM　",
     {{"li.si@qq.com", true, "width trim lower", ""}},
     {{"Li.Si@QQ.COM ", false, "width", "domain-not-common domain-invalid"}}},
    {kAll,
     "  Li.Si@QQ.COM  ",
     {{"li.si@qq.com", true, "trim lower", ""}},
     {{"  Li.Si@QQ.COM  ", false, "", "domain-not-common local-invalid domain-invalid"}}},
    {kAll,
     "",
     {{"@", false, "no-at", "ending-not-listed local-empty domain-invalid"}},
     {{"@", false, "", "domain-not-common local-empty domain-invalid"}}},
    {kAll,
     "no address, none",
     {{"@no address, none", false, "no-at", "ending-not-listed local-empty domain-invalid"}},
     {{"@no address, none", false, "", "domain-not-common local-empty domain-invalid"}}},
    // Each option alone does its own part only.
    {kExtract,
     "Li.Si@QQ.COM　",
     {{"li.si@qq.com", true, "extract lower", ""}},
     {{"Li.Si@QQ.COM", true, "extract", ""}}},
    {kExtract,
     "zhangsan＠qq.com",
     {{"@zhangsan＠qq.com", true, "no-at", ""}},
     {{"@zhangsan＠qq.com", false, "", "domain-not-common"}}},
    {kFold,
     "张三 <zhangsan＠qq.com",
     {{"张三 <zhangsan@qq.com", true, "width", ""}},
     {{"张三 <zhangsan@qq.com", true, "width", ""}}},
    {kDots,
     "zhang..san@163.com",
     {{"zhang.san@163.com", true, "dots", ""}},
     {{"zhang.san@163.com", true, "dots", ""}}},
    {kDots, "a__b@qq.com", {{"b@qq.com", true, "local-run", ""}}, {{"a__b@qq.com", true, "", ""}}},
    {kStrict,
     "x@qq.con、张三",
     {{"x@qq.con、张三", false, "", "ending-not-listed domain-invalid"}},
     {{"x@qq.con、张三", false, "", "domain-not-common domain-invalid"}}},
    {kStrict,
     "x@qq.com【客户】",
     {{"x@qq.com", true, "ending-cut", ""}},
     {{"x@qq.com【客户】", false, "", "domain-not-common domain-invalid"}}},
    {kStrict,
     "zhang..san@163.com",
     {{"san@163.com", true, "local-run", ""}},
     {{"zhang..san@163.com", false, "", "local-invalid"}}},
    {kStrict,
     "a b@qq.com",
     {{"a b@qq.com", false, "", "local-invalid"}},
     {{"a b@qq.com", false, "", "local-invalid"}}},
};

} // namespace

// The entries, their lines, verdicts and codes, told by the stories and put
// by the command's loops over lines and over a text: all three agree.
TEST(CommandOptions, LinesAsPeopleTypeThem) {
    // Each row runs four times, once for each pairing of code page and command. Every run checks
    // three paths against the same expectation: the stories, the loop over a list of lines and the
    // loop over a text.
    for (const CodePage page : {CodePage::Cp936, CodePage::Utf8}) {
        for (const bool filters : {false, true}) {
            for (const Row& row : kRows) {
                const std::vector<Told>& want = filters ? row.filter : row.correct;
                // The variant starts as Filter and is replaced when the run is for Correct, so the
                // rest of the body is the same for both commands.
                std::variant<Correct, Filter> what = Filter{};
                if (!filters)
                    what = defaultLists();
                const Command command(what, commonDomains(), page, row.options);
                const std::string line = inPage(row.line, page);
                const std::string where =
                    pageName(page) + (filters ? " filter: " : " correct: ") + row.line;

                Command::Worker worker(command);
                std::vector<Told> told;
                // The change set of a story is split by two calls to codes, so a repair reported
                // as a reason, or the reverse, fails the comparison.
                for (const LineStory& s : worker.tellEntries(line))
                    told.push_back({std::string(s.shown), s.meets, codes(s.changes, false),
                                    codes(s.changes, true)});
                // Works on a copy, because the row is used again for the other page. Just the
                // entry text is converted; the codes are plain ASCII and read the same in both
                // pages.
                std::vector<Told> expected = want;
                for (Told& t : expected)
                    t.entry = inPage(t.entry, page);
                EXPECT_EQ(told, expected) << where;

                FakeViews views;
                // An ordinary address goes first, so the row's line has index 1 rather than 0, and
                // a wrong line index cannot pass by being zero.
                const ByteList lines = MakeList({"first@qq.com", line});
                command.run(lines, views);
                std::vector<std::string> meets{"first@qq.com"}, fails;
                // Sorts the expected entries by verdict and keeps their order within each list.
                // The first address is already in meets, since it passes both commands under every
                // option set used here.
                for (const Told& t : expected)
                    (t.meets ? meets : fails).push_back(t.entry);
                ExpectShown(views, views.counts(), meets, fails, where.c_str());
                std::vector<std::uint64_t> lineOf(1 + expected.size(), 1);
                lineOf[0] = 0;
                EXPECT_EQ(views.lines, lineOf) << where;

                ByteBuffer text;
                // The same two lines as one text, each closed by a newline. The worker that told
                // the stories is used again, so this also checks that it can go from one kind of
                // call to the other.
                text.append("first@qq.com\n" + line + "\n");
                LineOutputs out;
                EXPECT_TRUE(worker.run(text.view(), out));
                // The text loop writes its results as text, one entry and a newline after another,
                // so the expected strings are built the same way and compared byte for byte.
                std::string meetsText, failsText;
                for (const std::string& e : meets)
                    meetsText += e + '\n';
                for (const std::string& e : fails)
                    failsText += e + '\n';
                EXPECT_EQ(out.list(ResultView::Meets).view(), meetsText) << where;
                EXPECT_EQ(out.list(ResultView::Fails).view(), failsText) << where;
                // Counts input lines, not entries: it stays 2 when the row's line gives two
                // entries and the outputs hold three.
                EXPECT_EQ(out.lines, 2u) << where;
            }
        }
    }
}

// With every option off the command is the one it was: one entry a line,
// no new code, whatever the line holds.
TEST(CommandOptions, AllOffChangesNothing) {
    // Lines that the options would treat differently if on: a separator between two addresses, a
    // full-width sign, doubled dots, an empty local part and trailing text.
    const ByteList lines = MakeList({"a@qq.com;b@163.com", "zhangsan＠qq.com", "chen1161@qq..com",
                                     "@tom.com", "x@qq.con、张三"});
    for (const bool filters : {false, true}) {
        std::variant<Correct, Filter> what = Filter{};
        if (!filters)
            what = defaultLists();
        const Command plain(what, commonDomains(), CodePage::Utf8);
        // Options passed with their default values must act like the argument left out in the
        // command above.
        const Command off(what, commonDomains(), CodePage::Utf8, options::Options{});
        FakeViews a, b;
        plain.run(lines, a);
        off.run(lines, b);
        EXPECT_EQ(a.meets, b.meets);
        EXPECT_EQ(a.fails, b.fails);
        // One index per line, in order, even for the first line, which holds two addresses and
        // would give two entries with extraction on.
        EXPECT_EQ(b.lines, (std::vector<std::uint64_t>{0, 1, 2, 3, 4}));
        Command::Worker worker(off);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const auto stories = worker.tellEntries(lines[i]);
            // Stops the test here on any other count, because the loop below reads stories[0].
            ASSERT_EQ(stories.size(), 1u);
            // These repairs and reasons belong to the options, so none may appear while they are
            // off, even for "@tom.com", whose local part is empty.
            for (const Change c : {Change::Width, Change::Extract, Change::Dots, Change::LocalEmpty,
                                   Change::LocalInvalid, Change::DomainInvalid})
                EXPECT_FALSE(stories[0].changes.has(c)) << lines[i];
        }
    }
}

// 筛选主流 --strict takes a listed domain for a host name when every listed
// ASCII domain is one. A list with others must still fail the entries that
// end in them, in the loops over lines and over a text as in the story.
TEST(CommandOptions, StrictFilterOverAListOfAnyDomains) {
    // Variations on a few addresses: upper case, dots at an edge or doubled, a missing or second
    // "@", odd domains, and lengths around one block. Several differ from a passing line in one
    // detail, so a shortcut that overlooks that detail gives a different verdict from the story.
    const std::vector<std::string> lines = {
        "a@qq.com", "A@QQ.COM", "a.@qq.com", ".a@qq.com", "a..b@qq.com", "a.b@qq.com", "@qq.com",
        "qq.com", "a@b@qq.com", "a/b`{|}~@qq.com", "a@bad_host.cn", "A@Bad_Host.CN", "a@123",
        "a@x-.cn", "a@localhost", "a@", "a@b..cn", "x@qq.com.", "张三@qq.com", "a@163.com", "",
        "bad_host.cn",
        // 64 bytes, the most one block holds, and 65
        std::string(57, 'a') + "@qq.com", std::string(56, 'a') + ".@qq.com",
        std::string(58, 'a') + "@qq.com"};
    std::vector<std::string> odd = commonDomains();
    for (const char* d : {"bad_host.cn", "123", "x-.cn", "localhost", "", "b..cn", "qq.com."})
        odd.emplace_back(d);
    for (const CodePage page : {CodePage::Cp936, CodePage::Utf8})
        for (const bool oddList : {false, true})
            for (const options::Options& options : {kStrict, kAll}) {
                const Command command(Filter{}, oddList ? odd : commonDomains(), page, options);
                Command::Worker worker(command);
                // Filled from the stories, in line order, and then used as the expectation for
                // both loops below. So the loops are held to the story, and the story itself is
                // pinned by the two direct checks that follow.
                std::vector<std::string> meets, fails;
                std::vector<std::string> inPageLines;
                for (const std::string& l : lines) {
                    inPageLines.push_back(inPage(l, page));
                    for (const LineStory& s : worker.tellEntries(inPageLines.back()))
                        (s.meets ? meets : fails).emplace_back(s.shown);
                }
                const std::string where = pageName(page) +
                                          (oddList ? " odd list" : " common list") +
                                          (options.line.any() ? " all" : " strict");
                // The story's verdicts for the odd list's own domains.
                if (oddList) {
                    // Needed because the later comparisons would also pass if story and loops were
                    // wrong together. The addresses are ASCII, so they are the same bytes in both
                    // pages and need no conversion.
                    for (const char* e : {"a@bad_host.cn", "A@Bad_Host.CN", "a@123", "a@localhost"})
                        EXPECT_EQ(std::count(meets.begin(), meets.end(), e), 0) << where << e;
                }
                EXPECT_EQ(std::count(meets.begin(), meets.end(), "a@qq.com"), 1) << where;

                FakeViews views;
                ByteList list;
                for (const std::string& l : inPageLines)
                    list.append(l);
                command.run(list, views);
                ExpectShown(views, views.counts(), meets, fails, where.c_str());

                ByteBuffer text;
                std::string meetsText, failsText;
                // The empty line becomes a lone newline here, so the text loop has to treat it as
                // a line, as the list loop does.
                for (const std::string& l : inPageLines)
                    text.append(l + "\n");
                for (const std::string& e : meets)
                    meetsText += e + '\n';
                for (const std::string& e : fails)
                    failsText += e + '\n';
                LineOutputs out;
                EXPECT_TRUE(worker.run(text.view(), out));
                EXPECT_EQ(out.list(ResultView::Meets).view(), meetsText) << where;
                EXPECT_EQ(out.list(ResultView::Fails).view(), failsText) << where;
            }
}
