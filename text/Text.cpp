#include "Text.h"

#include <algorithm>
#include <cstring>

namespace quorvel {
namespace {

constexpr unsigned char upperAscii(unsigned char b) {
    return (b >= 'a' && b <= 'z') ? static_cast<unsigned char>(b - 0x20) : b;
}

// Upper-cases the single-byte characters of s; double-byte characters stay
// as they are, so lengths and character boundaries never change.
std::string upperSingleByteChars(std::string_view s, CodePage page) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto b = static_cast<unsigned char>(out[i]);
        if (StartsPair(b, page)) {
            ++i;
            continue;
        }
        out[i] = static_cast<char>(upperAscii(b));
    }
    return out;
}

} // namespace

std::size_t TextPos(std::string_view sub, std::string_view s) {
    if (sub.empty() || s.empty() || sub.size() > s.size())
        return 0;
    std::size_t p = s.find(sub);
    return p == std::string_view::npos ? 0 : p + 1;
}

std::string_view TextCopyView(std::string_view s, std::int64_t index, std::int64_t count) {
    if (index < 1)
        index = 1;
    if (s.empty() || count <= 0 || static_cast<std::uint64_t>(index) > s.size())
        return {};
    auto start = static_cast<std::size_t>(index - 1);
    auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(count), s.size() - start);
    return s.substr(start, static_cast<std::size_t>(n));
}

std::string_view TextTrimView(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20)
        --e;
    return s.substr(b, e - b);
}

void TextLowerInPlace(std::string& s) {
    for (char& c : s)
        c = LowerAsciiByte(static_cast<unsigned char>(c));
}

std::string TextLower(std::string_view s) {
    std::string out(s);
    TextLowerInPlace(out);
    return out;
}

std::string TextReplaceAll(std::string_view s, std::string_view old, std::string_view replacement,
                           CodePage page) {
    if (old.empty())
        return std::string(s);
    const std::string upperOld = upperSingleByteChars(old, page);
    // One upper-case copy of s, read from its start. Upper-casing afresh from
    // each search position would treat the second byte of a character that
    // a match cut in two as a letter of its own.
    const std::string upperS = upperSingleByteChars(s, page);
    std::string out;
    out.reserve(s.size());
    std::size_t rest = 0; // start of the part of s not yet copied
    std::size_t i = 0;    // character boundary, read from the start of rest
    while (i + old.size() <= s.size()) {
        if (std::memcmp(upperS.data() + i, upperOld.data(), upperOld.size()) == 0) {
            out.append(s.substr(rest, i - rest));
            out.append(replacement);
            i += old.size();
            rest = i;
            continue;
        }
        i += (StartsPair(static_cast<unsigned char>(s[i]), page) && i + 1 < s.size()) ? 2 : 1;
    }
    out.append(s.substr(rest));
    return out;
}

std::string TextFromInt(std::int64_t n) {
    return std::to_string(n);
}

std::string WithFullStop(std::string_view message) {
    std::string out(message);
    if (out.empty() || static_cast<unsigned char>(out.back()) > '.')
        out.push_back('.');
    return out;
}

namespace detail {

void ReplacePunctuationWithAt(std::string& s, std::string_view old, CodePage page) {
    // Nothing to do unless old occurs at all: the common case.
    if (old.empty() || s.find(old) == std::string::npos)
        return;
    s.resize(ReplacePunctuationWithAt(s.data(), s.size(), old, page));
}

namespace {
// Do the bytes at d after the first match old's? A loop, not a call to
// memcmp, for these two- and three-byte patterns.
bool matchesRest(const char* d, std::string_view old) {
    for (std::size_t k = 1; k < old.size(); ++k)
        if (d[k] != old[k])
            return false;
    return true;
}
} // namespace

std::size_t ReplacePunctuationWithAt(char* d, std::size_t n, std::string_view old, CodePage page) {
    const std::size_t m = old.size();
    if (m == 0 || n < m)
        return n;
    const auto first = static_cast<unsigned char>(old[0]);
    std::size_t r = 0, w = 0;
    while (r + m <= n) {
        auto b = static_cast<unsigned char>(d[r]);
        if (b == first && matchesRest(d + r, old)) {
            d[w++] = '@';
            r += m;
            continue;
        }
        d[w++] = d[r++];
        if (StartsPair(b, page) && r < n)
            d[w++] = d[r++];
    }
    while (r < n)
        d[w++] = d[r++];
    return w;
}

} // namespace detail
} // namespace quorvel
