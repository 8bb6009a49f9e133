#include <gtest/gtest.h>

#include <random>

#include "Text.h"

using namespace quorvel;

TEST(TextCopy, EdgesOfIndexAndCount) {
    struct Case {
        std::string_view s;
        std::int64_t index, count;
        std::string_view expected;
    } cases[] = {
        {"abc", 0, 2, "ab"},  {"abc", -5, 2, "ab"}, {"abc", 4, 1, ""},
        {"abc", 1, -1, ""},   {"abc", 1, 0, ""},    {"", 1, 5, ""},
        {"abc", 2, 99, "bc"}, {"abc", 3, 1, "c"},   {"abc", 1, 3, "abc"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextCopy(c.s, c.index, c.count), c.expected)
            << c.s << ", " << c.index << ", " << c.count;
}

TEST(TextPos, ByteByByteAndZeroWhenAbsent) {
    struct Case {
        std::string_view sub, s;
        std::size_t expected;
    } cases[] = {
        {"", "abc", 0},
        {"@", "", 0},
        {"abcd", "abc", 0},
        {"b", "abc", 2},
        {"abc", "abc", 1},
        {"x", "abc", 0},
        {"@", "a@b@", 2},
        // Blind to double-byte characters: an "@" that is a trail byte is found.
        {"@", "\x81@x", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextPos(c.sub, c.s), c.expected) << c.sub << " in " << c.s;
}

TEST(TextTrim, OnlyBytesUpToBlank) {
    EXPECT_EQ(TextTrim("\t a b\r"), "a b");
    EXPECT_EQ(TextTrim(std::string("\0\x1f x \x20", 6)), "x");
    EXPECT_EQ(TextTrim("  "), "");
    EXPECT_EQ(TextTrim("\xa1\xa1x\xa1\xa1"), "\xa1\xa1x\xa1\xa1"); // bytes 0x80 and above stay
    EXPECT_EQ(TextTrim("\x7f"), "\x7f");
}

TEST(TextLower, AsciiLettersAlsoAsTrailBytes) {
    EXPECT_EQ(TextLower("AbC@EXAMPLE.com"), "abc@example.com");
    EXPECT_EQ(TextLower("\x81"
                        "A"),
              "\x81"
              "a");
    EXPECT_EQ(TextLower("\xc0\xde"), "\xc0\xde");
    EXPECT_EQ(TextLower("[@Z]"), "[@z]");
}

TEST(TextLower, EightBytesAtOnceAsOneByOne) {
    // Every byte value in every place of the word, beside every other.
    for (unsigned v = 0; v < 256 * 8; ++v) {
        std::uint64_t word = 0, want = 0;
        for (unsigned k = 0; k < 8; ++k) {
            const unsigned b = (v + 37 * k) & 0xFF;
            word |= std::uint64_t{b} << (8 * k);
            want |= std::uint64_t{static_cast<unsigned char>(
                        LowerAsciiByte(static_cast<unsigned char>(b)))}
                    << (8 * k);
        }
        ASSERT_EQ(LowerAsciiWord(word), want) << std::hex << word;
    }
}

TEST(TextReplaceAll, Table) {
    struct Case {
        std::string_view s, old, replacement, expected;
    } cases[] = {
        {"a@@@@b", "@@", "@", "a@@b"},
        {"X.@Y", ".@", "@", "X@Y"},
        {"aXbxc", "x", "-", "a-b-c"}, // case ignored
        {"abc", "", "z", "abc"},      // an empty old is never found
        {"aaa", "aa", "a", "aa"},     // no overlap, new never searched
        {"@@@", "@@", "@@@", "@@@@"},
        // An "@" that is the trail byte of a double-byte character never
        // starts a match, and characters are read from the left.
        {"\x81@@", "@@", "@", "\x81@@"},
        {"\x81@@@", "@@", "@", "\x81@@"},
        {"\x81\x81@@", "@@", "@", "\x81\x81@"},
        {"x\x81", "\x81", "@", "x@"}, // a lead byte at the very end
        // A trail byte keeps its case: it is not the letter.
        {"\x81"
         "a",
         "\x81"
         "A",
         "!",
         "\x81"
         "a"},
        {"\x81"
         "A",
         "\x81"
         "A",
         "!", "!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextReplaceAll(c.s, c.old, c.replacement), c.expected) << c.s << " / " << c.old;
}

// UTF-8 never puts an ASCII byte inside a character: no byte is stepped
// over, where CP936 would take the first "@" after 张's last byte, a lead
// byte there, for a character's second byte.
TEST(TextReplaceAll, Utf8StepsOverNothing) {
    struct Case {
        std::string_view s, old, cp936, utf8;
    } cases[] = {
        {"\xE5\xBC\xA0@@qq.com", "@@", "\xE5\xBC\xA0@@qq.com", "\xE5\xBC\xA0@qq.com"},
        {"\x81@@", "@@", "\x81@@", "\x81@"},
        // bytes, as those of a list's invalid sequences
        {"\xC3\xA9"
         "a",
         "\xA9"
         "A",
         "\xC3\xA9"
         "a",
         "\xC3!"},
    };
    for (const auto& c : cases) {
        const std::string_view replacement = c.old == "@@" ? "@" : "!";
        EXPECT_EQ(TextReplaceAll(c.s, c.old, replacement), c.cp936) << c.s;
        EXPECT_EQ(TextReplaceAll(c.s, c.old, replacement, CodePage::Utf8), c.utf8) << c.s;
    }
}

TEST(TextReplaceAll, InPlacePunctuationPassMatchesTheGeneralOne) {
    // The in-place pass used by the rules must give what TextReplaceAll gives.
    const std::string alphabet = "@@@..-_ab\x81\xfe\xa1";
    const std::string_view olds[] = {"@@@", "@@", "@.", "@-", "@_", ".@", "-@", "_@"};
    std::mt19937 rng(7);
    for (int round = 0; round < 20000; ++round) {
        std::string s;
        std::size_t n = rng() % 12;
        for (std::size_t i = 0; i < n; ++i)
            s.push_back(alphabet[rng() % alphabet.size()]);
        for (std::string_view old : olds) {
            for (const CodePage page : {CodePage::Cp936, CodePage::Utf8}) {
                std::string inPlace = s;
                detail::ReplacePunctuationWithAt(inPlace, old, page);
                ASSERT_EQ(inPlace, TextReplaceAll(s, old, "@", page))
                    << "s=" << s << " old=" << old;
            }
        }
    }
}

TEST(TextFromInt, DecimalWithoutGrouping) {
    EXPECT_EQ(TextFromInt(0), "0");
    EXPECT_EQ(TextFromInt(7), "7");
    EXPECT_EQ(TextFromInt(10000000), "10000000");
    EXPECT_EQ(TextFromInt(-12), "-12");
}

TEST(WithFullStop, AddedUnlessTheLastCharacterIsAtMostADot) {
    struct Case {
        std::string_view message, expected;
    } cases[] = {
        {"Cannot open file /tmp/x", "Cannot open file /tmp/x."},
        {"Done.", "Done."},
        {"Really!", "Really!"},
        {"a b ", "a b "},
        {"path/", "path/."},
        {"", "."},
        {"\xe6\x96\x87", "\xe6\x96\x87."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithFullStop(c.message), c.expected);
}
