#pragma once
// --extract: the addresses taken out of a line that holds more than one
// address, or names, blanks and punctuation around one.

#include <string_view>
#include <vector>

#include "Text.h"

namespace quorvel::options {

/// Cuts line into tokens at separators (IsSeparator in Characters.h: the
/// bytes 0x00-0x20 and 0x7F, , ; < > ( ) [ ] " ' : and the CJK blanks,
/// commas, brackets and curly quotes) and puts every token that holds an
/// "@" into entries, in order, as views into line. Characters are read as
/// the code page forms them: a CP936 lead byte and the byte after it are one
/// character, so that byte never separates and is never an "@".
///
/// Returns false, with entries empty, when the line stays as it is: no
/// token holds an "@", or the one that does is the whole line after
/// TextTrim. entries is the caller's, cleared and reused, so that a loop
/// over lines allocates only while it grows.
///
/// line must be followed by kLineSlack readable bytes (a line of a ByteList
/// or ByteBuffer). A line with no separator and no byte of 0x80 or above
/// costs one pass of masks.
[[nodiscard]] bool ExtractEntries(std::string_view line, CodePage page,
                                  std::vector<std::string_view>& entries);

} // namespace quorvel::options
