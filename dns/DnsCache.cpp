/*
 * Keeps domain statuses with an expiry time in seconds, and turns them into text and back. The
 * caller passes the current time to find, format and parse, which treat entries whose expiry has
 * come as absent. put and parse share keepable, so Invalid and Unknown enter through neither. The
 * text is a header line, then one line per domain with name, status and expiry parted by tabs,
 * each ended by a line feed.
 */
#include "DnsCache.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <vector>

#include "HostName.h"

namespace quorvel::dns {
namespace {

bool keepable(DomainStatus s) {
    return s != DomainStatus::Invalid && s != DomainStatus::Unknown;
}

} // namespace

std::optional<DomainStatus> DnsCache::find(std::string_view domain, std::int64_t now) const {
    const auto it = m_entries.find(domain);
    // An entry is dead from its expiry second on: one expiring at 100 is found at 99 but not at
    // 100. It stays in the map until put overwrites it.
    if (it == m_entries.end() || it->second.expires <= now)
        return std::nullopt;
    return it->second.status;
}

void DnsCache::put(std::string_view domain, DomainStatus status, std::int64_t expires) {
    // A status that is not keepable is dropped silently and leaves an earlier entry for the domain
    // untouched.
    if (!keepable(status))
        return;
    const auto it = m_entries.find(domain);
    if (it != m_entries.end())
        it->second = {status, expires};
    else
        m_entries.emplace(std::string(domain), CachedAnswer{status, expires});
}

std::string DnsCache::format(std::int64_t now) const {
    std::vector<const std::pair<const std::string, CachedAnswer>*> entries;
    entries.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        if (entry.second.expires > now)
            entries.push_back(&entry);
    // Sorted so that the text does not depend on the map's own order.
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    std::string text(kCacheHeader);
    text += '\n';
    for (const auto* entry : entries) {
        text += entry->first;
        text += '\t';
        text += StatusName(entry->second.status);
        text += '\t';
        text += std::to_string(entry->second.expires);
        text += '\n';
    }
    return text;
}

// All or nothing: the first bad line fails the whole text. why is written only on failure and must
// then point to a string.
std::optional<DnsCache> DnsCache::parse(std::string_view text, std::int64_t now, std::string* why) {
    const auto fail = [&](std::string message) -> std::optional<DnsCache> {
        *why = std::move(message);
        return std::nullopt;
    };
    std::size_t lf = text.find('\n');
    const std::string_view first = text.substr(0, lf);
    if (first != kCacheHeader) {
        // "quorvel-dns-cache N": a version this one does not read.
        constexpr std::string_view kName = "quorvel-dns-cache ";
        // The min keeps substr from throwing on a first line shorter than the name.
        const std::string_view version = first.substr(std::min(first.size(), kName.size()));
        if (first.substr(0, kName.size()) == kName && !version.empty() &&
            std::all_of(version.begin(), version.end(),
                        [](char c) { return c >= '0' && c <= '9'; }))
            return fail("it is from another version of Quorvel");
        return fail("it is not a domain cache");
    }
    if (lf == std::string_view::npos)
        return fail("line 1 is cut short");
    DnsCache cache;
    std::size_t number = 1;
    for (std::size_t at = lf + 1; at < text.size(); at = lf + 1) {
        ++number;
        lf = text.find('\n', at);
        if (lf == std::string_view::npos)
            return fail("line " + std::to_string(number) + " is cut short");
        const std::string_view line = text.substr(at, lf - at);
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string_view::npos)
            return fail("line " + std::to_string(number) + " does not have three fields");
        const std::string_view domain = line.substr(0, tab1);
        const std::string_view status = line.substr(tab1 + 1, tab2 - tab1 - 1);
        const std::string_view expires = line.substr(tab2 + 1);
        const auto parsed = ParseStatusName(status);
        std::int64_t seconds = 0;
        const auto [end, ec] =
            std::from_chars(expires.data(), expires.data() + expires.size(), seconds);
        const bool lower =
            std::none_of(domain.begin(), domain.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        // from_chars must use up the whole field, which also refuses a third tab. The look at '-'
        // catches "-0", which parses to 0 and would pass the test on seconds.
        if (!IsAsciiHostName(domain) || !lower || !parsed || !keepable(*parsed) ||
            ec != std::errc() || end != expires.data() + expires.size() || expires.empty() ||
            expires.front() == '-' || seconds < 0)
            return fail("line " + std::to_string(number) + " is no domain, status and time");
        // An expired line is skipped, but only once it has passed the checks above.
        if (seconds > now)
            cache.put(domain, *parsed, seconds);
    }
    return cache;
}

std::int64_t NowSeconds() {
    // Taken from the system clock because expiry times are written out as text: a steady clock's
    // count would mean nothing after a restart.
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace quorvel::dns
