#include "CommandProgress.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <algorithm>

namespace quorvel {
namespace {
constexpr int kSteps = 1000;
} // namespace

void CommandProgress::start(std::uint64_t total) {
    m_total = total;
    m_clock.start();
}

void CommandProgress::update(std::uint64_t done) {
    if (!m_clock.isValid() || m_clock.elapsed() < kShowAfterMs)
        return;
    if (m_total == 0) {
        m_bar->setRange(0, 0); // busy, without a measure
    } else {
        m_bar->setRange(0, kSteps);
        m_bar->setValue(
            static_cast<int>(std::min<std::uint64_t>(done, m_total) * kSteps / m_total));
    }
    m_bar->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CommandProgress::finish() {
    m_clock.invalidate();
    m_bar->hide();
    m_bar->reset();
}

} // namespace quorvel
