#include "DomainSuggestion.h"

#include <algorithm>
#include <array>

#include "Text.h"

namespace quorvel {

bool OneEditApart(std::string_view a, std::string_view b) {
    if (a.size() < b.size())
        std::swap(a, b);
    if (a.size() - b.size() > 1)
        return false;
    const std::size_t i =
        static_cast<std::size_t>(std::mismatch(b.begin(), b.end(), a.begin()).first - b.begin());
    if (i == b.size()) // b is a with its last byte deleted, or a itself
        return a.size() != b.size();
    if (a.size() != b.size())
        return a.substr(i + 1) == b.substr(i);
    if (a.substr(i + 1) == b.substr(i + 1))
        return true;
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2);
}

namespace {

// Which bytes occur in s, each as bit (byte % 64). One edit takes away at
// most one byte and brings in at most one, so the sets of texts one edit
// apart differ in two bits at most: most domains are ruled out by that
// alone.
std::uint64_t bytesPresent(std::string_view s) {
    std::uint64_t bits = 0;
    for (const char c : s)
        bits |= std::uint64_t{1} << (static_cast<unsigned char>(c) % 64);
    return bits;
}

// Without a popcount instruction to count on: two lowest bits cleared leave
// none.
bool moreThanTwoBits(std::uint64_t bits) {
    const std::uint64_t once = bits & (bits - 1);
    return (once & (once - 1)) != 0;
}

} // namespace

void DomainSuggester::add(std::string_view domain) {
    std::string lowered = TextLower(domain);
    if (lowered.size() >= m_byLength.size())
        m_byLength.resize(lowered.size() + 1);
    std::vector<Entry>& same = m_byLength[lowered.size()];
    const bool known = std::any_of(same.begin(), same.end(),
                                   [&](const Entry& entry) { return entry.lowered == lowered; });
    if (!known)
        same.push_back({lowered, std::string(domain), bytesPresent(lowered)});
}

std::optional<std::string_view> DomainSuggester::suggest(std::string_view domain) const {
    const std::size_t n = domain.size();
    // Too long to be one edit from any listed domain: most junk ends here.
    if (n > m_byLength.size())
        return std::nullopt;
    std::array<char, 256> room;
    std::string heap;
    char* to = room.data();
    if (n > room.size()) {
        heap.resize(n);
        to = heap.data();
    }
    for (std::size_t i = 0; i < n; ++i)
        to[i] = LowerAsciiByte(static_cast<unsigned char>(domain[i]));
    const std::string_view lowered(to, n);
    // One edit changes the length by one byte at most.
    const auto lengthOf = [&](std::size_t size) -> const std::vector<Entry>& {
        static const std::vector<Entry> kNone;
        return size < m_byLength.size() ? m_byLength[size] : kNone;
    };
    const std::vector<Entry>& same = lengthOf(n);
    if (std::any_of(same.begin(), same.end(),
                    [&](const Entry& entry) { return entry.lowered == lowered; }))
        return std::nullopt;
    const std::uint64_t bytes = bytesPresent(lowered);
    const Entry* found = nullptr;
    for (const std::size_t size : {n - 1, n, n + 1}) {
        // The empty line of a list is no domain to suggest.
        if (size == 0 || size == SIZE_MAX)
            continue;
        for (const Entry& entry : lengthOf(size)) {
            if (moreThanTwoBits(entry.bytes ^ bytes) || !OneEditApart(entry.lowered, lowered))
                continue;
            if (found)
                return std::nullopt; // two candidates: no way to tell which was meant
            found = &entry;
        }
    }
    if (!found)
        return std::nullopt;
    return found->written;
}

} // namespace quorvel
