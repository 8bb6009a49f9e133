/*
 * Turns typed choices into key-value pairs of one QSettings store and back. The setters write
 * without checks; the checking is done on reading, since the stored values can be edited outside
 * the program. Each read first asks readable(), then narrows the stored variant through text(),
 * width() or flag(), and falls back to a default or to nothing when that fails. Writer and reader
 * of a key must therefore agree on the stored type as well as on the name.
 */
#include "Settings.h"

#include <QMetaType>
#include <QVariant>

#include <array>

namespace quorvel {
namespace {

// Wider than any screen: a width beyond it is nonsense, not a choice.
constexpr int kMaxColumnWidth = 16384;

// The part before the slash is the group. Renaming a key makes the value users have kept read as
// missing.
const QString kFoldWidth = QStringLiteral("options/foldWidth");
const QString kExtract = QStringLiteral("options/extract");
const QString kJoinDots = QStringLiteral("options/joinDots");
const QString kStrict = QStringLiteral("options/strict");
const QString kEncoding = QStringLiteral("options/encoding");
const QString kMeetsWidth = QStringLiteral("columns/meets");
const QString kSettingsWidth = QStringLiteral("columns/settings");

// The choices encoding() can recognise: one left out here would be stored by setEncoding() but
// read back as Auto.
constexpr std::array kEncodings = {EncodingChoice::Auto, EncodingChoice::Gbk, EncodingChoice::Utf8,
                                   EncodingChoice::Utf16, EncodingChoice::Mixed};

QString listKey(KeptList which) {
    switch (which) {
    case KeptList::Two:
        return QStringLiteral("lists/two");
    case KeptList::Three:
        return QStringLiteral("lists/three");
    case KeptList::Four:
        return QStringLiteral("lists/four");
    case KeptList::Domains:
        break;
    }
    return QStringLiteral("lists/domains");
}

QString folderKey(KeptFolder which) {
    switch (which) {
    case KeptFolder::Open:
        return QStringLiteral("folders/open");
    case KeptFolder::Save:
        return QStringLiteral("folders/save");
    case KeptFolder::Report:
        break;
    }
    return QStringLiteral("folders/report");
}

// Only a text is a text: an INI value with commas in it reads as a list.
std::optional<QString> text(const QVariant& value) {
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<int> width(const QVariant& value) {
    bool ok = false;
    // A missing or non-text value becomes an empty string, which toInt() refuses. "300" gives 300;
    // "0", "-5" and "16385" give nullopt.
    const int w = text(value).value_or(QString()).toInt(&ok);
    if (!ok || w <= 0 || w > kMaxColumnWidth)
        return std::nullopt;
    return w;
}

} // namespace

Settings::Settings() : m_store(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")) {}

bool Settings::readable() const {
    // A file that cannot be read, or is not a settings file, counts as none.
    return m_store.status() == QSettings::NoError;
}

// "true" or "false"; anything else is the default, off.
bool Settings::flag(const QString& key) const {
    if (!readable())
        return false;
    const QVariant value = m_store.value(key);
    // A flag set in this session can come back as the bool that setOptions() stored; after a
    // restart an INI file gives the text instead.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return text(value) == QStringLiteral("true");
}

ListOptions Settings::options() const {
    return {flag(kFoldWidth), flag(kExtract), flag(kJoinDots), flag(kStrict)};
}

void Settings::setOptions(const ListOptions& options) {
    m_store.setValue(kFoldWidth, options.foldWidth);
    m_store.setValue(kExtract, options.extract);
    m_store.setValue(kJoinDots, options.joinDots);
    m_store.setValue(kStrict, options.strict);
}

QString Settings::encodingName(EncodingChoice encoding) {
    switch (encoding) {
    case EncodingChoice::Auto:
        return QStringLiteral("auto");
    case EncodingChoice::Gbk:
        return QStringLiteral("gbk");
    case EncodingChoice::Utf8:
        return QStringLiteral("utf-8");
    case EncodingChoice::Utf16:
        return QStringLiteral("utf-16");
    case EncodingChoice::Mixed:
        break;
    }
    return QStringLiteral("mixed");
}

EncodingChoice Settings::encoding() const {
    if (!readable())
        return EncodingChoice::Auto;
    const std::optional<QString> name = text(m_store.value(kEncoding));
    // The match is exact, case included, and an absent name equals none of them, so both "UTF-8"
    // and a missing key give Auto.
    for (const EncodingChoice encoding : kEncodings)
        if (name == encodingName(encoding))
            return encoding;
    return EncodingChoice::Auto;
}

void Settings::setEncoding(EncodingChoice encoding) {
    m_store.setValue(kEncoding, encodingName(encoding));
}

std::optional<QString> Settings::list(KeptList which) const {
    if (!readable())
        return std::nullopt;
    // An empty list that was kept comes back as empty text, not nullopt, so a cleared field stays
    // distinct from one never stored.
    return text(m_store.value(listKey(which)));
}

void Settings::setList(KeptList which, const QString& text) {
    m_store.setValue(listKey(which), text);
}

QString Settings::folder(KeptFolder which) const {
    if (!readable())
        return {};
    return text(m_store.value(folderKey(which))).value_or(QString());
}

void Settings::setFolder(KeptFolder which, const QString& folder) {
    m_store.setValue(folderKey(which), folder);
}

ColumnWidths Settings::columns() const {
    ColumnWidths widths;
    if (!readable())
        return widths;
    // Each width falls back alone: a kept "300" beside "abc" gives 300 and 280.
    widths.meets = width(m_store.value(kMeetsWidth)).value_or(widths.meets);
    widths.settings = width(m_store.value(kSettingsWidth)).value_or(widths.settings);
    return widths;
}

void Settings::setColumns(const ColumnWidths& widths) {
    // Stored as text because width() accepts nothing else: a plain int could read back as the
    // default.
    m_store.setValue(kMeetsWidth, QString::number(widths.meets));
    m_store.setValue(kSettingsWidth, QString::number(widths.settings));
}

void Settings::clear() {
    m_store.clear();
}

void Settings::sync() {
    // QSettings also takes in changes that other processes made meanwhile.
    m_store.sync();
}

} // namespace quorvel
