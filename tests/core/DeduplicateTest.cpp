/*
 * Checks that RemoveDuplicates keeps the first of equal entries, in order, under three ways of
 * comparing them. A table of cases runs through one parameterized test, which takes each case
 * twice: as a ByteList with a vector of numbers carried alongside, then as an EntryList whose
 * entries refer to lines. Both passes must remove the same entries. A separate test uses a long
 * generated list to check the progress calls and that the list can be appended to and deduplicated
 * again.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "Deduplicate.h"

using namespace quorvel;
using Entries = std::vector<std::string>;

namespace {

ByteList listOf(const Entries& entries) {
    ByteList list;
    for (const std::string& e : entries)
        list.append(e);
    return list;
}

Entries entriesOf(const ByteList& list) {
    Entries out;
    for (std::size_t i = 0; i < list.size(); ++i)
        out.emplace_back(list[i]);
    return out;
}

// One row of the table: kept is what remains of entries, in order and spelled as the first of each
// equal group.
struct Case {
    const char* name;
    EntryComparison comparison;
    Entries entries;
    Entries kept;
};

constexpr auto kBytes = EntryComparison::Bytes;
constexpr auto kDomain = EntryComparison::DomainIgnoringCase;
constexpr auto kUtf8Domain = EntryComparison::Utf8DomainIgnoringCase;

// Entries with a zero byte are built with an explicit length, since a plain literal would end at
// the zero. In "a@\x81\x41.com" the 0x41 belongs to the character begun by 0x81, so it does not
// fold to 0x61 and the second entry stays, while the third differs from the first only in ".COM"
// and goes.
const Case kCases[] = {
    {"empty list", kBytes, {}, {}},
    {"one entry", kBytes, {"a@b.com"}, {"a@b.com"}},
    {"first of equal entries stays in its place",
     kBytes,
     {"c@x", "a@x", "c@x", "b@x", "a@x", "c@x"},
     {"c@x", "a@x", "b@x"}},
    {"bytes: letter case counts",
     kBytes,
     {"a@B.com", "a@b.com", "A@b.com"},
     {"a@B.com", "a@b.com", "A@b.com"}},
    {"bytes: blanks count",
     kBytes,
     {"a@b.com", "a@b.com ", " a@b.com"},
     {"a@b.com", "a@b.com ", " a@b.com"}},
    {"empty entries are equal", kBytes, {"", "x", ""}, {"", "x"}},
    {"zero bytes are bytes",
     kBytes,
     {std::string("a\0b", 3), std::string("a\0c", 3), std::string("a\0b", 3)},
     {std::string("a\0b", 3), std::string("a\0c", 3)}},
    {"domain: its case is ignored",
     kDomain,
     {"a@Example.COM", "a@example.com", "a@EXAMPLE.com"},
     {"a@Example.COM"}},
    {"domain: the local part's case counts",
     kDomain,
     {"Ann@qq.com", "ann@qq.com", "ann@QQ.com"},
     {"Ann@qq.com", "ann@qq.com"}},
    {"domain: everything after the first @",
     kDomain,
     {"a@b@C.com", "a@B@c.com", "a@b@c.COM"},
     {"a@b@C.com"}},
    {"domain: an entry without @ compares as bytes",
     kDomain,
     {"ABC", "abc", "ABC"},
     {"ABC", "abc"}},
    {"domain: a trail byte is no letter",
     kDomain,
     {"a@\x81\x41.com", "a@\x81\x61.com", "a@\x81\x41.COM"},
     {"a@\x81\x41.com", "a@\x81\x61.com"}},
    {"domain: letters after a double-byte character",
     kDomain,
     {"a@\xcd\xf8Y.com", "a@\xcd\xf8y.com"},
     {"a@\xcd\xf8Y.com"}},
    {"domain: a lead byte at the end", kDomain, {"a@X\x81", "a@x\x81"}, {"a@X\x81"}},
    {"domain: a letter before the @ keeps its case", kDomain, {"\x81@a", "\x81@A"}, {"\x81@a"}},
    {"domain: only ASCII letters fold",
     kDomain,
     {"a@\xc4\xe3", "a@\xe4\xe3"},
     {"a@\xc4\xe3", "a@\xe4\xe3"}},
    // UTF-8: 张 is E5 BC A0, whose last byte CP936 would take for a lead byte.
    {"UTF-8 domain: a letter after a character folds",
     kUtf8Domain,
     {"a@\xe5\xbc\xa0X.com", "a@\xe5\xbc\xa0x.com", "A@\xe5\xbc\xa0x.com"},
     {"a@\xe5\xbc\xa0X.com", "A@\xe5\xbc\xa0x.com"}},
    {"UTF-8 domain: other bytes compare as they are",
     kUtf8Domain,
     {"a@\xc3\xa9.com", "a@\xc3\x89.com"},
     {"a@\xc3\xa9.com", "a@\xc3\x89.com"}},
};

class RemoveDuplicatesTable : public ::testing::TestWithParam<Case> {};

TEST_P(RemoveDuplicatesTable, KeepsTheFirstOfEqualEntries) {
    const Case& c = GetParam();
    ByteList list = listOf(c.entries);
    // Values carried alongside (the window's line numbers) stay with their entries.
    std::vector<std::uint32_t> alongside(c.entries.size());
    // Each number starts as its entry's index, so afterwards alongside[k] tells where kept entry k
    // came from: c, a, c, b, a, c leaves 0, 1, 3.
    std::iota(alongside.begin(), alongside.end(), 0u);
    const std::size_t removed = RemoveDuplicates(list, c.comparison, {}, &alongside);
    EXPECT_EQ(entriesOf(list), c.kept);
    EXPECT_EQ(removed, c.entries.size() - c.kept.size());
    // Fatal on a mismatch, because the loop below indexes alongside by the positions of kept.
    ASSERT_EQ(alongside.size(), c.kept.size());
    for (std::size_t k = 0; k < c.kept.size(); ++k)
        EXPECT_EQ(c.kept[k], c.entries[alongside[k]]) << k;
    std::size_t bytes = 0;
    for (const std::string& e : c.kept)
        bytes += e.size();
    EXPECT_EQ(list.byteSize(), bytes);

    // A result list whose entries are, every other one, their line unchanged
    // (kept as the line's index) or a copy of their own, made from the lines
    // in reverse: the same entries go, and each keeps its line.
    ByteList lines;
    // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0 and
    // an empty list skips the loop.
    for (std::size_t i = c.entries.size(); i-- > 0;)
        lines.append(i % 2 == 0 ? c.entries[i] : c.entries[i] + "#");
    EntryList entries(&lines);
    for (std::size_t i = 0; i < c.entries.size(); ++i)
        entries.append(c.entries[i], static_cast<std::uint32_t>(c.entries.size() - 1 - i));
    EXPECT_EQ(RemoveDuplicates(entries, c.comparison), c.entries.size() - c.kept.size());
    ASSERT_EQ(entries.size(), c.kept.size());
    for (std::size_t k = 0; k < c.kept.size(); ++k) {
        EXPECT_EQ(entries[k], c.kept[k]) << k;
        // Undoes the reversal to get from the line back to the entry's index.
        EXPECT_EQ(c.entries[c.entries.size() - 1 - entries.lineOf(k)], c.kept[k]) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveDuplicatesTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ within the suite, so two case names must not differ in
                             // punctuation alone.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Enough entries for the table to fill its first size many times over and
// for equal hashes' tags to meet; the list stays usable afterwards.
TEST(RemoveDuplicates, ManyEntriesAndProgress) {
    // 7919 and 5000 share no factor, so the first 5000 values of i give each user number once and
    // later ones repeat them. The kept list is therefore the first 5000 entries as generated.
    constexpr std::size_t kDistinct = 5000;
    // The 10 extra entries end the run between two steps, showing that no further call reports the
    // end.
    constexpr std::size_t kTotal = 3 * kDeduplicateProgressStep + 10;
    ByteList list;
    for (std::size_t i = 0; i < kTotal; ++i)
        list.append("user" + std::to_string((i * 7919) % kDistinct) + "@Mail.com");
    std::vector<std::size_t> progress;
    const std::size_t removed = RemoveDuplicates(
        list, EntryComparison::Bytes, [&](std::size_t done) { progress.push_back(done); });
    EXPECT_EQ(removed, kTotal - kDistinct);
    ASSERT_EQ(list.size(), kDistinct);
    for (std::size_t i = 0; i < kDistinct; ++i)
        ASSERT_EQ(list[i], "user" + std::to_string((i * 7919) % kDistinct) + "@Mail.com") << i;
    EXPECT_EQ(progress,
              (std::vector<std::size_t>{kDeduplicateProgressStep, 2 * kDeduplicateProgressStep,
                                        3 * kDeduplicateProgressStep}));

    list.append("user0@mail.com");
    EXPECT_EQ(RemoveDuplicates(list, EntryComparison::DomainIgnoringCase), 1u);
    EXPECT_EQ(list.size(), kDistinct);
}

} // namespace
