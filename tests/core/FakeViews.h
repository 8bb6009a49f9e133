#pragma once
// Result views as plain lists, to run the commands on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteList.h"
#include "ResultViews.h"

struct FakeViews final : quorvel::ResultViews {
    std::vector<std::string> meets, fails;
    std::vector<std::uint64_t> lines; ///< of every entry, in the order appended

    void clearBoth() override {
        meets.clear();
        fails.clear();
        lines.clear();
    }
    void append(quorvel::ResultView view, std::string_view entry, std::uint64_t line) override {
        (view == quorvel::ResultView::Meets ? meets : fails).emplace_back(entry);
        lines.push_back(line);
    }
    std::uint64_t itemCount(quorvel::ResultView view) const override {
        return (view == quorvel::ResultView::Meets ? meets : fails).size();
    }
};

/// What a command shows: the two views in order, and the counts it returned.
inline void ExpectShown(const FakeViews& views, quorvel::ViewCounts counts,
                        const std::vector<std::string>& meets,
                        const std::vector<std::string>& fails, const char* name) {
    EXPECT_EQ(views.meets, meets) << name;
    EXPECT_EQ(views.fails, fails) << name;
    EXPECT_EQ(counts, (quorvel::ViewCounts{meets.size(), fails.size()})) << name;
}

inline quorvel::ByteList MakeList(std::initializer_list<std::string_view> lines) {
    quorvel::ByteList list;
    for (auto l : lines)
        list.append(l);
    return list;
}
