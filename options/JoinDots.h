#pragma once
// --join-dots: a doubled "." typed by mistake costs the rules half an
// address (they cut at a run); joined first, the address survives.

#include <cstddef>
#include <string_view>

namespace quorvel::options {

/// The position of the first "..", or s.size(). s must be followed by
/// kLineSlack readable bytes (a line of a ByteList or ByteBuffer); a text
/// without one costs one pass of masks.
[[nodiscard]] std::size_t FindDotRun(std::string_view s);

/// Makes each run of two or more '.' bytes among the n at s one '.', in
/// place, on bytes: a '.' after a CP936 lead byte counts too, as in the
/// rules. Returns the new length.
[[nodiscard]] std::size_t JoinDots(char* s, std::size_t n);

} // namespace quorvel::options
