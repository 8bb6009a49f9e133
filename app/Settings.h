#pragma once
// What the window keeps across restarts: the options, the suffix lists, the
// domain list, the dialogs' folders and the columns' widths. Stored through
// QSettings ("Quorvel"/"Quorvel": ~/.config/Quorvel/Quorvel.conf, the
// registry on Windows) as soon as they change. A value that is missing,
// unreadable or makes no sense reads as the window's default.

#include <QSettings>
#include <QString>

#include <optional>

#include "ListOptions.h"

namespace quorvel {

/// The three suffix fields and the domain list.
enum class KeptList { Two, Three, Four, Domains };
/// The file dialogs whose last folder is kept.
enum class KeptFolder { Open, Save, Report };

struct ColumnWidths {
    static constexpr int kDefaultMeets = 218;
    static constexpr int kDefaultSettings = 280;
    int meets = kDefaultMeets;       ///< ListView1
    int settings = kDefaultSettings; ///< the settings column; ListView2 takes the rest

    friend bool operator==(const ColumnWidths&, const ColumnWidths&) = default;
};

class Settings {
public:
    Settings();

    [[nodiscard]] ListOptions options() const;
    void setOptions(const ListOptions& options);
    [[nodiscard]] EncodingChoice encoding() const;
    void setEncoding(EncodingChoice encoding);
    /// nullopt: the window's default text.
    [[nodiscard]] std::optional<QString> list(KeptList which) const;
    void setList(KeptList which, const QString& text);
    /// Empty when none is kept.
    [[nodiscard]] QString folder(KeptFolder which) const;
    void setFolder(KeptFolder which, const QString& folder);
    [[nodiscard]] ColumnWidths columns() const;
    void setColumns(const ColumnWidths& widths);

    /// Forgets everything kept: the next start shows the defaults.
    void clear();
    /// Writes what changed now, rather than when the event loop gets to it.
    void sync();

    /// The names options/encoding is stored as, in EncodingChoice's order.
    [[nodiscard]] static QString encodingName(EncodingChoice encoding);

private:
    [[nodiscard]] bool readable() const;
    [[nodiscard]] bool flag(const QString& key) const;

    mutable QSettings m_store;
};

} // namespace quorvel
