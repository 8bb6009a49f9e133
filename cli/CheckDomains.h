#pragma once
// quorvel-cli check-domains: which lines' domains take mail, over DNS.

#include <iosfwd>

namespace quorvel::cli {

/// Runs "quorvel-cli check-domains ..." (argv[1] is the command); returns
/// the exit code: 0 when the run completed, 1 a file error, 2 wrong usage.
int RunCheckDomains(int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace quorvel::cli
