#pragma once
// 检查域名…: the domain check of a view's entries, with a progress dialog and
// its 取消 button. The lookups run on a thread of their own, so the window
// stays painted; their results are taken only once all are in, so that a
// cancelled check changes nothing.

#include <QProgressDialog>
#include <QString>
#include <QTimer>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "DomainStatus.h"
#include "EntryList.h"
#include "Resolver.h"
#include "Text.h"

namespace quorvel {

class DomainCheckDialog final : public QProgressDialog {
    Q_OBJECT
public:
    /// entries must stay as they are while the dialog runs.
    DomainCheckDialog(const EntryList& entries, CodePage page, dns::ResolverOptions options,
                      QWidget* parent);
    ~DomainCheckDialog() override;

    /// Starts the check; exec() then returns Accepted when every entry has
    /// its status, Rejected when cancelled or when the check failed (error()).
    void start();
    /// The status of each entry, in order, once accepted.
    [[nodiscard]] const std::vector<dns::DomainStatus>& statuses() const { return m_statuses; }
    /// Why the check failed, or empty.
    [[nodiscard]] const std::string& error() const { return m_error; }

    /// The servers the settings ask for (key "dns/servers", comma-separated
    /// ADDR[:PORT]); empty for the system's. Sets error for a value that is
    /// no such list.
    [[nodiscard]] static std::vector<dns::ServerAddress> configuredServers(std::string* error);
    /// What a status means, for an entry's tooltip.
    [[nodiscard]] static QString reason(dns::DomainStatus status);

private:
    void work();
    void stopWorker();

    const EntryList& m_entries;
    CodePage m_page;
    dns::ResolverOptions m_options;
    std::thread m_worker;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::atomic<std::size_t> m_answered{0};
    std::atomic<std::size_t> m_asked{0};
    std::vector<dns::DomainStatus> m_statuses; // written by the worker, read once it is done
    std::string m_error;
    QTimer m_poll;
};

} // namespace quorvel
