#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Csv.h"
#include "DefaultDomains.h"
#include "DomainSuggestion.h"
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
    EXPECT_EQ(SuggestedAddress("bob", "qq.com"), "bob@qq.com");
}
