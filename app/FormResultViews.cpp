#include "FormResultViews.h"

#include <QAbstractItemView>
#include <QScrollBar>

#include <algorithm>
#include <new>

#include "CommandProgress.h"
#include "Cp936.h"
#include "ResultModel.h"
#include "StatusBar.h"
#include "Text.h"

namespace quorvel {
namespace {
// About the display's refresh interval.
constexpr qint64 kMinIntervalMs = 30;
// The clock is read once per this many entries; an entry takes well under a
// microsecond.
constexpr unsigned kCheckEvery = 128;
// Lines between two reports of progress.
constexpr std::uint64_t kProgressEvery = std::uint64_t{1} << 18;
} // namespace

FormResultViews::FormResultViews(View meets, View fails, StatusBar* statusBar,
                                 CommandProgress* progress)
    : m_slots{Slot{meets}, Slot{fails}}, m_statusBar(statusBar), m_progress(progress),
      m_interval(kMinIntervalMs), m_nextProgress(kProgressEvery) {
    m_sincePublish.start();
}

void FormResultViews::clearBoth() {
    for (Slot& s : m_slots) {
        s.view.model->clear();
        // A new list starts at its left edge, its header in sight.
        s.view.view->horizontalScrollBar()->setValue(0);
        s.repaint = true;
    }
    m_sinceCheck = 0;
    m_nextProgress = kProgressEvery;
    m_interval = kMinIntervalMs;
    m_sincePublish.restart();
}

void FormResultViews::reserve(std::uint64_t entries, std::uint64_t bytes) {
    // Growing by doubling would copy each view's bytes again and again, and
    // hold old and new buffers at once. Only a hint: without the room the
    // views grow as they go.
    try {
        for (Slot& s : m_slots)
            s.view.model->reserve(entries, bytes);
    } catch (const std::bad_alloc&) {
    }
}

void FormResultViews::append(ResultView view, std::string_view entry, std::uint64_t line) {
    slot(view).view.model->append(entry, static_cast<std::uint32_t>(line));
    if (++m_sinceCheck != kCheckEvery)
        return;
    m_sinceCheck = 0;
    if (m_sincePublish.elapsed() >= m_interval)
        publish();
    // The progress counts lines.
    if (line + 1 >= m_nextProgress) {
        m_progress->update(line + 1);
        m_nextProgress = line + 1 + kProgressEvery;
    }
}

std::uint64_t FormResultViews::itemCount(ResultView view) const {
    return slot(view).view.model->entries().size();
}

void FormResultViews::setPanelText(int panel, const QString& text) {
    m_statusBar->setPanelText(panel, text);
    m_repaintStatusBar = true;
}

void FormResultViews::showCount(int panel, std::uint64_t count) {
    setPanelText(panel, fromCp936(TextFromInt(static_cast<std::int64_t>(count))));
}

void FormResultViews::finish() {
    publish();
}

void FormResultViews::publish() {
    QElapsedTimer cost;
    cost.start();
    for (Slot& s : m_slots) {
        if (s.view.model->publish()) {
            s.view.view->scrollToBottom();
            s.repaint = true;
        }
        if (s.repaint) {
            // Paints at once: the command does not return to the event loop.
            s.view.view->repaint();
            s.repaint = false;
        }
    }
    if (m_repaintStatusBar) {
        m_statusBar->repaint();
        m_repaintStatusBar = false;
    }
    // Should a repaint grow slow (a view of millions of rows), repaint less
    // often, so that painting never takes more than a third of the run.
    m_interval = std::max(kMinIntervalMs, 2 * cost.elapsed());
    m_sincePublish.restart();
}

} // namespace quorvel
