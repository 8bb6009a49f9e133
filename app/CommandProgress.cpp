#include "CommandProgress.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QProgressBar>

#include <algorithm>

namespace quorvel {
namespace {
constexpr int kSteps = 1000;
int g_cancelAt = 0;
int g_points = 0;
qint64 g_showAfterMs = CommandProgress::kShowAfterMs;
} // namespace

CommandProgress::CommandProgress(QProgressBar* bar, QAbstractButton* cancel)
    : m_bar(bar), m_cancelButton(cancel), m_cancel(cancel) {}

void CommandProgress::cancelAtPoint(int point) {
    g_cancelAt = point;
}

int CommandProgress::pointsPassed() {
    return g_points;
}

void CommandProgress::showAfter(qint64 ms) {
    g_showAfterMs = ms;
}

void CommandProgress::start(std::uint64_t total) {
    m_total = total;
    m_clock.start();
    g_points = 0;
    if (m_cancelButton)
        m_cancel.begin();
}

void CommandProgress::update(std::uint64_t done) {
    if (++g_points == g_cancelAt)
        throw CommandCancelled();
    if (!m_clock.isValid() || m_clock.elapsed() < g_showAfterMs)
        return;
    if (m_total == 0) {
        m_bar->setRange(0, 0); // busy, without a measure
    } else {
        m_bar->setRange(0, kSteps);
        m_bar->setValue(
            static_cast<int>(std::min<std::uint64_t>(done, m_total) * kSteps / m_total));
    }
    m_bar->show();
    if (!m_cancelButton) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    m_cancelButton->show();
    m_cancel.poll();
}

void CommandProgress::finish() {
    m_clock.invalidate();
    m_bar->hide();
    m_bar->reset();
    if (m_cancelButton) {
        m_cancelButton->hide();
        m_cancel.end();
    }
}

} // namespace quorvel
