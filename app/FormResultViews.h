#pragma once
// The window's side of the commands: entries go into the two result views'
// models, and what the window shows of a command goes into the status bar.
//
// Entries reach a view in batches: while a command runs, the views are told
// of new entries, scrolled to the newest one and repainted at most about
// every 30 ms, so that a run of millions of lines takes seconds. The command
// still runs without returning to the event loop; user input waits. Every
// few hundred thousand entries the command's progress is told.

#include <QElapsedTimer>

#include <array>

#include "ResultViews.h"

class QAbstractItemView;

namespace quorvel {

class CommandProgress;
class ResultModel;
class StatusBar;

class FormResultViews final : public ResultViews {
public:
    struct View {
        ResultModel* model;
        QAbstractItemView* view;
    };

    FormResultViews(View meets, View fails, StatusBar* statusBar, CommandProgress* progress);

    void clearBoth() override;
    void reserve(std::uint64_t entries, std::uint64_t bytes) override;
    void append(ResultView view, std::string_view entry, std::uint64_t line) override;
    [[nodiscard]] std::uint64_t itemCount(ResultView view) const override;

    /// Replaces a status panel's whole text; painted with the views.
    void setPanelText(int panel, const QString& text);
    /// Shows a count in a status panel, as decimal digits.
    void showCount(int panel, std::uint64_t count);

    /// Shows every entry appended so far, each view scrolled to its newest.
    /// Called when a command ends, however it ends.
    void finish();

private:
    struct Slot {
        View view;
        bool repaint = false;
    };
    Slot& slot(ResultView view) { return m_slots[static_cast<std::size_t>(view)]; }
    [[nodiscard]] const Slot& slot(ResultView view) const {
        return m_slots[static_cast<std::size_t>(view)];
    }
    void publish();

    std::array<Slot, 2> m_slots;
    StatusBar* m_statusBar;
    CommandProgress* m_progress;
    bool m_repaintStatusBar = false;
    QElapsedTimer m_sincePublish;
    qint64 m_interval;
    unsigned m_sinceCheck = 0;    // appends since the clock was last read
    std::uint64_t m_nextProgress; // the line count at which progress is told next
};

} // namespace quorvel
