#pragma once
// Why an address looks as it does: which steps of the rules changed a line,
// and which conditions it failed. The codes are fixed ASCII words, since
// reports and scripts carry them. Both bodies of the rules note them.

#include <array>
#include <cstdint>
#include <string_view>

namespace quorvel {

/// In the order reports list them: the repairs in the order they are made
/// (the options' steps before the rules'), then the reasons an address fails
/// (the strict check's after the rules').
enum class Change : std::uint8_t {
    Width,           ///< full-width forms folded to ASCII (--fold-width)
    Extract,         ///< taken out of a longer line (--extract)
    Dots,            ///< a run of dots joined (--join-dots)
    Trim,            ///< blanks and control bytes trimmed off the ends
    Lower,           ///< upper-case ASCII lowered
    At,              ///< an "@" repaired
    NoAt,            ///< no "@": the whole text became the domain
    DomainCap,       ///< more than 255 bytes for the domain: cut to 255
    LocalRun,        ///< a run of ".", "-" or "_" removed from the local part
    DomainRun,       ///< the domain cut before a run
    DomainEdge,      ///< punctuation dropped from the domain's end
    EndingCut,       ///< junk after a known ending cut off
    LocalEdge,       ///< punctuation dropped from the local part's start
    EndingNotListed, ///< reason: the ending is on no suffix list
    LocalTooLong,    ///< reason: the local part is over 20 bytes
    DomainTooLong,   ///< reason: the domain is over 30 bytes
    DomainNotCommon, ///< reason: the domain is not on the common-domain list
    LocalEmpty,      ///< reason (--strict): the local part is empty
    LocalInvalid,    ///< reason (--strict): the local part is no dot-atom
    DomainInvalid,   ///< reason (--strict): the domain is no host name
};
inline constexpr std::size_t kChangeCount = 20;

inline constexpr std::array<std::string_view, kChangeCount> kChangeCodes = {"width",
                                                                            "extract",
                                                                            "dots",
                                                                            "trim",
                                                                            "lower",
                                                                            "at",
                                                                            "no-at",
                                                                            "domain-cap",
                                                                            "local-run",
                                                                            "domain-run",
                                                                            "domain-edge",
                                                                            "ending-cut",
                                                                            "local-edge",
                                                                            "ending-not-listed",
                                                                            "local-too-long",
                                                                            "domain-too-long",
                                                                            "domain-not-common",
                                                                            "local-empty",
                                                                            "local-invalid",
                                                                            "domain-invalid"};

[[nodiscard]] constexpr std::string_view ChangeCode(Change change) {
    return kChangeCodes[static_cast<std::size_t>(change)];
}
[[nodiscard]] constexpr bool IsReason(Change change) {
    return change >= Change::EndingNotListed;
}

/// A set of changes, iterated in report order.
class Changes {
public:
    constexpr void add(Change change) { m_bits |= bit(change); }
    [[nodiscard]] constexpr bool has(Change change) const { return (m_bits & bit(change)) != 0; }
    [[nodiscard]] constexpr bool empty() const { return m_bits == 0; }
    template <class F> constexpr void forEach(F&& f) const {
        for (std::size_t i = 0; i < kChangeCount; ++i)
            if (m_bits & (std::uint32_t{1} << i))
                f(static_cast<Change>(i));
    }
    friend constexpr bool operator==(Changes, Changes) = default;

private:
    static constexpr std::uint32_t bit(Change change) {
        return std::uint32_t{1} << static_cast<unsigned>(change);
    }
    static_assert(kChangeCount <= 32);
    std::uint32_t m_bits = 0;
};

} // namespace quorvel
