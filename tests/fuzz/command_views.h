#pragma once
// Running a command in a fuzz target: its input lines, and its result views
// recorded as one list of entries, so that the order of entries across both
// views is checked too.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ByteList.h"
#include "ResultViews.h"

namespace fuzz {

struct RecordingViews final : quorvel::ResultViews {
    struct Entry {
        quorvel::ResultView view;
        std::string text;
        std::uint64_t line;
    };
    std::vector<Entry> entries;
    std::uint64_t counts[2] = {};

    void clearBoth() override {
        entries.clear();
        counts[0] = counts[1] = 0;
    }
    void append(quorvel::ResultView view, std::string_view entry, std::uint64_t line) override {
        entries.push_back({view, std::string(entry), line});
        ++counts[static_cast<int>(view)];
    }
    std::uint64_t itemCount(quorvel::ResultView view) const override {
        return counts[static_cast<int>(view)];
    }
};

// The pieces of text between LFs, empty ones included: "a\n" is "a" and "".
inline quorvel::ByteList LinesAtLf(std::string_view text) {
    quorvel::ByteList lines;
    for (;;) {
        const std::size_t lf = text.find('\n');
        lines.append(text.substr(0, lf));
        if (lf == std::string_view::npos)
            return lines;
        text.remove_prefix(lf + 1);
    }
}

} // namespace fuzz
