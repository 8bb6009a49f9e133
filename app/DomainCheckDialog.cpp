#include "DomainCheckDialog.h"

#include <QSettings>

#include "DomainTable.h"

namespace quorvel {

using dns::DomainStatus;

DomainCheckDialog::DomainCheckDialog(const EntryList& entries, CodePage page,
                                     dns::ResolverOptions options, QWidget* parent)
    : QProgressDialog(QStringLiteral("正在检查域名…"), QStringLiteral("取消"), 0, 0, parent),
      m_entries(entries), m_page(page), m_options(std::move(options)) {
    setObjectName(QStringLiteral("DomainCheckDialog"));
    setWindowTitle(QStringLiteral("检查域名"));
    setWindowModality(Qt::WindowModal);
    setAutoClose(false);
    setAutoReset(false);
    setMinimumDuration(0);
    // The cancel button closes the dialog only once the worker has stopped.
    disconnect(this, &QProgressDialog::canceled, this, &QProgressDialog::cancel);
    connect(this, &QProgressDialog::canceled, this, [this] {
        stopWorker();
        m_statuses.clear();
        reject();
    });
    m_poll.setInterval(50);
    connect(&m_poll, &QTimer::timeout, this, [this] {
        if (m_done) {
            stopWorker();
            if (m_error.empty())
                accept();
            else
                reject();
            return;
        }
        const std::size_t asked = m_asked;
        if (asked > 0) {
            setMaximum(static_cast<int>(std::min<std::size_t>(asked, INT_MAX)));
            setValue(static_cast<int>(std::min<std::size_t>(m_answered, INT_MAX)));
        }
    });
}

DomainCheckDialog::~DomainCheckDialog() {
    stopWorker();
}

void DomainCheckDialog::start() {
    // One run per dialog: m_stop and m_done are not set back.
    m_worker = std::thread([this] { work(); });
    m_poll.start();
}

void DomainCheckDialog::stopWorker() {
    m_poll.stop();
    // Must precede the join, or the join would wait for the whole check. A second call finds no
    // joinable thread and returns.
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
}

void DomainCheckDialog::work() {
    try {
        dns::DomainTable table(m_page);
        auto resolver = dns::Resolver::create(
            m_options,
            [&](std::uint32_t id, const dns::Answer& answer) {
                table[id].status = answer.status;
                ++m_answered;
            },
            &m_error);
        if (resolver) {
            std::size_t asked = 0;
            for (std::size_t i = 0; i < m_entries.size() && !m_stop; ++i) {
                bool isNew = false;
                const std::uint32_t id = table.add(m_entries[i], &isNew);
                // A repeated domain is asked about once: if a, b, a all need a lookup, two are
                // sent, yet the loop over m_entries below still yields three statuses.
                if (isNew && table[id].needsLookup) {
                    resolver->add(id, table[id].ascii);
                    ++asked;
                }
            }
            m_asked = asked;
            // Every wait is short, so that 取消 is heard at once.
            while (!m_stop && resolver->poll(50)) {
            }
            if (m_stop)
                resolver->cancel();
            resolver.reset();
            if (!m_stop) {
                m_statuses.reserve(m_entries.size());
                for (std::size_t i = 0; i < m_entries.size(); ++i) {
                    const std::uint32_t id = table.find(m_entries[i]);
                    m_statuses.push_back(id == dns::DomainTable::kNotFound ? DomainStatus::Unknown
                                                                           : table[id].status);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        m_error = "Out of memory";
    } catch (const std::exception& e) {
        m_error = e.what();
    }
    // Stored last, on failure too, so that whoever sees it true also sees the finished statuses
    // and error.
    m_done = true;
}

std::vector<dns::ServerAddress> DomainCheckDialog::configuredServers(std::string* error) {
    const QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
    const QString value = settings.value(QStringLiteral("dns/servers")).toString();
    const auto servers = dns::ParseServerList(value.toStdString());
    if (!servers) {
        *error = "The setting dns/servers is not a list of DNS servers (ADDR[:PORT], "
                 "comma-separated): " +
                 value.toStdString();
        return {};
    }
    return *servers;
}

QString DomainCheckDialog::reason(DomainStatus status) {
    switch (status) {
    case DomainStatus::NxDomain:
        return QStringLiteral("域名不存在");
    case DomainStatus::NoMail:
        return QStringLiteral("域名不收邮件");
    case DomainStatus::NullMx:
        return QStringLiteral("域名声明不收邮件（空 MX）");
    case DomainStatus::Invalid:
        return QStringLiteral("域名无效");
    case DomainStatus::Unknown:
        return QStringLiteral("域名检查未知：没有应答或服务器拒绝");
    case DomainStatus::Mx:
    case DomainStatus::A:
        break;
    }
    return {};
}

} // namespace quorvel
