#pragma once
// Every modal dialog of the window goes through here, so that tests can
// answer the file dialogs in advance and read the error boxes instead of
// waiting on them.

#include <QList>
#include <QMessageBox>
#include <QString>

#include <optional>

class QFileDialog;

namespace quorvel {

class DialogHook {
public:
    /// What a message box would have shown.
    struct Message {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };

    /// The next file dialog returns path at once, as if the user had chosen it.
    static void setNextFileName(const QString& path);
    /// The next file dialog is cancelled at once.
    static void setNextCancel();
    /// While scripted, message boxes are recorded instead of shown, and a
    /// file dialog without a prepared answer is cancelled and counted.
    /// Either way, prepared answers and recorded messages are forgotten.
    static void setScripted(bool scripted);
    /// The recorded message boxes, oldest first; forgets them.
    static QList<Message> takeMessages();
    /// File dialogs cancelled for want of an answer; resets the count.
    static int takeUnansweredDialogs();

    /// Shows dialog (or takes the prepared answer). Returns the chosen file,
    /// or false when the dialog was cancelled.
    static bool exec(QFileDialog& dialog, QString* path);
    static void exec(QMessageBox& box);

private:
    DialogHook() = delete;
};

} // namespace quorvel
