#pragma once
// What a domain's DNS records say about its mail, as the domain check reports
// it per line.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel::dns {

enum class DomainStatus : std::uint8_t {
    Mx,       ///< MX records, not a null MX
    A,        ///< no MX, but A or AAAA records: the implicit MX (RFC 5321)
    NullMx,   ///< a single MX with the root as its exchange (RFC 7505)
    NxDomain, ///< the name does not exist
    NoMail,   ///< the name exists but has no MX, A or AAAA
    Invalid,  ///< no '@', an empty domain, or no host name
    Unknown,  ///< no answer after every try, SERVFAIL or REFUSED
};

inline constexpr std::string_view kStatusNames[] = {"mx",      "a",       "null-mx", "nxdomain",
                                                    "no-mail", "invalid", "unknown"};

[[nodiscard]] constexpr std::string_view StatusName(DomainStatus s) {
    return kStatusNames[static_cast<int>(s)];
}

[[nodiscard]] constexpr std::optional<DomainStatus> ParseStatusName(std::string_view name) {
    for (int i = 0; i < static_cast<int>(std::size(kStatusNames)); ++i)
        if (kStatusNames[i] == name)
            return static_cast<DomainStatus>(i);
    return std::nullopt;
}

/// Does a line with this status stay on the list? A doubt keeps it.
[[nodiscard]] constexpr bool IsAlive(DomainStatus s) {
    return s == DomainStatus::Mx || s == DomainStatus::A || s == DomainStatus::Unknown;
}

} // namespace quorvel::dns
