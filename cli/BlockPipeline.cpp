#include "BlockPipeline.h"

#include <utility>

namespace quorvel::cli {

BlockPipeline::BlockPipeline(unsigned threads, Fill fill, Process process, Emit emit)
    : m_fill(std::move(fill)), m_process(std::move(process)), m_emit(std::move(emit)),
      m_maxInFlight(2 * threads + 1) {
    if (threads > 1)
        for (unsigned i = 0; i < threads; ++i)
            m_threads.emplace_back([this, i] { loop(i); });
}

BlockPipeline::~BlockPipeline() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        t.join();
}

void BlockPipeline::run() {
    if (m_threads.empty()) {
        Batch batch;
        while (m_fill(batch)) {
            m_process(batch, 0);
            const bool more = m_emit(batch);
            batch.reset();
            if (!more)
                break;
        }
        return;
    }
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [&] {
        return m_error || (m_queue.empty() && !m_filling && (m_fillEnded || m_ended));
    });
    if (m_error)
        std::rethrow_exception(m_error);
}

// Called with the mutex held.
bool BlockPipeline::mayFill() const {
    return !m_filling && !m_fillEnded && !m_ended && !m_error && m_queue.size() < m_maxInFlight;
}

// An empty batch, reused when one is free: fresh buffers of a megabyte
// each would cost page faults for every block. Called with the mutex held.
std::unique_ptr<Batch> BlockPipeline::takeFree() {
    if (m_free.empty())
        return std::make_unique<Batch>();
    std::unique_ptr<Batch> batch = std::move(m_free.back());
    m_free.pop_back();
    return batch;
}

void BlockPipeline::recycle(std::unique_ptr<Batch> batch) {
    batch->reset();
    std::lock_guard lock(m_mutex);
    m_free.push_back(std::move(batch));
}

// Emits the finished batches at the front, unless another thread is at it:
// that one looks at the front again after each batch, so none is missed.
void BlockPipeline::emitReady() {
    std::unique_lock lock(m_mutex);
    if (m_emitting)
        return;
    m_emitting = true;
    while (!m_queue.empty() && m_queue.front()->done && !m_error) {
        std::unique_ptr<Batch> front = std::move(m_queue.front());
        m_queue.pop_front();
        --m_taken;
        if (front->error) {
            m_error = front->error;
            break;
        }
        const bool wanted = !m_ended;
        lock.unlock();
        bool more = false;
        std::exception_ptr failure;
        if (wanted) {
            try {
                more = m_emit(*front);
            } catch (...) {
                failure = std::current_exception();
            }
        }
        recycle(std::move(front));
        lock.lock();
        if (failure)
            m_error = failure;
        if (!more)
            m_ended = true;
    }
    m_emitting = false;
    // Room for another block, or the end.
    m_wake.notify_one();
    m_room.notify_one();
}

void BlockPipeline::loop(unsigned thread) {
    for (;;) {
        Batch* batch = nullptr;
        bool wanted = true;
        std::unique_ptr<Batch> fresh;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stop || m_taken < m_queue.size() || mayFill(); });
            if (m_stop)
                return;
            if (m_taken < m_queue.size()) {
                batch = m_queue[m_taken++].get();
                wanted = !m_ended && !m_error;
            } else {
                m_filling = true;
                fresh = takeFree();
            }
        }
        if (fresh) {
            bool filled = false;
            std::exception_ptr failure;
            try {
                filled = m_fill(*fresh);
            } catch (...) {
                failure = std::current_exception();
            }
            {
                std::lock_guard lock(m_mutex);
                m_filling = false;
                if (failure && !m_error)
                    m_error = failure;
                if (filled && !failure) {
                    // Every batch before it was taken: this one is next.
                    m_queue.push_back(std::move(fresh));
                    batch = m_queue.back().get();
                    ++m_taken;
                    wanted = !m_ended && !m_error;
                } else {
                    m_fillEnded = true;
                    m_free.push_back(std::move(fresh));
                }
            }
            // Another worker may read the next block, or the run be over.
            m_wake.notify_one();
            m_room.notify_one();
            if (!batch)
                continue;
        }
        if (wanted) {
            try {
                m_process(*batch, thread);
            } catch (...) {
                batch->error = std::current_exception();
            }
        }
        {
            std::lock_guard lock(m_mutex);
            batch->done = true;
        }
        emitReady();
    }
}

} // namespace quorvel::cli
