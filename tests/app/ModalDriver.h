#pragma once
// Acts on the next modal dialog while the window waits in its exec(): for
// the tests that drive the real file dialogs. The action is repeated a few
// times on a dialog that stays open, and a dialog still open after that is
// closed, so that a broken test fails instead of hanging.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <utility>

class ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> action) : m_action(std::move(action)) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
        m_deadline.start();
    }
    [[nodiscard]] bool acted() const { return m_acted; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // A file dialog still loading its folder may overwrite what was typed
        // into it; a dialog still open a while after the action gets it again.
        if (modal && (!m_acted || (m_sinceAction.elapsed() > 1500 && m_repeats < 4))) {
            if (m_acted)
                ++m_repeats;
            m_acted = true;
            m_sinceAction.start();
            m_action(modal);
            return;
        }
        if (modal && m_deadline.elapsed() > kGiveUp) {
            qWarning("closing a dialog that the test left open: %s",
                     qPrintable(modal->windowTitle()));
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
        if (!modal && m_acted)
            m_timer.stop();
    }

    // Long enough for a loaded machine; only a broken test waits this long.
    static constexpr qint64 kGiveUp = 60000;

    std::function<void(QWidget*)> m_action;
    QTimer m_timer;
    QElapsedTimer m_deadline;
    QElapsedTimer m_sinceAction;
    int m_repeats = 0;
    bool m_acted = false;
};
