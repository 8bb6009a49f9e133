#pragma once
// --fold-width: full-width forms typed with a Chinese input method become
// their ASCII twins before the rules see the line.

#include <string_view>

#include "ByteBuffer.h"
#include "Text.h"

namespace quorvel::options {

/// Folds line's U+FF01-U+FF5E to U+0021-U+007E, U+3000 to a blank and
/// U+3002 and U+FF61 to '.'; every other byte stays. Characters are read as
/// the code page forms them (Characters.h): in CP936 through windows-936,
/// so that GBK's A3A4, U+FFE5, stays. Returns whether anything folded; only
/// then does out receive the folded line, in place of its contents (so out
/// must not hold line). The folded line is never longer than line.
///
/// line must be followed by kLineSlack readable bytes (a line of a ByteList
/// or ByteBuffer). A line with no byte of 0x80 or above costs one pass of
/// masks.
[[nodiscard]] bool FoldWidth(std::string_view line, CodePage page, ByteBuffer& out);

} // namespace quorvel::options
