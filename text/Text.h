#pragma once
// Text operations over 8-bit text of the CP936 code page. Lengths count bytes;
// positions are 1-based and 0 means "not found". The address rules depend on
// the exact edge behaviour of these functions, so keep them byte-exact.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

/// True for a CP936 lead byte: it and the byte after it form one character.
[[nodiscard]] constexpr bool IsLeadByte(unsigned char b) {
    return b >= 0x81 && b <= 0xFE;
}

/// How a list's bytes form characters: CP936's pairs, or UTF-8's sequences,
/// which never hold an ASCII byte, so that a search over them never needs to
/// step over one.
enum class CodePage { Cp936, Utf8 };

/// Does a character of two bytes start at b, under the code page?
[[nodiscard]] constexpr bool StartsPair(unsigned char b, CodePage page) {
    return page == CodePage::Cp936 && IsLeadByte(b);
}

/// The byte with 'A'-'Z' raised to 'a'-'z'. Branch-free, so that loops over
/// it vectorise.
[[nodiscard]] constexpr char LowerAsciiByte(unsigned char b) {
    return static_cast<char>(b | (static_cast<unsigned char>(b - 'A') < 26u ? 0x20 : 0));
}

/// LowerAsciiByte for each of the eight bytes of a number at once.
[[nodiscard]] constexpr std::uint64_t LowerAsciiWord(std::uint64_t x) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    const std::uint64_t low7 = x & (0x7F * ones);
    // With the top bit of each byte cleared, these sums carry into no other
    // byte: the top bit tells whether a byte is at least 'A', above 'Z'.
    const std::uint64_t atLeastA = low7 + (0x80 - 'A') * ones;
    const std::uint64_t aboveZ = low7 + (0x7F - 'Z') * ones;
    const std::uint64_t upper = atLeastA & ~aboveZ & ~x & (0x80 * ones);
    return x | (upper >> 2);
}

/// The first n (0 to 64) bits set: the bytes of a line's first n in a mask
/// of up to 64 bytes, one bit per byte.
[[nodiscard]] constexpr std::uint64_t FirstBits(std::size_t n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

/// Number of bytes of s.
[[nodiscard]] inline std::size_t TextLength(std::string_view s) {
    return s.size();
}

/// 1-based position of the leftmost occurrence of sub in s, byte by byte and
/// blind to double-byte characters; 0 when absent or when sub or s is empty.
[[nodiscard]] std::size_t TextPos(std::string_view sub, std::string_view s);

/// At most count bytes of s from 1-based position index on; an index below 1
/// counts as 1. The view variant refers into s.
[[nodiscard]] std::string_view TextCopyView(std::string_view s, std::int64_t index,
                                            std::int64_t count);
[[nodiscard]] inline std::string TextCopy(std::string_view s, std::int64_t index,
                                          std::int64_t count) {
    return std::string(TextCopyView(s, index, count));
}

/// s without its leading and trailing bytes 0x00-0x20.
[[nodiscard]] std::string_view TextTrimView(std::string_view s);
[[nodiscard]] inline std::string TextTrim(std::string_view s) {
    return std::string(TextTrimView(s));
}

/// Every byte 'A'-'Z' lowered, also where it is the second byte of a
/// double-byte character.
[[nodiscard]] std::string TextLower(std::string_view s);
void TextLowerInPlace(std::string& s);

/// Every occurrence of old replaced by replacement, matched with 'a'-'z'
/// folded to upper case. Matches run left to right without overlap and never
/// begin on the second byte of a double-byte character.
[[nodiscard]] std::string TextReplaceAll(std::string_view s, std::string_view old,
                                         std::string_view replacement,
                                         CodePage page = CodePage::Cp936);

/// Decimal digits of n, no grouping, no leading zeros.
[[nodiscard]] std::string TextFromInt(std::int64_t n);

/// A message as the error box shows it: a full stop is added unless the text
/// already ends in a character whose code is at or below that of '.'.
[[nodiscard]] std::string WithFullStop(std::string_view message);

namespace detail {
/// TextReplaceAll(s, old, "@") done in place, for olds made of the ASCII
/// bytes '@', '.', '-', '_' only (which upper-casing leaves alone).
void ReplacePunctuationWithAt(std::string& s, std::string_view old, CodePage page);
/// The same over the n bytes at d; returns their new number.
std::size_t ReplacePunctuationWithAt(char* d, std::size_t n, std::string_view old, CodePage page);
} // namespace detail

} // namespace quorvel
