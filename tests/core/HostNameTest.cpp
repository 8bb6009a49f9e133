#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "HostName.h"

using namespace quorvel;

namespace {
const std::string k63(63, 'a');
const std::string k253 = k63 + "." + k63 + "." + k63 + "." + std::string(61, 'b');
} // namespace

TEST(HostName, AsciiForm) {
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        {"example.com", true},
        {"EXAMPLE.Com", true},
        {"a.b", true},
        {"a-b.c-d", true},
        {"123.com", true},
        {"a.1com", true},
        {"xn--fsqu00a.xn--fiqs8s", true},
        {k63 + ".com", true},
        {k253, true},
        {"", false},
        {"com", false},
        {"-a.com", false},
        {"a-.com", false},
        {"a.com-", false},
        {"a..com", false},
        {".a.com", false},
        {"a.com.", false},
        {"a_b.com", false},
        {"a b.com", false},
        {"a@b.com", false},
        {"1.2.3.4", false},
        {"a.123", false},
        {std::string(64, 'a') + ".com", false},
        {"x" + k253, false},
        {std::string("a\0b.com", 7), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsAsciiHostName(c.name), c.valid) << c.name;
        // An ASCII domain converts to itself, lowered, exactly when it is valid.
        const auto ascii = HostNameToAscii(c.name, CodePage::Utf8);
        EXPECT_EQ(ascii.has_value(), c.valid) << c.name;
        if (ascii) {
            EXPECT_EQ(*ascii, TextLower(c.name));
        }
    }
}

TEST(HostName, NonAsciiToAsciiForm) {
    struct Case {
        std::string name;
        CodePage page;
        std::optional<std::string> ascii;
    } cases[] = {
        {"例子.中国", CodePage::Utf8, "xn--fsqu00a.xn--fiqs8s"},
        {"\xc0\xfd\xd7\xd3.\xd6\xd0\xb9\xfa", CodePage::Cp936, "xn--fsqu00a.xn--fiqs8s"},
        {"Bücher.DE", CodePage::Utf8, "xn--bcher-kva.de"},
        {"faß.de", CodePage::Utf8, "xn--fa-hia.de"}, // nontransitional: ß is kept
        {"ＡＢ.com", CodePage::Utf8, "ab.com"},      // full-width letters map to ASCII
        {"\xa3\xc1\xa3\xc2.com", CodePage::Cp936, "ab.com"},
        {"例子.١٢٣", CodePage::Utf8, std::nullopt},     // mixed directions: the bidi rule
        {"\u05d0a.com", CodePage::Utf8, std::nullopt},  // a right-to-left label ending in L
        {"例子。中国", CodePage::Utf8, std::nullopt},   // the ideographic full stop is no letter
        {"a☃.com", CodePage::Utf8, std::nullopt},       // a symbol
        {"a\u200db.com", CodePage::Utf8, std::nullopt}, // a joiner out of context
        {"€.com", CodePage::Utf8, std::nullopt},
        {"\x80.com", CodePage::Cp936, std::nullopt},   // "€" in windows-936
        {"\u0301a.com", CodePage::Utf8, std::nullopt}, // a label that starts with a mark
        {"例-.com", CodePage::Utf8, std::nullopt},
        {"例子.中国-", CodePage::Utf8, std::nullopt},
        {"例子", CodePage::Utf8, std::nullopt}, // one label
        {"例子.123", CodePage::Utf8, std::nullopt},
        {"a_例.com", CodePage::Utf8, std::nullopt},
        {"\xff.com", CodePage::Utf8, std::nullopt},  // not UTF-8
        {"\xc3.com", CodePage::Utf8, std::nullopt},  // a sequence cut short
        {"\xff.com", CodePage::Cp936, std::nullopt}, // no character in windows-936
        {"\x81\x20.com", CodePage::Cp936, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HostNameToAscii(c.name, c.page), c.ascii) << c.name;
}

TEST(HostName, LengthsCountTheAsciiForm) {
    // n distinct CJK characters: 3n bytes of UTF-8, 3n + 4 of ASCII form.
    auto label = [](int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            const char32_t c = 0x4e00 + static_cast<char32_t>(i) * 611;
            out += static_cast<char>(0xe0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
        return out;
    };
    EXPECT_EQ(HostNameToAscii(label(19) + ".com", CodePage::Utf8).value_or("").size(), 61u + 4);
    EXPECT_EQ(HostNameToAscii(label(20) + ".com", CodePage::Utf8), std::nullopt); // 64 bytes
    // Short labels whose ASCII forms sum to more than 253 bytes.
    std::string name;
    for (int i = 0; i < 10; ++i)
        name += "例子.";
    EXPECT_EQ(HostNameToAscii(name + "com", CodePage::Utf8).value_or("").size(), 10u * 12 + 3);
    for (int i = 0; i < 20; ++i)
        name += "例子.";
    EXPECT_EQ(HostNameToAscii(name + "com", CodePage::Utf8), std::nullopt);
}
