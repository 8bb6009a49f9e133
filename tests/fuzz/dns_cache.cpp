// The domain cache's reader: any bytes give a cache or a reason, never a
// crash; a cache that was read writes out as a file that reads back the
// same, and whose answers are all ones the input held.
//
// Input: the file's bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "DnsCache.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using quorvel::dns::DnsCache;
    constexpr std::int64_t now = 1000;
    std::string why;
    const auto cache = DnsCache::parse(text, now, &why);
    if (!cache) {
        FUZZ_CHECK(!why.empty(), fuzz::Escaped(text));
        return 0;
    }
    const std::string written = cache->format(now);
    std::string again;
    const auto reread = DnsCache::parse(written, now, &again);
    FUZZ_CHECK(reread.has_value(), fuzz::Escaped(text) + " -> " + fuzz::Escaped(written));
    FUZZ_CHECK(reread->format(now) == written, fuzz::Escaped(written));
    FUZZ_CHECK(reread->size() <= cache->size(), fuzz::Escaped(text));
    // Every line written was a line of the input.
    for (std::size_t at = written.find('\n') + 1; at < written.size();) {
        const std::size_t lf = written.find('\n', at);
        const std::string_view line = std::string_view(written).substr(at, lf - at + 1);
        FUZZ_CHECK(text.find(line) != std::string_view::npos, fuzz::Escaped(line));
        at = lf + 1;
    }
    return 0;
}
