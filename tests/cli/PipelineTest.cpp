#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BlockPipeline.h"

using namespace quorvel;
using namespace quorvel::cli;

namespace {

// A pipeline over numbered blocks without files: the source fills block n
// with the text of n, the worker copies the block to the first output list,
// the writer takes the numbers down in the order it is given them.
struct FakeRun {
    int blocks = 0;  // how many the source holds
    int failAt = -1; // the block at which the stage that fails fails
    enum class Failing { None, Source, Worker, WriterThrows, WriterStops } failing = Failing::None;

    bool slowWriter = false; // the writer takes its time over the first block

    std::atomic<int> fills{0}; // blocks the source was asked for
    int fillsWhileWriting = 0; // fills once the writer was slow
    std::atomic<unsigned> highestThread{0};
    std::vector<int> written;

    static int numberOf(std::string_view text) { return std::stoi(std::string(text)); }

    void run(unsigned threads) {
        BlockPipeline pipeline(
            threads,
            [&](Batch& b) {
                const int n = fills++;
                if (failing == Failing::Source && n == failAt)
                    throw std::runtime_error("cannot read");
                if (n >= blocks)
                    return false;
                b.block.append(std::to_string(n));
                b.text = b.block.view();
                return true;
            },
            [&](Batch& b, unsigned thread) {
                unsigned seen = highestThread;
                while (thread > seen && !highestThread.compare_exchange_weak(seen, thread)) {
                }
                const int n = numberOf(b.text);
                if (failing == Failing::Worker && n == failAt)
                    throw std::runtime_error("cannot work");
                // Some blocks take longer, so that later ones are done first.
                if (n % 3 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                b.out.list(ResultView::Meets).append(b.text);
            },
            [&](Batch& b) {
                const int n = numberOf(b.out.list(ResultView::Meets).view());
                written.push_back(n);
                if (slowWriter && n == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    fillsWhileWriting = fills;
                }
                if (failing == Failing::WriterThrows && n == failAt)
                    throw std::runtime_error("cannot write");
                return !(failing == Failing::WriterStops && n == failAt);
            });
        pipeline.run();
    }
};

std::vector<int> upTo(int n) {
    std::vector<int> numbers;
    for (int i = 0; i < n; ++i)
        numbers.push_back(i);
    return numbers;
}

} // namespace

TEST(BlockPipeline, WritesEveryBlockInInputOrder) {
    for (unsigned threads : {1u, 2u, 3u}) {
        for (int blocks : {0, 1, 500}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(blocks) +
                         " blocks");
            FakeRun fake;
            fake.blocks = blocks;
            fake.run(threads);
            EXPECT_EQ(fake.written, upTo(blocks));
            EXPECT_LT(fake.highestThread, threads);
        }
    }
}

// A slow output must not make the whole input wait in memory.
TEST(BlockPipeline, ReadsOnlyAFewBlocksAheadOfASlowWriter) {
    for (unsigned threads : {2u, 3u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        FakeRun fake;
        fake.blocks = 1000;
        fake.slowWriter = true;
        fake.run(threads);
        EXPECT_EQ(fake.written, upTo(1000));
        // The block written, up to 2 * threads + 1 waiting, one being read.
        EXPECT_LE(fake.fillsWhileWriting, 1 + 2 * static_cast<int>(threads) + 1 + 1);
    }
}

// Whichever stage fails, the source is not read to its end: at most the
// blocks that may be under way at once are read past the failing one.
TEST(BlockPipeline, AFailureStopsTheReading) {
    using Failing = FakeRun::Failing;
    struct Case {
        const char* name;
        Failing failing;
        const char* error; // what run() throws, or null
        int writtenMax;    // how many blocks the writer is given at most
        bool allBefore;    // it is given all blocks before the failing one, too
    };
    constexpr int kFailAt = 5;
    const Case cases[] = {
        {"writer stops", Failing::WriterStops, nullptr, kFailAt + 1, true},
        {"writer throws", Failing::WriterThrows, "cannot write", kFailAt + 1, true},
        {"worker throws", Failing::Worker, "cannot work", kFailAt, true},
        // A read error ends the run at once, blocks worked through or not.
        {"source throws", Failing::Source, "cannot read", kFailAt, false},
    };
    for (const Case& c : cases) {
        for (unsigned threads : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(threads) + " threads");
            FakeRun fake;
            fake.blocks = 100000;
            fake.failAt = kFailAt;
            fake.failing = c.failing;
            if (c.error) {
                try {
                    fake.run(threads);
                    ADD_FAILURE() << "no error";
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), c.error);
                }
            } else {
                EXPECT_NO_THROW(fake.run(threads));
            }
            ASSERT_LE(static_cast<int>(fake.written.size()), c.writtenMax);
            EXPECT_EQ(fake.written, upTo(static_cast<int>(fake.written.size())));
            if (c.allBefore || threads == 1) {
                EXPECT_EQ(fake.written, upTo(c.writtenMax));
            }
            // Up to 2 * threads + 1 blocks wait in line, one more is read.
            EXPECT_LE(fake.fills, kFailAt + 1 + 2 * static_cast<int>(threads) + 1);
        }
    }
}
