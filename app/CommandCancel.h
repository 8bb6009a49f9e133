#pragma once
// A way out of a long command: Escape, or a click on the 取消 button beside
// the progress bar. The command runs on the GUI thread without returning to
// the event loop; at its progress points it lets events through, and while
// it runs every user input but these two is held back, to be delivered in
// order once the command has ended, so that no other command can start
// meanwhile.

#include <QObject>
#include <QPointer>

#include <exception>
#include <memory>
#include <utility>
#include <vector>

class QAbstractButton;
class QEvent;

namespace quorvel {

/// What a command throws, from a progress point, when the user cancels it.
/// Whoever ran the command puts back what it changed.
class CommandCancelled : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "cancelled"; }
};

class CommandCancel final : public QObject {
public:
    /// button: the 取消 button, shown only while a command shows progress.
    explicit CommandCancel(QAbstractButton* button);
    ~CommandCancel() override;

    /// A command starts: user input is held back from now on.
    void begin();
    /// At a progress point: lets the window paint and takes in user input;
    /// throws CommandCancelled if the user asked to cancel.
    void poll();
    /// The command has ended, however it ended: what input was held back is
    /// delivered once the event loop runs again.
    void end();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton* m_button;
    bool m_active = false;
    bool m_cancelled = false;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

} // namespace quorvel
