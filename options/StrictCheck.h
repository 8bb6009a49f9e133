#pragma once
// --strict: after the rules' verdict, whether the corrected address has the
// form of one that mail can be delivered to.

#include <array>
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

/// CheckStrictEntry for many entries, one object per thread: lists repeat
/// their domains, and a domain's answer is remembered.
class StrictChecker {
public:
    explicit StrictChecker(CodePage page) : m_page(page) {}
    /// Does shown fail the strict check for any reason? shown must be
    /// followed by kLineSlack readable bytes, as the command loops' entries
    /// are.
    [[nodiscard]] bool fails(std::string_view shown);

private:
    [[nodiscard]] bool domainInvalid(std::string_view domain);

    static constexpr std::size_t kRememberedBytes = 24;
    struct Remembered {
        std::uint64_t words[3] = {};
        std::size_t size = kRememberedBytes + 1; // none
        bool invalid = false;
    };
    CodePage m_page;
    std::array<Remembered, 1024> m_remembered{};
};

} // namespace quorvel::options
