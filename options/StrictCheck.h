#pragma once
// --strict: after the rules' verdict, whether the corrected address has the
// form of one that mail can be delivered to.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Text.h"

namespace quorvel::options {

/// Why a corrected address is no deliverable form; each maps to one code.
struct StrictReasons {
    bool localEmpty = false;    ///< local-empty
    bool localInvalid = false;  ///< local-invalid
    bool domainInvalid = false; ///< domain-invalid

    [[nodiscard]] bool any() const { return localEmpty || localInvalid || domainInvalid; }
    friend bool operator==(const StrictReasons&, const StrictReasons&) = default;
};

/// Does local have the form of a local part: a dot-atom of RFC 5322 with
/// RFC 6531's UTF-8? Each character an ASCII letter or digit, one of
/// !#$%&'*+-/=?^_`{|}~ or '.', or a character of the code page whose Unicode
/// category is not Z* or C* (CP936 decoded as windows-936; bytes that don't
/// decode are none); no '.' first or last; no "..". Empty passes here (that
/// is local-empty's concern).
[[nodiscard]] bool IsLocalPartForm(std::string_view local, CodePage page);

/// The reasons that the corrected address local "@" domain, in the list's
/// code page, fails the strict check for; none when it passes. The domain
/// must be a host name by text/HostName.h's rules (a CP936 one decoded as
/// windows-936). Allocates nothing for an ASCII domain.
[[nodiscard]] StrictReasons CheckStrict(std::string_view local, std::string_view domain,
                                        CodePage page);

/// CheckStrict of an entry as a command shows it: the local part before its
/// first "@", the domain after it; without one, the whole is the domain.
[[nodiscard]] inline StrictReasons CheckStrictEntry(std::string_view shown, CodePage page) {
    const std::size_t at = shown.find('@');
    if (at == std::string_view::npos)
        return CheckStrict({}, shown, page);
    return CheckStrict(shown.substr(0, at), shown.substr(at + 1), page);
}

/// CheckStrict for a loop over many addresses, one per thread: it keeps the
/// answers for recent ASCII domains, since a list's domains repeat and
/// their check costs more than the lookup.
class StrictChecker {
public:
    explicit StrictChecker(CodePage page) : m_page(page) {}

    /// The same answer as CheckStrict(local, domain, page).
    [[nodiscard]] StrictReasons check(std::string_view local, std::string_view domain);
    /// Whether CheckStrictEntry(shown, page) gives any reason: all that the
    /// command loops ask. shown must be followed by kLineSlack readable
    /// bytes, as the rules' entries are.
    [[nodiscard]] bool fails(std::string_view shown);
    /// fails(shown) without the look at a short entry's masks that comes
    /// first (StrictLook.h, which the loops ask inline).
    [[nodiscard]] bool failsWhole(std::string_view shown);
    [[nodiscard]] CodePage page() const { return m_page; }

private:
    [[nodiscard]] bool isHostName(std::string_view domain);

    // A domain of up to kKept bytes and whether it is a host name; size
    // kKept + 1 marks a free slot.
    static constexpr std::size_t kKept = 46;
    struct Slot {
        std::uint8_t size = kKept + 1;
        bool host = false;
        char bytes[kKept];
    };
    CodePage m_page;
    std::array<Slot, 256> m_domains{};
};

} // namespace quorvel::options
