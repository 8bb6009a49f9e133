/*
 * Checks that a text splits into the same lines whether it is handed over whole or in pieces. One
 * table of texts with their expected lines drives both ways of splitting, and longer texts built
 * in loops are split both ways and the two results compared. The last test cuts texts where the
 * cut function says and splits both sides separately.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LineSplitter.h"

using namespace quorvel;
using Lines = std::vector<std::string>;

namespace {

Lines splitWhole(std::string_view text) {
    Lines lines;
    SplitLines(text, [&](std::string_view l) { lines.emplace_back(l); });
    return lines;
}

// The cuts must not decrease, as cut - from is unsigned; two equal cuts feed an empty piece. What
// feed returns is ignored, so pieces after a zero byte are still handed over and must add no
// lines.
Lines splitInChunks(std::string_view text, const std::vector<std::size_t>& cuts) {
    Lines lines;
    auto onLine = [&](std::string_view l) { lines.emplace_back(l); };
    LineSplitter s;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        s.feed(text.substr(from, cut - from), onLine);
        from = cut;
    }
    s.feed(text.substr(from), onLine);
    // A last line with no line end is only complete once the input is, so "x" needs this call to
    // appear.
    s.finish(onLine);
    return lines;
}

struct Case {
    std::string text;
    Lines expected;
};

const std::vector<Case>& cases() {
    using namespace std::string_literals;
    // CR LF is one line end, but LF CR is two. A zero byte ends the text: "x" before it is kept,
    // while nothing before it gives no line. The s suffix keeps zero bytes in the string.
    static const std::vector<Case> all = {
        {"x\r\ny", {"x", "y"}},
        {"x\ny", {"x", "y"}},
        {"x\ry", {"x", "y"}},
        {"x\n\ry", {"x", "", "y"}},
        {"x\r\r\ny", {"x", "", "y"}},
        {"x\r\n", {"x"}},
        {"x\r\n\r\n", {"x", ""}},
        {"x", {"x"}},
        {"\r\nx", {"", "x"}},
        {"x\0y\r\nz"s, {"x"}},
        {"\0x"s, {}},
        {"", {}},
        {"x\n\0y"s, {"x"}},
        {"\n\n", {"", ""}},
        {"\r", {""}},
        {" a\t\x01\xff \n", {" a\t\x01\xff "}},
        {"\xef\xbb\xbfx", {"\xef\xbb\xbfx"}},
        {"\xff\xfe"
         "a\0b\0"s,
         {"\xff\xfe"
          "a"}},
    };
    return all;
}

} // namespace

TEST(LineSplitter, WholeText) {
    for (const auto& c : cases())
        EXPECT_EQ(splitWhole(c.text), c.expected) << testing::PrintToString(c.text);
}

TEST(LineSplitter, AnyChunkBoundaryGivesTheSameLines) {
    for (const auto& c : cases()) {
        // With a and b running over both ends, the middle piece may be empty, or hold just the LF
        // of a CR LF.
        for (std::size_t a = 0; a <= c.text.size(); ++a) {
            for (std::size_t b = a; b <= c.text.size(); ++b)
                ASSERT_EQ(splitInChunks(c.text, {a, b}), c.expected)
                    << testing::PrintToString(c.text) << " cut at " << a << "," << b;
        }
        std::vector<std::size_t> everyByte;
        for (std::size_t i = 1; i < c.text.size(); ++i)
            everyByte.push_back(i);
        EXPECT_EQ(splitInChunks(c.text, everyByte), c.expected);
    }
}

// The whole-text split looks at 64 bytes at a time: line ends, a CR LF cut
// in two and a zero byte at every place around those bounds must split as
// the splitter fed one byte at a time does.
TEST(LineSplitter, WholeTextAtEveryPlaceOfALineEnd) {
    using namespace std::string_literals;
    for (const std::string& end : {"\n"s, "\r"s, "\r\n"s, "\n\r"s, "\r\r\n"s, "\0"s, "\r\0"s}) {
        for (std::size_t at = 0; at < 140; ++at) {
            // When at is 1 or 15, the filler's last byte is a CR, which joins an end starting with
            // LF into one CR LF.
            std::string text(at, 'a');
            for (std::size_t k = 0; k < at; k += 7)
                text[k] = k % 2 ? '\n' : '\r';
            text += end + std::string(130, 'b') + "\r";
            std::vector<std::size_t> everyByte;
            for (std::size_t i = 1; i < text.size(); ++i)
                everyByte.push_back(i);
            ASSERT_EQ(splitWhole(text), splitInChunks(text, everyByte))
                << testing::PrintToString(end) << " at " << at;
        }
    }
}

TEST(LineSplitter, NothingAfterTheZeroByteIsFed) {
    LineSplitter s;
    Lines lines;
    auto onLine = [&](std::string_view l) { lines.emplace_back(l); };
    EXPECT_TRUE(s.feed("ab", onLine));
    EXPECT_FALSE(s.feed(std::string_view("c\0d\n", 4), onLine));
    EXPECT_FALSE(s.feed("more\n", onLine));
    s.finish(onLine);
    EXPECT_EQ(lines, (Lines{"abc"}));
}

TEST(LineSplitter, CompleteLinesEndSplitsIndependently) {
    // Cutting a text at CompleteLinesEnd of any of its prefixes, and splitting
    // both sides alone, gives the lines of the whole text.
    const std::string texts[] = {"a\r\nb\rc\n\nd", "x\r\r\ny", "\r\r\r", "ab\rc", "\n",
                                 "a\rb\r\n",       "plain"};
    for (const std::string& text : texts) {
        for (std::size_t n = 0; n <= text.size(); ++n) {
            // For "x\r\r\ny" and n = 3, a cut at 3 would part the CR LF and give an extra empty
            // line.
            std::size_t cut = CompleteLinesEnd(std::string_view(text).substr(0, n));
            ASSERT_LE(cut, n);
            Lines parts = splitWhole(text.substr(0, cut));
            for (auto& l : splitWhole(text.substr(cut)))
                parts.push_back(l);
            ASSERT_EQ(parts, splitWhole(text)) << testing::PrintToString(text) << " n=" << n;
        }
    }
}
