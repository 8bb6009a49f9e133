#pragma once
// The batch tool's command line.

#include <iosfwd>
#include <optional>
#include <string>

#include "Defaults.h"
#include "Encoding.h"
#include "Options.h"

namespace quorvel::cli {

/// What a command line asks the batch tool to do.
struct Arguments {
    enum class Command { Correct, Filter } command = Command::Correct;
    std::string two{defaults::TwoLetterSuffixes};
    std::string three{defaults::ThreeLetterSuffixes};
    std::string four{defaults::FourLetterSuffixes};
    std::optional<std::string> domainsFile;
    unsigned threads = 0;              // 0: all cores
    std::optional<Encoding> encoding;  // nullopt: found from the input
    std::optional<std::string> report; // the CSV report's path
    bool stats = false;                // a line per code after the summary
    bool unique = false;               // entries that repeat an earlier one are dropped
    options::Options options;          // --fold-width, --extract, --join-dots, --strict

    /// Is each line to be explained?
    [[nodiscard]] bool explains() const { return report.has_value() || stats; }
    std::string input, meets, fails;
};

/// Parses argv into arguments. Returns the exit code when the run ends here,
/// 0 once the usage is shown on out as asked or 2 after a usage error on err,
/// and nothing when the run goes on.
[[nodiscard]] std::optional<int> parseArguments(int argc, char** argv, Arguments& arguments,
                                                std::ostream& out, std::ostream& err);

/// Reports wrong usage on err in one line, followed by where help is;
/// returns exit code 2.
int usageError(std::ostream& err, const std::string& why);

} // namespace quorvel::cli
