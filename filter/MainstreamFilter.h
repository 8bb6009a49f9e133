#pragma once
// The mainstream-domain filter: each line, unrepaired, goes to the view of
// matches when its domain is on the common-domain list (letter case ignored),
// else to the other view.

#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

#include "ByteBuffer.h"
#include "ByteList.h"
#include "ResultViews.h"

namespace quorvel {

inline constexpr std::size_t kMaxFilterDomain = 255;
inline constexpr std::size_t kMaxDomainListLine = 4096;

/// The local part (bytes before the first "@") and the domain (at most 255
/// bytes after it; the start of a line without "@") of a line. Its entry is
/// localPart + "@" + domain.
struct FilterEntry {
    std::string_view localPart;
    std::string_view domain;
    bool hasAt = false; ///< then the entry is the line's first bytes
};
[[nodiscard]] FilterEntry FormFilterEntry(std::string_view line);

/// The lines of the domain list's text, split at LF: an empty last line does
/// not count, and each line is cut to its first 4096 bytes.
[[nodiscard]] std::vector<std::string> DomainListLines(std::string_view text);

/// The domain list, indexed once per run. contains() gives the same answer
/// as comparing the domain with every line in turn.
class DomainList {
public:
    template <class Range> explicit DomainList(const Range& lines) {
        for (const auto& line : lines)
            add(std::string_view(line));
        buildTable();
    }
    /// scratch is the caller's buffer, so that threads can share one list.
    [[nodiscard]] bool contains(std::string_view domain, std::string& scratch) const;
    [[nodiscard]] bool contains(std::string_view domain) const {
        std::string scratch;
        return contains(domain, scratch);
    }
    [[nodiscard]] std::size_t size() const { return m_count; }
    /// contains() for a domain already in its compared form: for ASCII
    /// text, the text with 'A'-'Z' lowered.
    [[nodiscard]] bool containsKey(std::string_view key) const;
    /// The same for a key given as little-endian numbers of eight bytes
    /// each, zero past its size.
    [[nodiscard]] bool containsKeyWords(const std::uint64_t* words, std::size_t size) const;
    /// The same for a key of at most 16 bytes given as two such numbers.
    [[nodiscard]] bool containsShortKey(std::uint64_t w0, std::uint64_t w1, std::size_t size) const;
    /// The same for a key of 17 to 32 bytes given as four such numbers.
    [[nodiscard]] bool containsMidKey(std::uint64_t w0, std::uint64_t w1, std::uint64_t w2,
                                      std::uint64_t w3, std::size_t size) const;

private:
    void add(std::string_view line);
    void buildTable();

    template <class Word>
    [[nodiscard]] bool find(std::size_t size, std::uint64_t hash, Word word) const;

    // Open addressing over the distinct keys: a slot holds a key's hash,
    // first words, index + 1 and size, or 0 as its index when free.
    struct Slot {
        std::uint64_t hash = 0;
        std::uint64_t w0 = 0, w1 = 0; ///< the key's first two words
        std::uint32_t key = 0;
        std::uint32_t size = UINT32_MAX; ///< the key's; no key's when free
    };
    std::vector<std::string> m_keys;
    std::vector<Slot> m_slots;
    // Each key as numbers of eight bytes, zero past its end and at least
    // four, to compare with; by index + 1, with four zeros at 0 for a free
    // slot.
    std::vector<std::uint64_t> m_keyWords;
    std::vector<std::size_t> m_keyWordStart;
    unsigned m_shift = 64;
    std::size_t m_count = 0;
};

/// Runs the whole command: clears both views, appends each line's entry in
/// order, and returns the views' counts.
ViewCounts FilterMainstream(const ByteList& lines, const DomainList& domains, ResultViews& views);

/// The command's loop alone: appends the entry of every line, in order.
void AppendFiltered(const ByteList& lines, const DomainList& domains, ResultViews& views);

/// One line's verdict: its entry is "@" and shown when atFirst, else shown.
struct FilterVerdict {
    bool found = false;
    bool atFirst = false;
    std::string_view shown; ///< within the line
};
/// Forms a line's entry and looks its domain up. line must be followed by
/// kLineSlack readable bytes (see ByteBuffer.h); scratch is the caller's.
[[nodiscard]] FilterVerdict FilterLine(std::string_view line, const DomainList& domains,
                                       std::string& scratch);

/// The command over a whole text, for the batch tool: splits it into lines
/// as SplitLines does and adds every line's entry to outputs, in order.
/// Returns false when a zero byte ended the text. The text must be followed
/// by kLineSlack readable bytes, as a ByteBuffer's is.
bool FilterText(std::string_view text, const DomainList& domains, LineOutputs& outputs);
inline bool FilterText(const ByteBuffer& text, const DomainList& domains, LineOutputs& outputs) {
    return FilterText(text.view(), domains, outputs);
}

} // namespace quorvel
