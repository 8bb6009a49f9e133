#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ByteBuffer.h"
#include "CorrectAddress.h"
#include "Defaults.h"
#include "ReferenceRules.h"

using namespace quorvel;

namespace {

const SuffixLists kDefaults{defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes,
                            defaults::FourLetterSuffixes};

std::string displayed(const CorrectedAddress& r) {
    return r.LocalPart + "@" + r.Domain;
}

CorrectedAddress correct(std::string_view line, SuffixLists lists = kDefaults) {
    return CorrectAddress(line, lists.two, lists.three, lists.four);
}

struct Row {
    std::string line;
    std::string shown;
    bool meets;
};

// A row goes through every path: the rules step by step, Corrector::correct
// and the one-pass form that the commands use.
void expectRow(const Row& row, SuffixLists lists = kDefaults) {
    const std::string line = testing::PrintToString(row.line);
    const CorrectedAddress plain = CorrectAddressPlain(row.line, lists);
    EXPECT_EQ(displayed(plain), row.shown) << "step by step, line: " << line;
    EXPECT_EQ(plain.Meets, row.meets) << "step by step, line: " << line;
    const CorrectedAddress r = correct(row.line, lists);
    EXPECT_EQ(displayed(r), row.shown) << "line: " << line;
    EXPECT_EQ(r.Meets, row.meets) << "line: " << line;
    ByteBuffer in, out;
    in.append(row.line);
    Corrector corrector(lists);
    bool meets = !row.meets;
    EXPECT_EQ(corrector.correctInto(in.view(), out.tail(row.line.size() + 32), meets), row.shown)
        << "one pass, line: " << line;
    EXPECT_EQ(meets, row.meets) << "one pass, line: " << line;
}

} // namespace

TEST(CorrectAddress, DefaultListsTable) {
    const std::string l20(20, 'a'), l21(21, 'a'), d26(26, 'x'), d27(27, 'x'), d300(300, 'y');
    const Row rows[] = {
        {"  Abc.Def@@Example.COM.cn  ", "abc.def@example.com.cn", true},
        {"", "@", false},
        {"   ", "@", false},
        {"example.com", "@example.com", true},
        {"a@b@example.com", "a@b@example.com", true},
        {"abc@@@@example.com", "abc@example.com", true},
        {"abc@@@@@example.com", "abc@@example.com", true},
        {"abc@.@example.com", "abc@@example.com", true},
        {"abc@-.example.com", "abc@.example.com", true},
        {"abc.-@example.com", "abc.@example.com", true},
        // "_@" is the last entry: ".@" has had its pass when it exposes the dot.
        {"a._@example.com", "a.@example.com", true},
        {"abc@cn", "abc@cn", true},
        {"abc@c", "abc@c", true},
        {"abc@o", "abc@o", true},
        {"abc@#", "abc@#", true},
        {"abc@x", "abc@x", false},
        {"user@example.com#", "user@example.com#", true},
        {"a..b..c@example.com", "b..c@example.com", true},
        {"a.......b@example.com", "b@example.com", true},
        {"a--b__c@example.com", "c@example.com", true},
        {"..abc@example.com", "abc@example.com", true},
        // A run leaves one edge character, which the leading trim drops.
        {"a--._@example.com", "@example.com", true},
        {"_.-abc@example.com", "abc@example.com", true},
        {"abc@example..com", "abc@example", false},
        {"abc@example--x.com", "abc@example", false},
        {"abc@example__x.com", "abc@example", false},
        // A run at the domain's first byte leaves it empty.
        {"a@-..example.com", "a@", false},
        {"..example.com", "@", false},
        {"abc@example_x.com", "abc@example_x.com", true},
        {"abc@example.com.-_", "abc@example.com", true},
        {"user@example.com123", "user@example.com", true},
        {"user@example.com.cn123", "user@example.com.cn", true},
        {"user@example.com", "user@example.com", true},
        {"abc@example.com.hkxyz", "abc@example.com", true},
        {"abc@example.company", "abc@example.com", true},
        {"abc@example.company9", "abc@example.com", true},
        {"user@example.com1", "user@example.com", true},
        {"abc@-.comx", "abc@.comx", false},
        {"abc@.comx", "abc@comx", false},
        {l20 + "@example.com", l20 + "@example.com", true},
        {l21 + "@example.com", l21 + "@example.com", false},
        {"a@" + d26 + ".com", "a@" + d26 + ".com", true},
        {"a@" + d27 + ".com", "a@" + d27 + ".com", false},
        {"abc@" + d300 + ".com", "abc@" + std::string(255, 'y'), false},
        {"abc@", "abc@", false},
    };
    for (const auto& row : rows)
        expectRow(row);
    // Junk after each ending of the fixed table is cut. The endings are
    // spelled out here, not read from the table, so that a mistyped one shows.
    for (const std::string ending :
         {".com.cn", ".net.cn", ".org.cn", ".edu.cn", ".gov.cn", ".cn",   ".tv",
          ".gs",     ".hk",     ".tw",     ".jp",     ".cc",     ".sg",   ".com",
          ".net",    ".org",    ".edu",    ".gov",    ".biz",    ".info", ".name"})
        expectRow({"a@x" + ending + "9", "a@x" + ending, true});
}

TEST(CorrectAddress, ChangedSuffixLists) {
    const std::string twoWithDe = std::string(defaults::TwoLetterSuffixes) + "#.de";
    const SuffixLists withDe{twoWithDe, defaults::ThreeLetterSuffixes,
                             defaults::FourLetterSuffixes};
    const SuffixLists noTwo{"", defaults::ThreeLetterSuffixes, defaults::FourLetterSuffixes};
    struct Case {
        SuffixLists lists;
        std::string line, shown;
        bool meets;
    } cases[] = {
        {withDe, "user@example.de", "user@example.de", true},
        {withDe, "user@example.de1", "user@example.de1", false},
        {noTwo, "user@example.cn", "user@example.cn", false},
        {noTwo, "abc@example.com", "abc@example.com", true},
        {kDefaults, "user@example.de", "user@example.de", false},
        // A list is one text: an ending spanning two entries still counts.
        {SuffixLists{".cn#.tv", "", ""}, "a@xn#.t", "a@xn#.t", true},
    };
    for (const auto& c : cases)
        expectRow({c.line, c.shown, c.meets}, c.lists);
}

TEST(CorrectAddress, LengthCapsOfTheLocalPart) {
    // A run drops what precedes it and keeps at most 255 bytes after it.
    const std::string tail(400, 'k');
    CorrectedAddress r = correct("a..b" + tail + "@example.com");
    EXPECT_EQ(r.LocalPart, ("b" + tail).substr(0, 255));
    // So does each leading edge character.
    r = correct("." + tail + "@example.com");
    EXPECT_EQ(r.LocalPart, tail.substr(0, 255));
    // Without either, the local part is not capped at all.
    r = correct(tail + "@example.com");
    EXPECT_EQ(r.LocalPart, tail);
    EXPECT_FALSE(r.Meets);
}

TEST(CorrectAddress, DoubleByteCharacters) {
    const Row rows[] = {
        // An "@" that is the trail byte of a character is not repaired by the
        // "@" passes but is where the line splits.
        {"\x81@@example.com", "\x81@@example.com", true},
        {"\x81@.example.com", "\x81@.example.com", true},
        // A real "@@" after that character is repaired.
        {"\x81\x41@@example.com", "\x81\x61@example.com", true},
        // Upper case trail bytes are lowered too.
        {"\xb0\x41@example.com", "\xb0\x61@example.com", true},
        // A lead byte at the very end of the line.
        {"abc@example.com\x81", "abc@example.com", true},
        {"\xc4\xe3\xba\xc3", "@\xc4\xe3\xba\xc3", false},
        // The bounds of the lead bytes: 0x80 and 0xFF lead nothing.
        {"\x80@@example.com", "\x80@example.com", true},
        {"\xfe@@example.com", "\xfe@@example.com", true},
        {"\xff@@example.com", "\xff@example.com", true},
    };
    for (const auto& row : rows)
        expectRow(row);
}

TEST(HasListedSuffix, LastThreeFourAndFiveBytes) {
    auto has = [](std::string_view d) {
        return HasListedSuffix(d, defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes,
                               defaults::FourLetterSuffixes);
    };
    EXPECT_TRUE(has("x.cn"));
    EXPECT_TRUE(has("x.com"));
    EXPECT_TRUE(has("x.info"));
    EXPECT_TRUE(has("x.name"));
    EXPECT_FALSE(has("x.de"));
    EXPECT_FALSE(has(""));
    EXPECT_TRUE(has("cn")); // shorter than three bytes: the whole domain
    // The last four bytes are searched only in the three-letter list.
    EXPECT_FALSE(HasListedSuffix("x.com", "", "", ".com"));
    EXPECT_TRUE(HasListedSuffix("x.com", ".com", "", "")); // "com" is in ".com"
}

TEST(CorrectAddress, FastPathEqualsThePlainSteps) {
    // Corrector skips work where it cannot change anything; the result must
    // be the same bytes as the steps done one by one with the text operations.
    const std::string pieces[] = {"@",        "@",   "@@",    ".", "..",  "-",    "--",
                                  "_",        "__",  "a",     "B", "com", ".com", ".cn",
                                  ".com.cn",  ".hk", "x",     " ", "\t",  "\x81", "\x81@",
                                  "\xc4\xe3", "#",   ".info", "9"};
    const std::string_view twos[] = {defaults::TwoLetterSuffixes, "", ".de#.cn"};
    std::mt19937 rng(12345);
    for (int round = 0; round < 200000; ++round) {
        std::string line;
        std::size_t parts = rng() % 10;
        for (std::size_t i = 0; i < parts; ++i)
            line += pieces[rng() % std::size(pieces)];
        SuffixLists lists{twos[rng() % 3], defaults::ThreeLetterSuffixes,
                          defaults::FourLetterSuffixes};
        CorrectedAddress fast = CorrectAddress(line, lists.two, lists.three, lists.four);
        CorrectedAddress plain = CorrectAddressPlain(line, lists);
        ASSERT_EQ(displayed(fast), displayed(plain)) << testing::PrintToString(line);
        ASSERT_EQ(fast.Meets, plain.Meets) << testing::PrintToString(line);
        ASSERT_LE(fast.Domain.size(), 255u);
    }
}
