/*
 * Decides for each line whether its domain is in the domain list, and which entry to show for it.
 * Lines of up to 64 bytes with an ASCII domain are settled from bit masks. Others are split,
 * folded into a key in the caller's scratch and looked up. The whole-text and whole-list functions
 * hand the same two-step rules to the shared entry driver.
 */
#include "MainstreamFilter.h"

#include <algorithm>
#include <cstring>

#include "ByteBlock.h"
#include "DomainKey.h"
#include "Entries.h"
#include "FilterRules.h"
#include "Text.h"

namespace quorvel {

FilterEntry FormFilterEntry(std::string_view line) {
    // The first "@" splits, so "a@b@c" has the domain "b@c"; without one, the whole line is the
    // domain.
    std::size_t at = line.find('@');
    if (at == std::string_view::npos)
        return {{}, line.substr(0, std::min(line.size(), kMaxFilterDomain))};
    std::string_view domain = line.substr(at + 1);
    return {line.substr(0, at), domain.substr(0, std::min(domain.size(), kMaxFilterDomain)), true};
}

std::vector<std::string> DomainListLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t lf = text.find('\n', start);
        std::string_view line =
            text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (lf == std::string_view::npos) {
            // Only an empty last piece is dropped: "a\n\nb\n" gives "a", "" and "b".
            if (!line.empty())
                lines.emplace_back(line.substr(0, std::min(line.size(), kMaxDomainListLine)));
            break;
        }
        lines.emplace_back(line.substr(0, std::min(line.size(), kMaxDomainListLine)));
        start = lf + 1;
    }
    return lines;
}

bool IsListed(const DomainList& list, std::string_view domain, LookupScratch& scratch) {
    DomainKey(domain, scratch.key, list.page());
    const std::size_t size = scratch.key.size();
    // Lookups read whole words, so the tail must be zero: a 33-byte key takes five words, the last
    // with seven zero bytes. Assigning also clears the previous key.
    scratch.words.assign(std::max(kMinKeyWords, (size + 7) / 8), 0);
    if (size != 0)
        std::memcpy(scratch.words.data(), scratch.key.data(), size);
    return list.contains({scratch.words.data(), size});
}

namespace detail {

FilterVerdict GeneralVerdict(std::string_view line, const DomainList& domains,
                             LookupScratch& scratch) {
    const FilterEntry e = FormFilterEntry(line);
    // The entry is the line's first bytes, or "@" and the domain.
    const std::string_view shown =
        e.hasAt ? line.substr(0, e.localPart.size() + 1 + e.domain.size()) : e.domain;
    // The shown text is a view into line, valid only as long as line's bytes are.
    return {IsListed(domains, e.domain, scratch), !e.hasAt, shown};
}

} // namespace detail

FilterVerdict FilterLine(std::string_view line, const DomainList& domains, LookupScratch& scratch) {
    FilterVerdict v;
    if (detail::QuickVerdict(line, domains, v))
        return v;
    // Reached when the line exceeds 64 bytes or its domain has a non-ASCII byte; such bytes before
    // the "@" don't matter.
    return detail::GeneralVerdict(line, domains, scratch);
}

bool FilterText(std::string_view text, const DomainList& domains, LineOutputs& outputs) {
    // The rules keep a reference to this scratch, so it must outlive the driver's run.
    LookupScratch scratch;
    return EntriesOfText(text, FilterRules{domains, scratch, {}}, outputs);
}

void AppendFiltered(const ByteList& lines, const DomainList& domains, ResultViews& views) {
    LookupScratch scratch;
    AppendEntries(lines, FilterRules{domains, scratch, {}}, views);
}

ViewCounts FilterMainstream(const ByteList& lines, const DomainList& domains, ResultViews& views) {
    LookupScratch scratch;
    return EntriesOfList(lines, FilterRules{domains, scratch, {}}, views);
}

} // namespace quorvel
