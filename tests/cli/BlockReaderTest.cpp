/*
 * Feeds files through a FileReader, a DecodingReader and a BlockReader, splits each filled batch
 * on its own and gathers the lines. The result must equal one split of the whole text held in
 * memory. The cases put line endings, a long line and a zero byte around the edges of kBatchBytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BlockReader.h"
#include "LineSplitter.h"
#include "TempDir.h"

using namespace quorvel;
using namespace quorvel::cli;

namespace {

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    (void)SplitLines(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

} // namespace

// Each block splits on its own into exactly the lines of the whole file,
// wherever a read of a block's size ends.
TEST(BlockReader, BlocksSplitIntoTheLinesOfTheWhole) {
    // With "\r\nb\n" appended, the CR is byte number kBatchBytes and the LF opens the next read,
    // so a cut made there would yield an extra empty line.
    const std::string a(kBatchBytes - 1, 'a'); // a read ends after one more byte
    std::string shortLines;
    // Endings rotate with i: "0\r\n1\n2\r3\r\n" and so on, past three blocks.
    for (int i = 0; shortLines.size() < 3 * kBatchBytes; ++i)
        shortLines += std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"no bytes", ""},
        {"between CR and LF", a + "\r\nb\n"},
        {"after a lone CR", a + "\rb"},
        {"between CR and CR LF", a + "\r\r\nb"},
        {"after LF", a + "\nb\r"},
        {"inside a line longer than a block", std::string(3 * kBatchBytes, 'x') + "\r\nb"},
        {"a zero byte in a later block, then more than a block",
         a + "\nb\n" + std::string(kBatchBytes, 'c') + std::string(1, '\0') + shortLines},
        {"many short lines", shortLines},
    };
    TempDir dir;
    const std::string path = dir.path("in.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir::write(path, c.text);
        FileReader input;
        std::string error;
        ASSERT_TRUE(input.open(path, &error)) << error;
        DecodingReader bytes(input, Encoding::Cp936); // the bytes as they are
        ASSERT_TRUE(bytes.start(&error)) << error;
        BlockReader reader(bytes);
        Batch batch;
        std::vector<std::string> lines;
        while (reader.fill(batch)) {
            // linesOf copies the lines, so they outlast the reset of the batch.
            for (std::string& line : linesOf(batch.text))
                lines.push_back(std::move(line));
            batch.reset();
        }
        EXPECT_EQ(reader.error(), "");
        EXPECT_EQ(lines, linesOf(c.text));
    }
}
