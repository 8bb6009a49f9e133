#include "Resolver.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <ares.h>
#include <ares_dns.h>
#ifndef _WIN32
#include <sys/select.h>
#endif

namespace quorvel::dns {
namespace {

// Numbers from RFC 1035 and RFC 3596; the system's <arpa/nameser.h>, where
// c-ares takes its names from, is not on every system.
constexpr int kClassIn = 1;
constexpr int kTypeA = 1;
constexpr int kTypeMx = 15;
constexpr int kTypeAaaa = 28;
constexpr int kHeaderBytes = 12;

// Fills in the family and address from an IPv4 literal or else an IPv6 one; a host name fails.
// Ports and the next link are left to the caller.
bool parseIp(const std::string& text, ares_addr_port_node* node) {
    if (ares_inet_pton(AF_INET, text.c_str(), &node->addr.addr4) == 1) {
        node->family = AF_INET;
        return true;
    }
    if (ares_inet_pton(AF_INET6, text.c_str(), &node->addr.addr6) == 1) {
        node->family = AF_INET6;
        return true;
    }
    return false;
}

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

void initLibrary() {
    // Once per process. c-ares 1.18 leaves starting Winsock to its caller:
    // without it, every socket fails and every lookup ends as unknown.
    static std::once_flag once;
    std::call_once(once, [] {
#ifdef _WIN32
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
#endif
        ares_library_init(ARES_LIB_INIT_ALL);
    });
}

std::uint32_t capped(std::uint32_t ttl, std::uint32_t most) {
    return std::min(ttl, most);
}

// The SOA minimum of a negative answer, which carries its SOA in the
// authority section. c-ares 1.18 reads an SOA from the answer section only,
// so a copy of the answer counts the authority records as answers (they
// follow the answers directly) with the library's own header macros, and the
// library reads them.
std::optional<std::uint32_t> negativeTtl(const unsigned char* abuf, int alen) {
    if (abuf == nullptr || alen < 12) // a DNS header
        return std::nullopt;
    std::vector<unsigned char> copy(abuf, abuf + alen);
    const unsigned records = DNS_HEADER_ANCOUNT(copy.data()) + DNS_HEADER_NSCOUNT(copy.data());
    // The sum must fit the header's 16-bit count. With 0 answers and 1 authority record, the copy
    // says 1 answer and 0 authority records.
    if (records > 0xFFFF)
        return std::nullopt;
    DNS_HEADER_SET_ANCOUNT(copy.data(), records);
    DNS_HEADER_SET_NSCOUNT(copy.data(), 0);
    ares_soa_reply* soa = nullptr;
    if (ares_parse_soa_reply(copy.data(), alen, &soa) != ARES_SUCCESS || soa == nullptr)
        return std::nullopt;
    // A minimum of 900 stays 900, while 86400 is cut to 10800. The value is taken out before the
    // reply is freed.
    const std::uint32_t ttl = capped(soa->minttl, kMaxNegativeSeconds);
    ares_free_data(soa);
    return ttl;
}

enum class Stage { Mx, A, Aaaa };

} // namespace

struct Resolver::Impl {
    // One domain's way through the stages, with one query out at a time. c-ares carries the
    // pointer as the query's argument and finish() deletes it, so it must not be touched after
    // send() or finish().
    struct Lookup {
        Impl* impl;
        std::uint32_t id;
        std::string name;
        Stage stage = Stage::Mx;
        // The least TTL of the answers so far; nothing once one of them may
        // not be kept.
        std::optional<std::uint32_t> ttl = kMaxPositiveSeconds;
    };

    ares_channel channel = nullptr;
    OnAnswer onAnswer;
    std::size_t concurrency = 1;
    std::deque<std::pair<std::uint32_t, std::string>> queue;
    // Lookups created but not finished; a domain counts once, however many record types it asks
    // for.
    std::size_t inFlight = 0;
    bool stopping = false; // no new queries: cancelled or going away

    ~Impl() {
        if (channel) {
            // Lookups still in flight end here, unheard.
            stopping = true;
            // What the caller's callback captured may be gone by now. ares_destroy() still calls
            // onReply() for open queries, with an error status, so finish() runs and frees each
            // Lookup. Names left in the queue get no answer.
            onAnswer = [](std::uint32_t, const Answer&) {};
            ares_destroy(channel);
        }
    }

    void startMore() {
        while (!stopping && inFlight < concurrency && !queue.empty()) {
            auto* lookup = new Lookup{this, queue.front().first, std::move(queue.front().second)};
            // The queue and the count are settled before send(), because ares_query() may call
            // back before it returns, for instance when it cannot send. finish() then lowers
            // inFlight, and the callback may add() more names.
            queue.pop_front();
            ++inFlight;
            send(lookup);
        }
    }

    void send(Lookup* lookup) {
        const int type = lookup->stage == Stage::Mx  ? kTypeMx
                         : lookup->stage == Stage::A ? kTypeA
                                                     : kTypeAaaa;
        ares_query(channel, lookup->name.c_str(), kClassIn, type, &Impl::onReply, lookup);
    }

    static void onReply(void* arg, int status, int /*timeouts*/, unsigned char* abuf, int alen) {
        auto* lookup = static_cast<Lookup*>(arg);
        lookup->impl->reply(lookup, status, abuf, alen);
    }

    // Lowers the lookup's TTL to the least seen; once it is nothing, it stays nothing. No MX with
    // an SOA minimum of 900, then an A record with TTL 3600: 86400 becomes 900 and stays there.
    void keepFor(Lookup* lookup, std::optional<std::uint32_t> ttl) {
        if (!ttl || !lookup->ttl)
            lookup->ttl.reset();
        else
            lookup->ttl = std::min(*lookup->ttl, *ttl);
    }

    void finish(Lookup* lookup, DomainStatus status) {
        Answer answer{status, status == DomainStatus::Unknown ? std::nullopt : lookup->ttl};
        // The id is copied out, and the Lookup freed and uncounted, before the callback runs, so a
        // callback that calls add() or pending() meets a settled state.
        const std::uint32_t id = lookup->id;
        delete lookup;
        --inFlight;
        onAnswer(id, answer);
    }

    // No record of the type asked for: ask the next type, or end as no-mail.
    void noRecords(Lookup* lookup) {
        // After AAAA no type is left to ask. While stopping, the remaining types go unasked, so
        // the result is Unknown rather than a NoMail that was not fully checked.
        if (lookup->stage == Stage::Aaaa || stopping)
            return finish(lookup, stopping ? DomainStatus::Unknown : DomainStatus::NoMail);
        lookup->stage = lookup->stage == Stage::Mx ? Stage::A : Stage::Aaaa;
        send(lookup);
    }

    void reply(Lookup* lookup, int status, unsigned char* abuf, int alen) {
        // A reply that is no response is the query itself come back: a server
        // that mirrors, or the socket connected to its own port, as the
        // system may do when nothing listens on the server's port and it
        // picks that same port for the socket. c-ares takes it for an empty
        // answer, which would make a live domain look dead.
        if (abuf != nullptr && alen >= kHeaderBytes && DNS_HEADER_QR(abuf) == 0)
            return finish(lookup, DomainStatus::Unknown);
        switch (status) {
        case ARES_SUCCESS:
            break;
        case ARES_ENODATA: // the name exists, without records of the type
            keepFor(lookup, negativeTtl(abuf, alen));
            return noRecords(lookup);
        case ARES_ENOTFOUND: // NXDOMAIN
            keepFor(lookup, negativeTtl(abuf, alen));
            return finish(lookup, DomainStatus::NxDomain);
        default: // timed out after every try, SERVFAIL, REFUSED, a broken answer
            return finish(lookup, DomainStatus::Unknown);
        }
        if (lookup->stage == Stage::Mx) {
            ares_mx_reply* mx = nullptr;
            const int rc = ares_parse_mx_reply(abuf, alen, &mx);
            if (rc == ARES_ENODATA) {
                // Answers, but no MX among them (an alias alone): as no MX,
                // with no SOA to say how long that holds.
                keepFor(lookup, std::nullopt);
                return noRecords(lookup);
            }
            if (rc != ARES_SUCCESS || mx == nullptr)
                return finish(lookup, DomainStatus::Unknown);
            // c-ares gives the root as "" (it drops trailing dots).
            const bool nullMx =
                mx->next == nullptr && (mx->host[0] == '\0' || std::strcmp(mx->host, ".") == 0);
            ares_free_data(mx);
            keepFor(lookup, kMxKeptSeconds);
            return finish(lookup, nullMx ? DomainStatus::NullMx : DomainStatus::Mx);
        }
        int count = 16;
        int rc;
        std::uint32_t least = kMaxPositiveSeconds;
        if (lookup->stage == Stage::A) {
            ares_addrttl ttls[16];
            rc = ares_parse_a_reply(abuf, alen, nullptr, ttls, &count);
            for (int i = 0; rc == ARES_SUCCESS && i < count; ++i)
                least = std::min(least, static_cast<std::uint32_t>(std::max(ttls[i].ttl, 0)));
        } else {
            ares_addr6ttl ttls[16];
            rc = ares_parse_aaaa_reply(abuf, alen, nullptr, ttls, &count);
            for (int i = 0; rc == ARES_SUCCESS && i < count; ++i)
                least = std::min(least, static_cast<std::uint32_t>(std::max(ttls[i].ttl, 0)));
        }
        if (rc == ARES_ENODATA || (rc == ARES_SUCCESS && count == 0)) {
            keepFor(lookup, std::nullopt);
            return noRecords(lookup);
        }
        if (rc != ARES_SUCCESS)
            return finish(lookup, DomainStatus::Unknown);
        keepFor(lookup, least);
        finish(lookup, DomainStatus::A);
    }
};

std::optional<ServerAddress> ParseServerAddress(std::string_view text) {
    ServerAddress server;
    std::string_view port;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        server.address = std::string(text.substr(1, close - 1));
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return std::nullopt;
            port = rest.substr(1);
            if (port.empty())
                return std::nullopt;
        }
    } else if (std::count(text.begin(), text.end(), ':') == 1) {
        const std::size_t colon = text.find(':');
        server.address = std::string(text.substr(0, colon));
        port = text.substr(colon + 1);
        if (port.empty())
            return std::nullopt;
    } else {
        server.address = std::string(text);
    }
    if (!port.empty()) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The number must reach the end of the text and fit a port: "53x" stops early, and 0 and
        // 65536 are out of range.
        if (ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
            return std::nullopt;
        server.port = static_cast<std::uint16_t>(value);
    }
    // The node serves just to test the address; create() parses the text again.
    ares_addr_port_node node{};
    if (server.address.empty() || !parseIp(server.address, &node))
        return std::nullopt;
    return server;
}

std::optional<std::vector<ServerAddress>> ParseServerList(std::string_view text) {
    std::vector<ServerAddress> servers;
    if (trimBlanks(text).empty())
        return servers;
    for (;;) {
        const std::size_t comma = text.find(',');
        const auto server = ParseServerAddress(trimBlanks(text.substr(0, comma)));
        if (!server)
            return std::nullopt;
        servers.push_back(*server);
        if (comma == std::string_view::npos)
            return servers;
        text.remove_prefix(comma + 1);
    }
}

Resolver::Resolver(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
Resolver::~Resolver() = default;

std::unique_ptr<Resolver> Resolver::create(const ResolverOptions& options, OnAnswer onAnswer,
                                           std::string* error) {
    initLibrary();
    auto impl = std::make_unique<Impl>();
    impl->onAnswer = std::move(onAnswer);
    // At least 1: with 0, startMore() would send nothing and run() would loop without end.
    impl->concurrency = static_cast<std::size_t>(std::max(1, options.concurrency));
    ares_options o{};
    // Names are asked for exactly as given: no search domain from the system is appended, and no
    // host alias replaces them.
    o.flags = ARES_FLAG_NOSEARCH | ARES_FLAG_NOALIASES;
    o.timeout = std::max(1, options.timeoutMs);
    o.tries = std::max(1, options.tries);
    // Room for a burst of answers to many queries at once.
    o.socket_receive_buffer_size = 1 << 20;
    // c-ares reads just the fields whose bits are set here, so a further option needs its field
    // and its bit.
    const int mask = ARES_OPT_FLAGS | ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES | ARES_OPT_SOCK_RCVBUF;
    int rc = ares_init_options(&impl->channel, &o, mask);
    if (rc != ARES_SUCCESS) {
        // Keeps ~Impl() from destroying a channel that was not made.
        impl->channel = nullptr;
        *error = std::string("Cannot start the DNS resolver: ") + ares_strerror(rc);
        return nullptr;
    }
    if (!options.servers.empty()) {
        // Sized once, before linking, since the next pointers point into the vector. On the error
        // returns below, ~Impl() destroys the channel.
        std::vector<ares_addr_port_node> nodes(options.servers.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (!parseIp(options.servers[i].address, &nodes[i])) {
                *error = "Not a DNS server address: " + options.servers[i].address;
                return nullptr;
            }
            nodes[i].udp_port = nodes[i].tcp_port = options.servers[i].port;
            nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
        }
        rc = ares_set_servers_ports(impl->channel, nodes.data());
        if (rc != ARES_SUCCESS) {
            *error = std::string("Cannot use the DNS servers: ") + ares_strerror(rc);
            return nullptr;
        }
    }
    return std::unique_ptr<Resolver>(new Resolver(std::move(impl)));
}

void Resolver::add(std::uint32_t id, std::string name) {
    m_impl->queue.emplace_back(id, std::move(name));
}

std::size_t Resolver::pending() const {
    return m_impl->queue.size() + m_impl->inFlight;
}

bool Resolver::poll(int waitMs) {
    Impl& d = *m_impl;
    d.startMore();
    // Nothing is out to wait for: the queue was empty, or the lookups ended while being sent.
    if (d.inFlight == 0)
        return pending() != 0;
    fd_set readable, writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    const int nfds = ares_fds(d.channel, &readable, &writable);
    // 1500 ms becomes 1 s and 500000 µs. ares_timeout() then returns the shorter of this and the
    // time to the next try's timeout.
    timeval most{waitMs / 1000, (waitMs % 1000) * 1000};
    timeval left{};
    timeval* wait = ares_timeout(d.channel, &most, &left);
    if (nfds == 0) {
        // No socket open (none could be): only the tries' timeouts move on.
        std::this_thread::sleep_for(std::chrono::seconds(wait->tv_sec) +
                                    std::chrono::microseconds(wait->tv_usec));
        ares_process_fd(d.channel, ARES_SOCKET_BAD, ARES_SOCKET_BAD);
    } else {
        if (select(nfds, &readable, &writable, nullptr, wait) < 0) {
            FD_ZERO(&readable); // interrupted: only the timeouts are looked at
            FD_ZERO(&writable);
        }
        ares_process(d.channel, &readable, &writable);
    }
    // Replies may have freed places, which are filled now rather than after the caller's next
    // call.
    d.startMore();
    return pending() != 0;
}

void Resolver::run() {
    // The 1000 ms bounds a single wait, not the run; a reply or a timeout ends the wait sooner.
    while (poll(1000)) {
    }
}

void Resolver::cancel() {
    Impl& d = *m_impl;
    // Set before the callbacks, so that nothing new is sent while lookups are being ended. Queued
    // names are answered first, then ares_cancel() ends those in flight through reply(). Clearing
    // it afterwards lets the resolver take new names.
    d.stopping = true;
    while (!d.queue.empty()) {
        const std::uint32_t id = d.queue.front().first;
        d.queue.pop_front();
        d.onAnswer(id, Answer{});
    }
    ares_cancel(d.channel);
    d.stopping = false;
}

std::vector<Resolver::Socket> Resolver::sockets() const {
    ares_socket_t fds[ARES_GETSOCK_MAXNUM];
    const int bits = ares_getsock(m_impl->channel, fds, ARES_GETSOCK_MAXNUM);
    std::vector<Socket> out;
    for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
        const bool r = ARES_GETSOCK_READABLE(bits, i), w = ARES_GETSOCK_WRITABLE(bits, i);
        // c-ares fills the array from the front, so the first slot with neither bit ends the list.
        if (!r && !w)
            break;
        out.push_back({static_cast<std::intptr_t>(fds[i]), r, w});
    }
    return out;
}

int Resolver::msUntilTimeout(int atMost) const {
    timeval most{atMost / 1000, (atMost % 1000) * 1000};
    timeval left{};
    const timeval* wait = ares_timeout(m_impl->channel, &most, &left);
    // Rounds up, so that a caller's timer does not fire just before the try has timed out: 1200 µs
    // gives 2 ms. With no query open the result is atMost.
    return static_cast<int>(wait->tv_sec * 1000 + (wait->tv_usec + 999) / 1000);
}

void Resolver::process(std::intptr_t readFd, std::intptr_t writeFd) {
    Impl& d = *m_impl;
    // Sends names queued since the last call. As add() sends nothing itself, a caller with its own
    // loop has to call process(-1, -1) once to get the first queries out and have sockets to
    // watch.
    d.startMore();
    ares_process_fd(d.channel, readFd < 0 ? ARES_SOCKET_BAD : static_cast<ares_socket_t>(readFd),
                    writeFd < 0 ? ARES_SOCKET_BAD : static_cast<ares_socket_t>(writeFd));
    d.startMore();
}

} // namespace quorvel::dns
