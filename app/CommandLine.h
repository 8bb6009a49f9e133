#pragma once
// quorvel's command line: [FILE], or -- FILE for a file whose name starts
// with "-", besides --help and --version. Qt's own options (-style,
// -platform, …) are taken out by QApplication before the rest is read.

#include <string>
#include <vector>

namespace quorvel {

struct CommandLine {
    enum class Action { Run, Help, Version, Error };
    Action action = Action::Run;
    std::string file;    ///< to import once the window shows; empty: none
    std::string message; ///< for Error: what is wrong
};

/// Reads the arguments after the program's name.
[[nodiscard]] CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

/// What --help prints.
[[nodiscard]] std::string CommandLineHelp();

} // namespace quorvel
