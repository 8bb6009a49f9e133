/*
 * Answers a lone --version itself, returning 1 if the output cannot be flushed; otherwise passes
 * the arguments to Run, whose result is the exit code.
 */
#include <iostream>
#include <string_view>

#include "BatchTool.h"
#include "platform/Utf8CommandLine.h"

int main(int argc, char** argv) {
    quorvel::platform::Utf8CommandLine commandLine(argc, argv);
    if (commandLine.count() == 2 && std::string_view(commandLine.values()[1]) == "--version") {
        std::cout << "quorvel-cli " QUORVEL_VERSION "\n";
        return std::cout.flush() ? 0 : 1;
    }
    return quorvel::cli::Run(commandLine.count(), commandLine.values(), std::cout, std::cerr);
}
