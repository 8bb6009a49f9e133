/*
 * Sorts the program's arguments into one result: an action, with the file to import or the error
 * message that goes with it.
 */
#include "CommandLine.h"

namespace quorvel {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // After "--" every argument counts as a file: "--" and "-a.txt" give the file "-a.txt".
    bool optionsEnded = false;
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            return {CommandLine::Action::Help, {}, {}};
        } else if (!optionsEnded && argument == "--version") {
            return {CommandLine::Action::Version, {}, {}};
        } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            // Kept, not returned at once, so that a --version further on is still answered too; of
            // several wrong options the last is named.
            line = {CommandLine::Action::Error, {}, "unknown option '" + argument + "'"};
        } else {
            // A lone "-" lands here as well, since the test above asks for more than one
            // character.
            files.push_back(argument);
        }
    }
    // --help wins over a wrong option before it is read on: asked for help,
    // the user gets it.
    if (line.action == CommandLine::Action::Error)
        return line;
    // Counted only after the loop, so that --help or --version after two files still gets its
    // answer.
    if (files.size() > 1)
        return {CommandLine::Action::Error, {}, "only one file can be imported at a time"};
    if (!files.empty())
        line.file = files.front();
    return line;
}

std::string CommandLineHelp() {
    return "Usage: quorvel [FILE]\n"
           "       quorvel -- FILE\n"
           "Opens the window of Quorvel, the e-mail list cleaner, and imports FILE into it\n"
           "when one is given. Use -- before a file whose name starts with '-'.\n"
           "\n"
           "  --help     print this help and exit\n"
           "  --version  print the version and exit\n"
           "\n"
           "Qt's own options (-style NAME, -platform NAME, ...) are accepted too.\n"
           "The batch tool, quorvel-cli, runs the same commands without a window.\n";
}

} // namespace quorvel
