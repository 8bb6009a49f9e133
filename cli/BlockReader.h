#pragma once
// The batch tool's input, cut into blocks of whole lines.

#include <cstddef>
#include <string>

#include "Batch.h"
#include "ByteBuffer.h"
#include "DecodingReader.h"

namespace quorvel::cli {

/// The size of a block, unless a single line is longer.
inline constexpr std::size_t kBatchBytes = 1 << 20;

/// Cuts the input into blocks of whole lines, each read straight into its
/// block, so that each splits on its own into exactly the lines of the whole
/// input; only the unfinished line after a cut is carried into the next block.
class BlockReader {
public:
    explicit BlockReader(DecodingReader& input) : m_input(input) {}

    /// Fills batch with the next block; false once none is left, or the
    /// input could not be read (then error() says why).
    bool fill(Batch& batch);

    [[nodiscard]] const std::string& error() const { return m_error; }

private:
    DecodingReader& m_input;
    ByteBuffer m_carry;
    bool m_ended = false;
    std::string m_error;
};

} // namespace quorvel::cli
