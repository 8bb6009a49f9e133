#pragma once
// The domain check's answers kept between runs, each until its TTL ends.
//
// The file is text: a first line "quorvel-dns-cache 1", then a line per
// domain, "DOMAIN<TAB>STATUS<TAB>EXPIRES" with EXPIRES in seconds since
// 1970 (UTC), each ended by LF. A file that breaks any of that is ignored
// whole: it may be from another version, or not a cache at all.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "DomainStatus.h"

namespace quorvel::dns {

inline constexpr std::string_view kCacheHeader = "quorvel-dns-cache 1";

struct CachedAnswer {
    DomainStatus status;
    std::int64_t expires; ///< seconds since 1970
};

struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class DnsCache {
public:
    /// The kept answer for an ASCII host name, if it has not expired by now.
    [[nodiscard]] std::optional<DomainStatus> find(std::string_view domain, std::int64_t now) const;
    /// Keeps an answer until expires; Invalid and Unknown are never kept.
    void put(std::string_view domain, DomainStatus status, std::int64_t expires);
    [[nodiscard]] std::size_t size() const { return m_entries.size(); }

    /// The file's text, with the answers still valid at now, sorted by
    /// domain so that the file does not change when its answers do not.
    [[nodiscard]] std::string format(std::int64_t now) const;
    /// Reads a file's text; nothing, with why set, when it is not a cache of
    /// this version. Answers expired by now are dropped.
    [[nodiscard]] static std::optional<DnsCache> parse(std::string_view text, std::int64_t now,
                                                       std::string* why);

private:
    std::unordered_map<std::string, CachedAnswer, TransparentHash, std::equal_to<>> m_entries;
};

/// Seconds since 1970, now.
[[nodiscard]] std::int64_t NowSeconds();

} // namespace quorvel::dns
