// 检查域名…, kept apart from the rest of the form: the domain check over DNS
// of ListView1's entries.

#include <memory>
#include <unordered_map>

#include "DomainCheckDialog.h"
#include "FormResultViews.h"
#include "ListText.h"
#include "ResultModel.h"
#include "RunStory.h"
#include "StatusBar.h"
#include "TForm1.h"

namespace quorvel {

using dns::DomainStatus;

void TForm1::checkDomains() {
    if (m_busy)
        return;
    dns::ResolverOptions options;
    std::string error;
    options.servers = DomainCheckDialog::configuredServers(&error);
    if (!error.empty())
        return showError(error);
    const EntryList& entries = m_meets->entries();
    std::vector<DomainStatus> statuses;
    {
        m_busy = true;
        DomainCheckDialog dialog(entries, AddressList.text.codePage(), options, this);
        dialog.start();
        const bool done = dialog.exec() == QDialog::Accepted;
        m_busy = false;
        if (!dialog.error().empty())
            return showError(dialog.error());
        if (!done)
            return; // 取消: nothing changes
        statuses = dialog.statuses();
    }

    // Why, for the tooltips of the entries that moved and of those that stay
    // in doubt; by the imported line, which an entry keeps when it moves.
    auto reasons = std::make_shared<std::unordered_map<std::uint32_t, QString>>();
    EntryList kept(&AddressList.lines);
    std::uint64_t alive = 0, dead = 0, unknown = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const DomainStatus status = statuses[i];
        const std::uint32_t line = m_meets->lineOf(i);
        if (status == DomainStatus::Unknown) {
            ++unknown;
            (*reasons)[line] = DomainCheckDialog::reason(status);
        }
        if (dns::IsAlive(status)) {
            ++alive;
            kept.append(entries[i], line);
        } else {
            ++dead;
            (*reasons)[line] = DomainCheckDialog::reason(status);
            m_fails->append(entries[i], line);
        }
    }
    m_meets->replaceEntries(std::move(kept));
    m_fails->publish();
    for (ResultModel* model : {m_meets, m_fails})
        model->setStoryTeller(
            [this, story = m_story, reasons](std::uint32_t line, std::string_view entry) {
                QString tip = story ? story->toolTip(AddressList.lines[line], entry)
                                    : AddressList.text.decode(entry);
                if (const auto it = reasons->find(line); it != reasons->end())
                    tip = it->second + QStringLiteral("\n") + tip;
                return tip;
            });
    m_views->showCount(panel::MeetsCount, m_meets->entries().size());
    m_views->showCount(panel::FailsCount, m_fails->entries().size());
    StatusBar1->setPanelText(
        panel::Summary,
        QStringLiteral("域名检查：可达 %1，不可达 %2，未知 %3").arg(alive).arg(dead).arg(unknown));
}

} // namespace quorvel
