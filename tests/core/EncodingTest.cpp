#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "DecodingReader.h"
#include "Encoding.h"
#include "TempDir.h"

using namespace quorvel;

namespace {
const ListEncoding kGbk{};
const ListEncoding kUtf8{Encoding::Utf8, false};

// UTF-16 of a UTF-8 text, little- or big-endian, through the code units that
// the test spells out.
std::string units(std::initializer_list<unsigned> codeUnits, bool bigEndian) {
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
    EXPECT_EQ(DetectEncoding("a\xE5\x41", false), kGbk);
}

TEST(ChooseEncoding, aChosenEncodingTakesOnlyItsOwnMark) {
    const std::string utf8Mark = "\xEF\xBB\xBF"
                                 "a";
    EXPECT_EQ(ChooseEncoding(Encoding::Gbk, utf8Mark, true), kGbk);
    EXPECT_EQ(SkippedMark(kGbk, utf8Mark), 0u); // a CP936 list keeps the bytes
    const ListEncoding utf8 = ChooseEncoding(Encoding::Utf8, utf8Mark, true);
    EXPECT_EQ(utf8, (ListEncoding{Encoding::Utf8, true}));
    EXPECT_EQ(SkippedMark(utf8, utf8Mark), 3u);
    EXPECT_EQ(ChooseEncoding(Encoding::Utf16Le, "\xFE\xFF", true),
              (ListEncoding{Encoding::Utf16Le, false}));
    EXPECT_EQ(ChooseEncoding(std::nullopt, "\xFF\xFE", true),
              (ListEncoding{Encoding::Utf16Le, true}));
    EXPECT_EQ(OutputPreamble({Encoding::Utf16Be, true}), kUtf8ByteOrderMark);
    EXPECT_EQ(OutputPreamble(kUtf8), "");
}

TEST(ParseEncodingName, theNamesTheBatchToolTakes) {
    const std::pair<const char*, std::optional<Encoding>> names[] = {
        {"auto", std::nullopt},          {"gbk", Encoding::Gbk},          {"utf-8", Encoding::Utf8},
        {"utf-16le", Encoding::Utf16Le}, {"utf-16be", Encoding::Utf16Be},
    };
    for (const auto& [name, encoding] : names) {
        std::optional<Encoding> chosen =
            encoding == Encoding::Utf8 ? Encoding::Gbk : std::optional(Encoding::Utf8);
        EXPECT_TRUE(ParseEncodingName(name, &chosen)) << name;
        EXPECT_EQ(chosen, encoding) << name;
    }
    std::optional<Encoding> chosen = Encoding::Utf16Be;
    EXPECT_FALSE(ParseEncodingName("UTF8", &chosen));
    EXPECT_FALSE(ParseEncodingName("", &chosen));
    EXPECT_EQ(chosen, Encoding::Utf16Be);
}

TEST(Utf16Decoder, givesTheSameUtf8HoweverTheBytesArePieced) {
    // "a", 张, a pair (U+1F600), CR LF, U+0000, "z"
    const std::string expected = "a\xE5\xBC\xA0\xF0\x9F\x98\x80\r\n" + std::string(1, '\0') + "z";
    for (bool bigEndian : {false, true}) {
        const std::string bytes =
            units({'a', 0x5F20, 0xD83D, 0xDE00, '\r', '\n', 0, 'z'}, bigEndian);
        for (std::size_t a = 0; a <= bytes.size(); ++a)
            for (std::size_t b = a; b <= bytes.size(); ++b) {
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
                if (detector.feed(t.substr(0, a)) && detector.feed(t.substr(a, b - a)))
                    (void)detector.feed(t.substr(b));
                EXPECT_EQ(detector.result(true), DetectEncoding(text))
                    << text << " " << a << " " << b;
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
    const std::size_t middle = kDetectionHead + (size - kDetectionHead) / 2;
    const std::string zhang = "\xE5\xBC\xA0"; // 张 in UTF-8
    struct Case {
        const char* name;
        std::size_t at; // where bytes stands in a text of ASCII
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
        std::string text(size, 'a');
        text.replace(c.at, c.bytes.size(), c.bytes);
        if (std::string_view(c.name).ends_with("before the cut"))
            text[middle - 10] = '\xD5';
        const std::string path = dir.path("list.txt");
        TempDir::write(path, text);
        FileReader file;
        std::string error;
        ASSERT_TRUE(file.open(path, &error)) << error;
        DecodingReader reader(file, std::nullopt);
        ASSERT_TRUE(reader.start(&error)) << error;
        EXPECT_EQ(reader.encoding(), DetectEncoding(text)) << c.name;
    }
}
