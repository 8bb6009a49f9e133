// The four options' steps: width folding, extraction, joining dots and the
// strict check, and the per-line preparer that ties the first three.
// CP936 lines are written as escapes; the UTF-8 ones as they read.

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <string>
#include <string_view>
#include <vector>

#include "ByteBuffer.h"
#include "Characters.h"
#include "Extract.h"
#include "JoinDots.h"
#include "LinePreparer.h"
#include "StrictCheck.h"
#include "WidthFold.h"

using namespace quorvel;
using namespace quorvel::options;

namespace {

constexpr CodePage kCp936 = CodePage::Cp936;
constexpr CodePage kUtf8 = CodePage::Utf8;

// A line as the command loops hand it over: in a buffer, kLineSlack
// readable bytes after it.
class Line {
public:
    explicit Line(std::string_view s) { m_buffer.append(s); }
    [[nodiscard]] std::string_view view() const { return m_buffer.view(); }

private:
    ByteBuffer m_buffer;
};

// Reads the kLineSlack bytes after s, which the sanitizers check are there.
void touchSlack(std::string_view s) {
    volatile char sink = 0;
    for (std::size_t i = 0; i < kLineSlack; ++i)
        sink = sink + s.data()[s.size() + i];
}

std::string page(CodePage p) {
    return p == kCp936 ? "CP936" : "UTF-8";
}

// What folding makes of a line; the line itself when nothing folds.
std::string folded(std::string_view text, CodePage p, bool* changed = nullptr) {
    const Line line(text);
    ByteBuffer out;
    out.append("stale");
    const bool c = FoldWidth(line.view(), p, out);
    if (changed)
        *changed = c;
    if (!c) {
        EXPECT_EQ(out.view(), "stale") << "left alone when nothing folds";
        return std::string(text);
    }
    EXPECT_LE(out.size(), text.size());
    return std::string(out.view());
}

TEST(WidthFold, FoldsFullWidthFormsAsTheCodePageReadsThem) {
    struct Row {
        CodePage page;
        std::string_view line, expected;
    };
    const Row rows[] = {
        {kCp936, "zhangsan\xA3\xC0qq.com", "zhangsan@qq.com"},
        {kUtf8, "zhangsan＠qq.com", "zhangsan@qq.com"},
        {kCp936, "wangwu\xA3\xC0\xA3\xB1\xA3\xB6\xA3\xB3\xA3\xAE\xA3\xE3\xA3\xEF\xA3\xED",
         "wangwu@163.com"},
        {kUtf8, "wangwu＠１６３．ｃｏｍ", "wangwu@163.com"},
        {kCp936,
         "lisi@163\xA1\xA3"
         "com",
         "lisi@163.com"},
        {kUtf8, "lisi@163。com", "lisi@163.com"},
        {kUtf8, "a｡b", "a.b"},
        {kCp936, "\xA1\xA1x", " x"},
        {kUtf8, "　x", " x"},
        {kUtf8, "！～", "!~"},            // the ends of the range
        {kUtf8, "｟＀", "｟＀"},      // just outside it (U+FF5F, U+FF00)
        {kCp936, "\xA3\xA4", "\xA3\xA4"}, // GBK's full-width yen is U+FFE5
        {kUtf8, "￥", "￥"},
        {kCp936, "\xA1\xE7", "$"}, // windows-936 puts U+FF04 here
        {kCp936, "\xD5\xC5\xC8\xFD", "\xD5\xC5\xC8\xFD"},
        // Pairs are read from the line's start: A3 is a trail byte here and
        // C0 a lone lead byte at the end.
        {kCp936, "\x81\xA3\xC0", "\x81\xA3\xC0"},
        {kCp936, "a\xA3\xC0\xA3", "a@\xA3"},
        {kCp936, "\x80\xA3\xC0", "\x80@"}, // 0x80 is a character of one byte
        {kCp936, "\xFF\xA3\xC0", "\xFF@"},
        // UTF-8: valid sequences only, however the bad bytes around them run.
        {kUtf8, "\xEF\xBC", "\xEF\xBC"},
        {kUtf8, "\xF0\xEF\xBC\xA0", "\xF0@"},
        {kUtf8, "\xEF\xBC\xEF\xBC\xA0\xA0", "\xEF\xBC@\xA0"},
        {kCp936, "plain ascii@qq.com", "plain ascii@qq.com"},
        {kUtf8, "", ""},
    };
    for (const Row& r : rows) {
        bool changed = false;
        EXPECT_EQ(folded(r.line, r.page, &changed), r.expected) << page(r.page) << " " << r.line;
        EXPECT_EQ(changed, r.line != r.expected) << page(r.page) << " " << r.line;
    }
}

TEST(WidthFold, FoldsEveryPairThatDecodesToAFoldedForm) {
    // Through windows-936: 94 pairs of row A3 but its yen and macron, and
    // A1A1, A1A3, A1AB, A1E7.
    int folds = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::string f = folded(std::string_view(pair, 2), kCp936);
            if (f.size() == 1) {
                ++folds;
                EXPECT_EQ(f[0], FoldTarget(DecodeCp936Pair(lead, trail)));
            }
        }
    EXPECT_EQ(folds, 96);
}

TEST(WidthFold, IsIdempotentAndKeepsLongLines) {
    std::string line(3 << 20, 'x');
    line += "\xA3\xC0qq.com";
    const std::string once = folded(line, kCp936);
    EXPECT_EQ(once, std::string(3 << 20, 'x') + "@qq.com");
    bool changed = true;
    EXPECT_EQ(folded(once, kCp936, &changed), once);
    EXPECT_FALSE(changed);
}

std::vector<std::string> extracted(std::string_view text, CodePage p) {
    const Line line(text);
    std::vector<std::string_view> views{"stale"};
    const bool cut = ExtractEntries(line.view(), p, views);
    EXPECT_EQ(cut, !views.empty());
    std::vector<std::string> out;
    for (std::string_view v : views) {
        EXPECT_GE(v.data(), line.view().data());
        EXPECT_LE(v.data() + v.size(), line.view().data() + line.view().size());
        out.emplace_back(v);
    }
    return out;
}

using Entries = std::vector<std::string>;
const Entries kStays{};

TEST(Extract, TakesEveryTokenWithAnAtOut) {
    struct Row {
        CodePage page;
        std::string_view line;
        Entries expected;
    };
    const Row rows[] = {
        {kUtf8, "张三 <zhangsan@qq.com", {"zhangsan@qq.com"}},
        {kCp936, "\xD5\xC5\xC8\xFD <zhangsan@qq.com", {"zhangsan@qq.com"}},
        {kUtf8, "张三,zhangsan@qq.com", {"zhangsan@qq.com"}},
        {kUtf8, "mailto:abc@sina.com", {"abc@sina.com"}},
        {kUtf8, "a@qq.com;b@163.com", {"a@qq.com", "b@163.com"}},
        {kCp936,
         "(a@qq.com) [b@163.com] 'c@x.cn' \"d@y.cn\"",
         {"a@qq.com", "b@163.com", "c@x.cn", "d@y.cn"}},
        {kUtf8,
         "a@b.cn\x7F"
         "c@d.cn\x01"
         "e@f.cn",
         {"a@b.cn", "c@d.cn", "e@f.cn"}},
        {kUtf8, "x@qq.con、张三", {"x@qq.con"}},
        {kCp936, "x@qq.con\xA1\xA2\xD5\xC5\xC8\xFD", {"x@qq.con"}},
        {kUtf8, "x@qq.con【客户】", {"x@qq.con"}},
        {kCp936, "x@qq.con\xA1\xBE\xBF\xCD\xBB\xA7\xA1\xBF", {"x@qq.con"}},
        {kUtf8, "“a@b.cn”‘c@d.cn’「e@f.cn」", {"a@b.cn", "c@d.cn", "e@f.cn"}},
        {kCp936,
         "a@b.cn\xA3\xAC"
         "c@d.cn\xA3\xBB"
         "e@f.cn\xA3\xBC",
         {"a@b.cn", "c@d.cn", "e@f.cn"}},
        {kUtf8,
         "a@b.cn，c@d.cn；e@f.cn：g@h.cn（i@j.cn）＜k@l.cn＞",
         {"a@b.cn", "c@d.cn", "e@f.cn", "g@h.cn", "i@j.cn", "k@l.cn"}},
        {kUtf8, "〈a@b.cn〉《c@d.cn》『e@f.cn』", {"a@b.cn", "c@d.cn", "e@f.cn"}},
        // U+3000 is a separator, but not TextTrim's blank.
        {kUtf8, "　a@b.cn", {"a@b.cn"}},
        {kCp936,
         "\xA1\xA1"
         "a@b.cn",
         {"a@b.cn"}},
        {kUtf8, "a@b.cn ;; , c@d.cn", {"a@b.cn", "c@d.cn"}},
        {kUtf8, "@ name", {"@"}},
        // Lines that stay: no token with an "@", or the one is the line trimmed.
        {kUtf8, "  Li.Si@QQ.COM  ", kStays},
        {kUtf8, "\tLi.Si@QQ.COM\x01", kStays},
        {kUtf8, "@tom.com", kStays},
        {kUtf8, "zhangsan@qq.com", kStays},
        {kUtf8, "no address, here", kStays},
        {kUtf8, "", kStays},
        {kUtf8, "  ", kStays},
        {kCp936, "zhangsan\xA3\xC0qq.com", kStays}, // unfolded, "＠" is no "@"
        // CP936: a lead byte takes the byte after it, "@", blank or separator.
        {kCp936, "\x81@x.com", kStays},
        {kCp936, "n \x81@x.com", kStays},
        {kCp936, "\x81 a@b.cn", kStays},
        {kCp936, "a@b.cn\x81,c@d.cn", kStays},
        {kCp936, "x a@b.cn\x81,c@d.cn", {"a@b.cn\x81,c@d.cn"}},
        {kCp936, "x y@z.cn\xA3", {"y@z.cn\xA3"}}, // a lone lead byte at the end
        {kCp936, "\x80 a@b.cn", {"a@b.cn"}},
        // In UTF-8 an ASCII byte is always a character of its own.
        {kUtf8, "\xE3 a@b.cn", {"a@b.cn"}},
        {kUtf8, "x y@z.cn\xE3\x80", {"y@z.cn\xE3\x80"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(extracted(r.line, r.page), r.expected) << page(r.page) << " " << r.line;
}

TEST(Extract, EachAsciiSeparatorCutsOnItsOwn) {
    // The first look at a line (one pass of masks) and the cutting agree.
    for (char32_t b = 0; b < 0x80; ++b) {
        if (b == '@')
            continue;
        const std::string line = "a@b.cn" + std::string(1, static_cast<char>(b)) + "c@d.cn";
        const Entries expected = IsSeparator(b) ? Entries{"a@b.cn", "c@d.cn"} : kStays;
        EXPECT_EQ(extracted(line, kUtf8), expected) << static_cast<unsigned>(b);
    }
}

TEST(Extract, HandlesManyTokensAndLongOnes) {
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += "a@b.cn,";
    const Entries entries = extracted(many, kCp936);
    ASSERT_EQ(entries.size(), 100000u);
    EXPECT_EQ(entries.back(), "a@b.cn");

    const std::string token = std::string(3 << 20, 'x') + "@qq.com";
    EXPECT_EQ(extracted("name " + token, kUtf8), Entries{token});
    EXPECT_EQ(extracted(token, kUtf8), kStays);
}

std::string joined(std::string s) {
    const Line line(s);
    const std::size_t at = FindDotRun(line.view());
    EXPECT_EQ(at, std::min(s.find(".."), s.size())) << s;
    s.resize(JoinDots(s.data(), s.size()));
    return s;
}

TEST(JoinDots, JoinsRunsOfDotsOnBytes) {
    const std::pair<std::string, std::string> rows[] = {
        {"chen1161@qq..com", "chen1161@qq.com"},
        {"zhang..san@163.com", "zhang.san@163.com"},
        {"c@sina.com..cn", "c@sina.com.cn"},
        {"a......b@c...d", "a.b@c.d"},
        {"..a..", ".a."},
        {"a.b.c", "a.b.c"},
        {".", "."},
        {"", ""},
        {"a__b--c@qq.com", "a__b--c@qq.com"}, // left to the rules
        {"\x81..x", "\x81.x"},                // a '.' after a lead byte counts
        // Runs across the 32- and 64-byte blocks the scan looks at.
        {std::string(31, 'a') + "..", std::string(31, 'a') + "."},
        {std::string(63, 'a') + "..b", std::string(63, 'a') + ".b"},
        {std::string(64, 'a') + "..", std::string(64, 'a') + "."},
        {std::string(127, 'a') + "..", std::string(127, 'a') + "."},
        {std::string(63, 'a') + ".a." + std::string(62, 'a'),
         std::string(63, 'a') + ".a." + std::string(62, 'a')},
    };
    for (const auto& [line, expected] : rows)
        EXPECT_EQ(joined(line), expected) << line;
}

TEST(StrictCheck, ReasonsForTheFormOfAnAddress) {
    struct Row {
        CodePage page;
        std::string_view local, domain;
        StrictReasons expected;
    };
    constexpr StrictReasons ok{}, empty{true, false, false}, local{false, true, false},
        domain{false, false, true};
    const Row rows[] = {
        {kUtf8, "zhangsan", "qq.com", ok},
        {kCp936, "li.si", "qq.com", ok},
        {kUtf8, "a!#$%&'*+-/=?^_`{|}~z", "x.cn", ok},
        {kUtf8, "用户", "例子.中国", ok},
        {kCp936, "\xD3\xC3\xBB\xA7", "\xC0\xFD\xD7\xD3.\xD6\xD0\xB9\xFA", ok},
        {kCp936, "\x80", "x.cn", ok}, // the euro sign
        {kUtf8, "é", "x.cn", ok},
        {kUtf8, "", "tom.com", empty},
        {kUtf8, "", "", {true, false, true}},
        {kUtf8, ".a", "x.cn", local},
        {kUtf8, "a.", "x.cn", local},
        {kUtf8, "zhang..san", "x.cn", local},
        {kUtf8, "a b", "x.cn", local},
        {kUtf8, "a@b", "x.cn", local},
        {kUtf8, "a(b)", "x.cn", local},
        {kUtf8, "张三 <zhangsan", "qq.com", local},
        {kCp936, "\xD5\xC5\xC8\xFD <zhangsan", "qq.com", local},
        {kUtf8, "　x", "x.cn", local}, // U+3000, Zs
        {kCp936, "\xA1\xA1x", "x.cn", local},
        {kUtf8, "a\xE2\x80\x8B", "x.cn", local}, // U+200B, Cf
        {kCp936, "\xFF", "x.cn", local},         // windows-936: private use
        {kCp936, "a\xA3", "x.cn", local},        // a lone lead byte
        {kCp936, "\x81\x2C", "x.cn", local},     // a pair that doesn't decode
        {kUtf8, "\xC3", "x.cn", local},
        {kUtf8, "x", "qq.con、张三", domain},
        {kUtf8, "x", "qq.con【客户】", domain},
        {kCp936, "x", "qq.con\xA1\xA2\xD5\xC5\xC8\xFD", domain},
        {kCp936, "x", "qq.con\xA1\xBE\xBF\xCD\xBB\xA7\xA1\xBF", domain},
        {kCp936, "x", "\x80.com", domain},
        {kCp936, "x", "\xC0\xFD\xD7\xD3.\x81\x2C", domain},
        {kCp936, "x", "qq.com\xA3", domain},
        {kUtf8, "x", "example.com", ok},
        {kUtf8, "x", "example.co-", domain}, // as long, and in the same slot or not
        {kUtf8, "x", "example-.com", domain},
        {kCp936, "x", "example\xA3.com", domain},
        {kUtf8, "x", "qq", domain},
        {kUtf8, "x", "qq..com", domain},
        {kUtf8, "x", "a@b.com", domain},
        {kUtf8, "", "qq", {true, false, true}},
        {kUtf8, ".", "-", {false, true, true}},
    };
    // The checker's kept answers must give what the check gives: each row
    // twice, among the others.
    StrictChecker checkers[] = {StrictChecker(kCp936), StrictChecker(kUtf8)};
    for (int round = 0; round < 2; ++round)
        for (const Row& r : rows)
            EXPECT_EQ(checkers[r.page == kCp936 ? 0 : 1].check(r.local, r.domain), r.expected)
                << page(r.page) << " " << r.local << " @ " << r.domain << " round " << round;
    for (const Row& r : rows) {
        const StrictReasons got = CheckStrict(r.local, r.domain, r.page);
        EXPECT_EQ(got, r.expected) << page(r.page) << " " << r.local << " @ " << r.domain << ": "
                                   << got.localEmpty << got.localInvalid << got.domainInvalid;
    }
}

// A CP936 local part is read through a table of its pairs: each pair, and
// each single byte, passes exactly when windows-936 decodes it to a
// character outside Unicode's Z* and C*. Alone, and after an ASCII letter.
TEST(StrictCheck, LocalPartTakesEveryCp936CharacterByItsCategory) {
    int passed = 0;
    for (unsigned lead = 0x80; lead <= 0xFF; ++lead)
        for (unsigned trail = 0; trail <= 0xFF; ++trail) {
            const bool single = lead == 0x80 || lead == 0xFF;
            if (single && trail != 0)
                continue;
            const std::string c =
                single ? std::string(1, static_cast<char>(lead))
                       : std::string{static_cast<char>(lead), static_cast<char>(trail)};
            const char32_t code = single ? DecodeCp936Single(static_cast<unsigned char>(lead))
                                         : DecodeCp936Pair(static_cast<unsigned char>(lead),
                                                           static_cast<unsigned char>(trail));
            const auto gc = U_GET_GC_MASK(static_cast<UChar32>(code));
            const bool allowed = code != kNoCharacter && (gc & (U_GC_Z_MASK | U_GC_C_MASK)) == 0 &&
                                 // a pair whose second byte is '.' would end the part with a dot
                                 (single || trail != '.');
            ASSERT_EQ(IsLocalPartForm(c, kCp936), allowed) << std::hex << lead << " " << trail;
            ASSERT_EQ(IsLocalPartForm("a" + c, kCp936), allowed)
                << std::hex << lead << " " << trail;
            passed += allowed;
        }
    // Most pairs are characters; a lead byte alone at the end is none.
    EXPECT_GT(passed, 20000);
    EXPECT_FALSE(IsLocalPartForm("a\xB0", kCp936));
}

TEST(StrictCheck, KeptAnswersAreForTheirOwnDomain) {
    // Many domains of one length, host names and not by turns: slots are
    // shared, and an answer kept for one must never answer another.
    StrictChecker checker(kUtf8);
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 2000; ++i) {
            std::string domain = "mail" + std::to_string(10000 + i) + ".com";
            if (i % 2)
                domain.back() = '-';
            EXPECT_EQ(checker.check("x", domain).domainInvalid, i % 2 == 1) << domain;
        }
}

TEST(StrictCheck, CheckerFailsWhatTheCheckFails) {
    // The command loops' question, answered by masks for an ASCII entry of
    // up to 64 bytes, against the check byte by byte: local parts and
    // domains at each rule's edge, padded in front to lengths around the
    // blocks' 32 and 64 bytes, with the "@" and without.
    const std::string_view locals[] = {"a",   ".a",  "a.",   "a..b", "a.b", "a-b_c",
                                       "a+b", "a b", "a\"b", "9",    "é",   "\xD5\xC5"};
    const std::string_view domains[] = {"",       "x.cn",      "x",      ".x.cn",  "-x.cn", "x-.cn",
                                        "x.-cn",  "x..cn",     "x.cn.",  "x.cn-",  "x.c-n", "x.123",
                                        "x.1a",   "x.a1-b",    "1.2",    "x_y.cn", "x@y.c", "x.c n",
                                        "Q-Q.CN", "例子.中国", "a--b.cn"};
    const std::size_t pads[] = {0, 20, 28, 29, 30, 31, 32, 33, 45, 58, 59, 60, 61, 62, 63, 64};
    StrictChecker checkers[] = {StrictChecker(kCp936), StrictChecker(kUtf8)};
    for (const CodePage p : {kCp936, kUtf8})
        for (const std::string_view local : locals)
            for (const std::string_view domain : domains)
                for (const std::size_t pad : pads)
                    for (const bool padLocal : {true, false}) {
                        std::string shown = std::string(padLocal ? pad : 0, 'l');
                        shown.append(local).append("@");
                        shown.append(std::string(padLocal ? 0 : pad, 'd')).append(domain);
                        const std::string_view domainOnly =
                            std::string_view(shown).substr(shown.find('@') + 1);
                        for (const std::string_view entry : {std::string_view(shown), domainOnly})
                            EXPECT_EQ(checkers[p == kCp936 ? 0 : 1].fails(Line(entry).view()),
                                      CheckStrictEntry(entry, p).any())
                                << page(p) << " " << entry;
                    }
}

struct Expected {
    std::string text;
    bool width = false, extract = false, dots = false;
    friend bool operator==(const Expected&, const Expected&) = default;
};

std::ostream& operator<<(std::ostream& os, const Expected& e) {
    return os << "{" << e.text << (e.width ? " width" : "") << (e.extract ? " extract" : "")
              << (e.dots ? " dots" : "") << "}";
}

std::vector<Expected> prepared(LinePreparer& preparer, std::string_view line) {
    std::vector<Expected> out;
    for (const PreparedEntry& e : preparer.prepare(line)) {
        touchSlack(e.text);
        out.push_back({std::string(e.text), e.width, e.extract, e.dots});
    }
    return out;
}

TEST(LinePreparer, EntriesAndTheirCodes) {
    constexpr LineOptions fold{true, false, false}, extract{false, true, false},
        dots{false, false, true}, all{true, true, true};
    struct Row {
        LineOptions options;
        CodePage page;
        std::string_view line;
        std::vector<Expected> expected;
    };
    const Row rows[] = {
        {fold, kUtf8, "zhangsan＠qq.com", {{"zhangsan@qq.com", true}}},
        {fold, kCp936, "zhangsan\xA3\xC0qq.com", {{"zhangsan@qq.com", true}}},
        {all, kUtf8, "张三，wangwu＠１６３．ｃｏｍ", {{"wangwu@163.com", true, true}}},
        {all,
         kCp936,
         "\xD5\xC5\xC8\xFD\xA3\xACwangwu\xA3\xC0\xA3\xB1\xA3\xB6\xA3\xB3\xA3\xAE"
         "com",
         {{"wangwu@163.com", true, true}}},
        // Only a separator folded: both entries still carry width.
        {all, kUtf8, "a@qq.com；b@163.com", {{"a@qq.com", true, true}, {"b@163.com", true, true}}},
        {extract,
         kUtf8,
         "a@qq..com;b@163.com",
         {{"a@qq..com", false, true}, {"b@163.com", false, true}}},
        {all,
         kUtf8,
         "a@qq.com;b@163..com",
         {{"a@qq.com", false, true}, {"b@163.com", false, true, true}}},
        {all,
         kCp936,
         "x a@qq..com\xA3\xACz@x..cn",
         {{"a@qq.com", true, true, true}, {"z@x.cn", true, true, true}}},
        {dots, kUtf8, "zhang..san@163.com", {{"zhang.san@163.com", false, false, true}}},
        {dots, kUtf8, "c@sina.com..cn", {{"c@sina.com.cn", false, false, true}}},
        {all, kUtf8, "chen1161@qq..com", {{"chen1161@qq.com", false, false, true}}},
        // Folding turns U+3000 into a blank, which TextTrim drops.
        {all, kUtf8, "　Li.Si@QQ.COM", {{" Li.Si@QQ.COM", true}}},
        {all, kUtf8, "  Li.Si@QQ.COM  ", {{"  Li.Si@QQ.COM  "}}},
        {all, kCp936, "\x81@x..cn", {{"\x81@x.cn", false, false, true}}},
        {extract, kCp936, "zhangsan\xA3\xC0qq.com 2", {{"zhangsan\xA3\xC0qq.com 2"}}},
        {fold, kUtf8, "a@qq.com;b@163.com", {{"a@qq.com;b@163.com"}}},
    };
    for (const Row& r : rows) {
        LinePreparer preparer(r.options, r.page);
        const Line line(r.line);
        EXPECT_EQ(prepared(preparer, line.view()), r.expected) << page(r.page) << " " << r.line;
    }
}

TEST(LinePreparer, GivesTheLineItselfWhenNothingChanges) {
    const std::string_view lines[] = {"zhangsan@qq.com", "  a@b.cn  ", "\xD5\xC5\xC8\xFD",
                                      "a..b@@c", ""};
    for (bool fold : {false, true})
        for (bool extract : {false, true})
            for (bool dots : {false, true})
                for (CodePage p : {kCp936, kUtf8}) {
                    LinePreparer preparer({fold, extract, dots}, p);
                    for (std::string_view text : lines) {
                        if (dots && text.find("..") != std::string_view::npos)
                            continue;
                        const Line line(text);
                        const auto entries = preparer.prepare(line.view());
                        ASSERT_EQ(entries.size(), 1u) << text;
                        EXPECT_EQ(entries[0].text.data(), line.view().data()) << text;
                        EXPECT_EQ(entries[0].text.size(), text.size()) << text;
                        EXPECT_FALSE(entries[0].width || entries[0].extract || entries[0].dots);
                    }
                }
}

// The first look decides from a few byte values which lines need the walk
// over their characters. Every character of each code page, alone and
// between ASCII bytes, either goes to that walk or is left alone by it.
TEST(LinePreparer, FirstLookMissesNoCharacterThatChangesALine) {
    std::vector<std::string> characters[2];
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
        for (unsigned trail = 0; trail <= 0xFF; ++trail)
            characters[0].push_back({static_cast<char>(lead), static_cast<char>(trail)});
    characters[0].push_back("\x80");
    characters[0].push_back("\xFF");
    for (char32_t c = 0x80; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 0x100) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        std::string u;
        if (c < 0x800) {
            u = {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            u = {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                 static_cast<char>(0x80 | (c & 0x3F))};
        } else {
            u = {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                 static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        }
        characters[1].push_back(u);
    }
    for (unsigned b = 0x80; b <= 0xFF; ++b)
        characters[1].push_back(std::string(1, static_cast<char>(b)));

    for (int on = 1; on < 8; ++on) {
        const LineOptions options{(on & 1) != 0, (on & 2) != 0, (on & 4) != 0};
        for (CodePage p : {kCp936, kUtf8}) {
            LinePreparer preparer(options, p);
            const std::vector<std::string>& all = characters[p == kCp936 ? 0 : 1];
            std::size_t walked = 0;
            for (const std::string& c : all)
                for (const std::string& text : {c, "x" + c + "y@qq.com", "a@" + c}) {
                    const Line line(text);
                    if (!preparer.leavesAlone(line.view())) {
                        ++walked;
                        continue;
                    }
                    const auto entries = preparer.prepareChanging(line.view());
                    ASSERT_EQ(entries.size(), 1u) << page(p) << " " << on << " " << text;
                    EXPECT_EQ(entries[0].text, text) << page(p) << " " << on;
                    EXPECT_FALSE(entries[0].width || entries[0].extract || entries[0].dots)
                        << page(p) << " " << on << " " << text;
                }
            // A look that sent everything to the walk would pass the above;
            // a name in Chinese is the common line that it must not send.
            EXPECT_LT(walked, all.size() * 3 / 4) << page(p) << " " << on;
            const Line name(p == kCp936 ? "\xD5\xC5\xC8\xFD@qq.com" : "张三@qq.com");
            EXPECT_TRUE(preparer.leavesAlone(name.view())) << page(p) << " " << on;
        }
    }
}

TEST(LinePreparer, KeepsNothingFromTheLineBefore) {
    LinePreparer preparer({true, true, true}, kUtf8);
    const Line first("x a@b..cn,c@d.cn;e＠f.cn"), second("g@h..cn"), third("i@j.cn");
    EXPECT_EQ(prepared(preparer, first.view()).size(), 3u);
    EXPECT_EQ(prepared(preparer, second.view()),
              (std::vector<Expected>{{"g@h.cn", false, false, true}}));
    EXPECT_EQ(prepared(preparer, third.view()), (std::vector<Expected>{{"i@j.cn"}}));
}

} // namespace
