#pragma once
// Removing the outputs' temporary files when the user stops the run: on a
// signal (SIGINT, SIGTERM, SIGHUP), or on Windows on Ctrl+C, Ctrl+Break or
// the console window's closing.

#include "FileIo.h"

namespace quorvel {

/// While it lives, the events that stop a run remove the temporary files
/// added to it, then stop the program as the event would have. One at a
/// time: the files are kept where a signal handler can reach them.
class SignalCleanup {
public:
    SignalCleanup();
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;
    ~SignalCleanup();

    /// Room for every file a run writes: the batch tool's MEETS, FAILS and
    /// report, and one to spare.
    static constexpr int kMaxFiles = 4;

    /// Registers the writer's temporary file, if it has one.
    void add(const AtomicFileWriter& writer);
    /// Registers a file to remove; false when there is no room for it.
    bool add(const std::string& path);
    /// Forgets the files, once they are renamed into place.
    void clear();
};

/// Makes writing to a pipe whose reader went away an error that the write
/// reports, rather than a signal that ends the program.
void ReportBrokenPipes();

} // namespace quorvel
