#include "DialogHook.h"

#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>

#include <deque>
#include <utility>

namespace quorvel {
namespace {

struct HookState {
    std::deque<std::optional<QString>> answers; // nullopt: cancel
    bool scripted = false;
    QList<DialogHook::Message> messages;
    int unanswered = 0;
};

HookState& state() {
    static HookState instance;
    return instance;
}

// A file dialog's name completer works on a folder model that loads in the
// background. When a load ends after the dialog has closed, the completer
// completes again and shows its popup for a field no longer on screen; that
// popup then takes the user's next click. So the completers are tied to their
// fields only while the dialog is up: detached, a completer hides its popup
// and starts no completion.
class CompleterTether {
public:
    explicit CompleterTether(QDialog& dialog) {
        for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
            if (QCompleter* completer = edit->completer()) {
                completer->setWidget(edit);
                m_completers.append(completer);
            }
    }
    ~CompleterTether() {
        for (QCompleter* completer : m_completers)
            completer->setWidget(nullptr);
    }
    CompleterTether(const CompleterTether&) = delete;
    CompleterTether& operator=(const CompleterTether&) = delete;

private:
    QList<QCompleter*> m_completers;
};

} // namespace

void DialogHook::setNextFileName(const QString& path) {
    state().answers.emplace_back(path);
}

void DialogHook::setNextCancel() {
    state().answers.emplace_back(std::nullopt);
}

void DialogHook::setScripted(bool scripted) {
    state() = HookState{{}, scripted, {}, 0};
}

QList<DialogHook::Message> DialogHook::takeMessages() {
    QList<Message> messages;
    messages.swap(state().messages);
    return messages;
}

int DialogHook::takeUnansweredDialogs() {
    return std::exchange(state().unanswered, 0);
}

bool DialogHook::exec(QFileDialog& dialog, QString* path) {
    HookState& s = state();
    if (!s.answers.empty()) {
        std::optional<QString> answer = std::move(s.answers.front());
        s.answers.pop_front();
        if (!answer)
            return false;
        *path = *answer;
        return true;
    }
    if (s.scripted) {
        ++s.unanswered;
        return false;
    }
    const CompleterTether tether(dialog);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    *path = files.first();
    return true;
}

void DialogHook::exec(QMessageBox& box) {
    HookState& s = state();
    if (s.scripted) {
        s.messages.append({box.windowTitle(), box.text(), box.icon(), box.standardButtons()});
        return;
    }
    box.exec();
}

} // namespace quorvel
