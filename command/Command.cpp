#include "Command.h"

#include "CorrectAndSeparate.h"
#include "OptionRules.h"

namespace quorvel {

Command::Command(std::variant<Correct, Filter> what, std::vector<std::string> domains,
                 CodePage page, options::Options options)
    : m_what(std::move(what)), m_domainLines(std::move(domains)), m_page(page), m_options(options) {
    // Built from the member, since the parameter has been moved from by now. The lookup points
    // into these strings, so they must stay unchanged while it lives.
    if (filters())
        m_domains.emplace(m_domainLines, page);
}

SuffixLists Command::lists() const {
    // A filter has no suffix lists, so it yields empty ones that still carry the page.
    const Correct* c = std::get_if<Correct>(&m_what);
    return c ? SuffixLists{c->two, c->three, c->four, m_page} : SuffixLists{{}, {}, {}, m_page};
}

EntryComparison Command::comparison() const {
    return filters() ? DomainIgnoringCaseIn(m_page) : EntryComparison::Bytes;
}

// Which loop runs is chosen here, once a run: without options, the plain
// rules' loops, exactly as they are.
ViewCounts Command::run(const ByteList& lines, ResultViews& views) const {
    if (!m_options.any()) {
        if (m_domains)
            return FilterMainstream(lines, *m_domains, views);
        return CorrectAndSeparate(lines, lists(), views);
    }
    options::LinePreparer preparer(m_options.line, m_page);
    if (m_domains) {
        LookupScratch scratch;
        return EntriesOfList(
            lines, WithOptions<FilterRules>{{*m_domains, scratch, {}}, preparer, m_options.strict},
            views);
    }
    Corrector corrector(lists());
    return EntriesOfList(
        lines, WithOptions<CorrectEntryRules>{{corrector}, preparer, m_options.strict}, views);
}

Command::Worker::Worker(const Command& command) : m_command(command) {
    // Present only when correcting; the run methods take its absence to mean the filter.
    if (!command.filters())
        m_corrector.emplace(command.lists());
    if (command.options().any())
        m_preparer.emplace(command.options().line, command.page());
}

bool Command::Worker::run(std::string_view text, LineOutputs& outputs) {
    if (m_preparer)
        return runWithOptions(text, outputs);
    if (m_corrector)
        return CorrectText(text, *m_corrector, outputs);
    return FilterText(text, *m_command.m_domains, outputs);
}

bool Command::Worker::runWithOptions(std::string_view text, LineOutputs& outputs) {
    const bool strict = m_command.options().strict;
    if (m_corrector)
        return EntriesOfText(
            text, WithOptions<CorrectEntryRules>{{*m_corrector}, *m_preparer, strict}, outputs);
    return EntriesOfText(
        text, WithOptions<FilterRules>{{*m_command.m_domains, m_scratch, {}}, *m_preparer, strict},
        outputs);
}

const DomainSuggester& Command::suggester() const {
    // Workers on several threads may ask at once: one builds the suggester, and the others wait
    // until it is complete.
    std::call_once(m_suggesterMade, [this] { m_suggester.emplace(m_domainLines); });
    return *m_suggester;
}

LineTeller& Command::Worker::teller() {
    // Made on the first story and then kept. No lock is needed, since a worker belongs to one
    // thread.
    if (!m_teller)
        m_teller = m_command.m_domains
                       ? std::make_unique<LineTeller>(*m_command.m_domains, m_command.suggester(),
                                                      m_command.options())
                       : std::make_unique<LineTeller>(m_command.lists(), m_command.suggester(),
                                                      m_command.options());
    return *m_teller;
}

} // namespace quorvel
