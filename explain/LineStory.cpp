#include "LineStory.h"

#include <cstdint>
#include <cstring>

namespace quorvel {
namespace {

// local "@" domain into out, reusing its room.
std::string_view joined(std::string& out, std::string_view local, std::string_view domain) {
    out.assign(local);
    out += '@';
    out += domain;
    return out;
}

// A cheap hash of a domain of up to 64 bytes: its length and its first and
// last eight bytes, which tell most domains apart.
std::size_t slotOf(std::string_view domain, std::size_t slots) {
    const std::size_t n = domain.size();
    std::uint64_t head = 0, tail = 0;
    if (n >= 8) {
        std::memcpy(&head, domain.data(), 8);
        std::memcpy(&tail, domain.data() + n - 8, 8);
    } else if (n != 0) {
        std::memcpy(&head, domain.data(), n);
    }
    const std::uint64_t h = (head * 0x9E3779B97F4A7C15ull) ^ (tail + n) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<std::size_t>((h ^ (h >> 29)) % slots);
}

} // namespace

std::string_view LineTeller::suggest(std::string_view local, std::string_view domain) {
    constexpr std::size_t kLongestRemembered = 64;
    std::optional<std::string_view> listed;
    if (domain.size() <= kLongestRemembered) {
        Remembered& slot = m_remembered[slotOf(domain, m_remembered.size())];
        if (!slot.used || slot.domain != domain) {
            slot.domain.assign(domain);
            slot.listed = m_suggester.suggest(domain);
            slot.used = true;
        }
        listed = slot.listed;
    } else {
        listed = m_suggester.suggest(domain);
    }
    return listed ? joined(m_suggestion, local, *listed) : std::string_view();
}

LineStory LineTeller::tell(std::string_view line) {
    // A copy, which the slack that the one-pass forms read follows.
    m_line.clear();
    m_line.append(line);
    line = m_line.view();
    LineStory story;
    if (m_corrector) {
        m_shown.resize(line.size() + 32);
        story.shown = m_corrector->explainInto(line, m_shown.data(), story.meets, story.changes);
    } else {
        const FilterVerdict v = FilterLine(line, *m_domains, m_scratch);
        story.meets = v.found;
        story.shown = v.atFirst ? joined(m_shown, {}, v.shown) : v.shown;
        if (story.meets)
            return story;
        story.changes.add(Change::DomainNotCommon);
    }
    const std::size_t at = story.shown.find('@'); // the first: local parts hold none
    story.suggestion = suggest(story.shown.substr(0, at), story.shown.substr(at + 1));
    return story;
}

} // namespace quorvel
