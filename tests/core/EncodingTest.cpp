/*
 * Covers the way from a file's raw bytes to lines of text: choosing an encoding by mark, by UTF-8
 * validity and by a vote over lines, then decoding UTF-16 or mixed text to UTF-8. The detector,
 * the vote and the decoders take their input in pieces and carry state between calls, so many
 * tests cut a text at every position and expect the same answer. The last tests go through real
 * files in a temporary directory, with DecodingReader and LoadList joining these steps.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "DecodingReader.h"
#include "Encoding.h"
#include "TempDir.h"

using namespace quorvel;

namespace {
// The default value is CP936 without a mark. The second member tells whether the encoding's byte
// order mark stood at the start.
const ListEncoding kGbk{};
const ListEncoding kUtf8{Encoding::Utf8, false};
const ListEncoding kMixed{Encoding::Mixed, false};

// 张 in UTF-8 and in CP936.
const std::string kZhangUtf8 = "\xE5\xBC\xA0";
// Not valid UTF-8: D5 opens a two-byte sequence and C5 cannot continue it. A line holding this is
// thus a line that is not UTF-8.
const std::string kZhangGbk = "\xD5\xC5";

// UTF-16 of a UTF-8 text, little- or big-endian, through the code units that
// the test spells out.
std::string units(std::initializer_list<unsigned> codeUnits, bool bigEndian) {
    // Nothing checks the units, so a test can also spell a lone surrogate. 0x5F20 gives the bytes
    // 5F 20 big-endian and 20 5F little-endian.
    std::string bytes;
    for (unsigned u : codeUnits) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}
} // namespace

TEST(DetectEncoding, markThenValidUtf8ThenGbk) {
    struct Case {
        const char* name;
        std::string bytes;
        ListEncoding expected;
    };
    // A mark decides even when the bytes after it contradict it. Without one, a single bad
    // sequence anywhere makes the text CP936, and so does pure ASCII, which would be valid as
    // either.
    const Case cases[] = {
        {"empty", "", kGbk},
        {"ASCII only", "a@qq.com\r\nb@163.com\n", kGbk},
        {"UTF-8", "\xE5\xBC\xA0@qq.com\n", kUtf8},
        {"GBK", "\xD5\xC5@qq.com\n", kGbk},
        {"GBK whose bytes happen to be UTF-8 for a while", "\xE5\xBC\xA0\xD5\xC5", kGbk},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "a@qq.com",
         {Encoding::Utf8, true}},
        {"UTF-8 mark before GBK bytes", "\xEF\xBB\xBF\xD5\xC5", {Encoding::Utf8, true}},
        {"UTF-16 LE mark",
         "\xFF\xFE"
         "a\0",
         {Encoding::Utf16Le, true}},
        {"UTF-16 BE mark", "\xFE\xFF\0a", {Encoding::Utf16Be, true}},
        {"overlong UTF-8 is not UTF-8", "\xC0\xAF", kGbk},
        {"UTF-8 surrogate is not UTF-8", "\xED\xA0\x80", kGbk},
        {"cut short at the end of a whole file", "a\xE5\xBC", kGbk},
        {"zero bytes count as ASCII", std::string("\xE5\xBC\xA0\0x", 5), kUtf8},
        {"past eight ASCII bytes", "abcdefghijklmnop\xE5\xBC\xA0", kUtf8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectEncoding(c.bytes), c.expected) << c.name;
    // The first part of a longer text: a sequence cut at its end may be whole.
    EXPECT_EQ(DetectEncoding("a\xE5\xBC", false), kUtf8);
    // Here more bytes could not help: 41 can never continue the sequence that E5 opened, so even
    // the first part of a text is known not to be UTF-8.
    EXPECT_EQ(DetectEncoding("a\xE5\x41", false), kGbk);
}

TEST(ChooseEncoding, aChosenEncodingTakesOnlyItsOwnMark) {
    // The literal is in two parts because a hex escape takes all hex digits that follow it, and
    // the letter a is one.
    const std::string utf8Mark = "\xEF\xBB\xBF"
                                 "a";
    EXPECT_EQ(ChooseEncoding(Encoding::Gbk, utf8Mark, true), kGbk);
    EXPECT_EQ(SkippedMark(kGbk, utf8Mark), 0u); // a CP936 list keeps the bytes
    const ListEncoding utf8 = ChooseEncoding(Encoding::Utf8, utf8Mark, true);
    EXPECT_EQ(utf8, (ListEncoding{Encoding::Utf8, true}));
    EXPECT_EQ(SkippedMark(utf8, utf8Mark), 3u);
    // FE FF is the big-endian mark, so a list chosen as little-endian does not count it as its
    // own.
    EXPECT_EQ(ChooseEncoding(Encoding::Utf16Le, "\xFE\xFF", true),
              (ListEncoding{Encoding::Utf16Le, false}));
    EXPECT_EQ(ChooseEncoding(std::nullopt, "\xFF\xFE", true),
              (ListEncoding{Encoding::Utf16Le, true}));
    // UTF-16 input is decoded to UTF-8, so a list that had a UTF-16 mark gets the UTF-8 one on
    // output. A list without a mark gets none.
    EXPECT_EQ(OutputPreamble({Encoding::Utf16Be, true}), kUtf8ByteOrderMark);
    EXPECT_EQ(OutputPreamble(kUtf8), "");
}

// Auto takes a list that is not UTF-8 as one of mixed encodings when its
// lines with a byte of 0x80 or above are more often UTF-8 than not.
TEST(ChooseEncoding, findsMixedEncodingsByTheLinesThatHoldHighBytes) {
    // Two UTF-8 lines against one CP936 line make the text mixed; one against one is a tie and
    // stays CP936. In the last row the unfinished line would turn 2 to 1 into 2 to 2 if it were
    // counted, and in the zero byte row the UTF-8 line at the end would turn 1 to 1 into 2 to 1.
    const std::string u = kZhangUtf8 + "@qq.com", g = kZhangGbk + "@qq.com";
    struct Case {
        const char* name;
        std::string bytes;
        bool complete;
        ListEncoding expected;
    } cases[] = {
        {"one CP936 line among UTF-8 ones", u + "\n" + u + "\n" + g + "\n", true, kMixed},
        {"as many of each is CP936", u + "\n" + g + "\n", true, kGbk},
        {"ASCII lines do not vote", "a\nb\nc\n" + u + "\n" + g, true, kGbk},
        {"one CP936 line that happens to be UTF-8 for a while",
         u + "\r" + u + "\r\n" + kZhangUtf8 + kZhangGbk, true, kMixed},
        {"CP936 lines that outnumber", g + "\n" + u + "\n" + g, true, kGbk},
        {"valid UTF-8 stays UTF-8", u + "\n" + u, true, kUtf8},
        {"a mark decides", "\xEF\xBB\xBF" + u + "\n" + u + "\n" + g, true,
         ListEncoding{Encoding::Utf8, true}},
        {"after a zero byte nothing votes", u + "\n" + g + '\0' + u + "\n" + u, true, kGbk},
        {"a sequence cut at the end of a whole text is not UTF-8", u + "\n" + u + "\n\xE5\xBC",
         true, kMixed},
        {"the unfinished last line of a head does not vote",
         u + "\n" + u + "\n" + g + "\n" + g + "x", false, kMixed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseEncoding(std::nullopt, c.bytes, c.complete), c.expected) << c.name;
        // However the bytes are pieced.
        for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            MixedVote vote;
            // A false result from feed means that it wants no more bytes, so the rest is then held
            // back.
            if (vote.feed(std::string_view(c.bytes).substr(0, cut)))
                (void)vote.feed(std::string_view(c.bytes).substr(cut));
            EXPECT_EQ(vote.mixed(c.complete), MixedVote::of(c.bytes, c.complete))
                << c.name << " cut at " << cut;
        }
    }
    // Chosen, it takes a UTF-8 mark as its own.
    const std::string marked = "\xEF\xBB\xBF" + g;
    // The mark is taken although the only line after it is CP936. The result counts as UTF-8
    // because that is what the decoder hands on for a mixed list.
    const ListEncoding chosen = ChooseEncoding(Encoding::Mixed, marked, true);
    EXPECT_EQ(chosen, (ListEncoding{Encoding::Mixed, true}));
    EXPECT_EQ(SkippedMark(chosen, marked), 3u);
    EXPECT_TRUE(chosen.utf8());
}

// Each line that is not UTF-8 becomes the UTF-8 of its CP936, whatever the
// pieces; UTF-8 lines and line ends stay as they are, and the first zero
// byte ends the text.
TEST(MixedDecoder, convertsTheLinesThatAreNotUtf8FromCp936) {
    // In the second row 80 becomes the euro sign, D5 C5 becomes 张 and the lone 81 becomes U+FFFD,
    // all in one converted line. In the last row the CP936 bytes stand after the zero byte, so
    // they are neither output nor counted.
    struct Case {
        const char* name;
        std::string bytes, expected;
        std::uint64_t converted;
        std::optional<std::uint64_t> zero;
    } cases[] = {
        {"a CP936 line among UTF-8 ones",
         kZhangUtf8 + "@qq.com\r\n" + kZhangGbk + "@qq.com\r\nb\n" + kZhangUtf8,
         kZhangUtf8 + "@qq.com\r\n" + kZhangUtf8 + "@qq.com\r\nb\n" + kZhangUtf8,
         1,
         {}},
        {"the euro sign of windows-936, a lead byte cut off, a last line",
         "a\n\x80" + kZhangGbk + "\x81",
         "a\n\xE2\x82\xAC" + kZhangUtf8 + "\xEF\xBF\xBD",
         1,
         {}},
        {"a zero byte in a CP936 line",
         kZhangGbk + "\n" + kZhangGbk + std::string(1, '\0') + kZhangGbk + "\n",
         kZhangUtf8 + "\n" + kZhangUtf8 + std::string(1, '\0'), 2, 5},
        {"a zero byte where a line starts", "a\n" + std::string(1, '\0') + kZhangGbk,
         "a\n" + std::string(1, '\0'), 0, 2},
    };
    // Every pair of cuts, including empty pieces, so that characters and CR LF pairs are split
    // between calls too.
    for (const Case& c : cases)
        for (std::size_t a = 0; a <= c.bytes.size(); ++a)
            for (std::size_t b = a; b <= c.bytes.size(); ++b) {
                MixedDecoder decoder;
                std::string out;
                const std::string_view bytes(c.bytes);
                decoder.decode(bytes.substr(0, a), out);
                decoder.decode(bytes.substr(a, b - a), out);
                decoder.decode(bytes.substr(b), out);
                // The last line may have no line end, and only this call tells the decoder that it
                // is complete.
                decoder.finish(out);
                EXPECT_EQ(out, c.expected) << c.name << " cut at " << a << ", " << b;
                EXPECT_EQ(decoder.convertedLines(), c.converted) << c.name;
                // The offset counts input bytes. In the third row the zero byte is at 2 + 1 + 2 =
                // 5 in the input, but at 3 + 1 + 3 = 7 in the output.
                EXPECT_EQ(decoder.zeroOffset(), c.zero) << c.name;
            }
}

TEST(ParseEncodingName, theNamesTheBatchToolTakes) {
    const std::pair<const char*, std::optional<Encoding>> names[] = {
        {"auto", std::nullopt},          {"gbk", Encoding::Gbk},
        {"utf-8", Encoding::Utf8},       {"utf-16le", Encoding::Utf16Le},
        {"utf-16be", Encoding::Utf16Be}, {"mixed", Encoding::Mixed},
    };
    for (const auto& [name, encoding] : names) {
        // Starts from a value other than the expected one, so a call that returns true without
        // storing anything is noticed. For "auto" the stored value has to become empty.
        std::optional<Encoding> chosen =
            encoding == Encoding::Utf8 ? Encoding::Gbk : std::optional(Encoding::Utf8);
        EXPECT_TRUE(ParseEncodingName(name, &chosen)) << name;
        EXPECT_EQ(chosen, encoding) << name;
    }
    // Names are matched exactly, and an unknown one must leave the earlier choice as it was.
    std::optional<Encoding> chosen = Encoding::Mixed;
    EXPECT_FALSE(ParseEncodingName("UTF8", &chosen));
    EXPECT_FALSE(ParseEncodingName("", &chosen));
    EXPECT_EQ(chosen, Encoding::Mixed);
}

TEST(Utf16Decoder, givesTheSameUtf8HoweverTheBytesArePieced) {
    // "a", 张, a pair (U+1F600), CR LF, U+0000, "z"
    const std::string expected = "a\xE5\xBC\xA0\xF0\x9F\x98\x80\r\n" + std::string(1, '\0') + "z";
    for (bool bigEndian : {false, true}) {
        // D83D and DE00 combine to 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. The zero unit is
        // followed by a z that must come out as well: unlike MixedDecoder, this decoder does not
        // end the text at a zero.
        const std::string bytes =
            units({'a', 0x5F20, 0xD83D, 0xDE00, '\r', '\n', 0, 'z'}, bigEndian);
        for (std::size_t a = 0; a <= bytes.size(); ++a)
            for (std::size_t b = a; b <= bytes.size(); ++b) {
                // One decoder takes all three pieces. An odd cut leaves it half a code unit to
                // remember, and a cut inside the pair a leading surrogate.
                Utf16Decoder decoder(bigEndian);
                std::string out;
                ASSERT_TRUE(decoder.decode(std::string_view(bytes).substr(0, a), out));
                ASSERT_TRUE(decoder.decode(std::string_view(bytes).substr(a, b - a), out));
                ASSERT_TRUE(decoder.decode(std::string_view(bytes).substr(b), out));
                ASSERT_TRUE(decoder.finish());
                ASSERT_EQ(out, expected) << bigEndian << " " << a << " " << b;
            }
    }
}

TEST(Utf16Decoder, namesTheOffsetOfWhatIsNotUtf16) {
    struct Case {
        const char* name;
        std::string bytes;
        std::uint64_t offset;
    };
    // The offset is that of the first byte of the faulty unit, counted from the start of the
    // input. A leading surrogate before a letter is reported at its own place, 4, not at the
    // letter's, 6.
    const Case cases[] = {
        {"lone trailing surrogate", units({'a', 0xDC00, 'b'}, false), 2},
        {"leading surrogate before a letter", units({'a', 'b', 0xD800, 'c'}, false), 4},
        {"leading surrogate at the end", units({'a', 0xD800}, false), 2},
        {"odd byte count", units({'a', 'b'}, false) + "c", 4},
    };
    for (const Case& c : cases)
        for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
            Utf16Decoder decoder(false);
            std::string out;
            // The chain stops at the first failure. An unpaired surrogate or a single byte at the
            // very end shows only in finish, because until then more input could complete it.
            const bool ok = decoder.decode(std::string_view(c.bytes).substr(0, split), out) &&
                            decoder.decode(std::string_view(c.bytes).substr(split), out) &&
                            decoder.finish();
            EXPECT_FALSE(ok) << c.name;
            EXPECT_EQ(decoder.errorOffset(), c.offset) << c.name << " split " << split;
        }
}

TEST(EncodingDetector, answersAsDetectEncodingHoweverTheBytesArePieced) {
    const std::string texts[] = {
        "",
        "ab",
        "a@qq.com\n\xE5\xBC\xA0@qq.com\n\xF0\x9F\x98\x80",
        "a@qq.com\n\xD5\xC5@qq.com\n",
        "\xEF\xBB\xBF\xD5\xC5",
        "\xFF\xFE"
        "a",
        "x\xE5\xBC",
        "abcdefghij\xE5\xBC\xA0\xE5\xBC",
    };
    for (const std::string& text : texts)
        for (std::size_t a = 0; a <= text.size(); ++a)
            for (std::size_t b = a; b <= text.size(); ++b) {
                EncodingDetector detector;
                const std::string_view t(text);
                // As with the vote, a piece is fed only while the earlier calls returned true; the
                // result must be right even if the rest was never seen.
                if (detector.feed(t.substr(0, a)) && detector.feed(t.substr(a, b - a)))
                    (void)detector.feed(t.substr(b));
                EXPECT_EQ(detector.result(true), DetectEncoding(text))
                    << text << " " << a << " " << b;
                // A second detector sees only the first b bytes and is asked for a verdict on an
                // unfinished text. For "x\xE5\xBC" the whole text is CP936, but as a head it is
                // still UTF-8, since the next byte may complete the character.
                EncodingDetector head;
                (void)head.feed(t.substr(0, b));
                EXPECT_EQ(head.result(false), DetectEncoding(t.substr(0, b), false))
                    << text << " " << b;
            }
}

// A large file is judged in two halves on two threads, the second starting
// at a character: the answer is the whole text's, wherever a character or a
// fault stands against the cut.
TEST(DecodingReader, aLargeFileJudgedInHalvesAnswersAsTheWhole) {
    const std::size_t size = kDetectionHead + kTwoThreadDetection + 1000;
    // Halfway through what follows the head; the rows place their bytes relative to this cut.
    const std::size_t middle = kDetectionHead + (size - kDetectionHead) / 2;
    const std::string zhang = "\xE5\xBC\xA0"; // 张 in UTF-8
    struct Case {
        const char* name;
        std::size_t at; // where bytes stands in a text of ASCII
        // The row with four continuation bytes puts F0 just before the cut. Three of the bytes
        // after it complete the character and the fourth is a fault, so a second half that skipped
        // all leading continuation bytes would miss it.
        std::string bytes;
    } cases[] = {
        {"ASCII only", 0, ""},
        {"a character across the cut", middle - 1, zhang},
        {"a character ending at the cut", middle - 3, zhang},
        {"a character starting at the cut", middle, zhang},
        {"a character only at the end", size - 3, zhang},
        {"a character cut short at the cut", middle - 2, zhang.substr(0, 2)},
        {"a stray continuation byte at the cut", middle, "\xBC"},
        {"four continuation bytes at the cut", middle - 1, "\xF0\x9F\x98\x80\x80"},
        {"not UTF-8 at the end only", size - 1, "\xFF"},
        {"a character, then not UTF-8 before the cut", 100, zhang},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // With no line end the text is a single line, so a bad byte gives no UTF-8 line against
        // one that is not, and the vote cannot turn the answer into mixed.
        std::string text(size, 'a');
        // Replaces as many bytes as it inserts, which keeps the size and so the position of the
        // cut.
        text.replace(c.at, c.bytes.size(), c.bytes);
        // This row needs a second change, a D5 followed by an ASCII letter in the first half. It
        // is found by the end of its name, so renaming the row would drop the fault.
        if (std::string_view(c.name).ends_with("before the cut"))
            text[middle - 10] = '\xD5';
        const std::string path = dir.path("list.txt");
        TempDir::write(path, text);
        FileReader file;
        std::string error;
        ASSERT_TRUE(file.open(path, &error)) << error;
        // No encoding is given, so start has to find one. The file must already be open by then.
        DecodingReader reader(file, std::nullopt);
        ASSERT_TRUE(reader.start(&error)) << error;
        EXPECT_EQ(reader.encoding(), DetectEncoding(text)) << c.name;
    }
}

// A regular file is voted on from its start to kMixedVoteBytes after its first
// line that is not UTF-8, beyond the head that a pipe is judged on; its
// lines are then read converted.
TEST(DecodingReader, votesOnAFileFromItsStartToPastItsFirstLineThatIsNotUtf8) {
    const std::string u = kZhangUtf8 + "@qq.com\n", g = kZhangGbk + "@qq.com\n";
    // Adds whole lines until the size is reached, so the text can run over by part of a line but
    // never ends inside one.
    auto repeat = [](const std::string& line, std::size_t bytes) {
        std::string text;
        while (text.size() < bytes)
            text += line;
        return text;
    };
    // In the second row the vote sees one CP936 line and then only ASCII, which does not vote. The
    // 91 UTF-8 lines behind that would win if they were read, so the CP936 answer shows where the
    // vote ends.
    struct Case {
        const char* name;
        std::string text;
        ListEncoding expected;
    } cases[] = {
        {"UTF-8 past the head, then a few CP936 lines",
         repeat(u, kDetectionHead + 100) + g + g + "x\n", kMixed},
        {"CP936, then UTF-8 past the vote's end",
         g + repeat("a\n", kMixedVoteBytes) + repeat(u, 100 * g.size()), kGbk},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.path("list.txt");
        TempDir::write(path, c.text);
        ByteList list;
        ListFacts facts;
        std::string error;
        ASSERT_TRUE(LoadList(path, list, &facts, &error)) << error;
        EXPECT_EQ(facts.encoding, c.expected) << c.name;
        if (c.expected == kMixed) {
            // The division rounds up, as repeat does, to the number of UTF-8 lines; the 3 are the
            // two CP936 lines and the x. The second to last entry is thus a converted line.
            ASSERT_EQ(list.size(), (kDetectionHead + 100 + u.size() - 1) / u.size() + 3);
            EXPECT_EQ(list[list.size() - 2], kZhangUtf8 + "@qq.com");
            EXPECT_EQ(facts.convertedLines, 2u);
        }
    }
}

// The first zero byte ends the text, and the reader tells the line that
// holds it and where it stands in the file, whatever the encoding.
TEST(LoadList, tellsWhereAZeroByteEndedTheText) {
    // Built by count, because a literal "\0" added to a string would add nothing.
    const std::string zero(1, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<Encoding> chosen;
        std::size_t lines;
        std::optional<ZeroByte> expected;
    } cases[] = {
        {"none", "a\nb", std::nullopt, 2, std::nullopt},
        {"in a line", "a\r\nbc" + zero + "d\n", std::nullopt, 2, ZeroByte{2, 5}},
        {"where a line starts, after CR", "a\r" + zero + "d", std::nullopt, 1, ZeroByte{2, 2}},
        {"first byte", zero + "a", std::nullopt, 0, ZeroByte{1, 0}},
        {"after a UTF-8 mark",
         "\xEF\xBB\xBF"
         "a\n" +
             zero,
         std::nullopt, 1, ZeroByte{2, 5}},
        {"UTF-16, counted in its bytes", "\xFF\xFE" + units({0x5F20, '\n', 'b', 0}, false),
         std::nullopt, 2, ZeroByte{2, 8}},
        {"mixed, counted in the file's bytes", kZhangGbk + "\n" + kZhangUtf8 + zero,
         Encoding::Mixed, 2, ZeroByte{2, 6}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const std::string path = dir.path("list.txt");
        TempDir::write(path, c.bytes);
        ByteList list;
        ListFacts facts;
        std::string error;
        ASSERT_TRUE(LoadList(path, list, &facts, &error, c.chosen)) << error;
        EXPECT_EQ(list.size(), c.lines) << c.name;
        EXPECT_EQ(facts.zeroByte, c.expected) << c.name;
    }
}
