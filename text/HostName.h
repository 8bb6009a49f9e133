#pragma once
// The form of a host name, for the checks that ask whether a domain could be
// looked up at all: the ASCII rules, and the conversion of a domain with
// non-ASCII characters to its ASCII form (UTS #46, through ICU).

#include <optional>
#include <string>
#include <string_view>

#include "Text.h"

namespace quorvel {

/// At most this many bytes in a host name's ASCII form.
inline constexpr std::size_t kMaxHostNameBytes = 253;
/// At most this many bytes in one label.
inline constexpr std::size_t kMaxLabelBytes = 63;

/// Does s follow the ASCII host-name form: at least two labels separated by
/// '.', each of 1 to 63 letters, digits and '-', with no '-' first or last,
/// the last label not all digits, and at most 253 bytes in all? No trailing
/// root dot.
[[nodiscard]] bool IsAsciiHostName(std::string_view s);

/// The ASCII form of a domain, in lower case, or nothing when it is no host
/// name. A domain of ASCII bytes only is lowered and checked by the ASCII
/// rules. One with other characters (UTF-8, or CP936 as "windows-936"
/// decodes it, by page) is a host name only when each of those characters is
/// a letter, mark or number (L*, M*, N*), ICU's UTS #46 conversion
/// (STD3 rules, bidi and CONTEXTJ checks, nontransitional) reports no
/// error, and its result follows the ASCII rules.
[[nodiscard]] std::optional<std::string> HostNameToAscii(std::string_view domain, CodePage page);

} // namespace quorvel
