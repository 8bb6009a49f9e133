#include "StrictCheck.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "ByteBlock.h"
#include "Characters.h"
#include "HostName.h"
#include "StrictLook.h"

namespace quorvel::options {
namespace {

// What each byte is to a local part, as bits for one pass without a branch.
enum : unsigned char { kAllowed = 0, kDot = 1, kOther = 2, kHigh = 4 };

constexpr std::array<unsigned char, 256> kLocalBytes = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        t[b] = kOther;
    for (unsigned b = '0'; b <= '9'; ++b)
        t[b] = kAllowed;
    for (unsigned b = 'a'; b <= 'z'; ++b)
        t[b] = t[b - 0x20] = kAllowed;
    for (const unsigned char b : std::string_view("!#$%&'*+-/=?^_`{|}~"))
        t[b] = kAllowed;
    t['.'] = kDot;
    for (unsigned b = 0x80; b < 256; ++b)
        t[b] = kHigh;
    return t;
}();

bool hasHighByte(std::string_view s) {
    unsigned char any = 0;
    for (const char c : s)
        any |= static_cast<unsigned char>(c);
    return any >= 0x80;
}

// Is c a character other than ASCII that a local part may hold?
bool allowedInLocalPart(char32_t c) {
    return c != kNoCharacter &&
           (U_GET_GC_MASK(static_cast<UChar32>(c)) & (U_GC_Z_MASK | U_GC_C_MASK)) == 0;
}

// allowedInLocalPart of every CP936 pair and single byte, a bit each, made
// once from the decoder: a Chinese name is a common local part, and a
// lookup per character costs far less than decoding it.
class Cp936LocalCharacters {
public:
    Cp936LocalCharacters() {
        for (unsigned lead = 0x81; lead <= 0xFE; ++lead)
            for (unsigned trail = 0; trail < 256; ++trail) {
                const std::size_t k = (lead - 0x81) * 256 + trail;
                if (allowedInLocalPart(DecodeCp936Pair(static_cast<unsigned char>(lead),
                                                       static_cast<unsigned char>(trail))))
                    m_pairs[k / 64] |= std::uint64_t{1} << (k % 64);
            }
        m_single80 = allowedInLocalPart(DecodeCp936Single(0x80));
        m_singleFF = allowedInLocalPart(DecodeCp936Single(0xFF));
    }

    // Whether the character at p[i] (a byte from 0x80 on, n bytes in all)
    // may stand in a local part, as NextCharacter takes it; size is its bytes.
    bool allows(const char* p, std::size_t i, std::size_t n, std::size_t& size) const {
        const auto b = static_cast<unsigned char>(p[i]);
        size = 1;
        if (!IsLeadByte(b))
            return b == 0x80 ? m_single80 : m_singleFF;
        if (i + 1 == n)
            return false; // a lead byte at the end is no character
        size = 2;
        const std::size_t k = (b - 0x81) * 256 + static_cast<unsigned char>(p[i + 1]);
        return (m_pairs[k / 64] >> (k % 64) & 1) != 0;
    }

private:
    std::array<std::uint64_t, 126 * 256 / 64> m_pairs{}; // (lead - 0x81) * 256 + trail
    bool m_single80 = false, m_singleFF = false;
};

const Cp936LocalCharacters& cp936LocalCharacters() {
    static const Cp936LocalCharacters t;
    return t;
}

// The local part character by character, for one with bytes of 0x80 or
// above: in CP936 an ASCII byte after a lead byte is part of its pair.
bool localCharactersAllowed(std::string_view local, CodePage page) {
    const char* p = local.data();
    const std::size_t n = local.size();
    const Cp936LocalCharacters* cp936 = page == CodePage::Cp936 ? &cp936LocalCharacters() : nullptr;
    for (std::size_t i = 0; i < n;) {
        const auto b = static_cast<unsigned char>(p[i]);
        if (b < 0x80) {
            if (kLocalBytes[b] == kOther)
                return false;
            ++i;
            continue;
        }
        std::size_t size = 1;
        if (cp936) {
            if (!cp936->allows(p, i, n, size))
                return false;
        } else {
            const Character c = NextCharacter(p, i, n, page);
            if (!allowedInLocalPart(c.code))
                return false;
            size = c.size;
        }
        i += size;
    }
    return true;
}

} // namespace

bool IsLocalPartForm(std::string_view local, CodePage page) {
    if (local.empty())
        return true;
    unsigned all = 0, runs = 0, prev = 0;
    for (const char ch : local) {
        const unsigned c = kLocalBytes[static_cast<unsigned char>(ch)];
        all |= c;
        runs |= prev & c & kDot;
        prev = c;
    }
    // A '.' is never the second byte of a pair that decodes, so these hold
    // on bytes in either code page.
    if (runs != 0 || local.front() == '.' || local.back() == '.')
        return false;
    if ((all & kHigh) == 0)
        return (all & kOther) == 0;
    return localCharactersAllowed(local, page);
}

bool StrictChecker::fails(std::string_view shown) {
    return detail::FailsStrict(*this, shown);
}

bool StrictChecker::failsWhole(std::string_view shown) {
    const std::size_t at = shown.find('@');
    if (at == 0 || at == std::string_view::npos)
        return true; // local-empty
    return !IsLocalPartForm(shown.substr(0, at), m_page) || !isHostName(shown.substr(at + 1));
}

StrictReasons CheckStrict(std::string_view local, std::string_view domain, CodePage page) {
    StrictReasons r;
    r.localEmpty = local.empty();
    r.localInvalid = !IsLocalPartForm(local, page);
    // Most domains are ASCII host names: one pass says so.
    r.domainInvalid = !IsAsciiHostName(domain) &&
                      (!hasHighByte(domain) || !HostNameToAscii(domain, page).has_value());
    return r;
}

namespace {

std::uint64_t load8(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

} // namespace

bool StrictChecker::isHostName(std::string_view domain) {
    const std::size_t n = domain.size();
    if (n < 8 || n > kKept)
        return hasHighByte(domain) ? HostNameToAscii(domain, m_page).has_value()
                                   : IsAsciiHostName(domain);
    // The first and last eight bytes and the length pick the slot.
    const std::uint64_t first = load8(domain.data()), last = load8(domain.data() + n - 8);
    const std::uint64_t mixed =
        (first * 0x9E3779B97F4A7C15ull) ^ (last * 0xC2B2AE3D27D4EB4Full) ^ n;
    Slot& slot = m_domains[(mixed ^ mixed >> 29) * 0xBF58476D1CE4E5B9ull >> 56];
    if (slot.size == n && std::memcmp(slot.bytes, domain.data(), n) == 0)
        return slot.host;
    if (hasHighByte(domain))
        return HostNameToAscii(domain, m_page).has_value();
    slot.size = static_cast<std::uint8_t>(n);
    slot.host = IsAsciiHostName(domain);
    std::memcpy(slot.bytes, domain.data(), n);
    return slot.host;
}

StrictReasons StrictChecker::check(std::string_view local, std::string_view domain) {
    StrictReasons r;
    r.localEmpty = local.empty();
    r.localInvalid = !IsLocalPartForm(local, m_page);
    r.domainInvalid = !isHostName(domain);
    return r;
}

} // namespace quorvel::options
