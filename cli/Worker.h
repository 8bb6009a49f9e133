#pragma once
// The per-line work of the command on a batch.

#include <memory>
#include <vector>

#include "Batch.h"
#include "Command.h"

namespace quorvel::cli {

/// Runs the command on the text of a batch, shared by all threads.
class Worker {
public:
    /// command: what runs; it outlives the worker. explains: whether each
    /// line is explained (--report, --stats); rows: whether report rows are
    /// wanted, or only the tally. threads: how many threads call process(),
    /// each with its own number.
    Worker(const Command& command, bool explains, bool rows, unsigned threads);
    void process(Batch& batch, unsigned thread) const;

private:
    // One a thread, kept with its remembered answers and buffers.
    std::vector<std::unique_ptr<Command::Worker>> m_workers;
    bool m_explains, m_rows;
};

} // namespace quorvel::cli
