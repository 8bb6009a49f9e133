#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ByteList.h"

using namespace quorvel;

namespace {

// Entries of every length, some far longer than a list of four-bit offsets
// counts, appended and then thinned out a few times: the list reads as its
// model does, with ByteList's 32 bits and with offsets that pass their
// multiples every 16 bytes, once or many times in one entry.
template <class List> void checkAgainstModel(unsigned seed) {
    std::mt19937 random(seed);
    List list;
    std::vector<std::string> model;
    auto same = [&] {
        ASSERT_EQ(list.size(), model.size());
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(list[i], model[i]) << i;
            bytes += model[i].size();
        }
        ASSERT_EQ(list.byteSize(), bytes);
    };
    for (int round = 0; round < 4; ++round) {
        for (int n = 0; n < 300; ++n) {
            const std::size_t length = random() % 8 == 0 ? random() % 70 : random() % 6;
            std::string entry(length, static_cast<char>('a' + random() % 26));
            list.append(entry);
            model.push_back(std::move(entry));
        }
        same();
        std::vector<bool> keep(model.size());
        for (std::size_t i = 0; i < keep.size(); ++i)
            keep[i] = random() % 3 != 0;
        const std::size_t dropped = list.retain([&](std::size_t i) { return keep[i]; });
        std::vector<std::string> kept;
        for (std::size_t i = 0; i < model.size(); ++i)
            if (keep[i])
                kept.push_back(model[i]);
        EXPECT_EQ(dropped, model.size() - kept.size());
        model = std::move(kept);
        same();
    }
    List other;
    other.swap(list);
    EXPECT_TRUE(list.empty());
    list.swap(other);
    same();
}

TEST(ByteList, ReadsAsItsModelWhateverTheOffsetsPass) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        checkAgainstModel<BasicByteList<4>>(seed);
        checkAgainstModel<ByteList>(seed);
    }
}

} // namespace
