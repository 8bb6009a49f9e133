#pragma once
// Ties the window's controls to its Settings: at start the controls show what
// was kept, and every change the user makes is kept as it happens (typing
// a moment later, so that a long domain list is not written at every key).
// 恢复默认设置 puts back the controls' texts from before anything was
// applied, and forgets what was kept.

#include <QObject>
#include <QString>

#include <array>
#include <memory>

#include "Settings.h"

class QFileDialog;
class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace quorvel {

class ColumnSplitter;
class OptionsMenu;

class KeptSettings final : public QObject {
    Q_OBJECT

public:
    struct Controls {
        OptionsMenu* menu;
        std::array<QLineEdit*, 3> suffixes; ///< two, three and four letters
        QPlainTextEdit* domains;
        QFileDialog* open;
        QFileDialog* save;
        QFileDialog* report;
        ColumnSplitter* columns;
    };

    /// Takes the controls' present contents as the defaults, then shows
    /// what was kept.
    KeptSettings(const Controls& controls, QObject* parent = nullptr);
    ~KeptSettings() override;

    /// A file dialog returned path: its folder is offered the next time.
    void dialogChose(const QFileDialog& dialog, const QString& path);
    /// Writes what is still waiting. The window calls it before its
    /// controls go.
    void flush();
    /// Puts every kept control back to its default and forgets the settings.
    void restoreDefaults();

    /// The domain list's text as the user sees it, line separators included.
    [[nodiscard]] static QString memoText(const QPlainTextEdit& memo);

private:
    void load();
    void saveLists();
    [[nodiscard]] KeptFolder folderOf(const QFileDialog& dialog) const;

    Controls m_controls;
    Settings m_settings;
    std::array<QString, 3> m_defaultSuffixes;
    QString m_defaultDomains;
    std::unique_ptr<QTimer> m_typing;
    bool m_restoring = false;
};

} // namespace quorvel
