#pragma once
// One block of the input on its way through the batch tool.

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "ByteBuffer.h"
#include "Changes.h"
#include "ResultViews.h"

namespace quorvel::cli {

/// Set in a row's end when the row is of the same line as the one before:
/// with the options, a line may make several entries.
inline constexpr std::uint64_t kSameLine = std::uint64_t{1} << 63;

/// What a batch's entries tell of themselves, for --report and --stats.
struct Explained {
    ByteBuffer rows; ///< each row's fields after its line number
    /// Where each row ends in rows, with kSameLine.
    std::vector<std::uint64_t> rowEnds;
    /// Entries that carry each change, then entries with a suggestion.
    std::array<std::uint64_t, kChangeCount + 1> tally{};

    void clear() {
        rows.clear();
        rowEnds.clear();
        tally.fill(0);
    }
};

/// A block of whole input lines and the output bytes of each list.
struct Batch {
    ByteBuffer block;
    // What the batch splits: the block's bytes, followed by kLineSlack
    // readable bytes.
    std::string_view text;
    LineOutputs out;
    Explained explained;
    bool textEnded = false; // a zero byte ended the text in this batch
    bool done = false;
    std::exception_ptr error;

    // Empty again, keeping the buffers' room for the next block.
    void reset() {
        block.clear();
        text = {};
        out.clear();
        explained.clear();
        textEnded = false;
        done = false;
        error = nullptr;
    }
};

} // namespace quorvel::cli
