/*
 * Runs the correcting and filtering commands over small in-memory lists and compares what reaches
 * a fake pair of views with tables of expected entries. A list goes through CorrectAndSeparate or
 * Command::run, which splits its lines between meets and fails and returns counts; ExpectShown
 * then checks views and counts together. One test keeps a single FakeViews through several runs,
 * so a run has to replace what the one before left.
 */
#include <gtest/gtest.h>

#include "Command.h"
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
    // A line without an @ counts as a domain with an empty local part, so "x" is shown as "@x" and
    // an empty line as "@".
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
        // An entry from before the run: the expected lists lack it, so it must be gone afterwards,
        // even when the list is empty.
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

// Both commands as values: what each implies, and the lines their entries
// came from, in the order appended.
TEST(Command, RunsOverLinesTellingEachEntrysLine) {
    const std::vector<std::string> domains = {"qq.com", "163.com"};
    struct Case {
        const char* name;
        std::variant<Correct, Filter> what;
        CodePage page;
        Entries meets, fails;
        EntryComparison comparison;
    } cases[] = {
        {"correct",
         Correct{std::string(defaults::TwoLetterSuffixes),
                 std::string(defaults::ThreeLetterSuffixes),
                 std::string(defaults::FourLetterSuffixes)},
         CodePage::Cp936,
         {"a@qq.com", "c@163.com"},
         {"b@x.zz"},
         EntryComparison::Bytes},
        {"filter in CP936",
         Filter{},
         CodePage::Cp936,
         {"A@QQ.com", "c@163.com"},
         {"b@x.zz"},
         EntryComparison::DomainIgnoringCase},
        {"filter in UTF-8",
         Filter{},
         CodePage::Utf8,
         {"A@QQ.com", "c@163.com"},
         {"b@x.zz"},
         EntryComparison::Utf8DomainIgnoringCase},
    };
    for (auto& c : cases) {
        const Command command(c.what, domains, c.page);
        EXPECT_EQ(command.comparison(), c.comparison) << c.name;
        FakeViews views;
        const ViewCounts counts = command.run(MakeList({"A@QQ.com", "b@x.zz", "c@163.com"}), views);
        ExpectShown(views, counts, c.meets, c.fails, c.name);
        EXPECT_EQ(views.lines, (std::vector<std::uint64_t>{0, 1, 2})) << c.name;
    }
}
