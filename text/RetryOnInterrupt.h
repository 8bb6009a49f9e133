#pragma once
// A system call that a signal handler interrupts fails with EINTR before it
// has done anything; it is simply made again.

#include <cerrno>

namespace quorvel {

/// Calls call() until it succeeds or fails for another reason than EINTR,
/// and returns its last result: a negative result is a failure, with errno
/// set by the call.
template <class Call> [[nodiscard]] auto retryOnInterrupt(Call&& call) {
    for (;;) {
        const auto result = call();
        if (result >= 0 || errno != EINTR)
            return result;
    }
}

} // namespace quorvel
