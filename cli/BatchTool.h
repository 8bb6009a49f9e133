#pragma once
// quorvel-cli: the window's two commands over files, for scripts and lists
// too large to look at.

#include <iosfwd>

namespace quorvel::cli {

/// Runs the batch tool; returns the exit code (0 done, 1 a file or memory
/// error, 2 wrong usage). Messages go to out and err.
int Run(int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace quorvel::cli
