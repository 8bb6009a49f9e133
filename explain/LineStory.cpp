#include "LineStory.h"

#include <cstdint>
#include <cstring>

#include "StrictCheck.h"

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

std::span<const LineStory> LineTeller::tellEntries(std::string_view line) {
    // A copy, which the slack that the one-pass forms read follows.
    m_line.clear();
    m_line.append(line);
    const std::span<const options::PreparedEntry> entries = m_preparer.prepare(m_line.view());
    if (entries.size() == 1) {
        m_stories.resize(1);
        m_stories[0] = tellEntry(entries[0]);
        return m_stories;
    }
    // Each story's texts are moved out of the buffers the next one reuses.
    m_stories.clear();
    m_texts.clear();
    m_offsets.clear();
    for (const options::PreparedEntry& entry : entries) {
        const LineStory story = tellEntry(entry);
        m_offsets.push_back(m_texts.size());
        m_texts += story.shown;
        m_offsets.push_back(m_texts.size());
        m_texts += story.suggestion;
        m_stories.push_back(story);
    }
    m_offsets.push_back(m_texts.size());
    for (std::size_t i = 0; i < m_stories.size(); ++i) {
        const std::string_view texts = m_texts;
        const std::size_t* at = &m_offsets[2 * i];
        m_stories[i].shown = texts.substr(at[0], at[1] - at[0]);
        m_stories[i].suggestion = texts.substr(at[1], at[2] - at[1]);
    }
    return m_stories;
}

LineStory LineTeller::tellEntry(const options::PreparedEntry& entry) {
    // Within the line's copy or the preparer's buffer: slack follows.
    const std::string_view line = entry.text;
    LineStory story;
    bool suggests = true;
    if (m_corrector) {
        m_shown.resize(line.size() + 32);
        story.shown = m_corrector->explainInto(line, m_shown.data(), story.meets, story.changes);
    } else {
        const FilterVerdict v = FilterLine(line, *m_domains, m_scratch);
        story.meets = v.found;
        story.shown = v.atFirst ? joined(m_shown, {}, v.shown) : v.shown;
        suggests = !story.meets;
        if (!story.meets)
            story.changes.add(Change::DomainNotCommon);
    }
    if (entry.width)
        story.changes.add(Change::Width);
    if (entry.extract)
        story.changes.add(Change::Extract);
    if (entry.dots)
        story.changes.add(Change::Dots);
    const std::size_t at = story.shown.find('@'); // the first: local parts hold none
    if (m_options.strict) {
        // Told for entries that fail anyway too.
        const options::StrictReasons r = options::CheckStrictEntry(story.shown, m_preparer.page());
        if (r.localEmpty)
            story.changes.add(Change::LocalEmpty);
        if (r.localInvalid)
            story.changes.add(Change::LocalInvalid);
        if (r.domainInvalid)
            story.changes.add(Change::DomainInvalid);
        if (r.any())
            story.meets = false;
    }
    if (suggests)
        story.suggestion = suggest(story.shown.substr(0, at), story.shown.substr(at + 1));
    return story;
}

} // namespace quorvel
