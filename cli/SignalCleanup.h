#pragma once
// Removing the outputs' temporary files when a signal stops the run.

#include "FileIo.h"

namespace quorvel::cli {

/// While it lives, SIGINT, SIGTERM and SIGHUP remove the temporary files
/// added to it, then stop the program as the signal would have. One at a
/// time: the files are kept where a signal handler can reach them.
class SignalCleanup {
public:
    SignalCleanup();
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;
    ~SignalCleanup();

    /// Registers the writer's temporary file, if it has one; two at most.
    void add(const AtomicFileWriter& writer);
    /// Forgets the files, once they are renamed into place.
    void clear();
};

} // namespace quorvel::cli
