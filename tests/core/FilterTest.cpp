/*
 * Checks the domain filter from its smallest pieces up to the whole command. Lines are first split
 * into local part and domain, list texts are cut into lines, and domains are compared with letter
 * case ignored under either code page. The lookup in a DomainList is then held against that
 * comparison, and FilterMainstream runs on FakeViews to show where the entries end up. The
 * built-in domain table is checked last. Most tests walk a table of cases, so a new rule is
 * usually one more row.
 */
#include <gtest/gtest.h>

#include <random>

#include "DefaultDomains.h"
#include "DomainKey.h"
#include "FakeViews.h"
#include "MainstreamFilter.h"

using namespace quorvel;
using Entries = std::vector<std::string>;

// A line without "@" is all domain and its local part is empty. The cap of 255 bytes counts from
// the start of the domain, not of the line: "a@" and 300 letters keep "a" and the first 255
// letters.
TEST(FormFilterEntry, SplitsAtTheFirstAtAndCapsTheDomain) {
    struct Case {
        std::string line, local, domain;
    } cases[] = {
        {"a@b.com", "a", "b.com"},
        {"qq.com", "", "qq.com"},
        {"", "", ""},
        {"abc@", "abc", ""},
        {"a@b@c.com", "a", "b@c.com"},
        {"@x", "", "x"},
        {" a@qq.com\t", " a", "qq.com\t"},
        {"a@" + std::string(300, 'd'), "a", std::string(255, 'd')},
        {std::string(300, 'e'), "", std::string(255, 'e')},
        // TextPos compares bytes: a trail byte "@" splits the line.
        {"\x81@qq.com", "\x81", "qq.com"},
    };
    for (const auto& c : cases) {
        FilterEntry e = FormFilterEntry(c.line);
        EXPECT_EQ(e.localPart, c.local) << c.line;
        EXPECT_EQ(e.domain, c.domain) << c.line;
    }
}

TEST(DomainListLines, EmptyLastLineDoesNotCount) {
    using L = std::vector<std::string>;
    EXPECT_EQ(DomainListLines(""), L{});
    EXPECT_EQ(DomainListLines("a"), L{"a"});
    EXPECT_EQ(DomainListLines("a\n"), L{"a"});
    // The first line feed ends "a" and the second ends an empty line, which counts; only the
    // nothing after the last feed is dropped. The parentheses keep the comma inside the braces
    // from splitting the macro's arguments.
    EXPECT_EQ(DomainListLines("a\n\n"), (L{"a", ""}));
    EXPECT_EQ(DomainListLines("\nb"), (L{"", "b"}));
    EXPECT_EQ(DomainListLines("a \nb"), (L{"a ", "b"}));
    // A line over 4096 bytes is cut there, and its other 904 bytes are dropped rather than carried
    // into a second line.
    EXPECT_EQ(DomainListLines(std::string(5000, 'z')), L{std::string(4096, 'z')});
}

namespace {

// Pairs of texts, and whether they are equal with letter case ignored.
struct CaseCase {
    std::string a, b;
    bool equal;
};

// Failures are all reported from the one line below, so the message prints both texts to tell
// which row failed.
void expectEqualIgnoringCase(const std::vector<CaseCase>& cases, CodePage page) {
    for (const auto& c : cases)
        EXPECT_EQ(EqualIgnoringCase(c.a, c.b, page), c.equal)
            << testing::PrintToString(c.a) << " vs " << testing::PrintToString(c.b);
}

} // namespace

TEST(DomainKey, IgnoresLetterCaseOnly) {
    // Some literals are written in two parts because a hex escape takes in every hex digit after
    // it: "\xc1b" would be one escape, not a byte and a "b".
    expectEqualIgnoringCase(
        {
            {"Example.COM", "example.com", true},
            {"qq.com", "qq.com ", false},
            {"qq.com", " qq.com", false},
            {"qq.com", "qq.co", false},
            {"[", "{", false}, // only letters fold
            {"", "", true},
            // Full-width Latin and Greek letters of CP936 fold like any letter.
            {"\xa3\xc1"
             "b.com",
             "\xa3\xe1"
             "B.com",
             true},
            {"\xa6\xa1", "\xa6\xc1", true},
            // Different Chinese characters stay different.
            {"\xc4\xe3", "\xba\xc3", false},
            // Bytes that do not decode compare as themselves.
            {"\xff"
             "a",
             "\xff"
             "A",
             true},
            {"\xff", "\xfe", false},
            {"a\x81", "a\x81", true},
            {"a\x81", "a\x82", false},
            // A trail byte that is a capital letter is part of its character.
            {"\x81"
             "A",
             "\x81"
             "a",
             false},
        },
        CodePage::Cp936);
}

// In a UTF-8 list, characters are UTF-8's: the same letters fold, and
// CP936's pairs are bytes of no character.
TEST(DomainKey, Utf8ListsFoldUtf8Characters) {
    expectEqualIgnoringCase(
        {
            {"Example.COM", "example.com", true},
            {"\xc3\x84\xc3\x96.de", "\xc3\xa4\xc3\xb6.DE", true}, // ÄÖ, äö
            {"\xef\xbc\xa1"
             "b.com",
             "\xef\xbd\x81"
             "B.com",
             true},                                          // full-width A, a
            {"\xe5\xbc\xa0.com", "\xe5\xbc\xa0.COM", true},  // 张
            {"\xe5\xbc\xa0.com", "\xe6\x9d\x8e.com", false}, // 张, 李
            {"\xa3\xc1", "\xa3\xe1", false},                 // CP936's Ａ, ａ
            {"\xe5\xbc"
             "A",
             "\xe5\xbc"
             "a",
             true}, // a cut sequence
            {"\xe5\xbc"
             "a",
             "\xe5\xa0"
             "a",
             false}, // two cut sequences: each byte counts
            {"\xff"
             "a",
             "\xff"
             "A",
             true},
            {"\xff", "\xfe", false},
        },
        CodePage::Utf8);
}

TEST(DomainList, IndexGivesTheSameAnswerAsComparingEveryLine) {
    // Whole characters, halves of characters and an empty piece, so that joining them forms or
    // breaks characters by chance: "\xe5\xbc" before "\xa0" makes one UTF-8 character, and "\x81"
    // before "A" makes one CP936 pair.
    const std::string pieces[] = {"a",    "A",        "q",        "Q",        ".",        "-",
                                  " ",    "@",        "",         "\xa3\xc1", "\xa3\xe1", "\x81",
                                  "\xff", "\xc3\x84", "\xc3\xa4", "\xe5\xbc", "\xa0"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(99);
    auto randomText = [&] {
        std::string s;
        // Drawn once, before the loop. At most three pieces keeps texts short, so that lines and
        // domains match often enough to test both answers.
        std::size_t n = rng() % 4;
        for (std::size_t i = 0; i < n; ++i)
            s += pieces[rng() % std::size(pieces)];
        return s;
    };
    for (int round = 0; round < 3000; ++round) {
        // Even rounds use CP936 and odd rounds UTF-8, 1500 of each, on lists of zero to four
        // lines.
        const CodePage page = round % 2 ? CodePage::Utf8 : CodePage::Cp936;
        std::vector<std::string> lines(rng() % 5);
        for (auto& l : lines)
            l = randomText();
        DomainList list(lines, page);
        for (int k = 0; k < 20; ++k) {
            std::string domain = randomText();
            // The slow answer, found by comparing each line in turn; it stays false for a list
            // without lines.
            bool scanned = false;
            for (const auto& l : lines)
                scanned = scanned || EqualIgnoringCase(l, domain, page);
            ASSERT_EQ(IsListed(list, domain), scanned);
        }
    }
}

TEST(FilterMainstream, SortsTheUnrepairedLines) {
    const std::vector<std::string> memo = {"qq.com", "163.com", "sina.com"};
    struct Case {
        const char* name;
        std::vector<std::string> memo;
        ByteList lines;
        Entries meets, fails;
    } cases[] = {
        {"empty list", memo, MakeList({}), {}, {}},
        {"case differs", memo, MakeList({"Bob@QQ.Com"}), {"Bob@QQ.Com"}, {}},
        {"blanks count",
         memo,
         MakeList({"a@qq.com ", "a@ qq.com", "a@\tqq.com"}),
         {},
         {"a@qq.com ", "a@ qq.com", "a@\tqq.com"}},
        {"blank in the list", {"qq.com "}, MakeList({"a@qq.com"}), {}, {"a@qq.com"}},
        {"no at", memo, MakeList({"qq.com", "xx.com"}), {"@qq.com"}, {"@xx.com"}},
        {"empty line, no empty list line", memo, MakeList({"", "abc@"}), {}, {"@", "abc@"}},
        {"empty line, empty list line", {"qq.com", ""}, MakeList({"", "abc@"}), {"@", "abc@"}, {}},
        {"several at",
         {"b@qq.com"},
         MakeList({"a@b@qq.com", "a@qq.com"}),
         {"a@b@qq.com"},
         {"a@qq.com"}},
        {"sub-domains", memo, MakeList({"a@vip.qq.com", "a@com"}), {}, {"a@vip.qq.com", "a@com"}},
        {"long domain",
         {std::string(255, 'd')},
         MakeList({"a@" + std::string(300, 'd')}),
         {"a@" + std::string(255, 'd')},
         {}},
        {"trail byte at", memo, MakeList({"\x81@qq.com"}), {"\x81@qq.com"}, {}},
        {"empty list text", {}, MakeList({"a@qq.com", ""}), {}, {"a@qq.com", "@"}},
        {"equal lines", memo, MakeList({"a@qq.com", "a@qq.com"}), {"a@qq.com", "a@qq.com"}, {}},
    };
    for (auto& c : cases) {
        FakeViews views;
        // Left over from an earlier run: no case expects it, so a filter that did not clear the
        // views first would fail them all.
        views.fails = {"stale"};
        const ViewCounts counts = FilterMainstream(c.lines, DomainList(c.memo), views);
        ExpectShown(views, counts, c.meets, c.fails, c.name);
    }
}

TEST(DefaultDomains, LowerCaseSortedUniqueAndNonEmpty) {
    const auto& d = defaults::CommonDomains;
    // Adding or removing a built-in domain means changing this number too.
    EXPECT_EQ(d.size(), 79u);
    for (std::size_t i = 0; i < d.size(); ++i) {
        EXPECT_FALSE(d[i].empty());
        EXPECT_EQ(DomainKey(d[i]), d[i]) << d[i]; // already lower case
        EXPECT_NE(d[i].find('.'), std::string_view::npos);
        // The first entry has none before it. Strictly rising neighbours prove both the order and
        // that no domain appears twice.
        if (i > 0) {
            EXPECT_LT(d[i - 1], d[i]);
        }
    }
}
