/*
 * Skips to the first byte that may separate, then walks whole characters, classing ASCII by table
 * and the rest through NextCharacter. start and hasAt describe the open token, which each
 * separator and the line's end close. The entries point into line and are good only while its
 * bytes stay.
 */
#include "Extract.h"

#include <array>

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

} // namespace

bool ExtractEntries(std::string_view line, CodePage page, std::vector<std::string_view>& entries) {
    entries.clear();
    const char* p = line.data();
    const std::size_t n = line.size();
    std::size_t i = detail::FindFlagged(p, n, detail::MaybeSeparatorBytes{});
    if (i == n)
        return false; // one token, the whole line, trimmed or not
    std::size_t start = 0;
    // Bytes before i are ASCII and separate nothing.
    bool hasAt = std::string_view(p, i).find('@') != std::string_view::npos;
    // Leaves start alone: the caller moves it past the separator's bytes.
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
        // Undecodable bytes give kNoCharacter, which is no separator, so they stay in the token.
        if (IsSeparator(c.code)) {
            endToken(i);
            start = i + c.size;
        }
        i += c.size;
    }
    endToken(n);
    // A lone token equal to the trimmed line means nothing was taken out; "<a@b>" does give a@b.
    if (entries.size() == 1 && entries.front() == TextTrimView(line))
        entries.clear();
    return !entries.empty();
}

} // namespace quorvel::options
