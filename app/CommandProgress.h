#pragma once
// The progress of a long import or command, in the status bar's progress
// bar. A command runs without returning to the event loop; while it shows
// its progress it lets the window paint and follow its size, but user input
// waits until the command has ended, so commands never overlap. Escape, or
// the 取消 button beside the bar, cancels it there (CommandCancel).

#include <QElapsedTimer>

#include <cstdint>

#include "CommandCancel.h"

class QAbstractButton;
class QProgressBar;

namespace quorvel {

class CommandProgress {
public:
    /// Work that ends sooner shows no progress at all.
    static constexpr qint64 kShowAfterMs = 500;

    /// cancel: the 取消 button shown beside the bar (none: no way to cancel).
    explicit CommandProgress(QProgressBar* bar, QAbstractButton* cancel = nullptr);

    /// Work of total units begins (0: its amount is unknown).
    void start(std::uint64_t total);
    /// The amount of work, once it is known after the start.
    void setTotal(std::uint64_t total) { m_total = total; }
    /// done units are done. Called every few hundred thousand lines: past
    /// kShowAfterMs it shows the bar and lets the window paint. Throws
    /// CommandCancelled when the user cancels the command.
    void update(std::uint64_t done);
    /// The work has ended, however it ended: hides the bar.
    void finish();

    /// For tests: the next commands are cancelled at their point-th progress
    /// point (counting from 1; 0: never), without waiting for the bar.
    static void cancelAtPoint(int point);
    /// For tests: how many progress points the last command passed.
    [[nodiscard]] static int pointsPassed();
    /// For tests of what happens while the bar shows, however fast the
    /// machine: the bar shows after ms instead of kShowAfterMs.
    static void showAfter(qint64 ms);

private:
    QProgressBar* m_bar;
    QAbstractButton* m_cancelButton;
    CommandCancel m_cancel;
    QElapsedTimer m_clock;
    std::uint64_t m_total = 0;
};

} // namespace quorvel
