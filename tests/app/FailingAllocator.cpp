/*
 * Backs the program's operator new and delete with malloc and free, so that a test can make
 * allocations from a chosen size up throw. The new operators here go through allocate(), which
 * checks the size against shared atomic state. A test arms a threshold, runs its code, disarms,
 * then asks whether the failure happened.
 */
#include "FailingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// 0: nothing armed.
std::atomic<std::size_t> g_threshold{0};
std::atomic<bool> g_happened{false};
std::atomic<bool> g_lasting{false}; // keep failing until disarmed

void* allocate(std::size_t size) {
    std::size_t threshold = g_threshold.load(std::memory_order_relaxed);
    // Lasting mode skips the exchange and stays armed; otherwise the thread that swaps the
    // threshold to 0 throws. Armed at 100, 99 bytes pass and 100 fail.
    if (threshold != 0 && size >= threshold &&
        (g_lasting || g_threshold.compare_exchange_strong(threshold, 0))) {
        g_happened = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for exhausted memory.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

namespace quorvel::test {

void failNextAllocationOfAtLeast(std::size_t bytes) {
    g_happened = false;
    g_lasting = false;
    // Armed last, so that the reset above can't erase this arming's failure.
    g_threshold = bytes;
}

void failAllAllocationsOfAtLeast(std::size_t bytes) {
    g_happened = false;
    g_lasting = true;
    g_threshold = bytes;
}

// Leaves g_happened alone, to be read after disarming.
void disarmAllocationFailure() {
    g_threshold = 0;
    g_lasting = false;
}

bool allocationFailureHappened() {
    return g_happened;
}

} // namespace quorvel::test

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // An exception leaving a noexcept function would terminate the program.
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
