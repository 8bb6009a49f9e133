#pragma once
// One block of the input on its way through the batch tool.

#include <exception>
#include <string_view>

#include "ByteBuffer.h"

namespace quorvel::cli {

/// A block of whole input lines and the output bytes of each list.
struct Batch {
    ByteBuffer block;
    // What the batch splits: the block's bytes, followed by kLineSlack
    // readable bytes.
    std::string_view text;
    LineOutputs out;
    bool textEnded = false; // a zero byte ended the text in this batch
    bool done = false;
    std::exception_ptr error;

    // Empty again, keeping the buffers' room for the next block.
    void reset() {
        block.clear();
        text = {};
        out.clear();
        textEnded = false;
        done = false;
        error = nullptr;
    }
};

} // namespace quorvel::cli
