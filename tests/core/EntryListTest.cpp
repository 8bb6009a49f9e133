#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EntryList.h"

using namespace quorvel;

namespace {

ByteList linesOf(const std::vector<std::string>& texts) {
    ByteList lines;
    for (const std::string& t : texts)
        lines.append(t);
    return lines;
}

// Each entry reads as appended and knows its line; only the entries that
// differ from their line keep bytes.
TEST(EntryList, EntriesEqualToTheirLineKeepNoBytes) {
    const ByteList lines = linesOf({"a@qq.com", "B@QQ.COM ", "", "x"});
    struct Row {
        std::string entry;
        std::uint32_t line;
    };
    const std::vector<Row> rows = {
        {"a@qq.com", 0},  // its line
        {"b@qq.com", 1},  // corrected
        {"", 2},          // an empty line, as it was
        {"a@qq.com", 3},  // another line's text
        {"x", 7},         // a line index past the lines
        {"a@qq.co", 0},   // a prefix of its line
        {"B@QQ.COM ", 1}, // its line again, after other entries
    };
    EntryList entries(&lines);
    for (const Row& r : rows)
        entries.append(r.entry, r.line);
    ASSERT_EQ(entries.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(entries[i], rows[i].entry) << i;
        EXPECT_EQ(entries.lineOf(i), rows[i].line) << i;
    }
    EXPECT_EQ(entries.ownBytes(), std::string("b@qq.coma@qq.comxa@qq.co").size());

    // Without lines, every entry keeps its bytes.
    EntryList copies;
    for (const Row& r : rows)
        copies.append(r.entry, r.line);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(copies[i], rows[i].entry) << i;

    // Keeping some, in place: line references and own entries alike.
    entries.retain([](std::size_t i) { return i % 3 != 1; });
    const std::vector<std::size_t> kept = {0, 2, 3, 5, 6};
    ASSERT_EQ(entries.size(), kept.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
        EXPECT_EQ(entries[k], rows[kept[k]].entry) << k;
        EXPECT_EQ(entries.lineOf(k), rows[kept[k]].line) << k;
    }
    EXPECT_EQ(entries.ownBytes(), std::string("a@qq.coma@qq.co").size());
    entries.append("new", 2);
    EXPECT_EQ(entries[kept.size()], "new");
}

} // namespace
