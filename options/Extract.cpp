#include "Extract.h"

#include <array>
#include <bit>
#include <cstdint>

#include "ByteBlock.h"
#include "Characters.h"
#include "LineScan.h"

namespace quorvel::options {
namespace {

enum AsciiClass : unsigned char { kPlain, kSeparator, kAt };

constexpr std::array<unsigned char, 128> kAsciiClasses = [] {
    std::array<unsigned char, 128> t{};
    for (char32_t c = 0; c < 128; ++c)
        t[c] = c == '@' ? kAt : IsSeparator(c) ? kSeparator : kPlain;
    return t;
}();

// The tokens with an "@" of an ASCII line of at most 64 bytes, from its
// masks, without a walk over its bytes: each runs from the separator before
// its first "@" to the one after it. A line whose one such token is the line
// trimmed gives none. False when the line has a byte of 0x80 or above,
// which only the walk over characters can place.
template <class Block>
bool asciiTokens(const Block& b, const char* p, std::size_t n,
                 std::vector<std::string_view>& entries) {
    const std::uint64_t all = FirstBits(n);
    if ((b.high() & all) != 0)
        return false;
    // IsSeparator's ASCII: 0x00-0x20 " ' ( ) , : ; < > [ ] and 0x7F. Most
    // lines that have any have blanks only, which one question finds.
    const std::uint64_t blanks = b.atMost(0x20) & all;
    std::uint64_t separators = blanks;
    if (((all & ~detail::QuietBytes{}(b)) & ~blanks) != 0)
        separators = b.within({0x00, 0x20}, ByteRange{'"', '"'}, ByteRange{'\'', ')'},
                              ByteRange{',', ','}, ByteRange{':', '<'}, ByteRange{'>', '>'},
                              ByteRange{'[', '['}, ByteRange{']', ']'}, ByteRange{0x7F, 0x7F}) &
                     all;
    std::uint64_t ats = b.equal('@') & all;
    std::uint64_t taken = 0;
    while (ats != 0) {
        const auto at = static_cast<std::size_t>(std::countr_zero(ats));
        const std::uint64_t before = separators & FirstBits(at);
        const std::uint64_t after = separators & ~FirstBits(at);
        const std::size_t start =
            before == 0 ? 0 : static_cast<std::size_t>(64 - std::countl_zero(before));
        const std::size_t end = after == 0 ? n : static_cast<std::size_t>(std::countr_zero(after));
        entries.emplace_back(p + start, end - start);
        taken = FirstBits(end) & ~FirstBits(start);
        ats &= ~FirstBits(end);
    }
    // One token, and nothing but blanks around it: it is the line trimmed
    // (its own ends are no separators).
    if (entries.size() == 1 && (all & ~taken & ~blanks) == 0)
        entries.clear();
    return true;
}

} // namespace

bool ExtractEntries(std::string_view line, CodePage page, std::vector<std::string_view>& entries) {
    entries.clear();
    const char* p = line.data();
    const std::size_t n = line.size();
    if (n <= 64 && WithBlockOf(p, n, [&](const auto& b) { return asciiTokens(b, p, n, entries); }))
        return !entries.empty();
    std::size_t i = detail::FindFlagged(p, n, detail::MaybeSeparatorBytes{});
    if (i == n)
        return false; // one token, the whole line, trimmed or not
    std::size_t start = 0;
    // Bytes before i are ASCII and separate nothing.
    bool hasAt = std::string_view(p, i).find('@') != std::string_view::npos;
    auto endToken = [&](std::size_t end) {
        if (hasAt && end > start)
            entries.emplace_back(p + start, end - start);
        hasAt = false;
    };
    while (i < n) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b < 0x80) {
            const unsigned char k = kAsciiClasses[b];
            if (k == kSeparator) {
                endToken(i);
                start = i + 1;
            } else if (k == kAt) {
                hasAt = true;
            }
            ++i;
            continue;
        }
        const Character c = NextCharacter(p, i, n, page);
        if (IsSeparator(c.code)) {
            endToken(i);
            start = i + c.size;
        }
        i += c.size;
    }
    endToken(n);
    if (entries.size() == 1 && entries.front() == TextTrimView(line))
        entries.clear();
    return !entries.empty();
}

} // namespace quorvel::options
