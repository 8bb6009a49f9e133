#include "DialogHook.h"

#include <QFileDialog>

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
