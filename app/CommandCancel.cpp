#include "CommandCancel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QWindow>

namespace quorvel {
namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

CommandCancel::CommandCancel(QAbstractButton* button) : m_button(button) {}

CommandCancel::~CommandCancel() {
    if (m_active)
        QCoreApplication::instance()->removeEventFilter(this);
}

void CommandCancel::begin() {
    m_cancelled = false;
    if (!m_active) {
        QCoreApplication::instance()->installEventFilter(this);
        m_active = true;
    }
}

void CommandCancel::poll() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (m_cancelled) {
        m_cancelled = false;
        throw CommandCancelled();
    }
}

void CommandCancel::end() {
    if (m_active) {
        QCoreApplication::instance()->removeEventFilter(this);
        m_active = false;
    }
    m_cancelled = false;
    // Posted, not sent: a click held back may start a command, which must
    // wait until this one has returned to the event loop, as it always did.
    for (auto& [to, event] : m_held)
        if (to)
            QCoreApplication::postEvent(to, event.release());
    m_held.clear();
}

bool CommandCancel::eventFilter(QObject* watched, QEvent* event) {
    if (!m_active)
        return false;
    // A key that is a shortcut goes to its action, before and instead of
    // the window: the action is triggered once the command has ended.
    if (event->type() == QEvent::Shortcut) {
        if (static_cast<QShortcutEvent*>(event)->key() == QKeySequence(Qt::Key_Escape))
            m_cancelled = true;
        else
            m_held.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
        return true;
    }
    // Input comes to a window first, and from there to its widgets; it is
    // held back there, whole.
    if (!watched->isWindowType() || !IsUserInput(event->type()))
        return false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            if (event->type() == QEvent::KeyPress)
                m_cancelled = true;
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
        event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_button && m_button->isVisible() &&
            m_button->rect().contains(m_button->mapFromGlobal(mouse->globalPosition().toPoint()))) {
            if (event->type() != QEvent::MouseButtonRelease)
                m_cancelled = true;
            return true;
        }
    }
    m_held.emplace_back(watched, std::unique_ptr<QEvent>(event->clone()));
    return true;
}

} // namespace quorvel
