#pragma once
// CSV as RFC 4180 writes it: fields apart by commas, records ended by CR LF,
// a field quoted when it holds a comma, a double quote or a line break, its
// quotes doubled. Bytes pass through unchanged, whatever their encoding.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quorvel {

/// The most bytes a field of n bytes takes: quoted, every byte a quote.
[[nodiscard]] constexpr std::size_t CsvFieldBound(std::size_t n) {
    return 2 * n + 2;
}

/// Does the field need quotes: does it hold a comma, a double quote or a
/// line break?
[[nodiscard]] inline bool CsvNeedsQuotes(std::string_view field) {
    // Eight bytes at a time: a report looks at three fields of every line.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto holds = [](std::uint64_t w, unsigned char c) {
        const std::uint64_t x = w ^ (kOnes * c);
        return (x - kOnes) & ~x & kHighs;
    };
    const auto any = [&](std::uint64_t w) {
        return (holds(w, ',') | holds(w, '"') | holds(w, '\r') | holds(w, '\n')) != 0;
    };
    const char* p = field.data();
    const std::size_t n = field.size();
    if (n < 8) {
        std::uint64_t w = 0; // zero bytes past the end match nothing
        if (n != 0)
            std::memcpy(&w, p, n);
        return any(w);
    }
    // Whole words, the last one ending with the field (it may overlap).
    for (std::size_t i = 0; i + 8 < n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (any(w))
            return true;
    }
    std::uint64_t last;
    std::memcpy(&last, p + n - 8, 8);
    return any(last);
}

/// Writes one field at to, quoted where it needs to be; returns its end.
inline char* WriteCsvField(char* to, std::string_view field) {
    if (!CsvNeedsQuotes(field)) {
        if (!field.empty())
            std::memcpy(to, field.data(), field.size());
        return to + field.size();
    }
    *to++ = '"';
    for (const char c : field) {
        if (c == '"')
            *to++ = '"';
        *to++ = c;
    }
    *to++ = '"';
    return to;
}

/// Appends one field to out, quoted where it needs to be.
inline void AppendCsvField(std::string& out, std::string_view field) {
    const std::size_t size = out.size();
    out.resize(size + CsvFieldBound(field.size()));
    out.resize(static_cast<std::size_t>(WriteCsvField(out.data() + size, field) - out.data()));
}

inline constexpr std::string_view kCsvRecordEnd = "\r\n";

} // namespace quorvel
