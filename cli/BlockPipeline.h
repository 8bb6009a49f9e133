#pragma once
// The batch tool's blocks read, worked through and handed on in input order
// by one thread or several.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Batch.h"

namespace quorvel::cli {

/// Reads, works through and hands on the batches, in input order. Each
/// worker reads the next block itself when none is waiting, so that the block
/// is in its own core's cache when it splits it, and whichever worker
/// completes the batches at the front emits them: on two cores a third busy
/// thread, reading or writing, would wait its turn while the workers ran out
/// of batches.
class BlockPipeline {
public:
    /// fill(Batch&) reads the next block into a batch, false once there is
    /// none; emit(Batch&) returns false once no later batch is wanted. Each
    /// is called by one thread at a time. process(Batch&, thread) works
    /// through a filled batch, on several threads at once, each with its own
    /// number below threads.
    using Fill = std::function<bool(Batch&)>;
    using Process = std::function<void(Batch&, unsigned thread)>;
    using Emit = std::function<bool(Batch&)>;

    /// With more than one thread, the threads start reading at once.
    BlockPipeline(unsigned threads, Fill fill, Process process, Emit emit);
    BlockPipeline(const BlockPipeline&) = delete;
    BlockPipeline& operator=(const BlockPipeline&) = delete;
    ~BlockPipeline();

    /// Runs until the input ends or emit wants no more; rethrows an error of
    /// a worker, a read or an emit.
    void run();

private:
    bool mayFill() const;
    std::unique_ptr<Batch> takeFree();
    void recycle(std::unique_ptr<Batch> batch);
    void emitReady();
    void loop(unsigned thread);

    const Fill m_fill;
    const Process m_process;
    const Emit m_emit;
    const std::size_t m_maxInFlight;
    std::vector<std::thread> m_threads;
    std::deque<std::unique_ptr<Batch>> m_queue;
    std::vector<std::unique_ptr<Batch>> m_free;
    std::size_t m_taken = 0; // batches at the front already given to a thread
    std::mutex m_mutex;
    std::condition_variable m_wake, m_room;
    bool m_stop = false;
    bool m_filling = false;   // a worker is reading the next block
    bool m_fillEnded = false; // no block is left to read
    bool m_emitting = false;  // a worker is emitting the front batches
    bool m_ended = false;     // emit wants no more batches
    std::exception_ptr m_error;
};

} // namespace quorvel::cli
