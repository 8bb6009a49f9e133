#pragma once
// Lets a test make large allocations fail, to drive the window's
// out-of-memory path. Replaces the global operator new of the test program.

#include <cstddef>

namespace quorvel::test {

/// The next allocation of at least bytes through operator new throws
/// std::bad_alloc; later ones succeed again.
void failNextAllocationOfAtLeast(std::size_t bytes);

/// Every allocation of at least bytes fails until disarmed, as when memory
/// stays short: an allocation that a command can do without fails too.
void failAllAllocationsOfAtLeast(std::size_t bytes);

/// Forgets an armed failure that did not happen.
void disarmAllocationFailure();

/// Whether the armed failure happened.
[[nodiscard]] bool allocationFailureHappened();

} // namespace quorvel::test
