#include "BlockReader.h"

#include <cstdint>
#include <cstring>

#include "LineSplitter.h"

namespace quorvel::cli {

bool BlockReader::fill(Batch& batch) {
    if (m_ended)
        return false;
    ByteBuffer& block = batch.block;
    block.append(m_carry.view());
    m_carry.clear();
    std::size_t lastCut = 0; // end of the last complete line in the block
    for (;;) {
        const std::size_t before = block.size();
        // A line longer than a block makes the block grow until it ends.
        const std::size_t room = before < kBatchBytes ? kBatchBytes - before : before;
        char* to = block.tail(room);
        const std::int64_t n = m_input.read(to, room, &m_error);
        if (n < 0) {
            m_ended = true;
            return false;
        }
        std::size_t got = static_cast<std::size_t>(n);
        if (got == 0) {
            m_ended = true;
        } else if (const void* zero = std::memchr(to, '\0', got)) {
            // The first zero byte ends the text.
            got = static_cast<std::size_t>(static_cast<const char*>(zero) - to);
            m_ended = true;
            m_zeroOffset = m_read + got;
            // The block starts a line, or holds the unfinished line before.
            const char previous = got > 0      ? to[got - 1]
                                  : before > 0 ? block.view()[before - 1]
                                               : '\n';
            m_zeroStartsLine = previous == '\n' || previous == '\r';
        }
        m_read += got;
        block.commit(got);
        // Only the new bytes, and the one before them (a CR that may now
        // be followed), can hold a later cut: scanning them alone keeps a
        // line of any length linear.
        const std::size_t scanFrom = before == 0 ? 0 : before - 1;
        if (std::size_t c = CompleteLinesEnd(block.view().substr(scanFrom)))
            lastCut = scanFrom + c;
        const std::size_t cut = m_ended ? block.size() : lastCut;
        if (cut == 0 && m_ended)
            return false;
        if (cut == 0 || (!m_ended && block.size() < kBatchBytes))
            continue;
        m_carry.append(block.view().substr(cut));
        block.truncate(cut);
        batch.text = block.view();
        return true;
    }
}

} // namespace quorvel::cli
