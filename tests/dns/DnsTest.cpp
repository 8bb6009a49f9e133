/*
 * Checks the text forms of DNS server settings and of the domain cache file, accepted and refused.
 * The parsers return an optional, so a refusal is compared as nullopt beside the good values. The
 * cache tests go from put through format and parse to find, and hand in the time as a plain
 * number, so expiry can be tested to the exact unit without waiting.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "DnsCache.h"
#include "Resolver.h"

using namespace quorvel::dns;

TEST(ServerAddress, Forms) {
    struct Case {
        std::string_view text;
        std::optional<ServerAddress> expected;
    } cases[] = {
        {"127.0.0.1", ServerAddress{"127.0.0.1", 53}},
        {"127.0.0.1:5353", ServerAddress{"127.0.0.1", 5353}},
        {"::1", ServerAddress{"::1", 53}},
        {"[::1]:65535", ServerAddress{"::1", 65535}},
        {"[fe80::1]", ServerAddress{"fe80::1", 53}},
        {"", std::nullopt},
        {"localhost", std::nullopt}, // a name would need a resolver of its own
        {"256.0.0.1", std::nullopt},
        {"127.0.0.1:", std::nullopt},
        {"127.0.0.1:0", std::nullopt},
        {"127.0.0.1:65536", std::nullopt},
        {"127.0.0.1:53x", std::nullopt},
        {"127.0.0.1:-1", std::nullopt},
        {"[::1", std::nullopt},
        {"[::1]5353", std::nullopt},
        {"[::1]:", std::nullopt},
        {"[]:53", std::nullopt},
        {"::1:5353x", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseServerAddress(c.text), c.expected) << c.text;
}

TEST(ServerAddress, Lists) {
    // Blanks around an entry are dropped and the order is kept.
    const auto two = ParseServerList(" 127.0.0.1:5353 , [::1]:53");
    ASSERT_TRUE(two);
    EXPECT_EQ(*two, (std::vector<ServerAddress>{{"127.0.0.1", 5353}, {"::1", 53}}));
    // Empty text is a valid list of no servers, but an empty entry beside a comma refuses the
    // whole list.
    EXPECT_EQ(ParseServerList(""), std::vector<ServerAddress>{});
    EXPECT_EQ(ParseServerList("127.0.0.1,"), std::nullopt);
    EXPECT_EQ(ParseServerList("127.0.0.1,,::1"), std::nullopt);
    EXPECT_EQ(ParseServerList("127.0.0.1 ::1"), std::nullopt);
}

TEST(DnsCache, ReadsWhatItWrites) {
    DnsCache cache;
    cache.put("b.example", DomainStatus::NxDomain, 2000);
    cache.put("a.example", DomainStatus::Mx, 1500);
    cache.put("gone.example", DomainStatus::A, 1000); // expired by now = 1000
    // These two expire long after 1000, so only their status can keep them out of the text.
    cache.put("unsure.example", DomainStatus::Unknown, 5000);
    cache.put("bad.example", DomainStatus::Invalid, 5000);
    const std::string text = cache.format(1000);
    // Names come out sorted, though b.example was put first.
    EXPECT_EQ(text, "quorvel-dns-cache 1\na.example\tmx\t1500\nb.example\tnxdomain\t2000\n");
    std::string why;
    const auto read = DnsCache::parse(text, 1000, &why);
    ASSERT_TRUE(read) << why;
    EXPECT_EQ(read->find("a.example", 1000), DomainStatus::Mx);
    // The expiry time itself is already too late: 1999 still answers, 2000 does not.
    EXPECT_EQ(read->find("b.example", 1999), DomainStatus::NxDomain);
    EXPECT_EQ(read->find("b.example", 2000), std::nullopt);
    // Asked before its expiry of 1000, so the miss shows that the entry never reached the text.
    EXPECT_EQ(read->find("gone.example", 999), std::nullopt);
    // Expired answers are dropped as the file is read.
    EXPECT_EQ(DnsCache::parse(text, 1600, &why)->size(), 1u);
}

TEST(DnsCache, NonsenseIsRefusedWhole) {
    struct Case {
        std::string text;
        std::string_view why;
    } cases[] = {
        {"", "not a domain cache"},
        {"quorvel-dns-cache 1", "line 1 is cut short"},
        {"quorvel-dns-cache 2\n", "another version"},
        {"quorvel-dns-cache\n", "not a domain cache"},
        {"quorvel-dns-cache x\n", "not a domain cache"},
        {"quorvel-dns-cache 10\n", "another version"},
        {std::string("\0\xff\n", 3), "not a domain cache"},
        {"quorvel-dns-cache 1\na.example\tmx\t5", "line 2 is cut short"},
        {"quorvel-dns-cache 1\na.example\tmx\n", "line 2 does not have three fields"},
        {"quorvel-dns-cache 1\na.example mx 5\n", "line 2 does not have three fields"},
        {"quorvel-dns-cache 1\na.example\tmx\t5\nb\tmx\t5\n", "line 3 is no domain"},
        {"quorvel-dns-cache 1\nA.example\tmx\t5\n", "line 2 is no domain"},
        {"quorvel-dns-cache 1\na.example\tMX\t5\n", "line 2 is no domain"},
        {"quorvel-dns-cache 1\na.example\tunknown\t5\n", "line 2 is no domain"},
        {"quorvel-dns-cache 1\na.example\tinvalid\t5\n", "line 2 is no domain"},
        {"quorvel-dns-cache 1\na.example\tmx\t-5\n", "line 2 is no domain"},
        {"quorvel-dns-cache 1\na.example\tmx\t5x\n", "line 2 is no domain"},
        {"quorvel-dns-cache 1\na.example\tmx\t\n", "line 2 is no domain"},
        {"quorvel-dns-cache 1\na.example\tmx\t99999999999999999999\n", "line 2 is no domain"},
        {"quorvel-dns-cache 1\na.example\tmx\t5\t6\n", "line 2 is no domain"},
        {"quorvel-dns-cache 1\r\na.example\tmx\t5\n", "not a domain cache"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so that a reason left by the one before cannot satisfy the check.
        std::string why;
        // At time 0 an expiry of 5 is still ahead, so no line is merely dropped as expired.
        EXPECT_EQ(DnsCache::parse(c.text, 0, &why), std::nullopt) << c.text;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
    }
}
