#pragma once
// The mainstream-domain filter: each line, unrepaired, goes to the view of
// matches when its domain is on the common-domain list (letter case ignored),
// else to the other view.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ByteBuffer.h"
#include "ByteList.h"
#include "DomainIndex.h"
#include "ResultViews.h"

namespace quorvel {

inline constexpr std::size_t kMaxFilterDomain = 255;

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

/// The domain list as the filter looks domains up in it.
using DomainList = DomainIndex;

/// The caller's buffers for IsListed, so that threads can share one list.
struct LookupScratch {
    std::string key;
    std::vector<std::uint64_t> words;
};

/// Is domain, as it stands in a line, one of the list's lines with letter
/// case ignored?
[[nodiscard]] bool IsListed(const DomainList& list, std::string_view domain,
                            LookupScratch& scratch);
[[nodiscard]] inline bool IsListed(const DomainList& list, std::string_view domain) {
    LookupScratch scratch;
    return IsListed(list, domain, scratch);
}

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
                                       LookupScratch& scratch);

/// The command over a whole text, for the batch tool: splits it into lines
/// as SplitLines does and adds every line's entry to outputs, in order.
/// Returns false when a zero byte ended the text. The text must be followed
/// by kLineSlack readable bytes, as a ByteBuffer's is.
bool FilterText(std::string_view text, const DomainList& domains, LineOutputs& outputs);
inline bool FilterText(const ByteBuffer& text, const DomainList& domains, LineOutputs& outputs) {
    return FilterText(text.view(), domains, outputs);
}

} // namespace quorvel
