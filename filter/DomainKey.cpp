#include "DomainKey.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "Text.h"

namespace quorvel {
namespace {

// Each character becomes one token: a folded code point, or, for bytes that
// do not decode, the bytes themselves tagged above the Unicode range. Tokens
// below 0x80 are written as one byte; others as 0xFF and three bytes, which
// cannot be confused since single tokens never reach 0x80.
constexpr std::uint32_t kRawByte = 0x200000;
constexpr std::uint32_t kRawPair = 0x400000;

struct FoldTables {
    std::array<std::uint32_t, 256> single{};
    std::vector<std::uint32_t> pairs; // (lead - 0x81) * 256 + trail

    FoldTables() : pairs(126 * 256) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* conv = ucnv_open("windows-936", &status);
        if (U_SUCCESS(status)) {
            ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        }
        const bool ok = U_SUCCESS(status);
        auto decode = [&](const char* bytes, int len, std::uint32_t raw) -> std::uint32_t {
            if (!ok)
                return raw;
            UChar out[4];
            UErrorCode st = U_ZERO_ERROR;
            ucnv_reset(conv);
            int32_t n = ucnv_toUChars(conv, out, 4, bytes, len, &st);
            if (U_FAILURE(st) || n <= 0)
                return raw;
            UChar32 c;
            int32_t i = 0;
            U16_NEXT(out, i, n, c);
            if (i != n || c == 0xFFFD || c == 0x1A)
                return raw;
            return static_cast<std::uint32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT));
        };
        for (unsigned b = 0; b < 256; ++b) {
            if (b < 0x80) {
                single[b] =
                    static_cast<unsigned char>(LowerAsciiByte(static_cast<unsigned char>(b)));
            } else {
                char c = static_cast<char>(b);
                single[b] = IsLeadByte(static_cast<unsigned char>(b)) ? kRawByte | b
                                                                      : decode(&c, 1, kRawByte | b);
            }
        }
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
            for (unsigned trail = 0; trail < 256; ++trail) {
                char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pairs[(lead - 0x81) * 256 + trail] = decode(two, 2, kRawPair | (lead << 8) | trail);
            }
        }
        if (conv)
            ucnv_close(conv);
    }
};

const FoldTables& foldTables() {
    static const FoldTables tables;
    return tables;
}

void putToken(std::string& key, std::uint32_t t) {
    if (t < 0x80) {
        key.push_back(static_cast<char>(t));
    } else {
        key.push_back(static_cast<char>(0xFF));
        key.push_back(static_cast<char>((t >> 16) & 0xFF));
        key.push_back(static_cast<char>((t >> 8) & 0xFF));
        key.push_back(static_cast<char>(t & 0xFF));
    }
}

} // namespace

void DomainKey(std::string_view text, std::string& key, CodePage page) {
    const auto* d = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    // Plain ASCII, by far the common case, needs no tables: lower it in one
    // branch-free pass, and look at the tables only if a byte was not ASCII.
    key.resize(n);
    char* out = key.data(); // a local pointer, so that the loop can be vectorised
    unsigned char high = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const unsigned char b = d[k];
        high |= b;
        out[k] = LowerAsciiByte(b);
    }
    if (high < 0x80)
        return;
    std::size_t i = 0;
    while (d[i] < 0x80)
        ++i;
    key.resize(i);
    if (page == CodePage::Utf8) {
        for (std::size_t at = i; at < n;) {
            const std::size_t start = at;
            UChar32 c;
            U8_NEXT(d, at, n, c);
            if (c < 0) // a byte of no sequence: itself, and the next byte starts afresh
                putToken(key, kRawByte | d[start]), at = start + 1;
            else
                putToken(key, static_cast<std::uint32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT)));
        }
        return;
    }
    const FoldTables& t = foldTables();
    while (i < n) {
        unsigned char b = d[i];
        if (IsLeadByte(b) && i + 1 < n) {
            putToken(key, t.pairs[(b - 0x81) * 256 + d[i + 1]]);
            i += 2;
        } else {
            putToken(key, t.single[b]);
            ++i;
        }
    }
}

bool EqualIgnoringCase(std::string_view a, std::string_view b, CodePage page) {
    return DomainKey(a, page) == DomainKey(b, page);
}

} // namespace quorvel
