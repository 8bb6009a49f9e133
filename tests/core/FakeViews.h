#pragma once
// Result views and status panels as plain lists, to run the commands on.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ByteList.h"
#include "ResultViews.h"

struct FakeViews final : quorvel::ResultViews {
    std::vector<std::string> meets, fails;
    std::map<int, std::string> panels;

    void clearBoth() override {
        meets.clear();
        fails.clear();
    }
    void append(quorvel::ResultView view, std::string_view entry) override {
        (view == quorvel::ResultView::Meets ? meets : fails).emplace_back(entry);
    }
    std::uint64_t itemCount(quorvel::ResultView view) const override {
        return (view == quorvel::ResultView::Meets ? meets : fails).size();
    }
    void setPanelText(int panel, std::string_view text) override { panels[panel] = text; }
};

/// What a command shows: the two views in order, and their counts in
/// panels 3 and 5.
inline void ExpectShown(FakeViews& views, const std::vector<std::string>& meets,
                        const std::vector<std::string>& fails, const char* name) {
    EXPECT_EQ(views.meets, meets) << name;
    EXPECT_EQ(views.fails, fails) << name;
    EXPECT_EQ(views.panels[3], std::to_string(meets.size())) << name;
    EXPECT_EQ(views.panels[5], std::to_string(fails.size())) << name;
}

inline quorvel::ByteList MakeList(std::initializer_list<std::string_view> lines) {
    quorvel::ByteList list;
    for (auto l : lines)
        list.append(l);
    return list;
}
