#pragma once
// The correction rules as the reference (ReferenceRules.cpp): each step on
// the plain text operations, readable, and noting what it changed. The fast
// body (CorrectAddress.cpp) is tested against it.

#include <string_view>

#include "Changes.h"
#include "CorrectAddress.h"

namespace quorvel {

/// A line's corrected address, exactly CorrectAddress's, with what the rules
/// did to it.
struct ExplainedAddress {
    CorrectedAddress address;
    Changes changes;
};
[[nodiscard]] ExplainedAddress ExplainAddress(std::string_view line, SuffixLists lists);

/// The same result computed step by step with the plain text operations.
[[nodiscard]] CorrectedAddress CorrectAddressPlain(std::string_view line, SuffixLists lists);

/// The conditions that a corrected address fails.
[[nodiscard]] Changes FailureReasons(std::string_view localPart, std::string_view domain,
                                     SuffixLists lists);

} // namespace quorvel
