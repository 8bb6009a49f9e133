#pragma once
// The 选项 button's menu: the four options of the rules, the encoding an
// import reads a list in, and 恢复默认设置. It holds the choices; the
// window keeps them in its settings and the commands read them.

#include <QMenu>

#include <array>

#include "ListOptions.h"

class QAction;
class QActionGroup;

namespace quorvel {

class OptionsMenu final : public QMenu {
    Q_OBJECT

public:
    explicit OptionsMenu(QWidget* parent = nullptr);

    [[nodiscard]] ListOptions options() const;
    [[nodiscard]] EncodingChoice encoding() const;
    /// Shows the choices without telling anyone of a change.
    void setChoices(const ListOptions& options, EncodingChoice encoding);

Q_SIGNALS:
    /// The user turned an option on or off.
    void optionsChanged(const ListOptions& options);
    /// The user chose another encoding.
    void encodingChanged(EncodingChoice encoding);
    /// 恢复默认设置.
    void restoreDefaults();

private:
    QAction* addOption(const char* name, const QString& text, const QString& tip);
    QAction* addEncoding(const char* name, const QString& text, EncodingChoice encoding,
                         const QString& tip);

    QAction* m_foldWidth = nullptr;
    QAction* m_extract = nullptr;
    QAction* m_joinDots = nullptr;
    QAction* m_strict = nullptr;
    QActionGroup* m_encodings = nullptr;
};

} // namespace quorvel
