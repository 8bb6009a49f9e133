#include <gtest/gtest.h>

#include "CorrectAndSeparate.h"
#include "Defaults.h"
#include "FakeViews.h"

using namespace quorvel;
using Entries = std::vector<std::string>;

namespace {
const SuffixLists kDefaults{defaults::TwoLetterSuffixes, defaults::ThreeLetterSuffixes,
                            defaults::FourLetterSuffixes};
}

TEST(CorrectAndSeparate, SeparatesInLineOrderAndCounts) {
    struct Case {
        const char* name;
        ByteList lines;
        Entries meets, fails;
    } cases[] = {
        {"empty list", MakeList({}), {}, {}},
        {"one empty line", MakeList({""}), {}, {"@"}},
        {"three lines",
         MakeList({"ABC@Example.com", "abc@example", "user@example.com9"}),
         {"abc@example.com", "user@example.com"},
         {"abc@example"}},
        {"equal lines stay separate",
         MakeList({"a@b.com", "x", "a@b.com"}),
         {"a@b.com", "a@b.com"},
         {"@x"}},
    };
    for (auto& c : cases) {
        FakeViews views;
        views.meets = {"stale"};
        const ViewCounts counts = CorrectAndSeparate(c.lines, kDefaults, views);
        ExpectShown(views, counts, c.meets, c.fails, c.name);
    }
}

TEST(CorrectAndSeparate, RunsAgainWithChangedListsFromTheSameLines) {
    ByteList lines = MakeList({"user@example.cn", "abc@example.com"});
    FakeViews views;
    CorrectAndSeparate(lines, kDefaults, views);
    const Entries firstMeets = views.meets;
    CorrectAndSeparate(lines, kDefaults, views);
    EXPECT_EQ(views.meets, firstMeets);
    EXPECT_EQ(views.meets, (Entries{"user@example.cn", "abc@example.com"}));

    CorrectAndSeparate(lines, SuffixLists{"", kDefaults.three, kDefaults.four}, views);
    EXPECT_EQ(views.meets, (Entries{"abc@example.com"}));
    EXPECT_EQ(views.fails, (Entries{"user@example.cn"}));

    CorrectAndSeparate(lines, kDefaults, views);
    EXPECT_EQ(views.meets, firstMeets);
    EXPECT_TRUE(views.fails.empty());
    EXPECT_EQ(lines.size(), 2u);
}
