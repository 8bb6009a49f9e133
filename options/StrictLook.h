#pragma once
// The strict check of a short entry from one block's masks, in a header so
// that the command loops ask it inline, from a block they may hold already
// (StrictChecker::fails asks it too).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ByteBlock.h"
#include "StrictCheck.h"
#include "Text.h"

namespace quorvel::options::detail {

enum class Look { Passes, Fails, Unsure };

/// The bytes of an entry of at most 64 bytes that the strict check asks
/// about, each as a mask over its n bytes.
struct AddressMasks {
    std::uint64_t all, letters, digits, dots, hyphens, underscores, ats;

    template <class Block>
    __attribute__((always_inline)) static AddressMasks of(const Block& b, std::size_t n) {
        const std::uint64_t all = FirstBits(n);
        return {all,
                b.letters() & all,
                b.within({'0', '9'}) & all,
                b.equal('.') & all,
                b.equal('-') & all,
                b.equal('_') & all,
                b.equal('@') & all};
    }
};

// The strict check of the n bytes at p, from their masks: the common case,
// an entry of at most 64 bytes, with no loop over its bytes and no kept
// answer to look up. A local part with a byte other than a letter, digit,
// '.', '-' or '_' goes to the check of its characters; a domain with one is
// Unsure (it may be an IDN), and the whole check decides.
__attribute__((always_inline)) inline Look LookStrict(const AddressMasks& m, const char* p,
                                                      std::size_t n, CodePage page) {
    const std::uint64_t ats = m.ats;
    if (ats == 0 || (ats & 1) != 0)
        return Look::Fails; // local-empty
    const auto at = static_cast<std::size_t>(std::countr_zero(ats));
    const std::uint64_t local = FirstBits(at);
    const std::uint64_t domain = m.all & ~FirstBits(at + 1);
    if (domain == 0)
        return Look::Fails;

    const std::uint64_t dots = m.dots, hyphens = m.hyphens;
    const std::uint64_t host = m.letters | m.digits | dots | hyphens;
    if ((domain & ~host) != 0)
        return Look::Unsure;

    // The '.' rules hold on bytes in either code page (see IsLocalPartForm).
    const std::uint64_t localDots = dots & local;
    if ((localDots & (localDots << 1 | 1 | std::uint64_t{1} << (at - 1))) != 0)
        return Look::Fails; // a '.' first, last or after another
    if ((local & ~(host | m.underscores)) != 0 && !IsLocalPartForm(std::string_view(p, at), page))
        return Look::Fails;

    // IsAsciiHostName's rules; a domain here is shorter than a label may be.
    const std::uint64_t d = dots & domain, h = hyphens & domain;
    const bool bad = d == 0 || ((d << 1 | std::uint64_t{1} << (at + 1)) & (d | h)) != 0 ||
                     (h << 1 & d) != 0 || ((d | h) >> (n - 1)) != 0 ||
                     // the last letter or '-' after the last '.' (disjoint
                     // masks: the higher number has the higher top bit)
                     ((m.letters | hyphens) & domain) <= d;
    return bad ? Look::Fails : Look::Passes;
}

/// StrictChecker::fails(shown), with the look at an entry of at most 64
/// bytes inline.
__attribute__((always_inline)) inline bool FailsStrict(StrictChecker& checker,
                                                       std::string_view shown) {
    if (shown.size() <= 64) {
        const Look look = WithBlockOf(shown.data(), shown.size(), [&](const auto& b) {
            return LookStrict(AddressMasks::of(b, shown.size()), shown.data(), shown.size(),
                              checker.page());
        });
        if (look != Look::Unsure)
            return look == Look::Fails;
    }
    return checker.failsWhole(shown);
}

} // namespace quorvel::options::detail
