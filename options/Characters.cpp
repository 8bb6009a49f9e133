#include "Characters.h"

#include <unicode/ucnv.h>
#include <unicode/utf8.h>

#include <memory>

namespace quorvel::options {
namespace {

// Every pair and single byte decoded once through ICU, so that the options
// read CP936 exactly as the window shows it. 0: does not decode (no pair
// decodes to U+0000, and windows-936 stays in the BMP).
struct Cp936Table {
    std::unique_ptr<char16_t[]> pairs{new char16_t[126 * 256]()}; // (lead - 0x81) * 256 + trail
    char16_t single80 = 0;
    char16_t singleFF = 0;

    Cp936Table() {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open("windows-936", &status);
        if (U_FAILURE(status))
            return; // nothing decodes: no folding, every non-ASCII character invalid
        ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        auto decode = [&](const char* bytes, int n) -> char16_t {
            UChar out[4];
            UErrorCode st = U_ZERO_ERROR;
            ucnv_reset(converter);
            const int32_t got = ucnv_toUChars(converter, out, 4, bytes, n, &st);
            return U_SUCCESS(st) && got == 1 ? static_cast<char16_t>(out[0]) : 0;
        };
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
            for (unsigned trail = 0; trail < 256; ++trail) {
                const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pairs[(lead - 0x81) * 256 + trail] = decode(two, 2);
            }
        single80 = decode("\x80", 1);
        singleFF = decode("\xFF", 1);
        ucnv_close(converter);
    }
};

const Cp936Table& table() {
    static const Cp936Table t;
    return t;
}

char32_t orNone(char16_t c) {
    return c == 0 ? kNoCharacter : c;
}

} // namespace

char32_t DecodeCp936Pair(unsigned char lead, unsigned char trail) {
    if (!IsLeadByte(lead))
        return kNoCharacter;
    return orNone(table().pairs[(lead - 0x81) * 256 + trail]);
}

char32_t DecodeCp936Single(unsigned char b) {
    if (b == 0x80)
        return orNone(table().single80);
    if (b == 0xFF)
        return orNone(table().singleFF);
    return kNoCharacter;
}

Character NextCharacter(const char* p, std::size_t i, std::size_t n, CodePage page) {
    const auto b = static_cast<unsigned char>(p[i]);
    if (b < 0x80)
        return {b, 1};
    if (page == CodePage::Cp936) {
        if (!IsLeadByte(b))
            return {DecodeCp936Single(b), 1};
        if (i + 1 == n)
            return {kNoCharacter, 1}; // a lone lead byte at the end
        return {DecodeCp936Pair(b, static_cast<unsigned char>(p[i + 1])), 2};
    }
    // A sequence is at most four bytes: decoding from p + i keeps ICU's
    // 32-bit offsets small however long the line.
    const auto length = static_cast<int32_t>(n - i < 4 ? n - i : 4);
    int32_t next = 0;
    UChar32 c;
    U8_NEXT(p + i, next, length, c);
    return {c < 0 ? kNoCharacter : static_cast<char32_t>(c), static_cast<std::size_t>(next)};
}

} // namespace quorvel::options
