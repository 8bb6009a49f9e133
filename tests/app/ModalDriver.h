#pragma once
// Acts on the next modal dialog while the window waits in its exec(): for
// the tests that drive the real file dialogs. A dialog that the action
// leaves open is closed after a while, so that a broken test fails instead
// of hanging.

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
        if (modal && !m_acted) {
            m_acted = true;
            m_action(modal);
            return;
        }
        if (modal && m_deadline.elapsed() > 10000) {
            qWarning("closing a dialog that the test left open: %s",
                     qPrintable(modal->windowTitle()));
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        }
        if (!modal && m_acted)
            m_timer.stop();
    }

    std::function<void(QWidget*)> m_action;
    QTimer m_timer;
    QElapsedTimer m_deadline;
    bool m_acted = false;
};
