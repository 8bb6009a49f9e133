#include "Command.h"

#include "CorrectAndSeparate.h"

namespace quorvel {

Command::Command(std::variant<Correct, Filter> what, std::vector<std::string> domains,
                 CodePage page)
    : m_what(std::move(what)), m_domainLines(std::move(domains)), m_page(page) {
    if (filters())
        m_domains.emplace(m_domainLines, page);
}

SuffixLists Command::lists() const {
    const Correct* c = std::get_if<Correct>(&m_what);
    return c ? SuffixLists{c->two, c->three, c->four, m_page} : SuffixLists{{}, {}, {}, m_page};
}

EntryComparison Command::comparison() const {
    return filters() ? DomainIgnoringCaseIn(m_page) : EntryComparison::Bytes;
}

ViewCounts Command::run(const ByteList& lines, ResultViews& views) const {
    if (m_domains)
        return FilterMainstream(lines, *m_domains, views);
    return CorrectAndSeparate(lines, lists(), views);
}

Command::Worker::Worker(const Command& command) : m_command(command) {
    if (!command.filters())
        m_corrector.emplace(command.lists());
}

bool Command::Worker::run(std::string_view text, LineOutputs& outputs) {
    if (m_corrector)
        return CorrectText(text, *m_corrector, outputs);
    return FilterText(text, *m_command.m_domains, outputs);
}

const DomainSuggester& Command::suggester() const {
    std::call_once(m_suggesterMade, [this] { m_suggester.emplace(m_domainLines); });
    return *m_suggester;
}

LineTeller& Command::Worker::teller() {
    if (!m_teller)
        m_teller = m_command.m_domains
                       ? std::make_unique<LineTeller>(*m_command.m_domains, m_command.suggester())
                       : std::make_unique<LineTeller>(m_command.lists(), m_command.suggester());
    return *m_teller;
}

} // namespace quorvel
