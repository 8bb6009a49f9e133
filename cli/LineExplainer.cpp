#include "LineExplainer.h"

#include <cstring>

#include "Explanation.h"
#include "LineSplitter.h"
#include "Report.h"

namespace quorvel::cli {
namespace {

// One line's story, and its entry into the command's outputs.
struct Told {
    std::string_view shown;
    bool meets = false;
    Changes changes;
    std::string suggestion;
};

void record(Batch& batch, std::string_view line, const Told& told, bool rows) {
    LineOutputs& out = batch.out;
    ++out.lines;
    const int view = told.meets ? 0 : 1;
    char* to = out.list[view].tail(told.shown.size() + 1);
    std::memcpy(to, told.shown.data(), told.shown.size());
    to[told.shown.size()] = '\n';
    out.list[view].commit(told.shown.size() + 1);
    ++out.count[view];

    Explained& explained = batch.explained;
    told.changes.forEach(
        [&](Change change) { ++explained.tally[static_cast<std::size_t>(change)]; });
    if (!told.suggestion.empty())
        ++explained.tally[kChangeCount];
    if (rows) {
        AppendReportFields(explained.rows,
                           {0, line, told.shown, told.meets, told.changes, told.suggestion});
        explained.rowEnds.push_back(static_cast<std::uint32_t>(explained.rows.size()));
    }
}

} // namespace

LineExplainer::LineExplainer(SuffixLists lists, const DomainList* domains,
                             const DomainSuggester& suggester, bool rows)
    : m_lists(lists), m_domains(domains), m_suggester(suggester), m_rows(rows) {}

bool LineExplainer::process(Batch& batch) const {
    std::string entry;
    LookupScratch scratch;
    std::optional<Corrector> corrector;
    if (!m_domains)
        corrector.emplace(m_lists);
    const auto suggest = [&](std::string_view local, std::string_view domain) {
        const auto listed = m_suggester.suggest(domain);
        return listed ? SuggestedAddress(local, *listed) : std::string();
    };
    return SplitLines(batch.text, [&](std::string_view line) {
        Told told;
        if (m_domains) {
            const FilterEntry parts = FormFilterEntry(line);
            entry.assign(parts.localPart);
            entry += '@';
            entry += parts.domain;
            told.shown = entry;
            told.meets = IsListed(*m_domains, parts.domain, scratch);
            if (!told.meets) {
                told.changes.add(Change::DomainNotCommon);
                told.suggestion = suggest(parts.localPart, parts.domain);
            }
        } else {
            const CorrectedView fast = corrector->correct(line);
            if (LeftAsItIs(line, fast.LocalPart, fast.Domain)) {
                // No step changed a byte: only the reasons are left to tell.
                told.shown = line;
                told.meets = fast.Meets;
                if (!told.meets)
                    told.changes = FailureReasons(fast.LocalPart, fast.Domain, m_lists);
                told.suggestion = suggest(fast.LocalPart, fast.Domain);
            } else {
                const ExplainedAddress explained = ExplainAddress(line, m_lists);
                const CorrectedAddress& address = explained.address;
                entry = address.LocalPart;
                entry += '@';
                entry += address.Domain;
                told.shown = entry;
                told.meets = address.Meets;
                told.changes = explained.changes;
                told.suggestion = suggest(address.LocalPart, address.Domain);
            }
        }
        record(batch, line, told, m_rows);
    });
}

} // namespace quorvel::cli
