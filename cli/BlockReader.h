#pragma once
// The batch tool's input, cut into blocks of whole lines.

#include <cstddef>
#include <cstdint>
#include <optional>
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
    /// Where the first zero byte ended the text, in the bytes read, if one
    /// did; and whether it stands where a line would start.
    [[nodiscard]] const std::optional<std::uint64_t>& zeroOffset() const { return m_zeroOffset; }
    [[nodiscard]] bool zeroStartsLine() const { return m_zeroStartsLine; }

private:
    DecodingReader& m_input;
    ByteBuffer m_carry;
    bool m_ended = false;
    std::uint64_t m_read = 0; ///< bytes read before the block's new ones
    std::optional<std::uint64_t> m_zeroOffset;
    bool m_zeroStartsLine = false;
    std::string m_error;
};

} // namespace quorvel::cli
