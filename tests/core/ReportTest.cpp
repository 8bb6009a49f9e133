#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ByteBuffer.h"
#include "Csv.h"
#include "DefaultDomains.h"
#include "Defaults.h"
#include "DomainSuggestion.h"
#include "ReferenceRules.h"
#include "Report.h"

using namespace quorvel;

TEST(OneEditApart, eachKindOfEdit) {
    struct Case {
        const char* a;
        const char* b;
        bool apart;
    };
    const Case cases[] = {
        {"qq.com", "qq.con", true},        // replaced
        {"qq.com", "qq.comm", true},       // inserted at the end
        {"qq.com", "qqq.com", true},       // inserted inside
        {"qq.com", "q.com", true},         // deleted
        {"qq.com", "qq.co", true},         // deleted at the end
        {"gmail.com", "gmial.com", true},  // swapped neighbours
        {"qq.com", "qq.ocm", true},        // swapped neighbours, further on
        {"qq.com", "qq.com", false},       // equal
        {"qq.com", "qq.cmo", true},        // swapped at the end
        {"gmail.com", "gmal.con", false},  // two edits
        {"gmail.com", "gimal.com", false}, // a swap of bytes that are not neighbours
        {"ab", "ba", true},
        {"abc", "cba", false},
        {"", "a", true},
        {"", "", false},
        {"", "ab", false},
        {"163.com", "16.com", true},
        {"sina.com", "xsna.com", false}, // one half of a swap only
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OneEditApart(c.a, c.b), c.apart) << c.a << " / " << c.b;
        EXPECT_EQ(OneEditApart(c.b, c.a), c.apart) << c.b << " / " << c.a;
    }
}

TEST(DomainSuggester, theDefaultList) {
    const DomainSuggester suggester(defaults::CommonDomains);
    struct Case {
        const char* domain;
        std::optional<std::string> suggestion;
    };
    const Case cases[] = {
        {"qq.con", "qq.com"},       {"gmial.com", "gmail.com"},
        {"QQ.CON", "qq.com"},       // compared in lower case
        {"16.com", std::nullopt},   // 163.com and 126.com are both one edit away
        {"qq.com", std::nullopt},   // listed
        {"QQ.com", std::nullopt},   // listed, in other case
        {"qqq.coom", std::nullopt}, // two edits
        {"", std::nullopt},         {"example.org", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<std::string_view> got = suggester.suggest(c.domain);
        EXPECT_EQ(got ? std::optional<std::string>(*got) : std::nullopt, c.suggestion) << c.domain;
    }
}

TEST(DomainSuggester, aListAsTheUserWroteIt) {
    // Duplicates in other case count once; the suggestion is the list's own
    // spelling; an empty line makes the empty domain listed.
    const std::vector<std::string> domains = {"Mail.Example.COM", "mail.example.com", ""};
    const DomainSuggester suggester(domains);
    EXPECT_EQ(suggester.suggest("mail.exampel.com"),
              std::optional<std::string_view>("Mail.Example.COM"));
    // One byte longer than the longest listed domain is still one edit away.
    EXPECT_EQ(suggester.suggest("mail.example.comm"),
              std::optional<std::string_view>("Mail.Example.COM"));
    EXPECT_EQ(suggester.suggest(""), std::nullopt);
    EXPECT_EQ(suggester.suggest("x"), std::nullopt); // the empty line is never suggested
}

TEST(Csv, fieldsAreQuotedOnlyWhenTheyMustBe) {
    struct Case {
        std::string field;
        std::string written;
    };
    const Case cases[] = {
        {"abc@qq.com", "abc@qq.com"},
        {"", ""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"a\rb", "\"a\rb\""},
        {std::string("\xD5\xC5,\x00\xFF", 5), std::string("\"\xD5\xC5,\x00\xFF\"", 7)},
        // Bytes are looked at eight at a time: a mark in the second eight,
        // in a short last piece, and the marks' bytes with the high bit set.
        {"abcdefgh\n", "\"abcdefgh\n\""},
        {"abcdefghijklmno,", "\"abcdefghijklmno,\""},
        {"abcdefghijkl\"m", "\"abcdefghijkl\"\"m\""},
        {"\xAC\xA2\x8D\x8A\xAC\xA2\x8D\x8A\xAC", "\xAC\xA2\x8D\x8A\xAC\xA2\x8D\x8A\xAC"},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendCsvField(out, c.field);
        EXPECT_EQ(out, c.written);
    }
}

TEST(ReportRow, fieldsInOrderCodesByKind) {
    Changes several;
    several.add(Change::DomainNotCommon);
    several.add(Change::Trim);
    several.add(Change::LocalTooLong);
    several.add(Change::At);
    struct Case {
        ReportRow row;
        std::string written;
    };
    const Case cases[] = {
        {{1, "a@qq.com", "a@qq.com", true, {}, ""}, "1,a@qq.com,a@qq.com,meets,,,\r\n"},
        {{12, " A@@QQ.con", "a@qq.con", false, several, "a@qq.com"},
         "12, A@@QQ.con,a@qq.con,fails,trim at,local-too-long domain-not-common,a@qq.com\r\n"},
        {{3, "\"x\",y", "@\"x\",y", false, {}, ""},
         "3,\"\"\"x\"\",y\",\"@\"\"x\"\",y\",fails,,,\r\n"},
    };
    for (const Case& c : cases) {
        std::string out;
        AppendReportRow(out, c.row);
        EXPECT_EQ(out, c.written);
    }
}

// Rows are written into room counted beforehand: the longest row there can
// be, every code and fields of quotes only, fits it exactly.
TEST(ReportRow, longestRowFitsItsRoom) {
    Changes all;
    for (std::size_t i = 0; i < kChangeCount; ++i)
        all.add(static_cast<Change>(i));
    const std::string quotes(1000, '"');
    const ReportRow row{UINT64_MAX, quotes, quotes, false, all, quotes};
    std::string out;
    AppendReportRow(out, row);
    const std::string quoted = '"' + std::string(2000, '"') + '"';
    EXPECT_EQ(out, "18446744073709551615," + quoted + ',' + quoted +
                       ",fails,width extract dots trim lower at no-at domain-cap local-run "
                       "domain-run domain-edge ending-cut local-edge,ending-not-listed "
                       "local-too-long domain-too-long domain-not-common local-empty "
                       "local-invalid domain-invalid," +
                       quoted + "\r\n");
    EXPECT_LE(out.size() - 21, ReportFieldsBound(row));
}

namespace {
std::string codesOf(Changes changes) {
    std::string codes;
    changes.forEach([&](Change change) {
        if (!codes.empty())
            codes += ' ';
        codes += ChangeCode(change);
    });
    return codes;
}
} // namespace

TEST(ExplainAddress, namesEveryStepThatChangedTheLineAndEveryFailedCondition) {
    const SuffixLists lists{defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes,
                            defaults::FourLetterSuffixes};
    struct Case {
        std::string line;
        std::string shown;
        std::string codes;
    };
    const Case cases[] = {
        {"a@qq.com", "a@qq.com", ""},
        {" \ta@qq.com\r", "a@qq.com", "trim"},
        {"A@QQ.com", "a@qq.com", "lower"},
        {"a@@qq.com", "a@qq.com", "at"},
        {"a._@qq.com", "a.@qq.com", "at"},
        {"qq.com", "@qq.com", "no-at"},
        {"", "@", "no-at ending-not-listed"},
        {"a@" + std::string(300, 'b') + ".com", "a@" + std::string(255, 'b'),
         "domain-cap ending-not-listed domain-too-long"},
        {std::string(300, 'b'), "@" + std::string(255, 'b'),
         "no-at domain-cap ending-not-listed domain-too-long"},
        // Exactly 255 bytes of domain need no cut.
        {"a@" + std::string(255, 'b'), "a@" + std::string(255, 'b'),
         "ending-not-listed domain-too-long"},
        {"a..b@qq.com", "b@qq.com", "local-run"},
        {"a@qq..com", "a@qq", "domain-run ending-not-listed"},
        {"a@qq.com.-", "a@qq.com", "domain-edge"},
        {"a@qq.com123", "a@qq.com", "ending-cut"},
        {"_a@qq.com", "a@qq.com", "local-edge"},
        {"abcdefghijklmnopqrstu@qq.com", "abcdefghijklmnopqrstu@qq.com", "local-too-long"},
        {"a@abcdefghijklmnopqrstuvwxyz1.com", "a@abcdefghijklmnopqrstuvwxyz1.com",
         "domain-too-long"},
        {"a@qq.xyz", "a@qq.xyz", "ending-not-listed"},
        {"  AB..C@@QQ.COM.cn123 ", "c@qq.com.cn", "trim lower at local-run ending-cut"},
    };
    Corrector corrector(lists);
    for (const Case& c : cases) {
        const ExplainedAddress e = ExplainAddress(c.line, lists);
        EXPECT_EQ(e.address.LocalPart + "@" + e.address.Domain, c.shown) << c.line;
        EXPECT_EQ(codesOf(e.changes), c.codes) << c.line;
        const CorrectedAddress fast = CorrectAddress(c.line, lists.two, lists.three, lists.four);
        EXPECT_EQ(e.address.Meets, fast.Meets) << c.line;
        EXPECT_EQ(e.address.LocalPart, fast.LocalPart) << c.line;
        EXPECT_EQ(e.address.Domain, fast.Domain) << c.line;
        // The fast path tells the same.
        ByteBuffer line; // followed by the slack the one pass reads
        line.append(c.line);
        std::string out(line.size() + 32, '\0');
        bool meets = false;
        Changes changes;
        EXPECT_EQ(corrector.explainInto(line.view(), out.data(), meets, changes), c.shown)
            << c.line;
        EXPECT_EQ(meets, e.address.Meets) << c.line;
        EXPECT_EQ(codesOf(changes), c.codes) << c.line;
    }
}
