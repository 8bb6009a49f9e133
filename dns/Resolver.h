#pragma once
// Many domains' mail records looked up at once, through c-ares on one event
// loop: MX first, then A and AAAA for a domain without MX. Every query has
// its time limit, so a lookup always ends, if need be as Unknown.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DomainStatus.h"

namespace quorvel::dns {

/// A DNS server to ask: an IPv4 or IPv6 address and a port.
struct ServerAddress {
    std::string address; ///< without brackets
    std::uint16_t port = 53;
    friend bool operator==(const ServerAddress&, const ServerAddress&) = default;
};

/// Parses ADDR[:PORT]: "192.0.2.1", "192.0.2.1:5353", "::1", "[::1]:5353".
[[nodiscard]] std::optional<ServerAddress> ParseServerAddress(std::string_view text);

/// Parses a comma-separated list of ADDR[:PORT]; blanks around entries are
/// ignored. Nothing when one entry is not an address.
[[nodiscard]] std::optional<std::vector<ServerAddress>> ParseServerList(std::string_view text);

struct ResolverOptions {
    std::vector<ServerAddress> servers; ///< empty: the system's configuration
    int timeoutMs = 2000;               ///< the first try's; later tries wait longer
    int tries = 3;
    int concurrency = 100; ///< domains in flight
};

/// What a domain's lookup found, and how long it may be kept: ttl seconds,
/// or nothing when the answer must not be kept (Unknown, or a negative
/// answer that came without an SOA).
struct Answer {
    DomainStatus status = DomainStatus::Unknown;
    std::optional<std::uint32_t> ttl;
};

/// How long an answer with MX records is kept: c-ares 1.18 reports no TTL
/// for MX records, so a short time that real MX records rarely undercut.
inline constexpr std::uint32_t kMxKeptSeconds = 300;
/// Longest a negative answer is kept, as RFC 2308 advises; positive ones
/// are kept at most a day.
inline constexpr std::uint32_t kMaxNegativeSeconds = 3 * 3600;
inline constexpr std::uint32_t kMaxPositiveSeconds = 24 * 3600;

class Resolver {
public:
    using OnAnswer = std::function<void(std::uint32_t id, const Answer& answer)>;

    /// Nothing, with error set, when c-ares cannot start (no servers, no
    /// sockets).
    [[nodiscard]] static std::unique_ptr<Resolver> create(const ResolverOptions& options,
                                                          OnAnswer onAnswer, std::string* error);
    ~Resolver();
    Resolver(const Resolver&) = delete;
    Resolver& operator=(const Resolver&) = delete;

    /// Queues the lookup of an ASCII host name; its answer comes to onAnswer
    /// with id, from poll().
    void add(std::uint32_t id, std::string name);
    /// Lookups queued or in flight.
    [[nodiscard]] std::size_t pending() const;
    /// Sends what the concurrency allows and handles what came back, waiting
    /// at most waitMs for something to happen. Returns pending() != 0.
    bool poll(int waitMs);
    /// Runs until every lookup has its answer.
    void run();
    /// Ends every lookup now; those not answered yet end as Unknown.
    void cancel();

    /// The sockets c-ares is using and what they wait for, and how long
    /// until a try times out, for an event loop of the caller's own (a
    /// window's); then call process() when one is ready or the time is up.
    struct Socket {
        std::intptr_t fd;
        bool read, write;
    };
    [[nodiscard]] std::vector<Socket> sockets() const;
    [[nodiscard]] int msUntilTimeout(int atMost) const;
    /// Handles the sockets that are ready (-1: none), the tries that timed
    /// out, and sends more.
    void process(std::intptr_t readFd, std::intptr_t writeFd);

    struct Impl;

private:
    explicit Resolver(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace quorvel::dns
