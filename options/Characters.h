#pragma once
// The characters of a line as the options read them: ASCII bytes, CP936's
// pairs (a lead byte 0x81-0xFE and whatever byte follows it, as the rules
// step over them) decoded as ICU's "windows-936" decodes them, or UTF-8's
// valid sequences. Which characters fold to ASCII and which separate tokens
// are defined here once, on code points.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Text.h"

namespace quorvel::options {

/// No character: bytes that the code page does not decode.
inline constexpr char32_t kNoCharacter = 0xFFFFFFFF;

struct Character {
    char32_t code;    ///< kNoCharacter when the bytes do not decode
    std::size_t size; ///< bytes taken, at least 1
};

/// The character at p[i], with n bytes in all (i < n). Bytes that don't
/// decode are taken as the rules step over them: a CP936 lead byte with the
/// byte after it, else one byte; in UTF-8, ICU's longest ill-formed prefix.
[[nodiscard]] Character NextCharacter(const char* p, std::size_t i, std::size_t n, CodePage page);

/// The code point windows-936 gives a lead byte and the byte after it, or
/// kNoCharacter.
[[nodiscard]] char32_t DecodeCp936Pair(unsigned char lead, unsigned char trail);
/// The code point windows-936 gives one byte of 0x80 or above that is no
/// lead byte (0x80 is the euro sign), or kNoCharacter.
[[nodiscard]] char32_t DecodeCp936Single(unsigned char b);

/// The ASCII byte that width folding turns c into, or 0: the full-width
/// forms U+FF01-U+FF5E, the ideographic space and the two full stops.
[[nodiscard]] constexpr char FoldTarget(char32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E)
        return static_cast<char>(c - 0xFEE0);
    if (c == 0x3000)
        return ' ';
    if (c == 0x3002 || c == 0xFF61)
        return '.';
    return 0;
}

/// The separators besides 0x00-0x20, 0x7F and U+3008-U+3011.
inline constexpr std::u32string_view kSeparators =
    U",;<>()[]\"':\u3000\u3001\uFF0C\uFF1B\uFF1A\uFF08\uFF09\uFF1C\uFF1E\u2018\u2019\u201C\u201D";

/// Does c end a token when addresses are taken out of a line?
[[nodiscard]] constexpr bool IsSeparator(char32_t c) {
    return c <= 0x20 || c == 0x7F || (c >= 0x3008 && c <= 0x3011) ||
           kSeparators.find(c) != std::u32string_view::npos;
}

} // namespace quorvel::options
