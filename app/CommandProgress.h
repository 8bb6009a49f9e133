#pragma once
// The progress of a long import or command, in the status bar's progress
// bar. A command runs without returning to the event loop; while it shows
// its progress it lets the window paint and follow its size, but user input
// waits until the command has ended, so commands never overlap.

#include <QElapsedTimer>

#include <cstdint>

class QProgressBar;

namespace quorvel {

class CommandProgress {
public:
    /// Work that ends sooner shows no progress at all.
    static constexpr qint64 kShowAfterMs = 500;

    explicit CommandProgress(QProgressBar* bar) : m_bar(bar) {}

    /// Work of total units begins (0: its amount is unknown).
    void start(std::uint64_t total);
    /// The amount of work, once it is known after the start.
    void setTotal(std::uint64_t total) { m_total = total; }
    /// done units are done. Called every few hundred thousand lines: past
    /// kShowAfterMs it shows the bar and lets the window paint.
    void update(std::uint64_t done);
    /// The work has ended, however it ended: hides the bar.
    void finish();

private:
    QProgressBar* m_bar;
    QElapsedTimer m_clock;
    std::uint64_t m_total = 0;
};

} // namespace quorvel
