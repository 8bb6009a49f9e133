/*
 * Keeps the window's controls and the stored settings in step. Construction notes the controls'
 * initial texts as defaults, loads the stored values over them, and only then connects the signals
 * that store later changes. Menu choices and column widths are passed to m_settings at once,
 * whereas the lists wait for a pause in typing. flush() writes a waiting change while the controls
 * still exist, so it must be called before they go.
 */
#include "KeptSettings.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>

#include "ColumnSplitter.h"
#include "OptionsMenu.h"

namespace quorvel {
namespace {

// How long typing may pause before the lists are written.
constexpr int kTypingPauseMs = 300;

// Paired by index with m_controls.suffixes, so both must keep the same order.
constexpr std::array kSuffixLists = {KeptList::Two, KeptList::Three, KeptList::Four};

// Replaces an edit's text as an edit by the user would, so that Ctrl+Z
// brings the old text back.
void replaceText(QLineEdit* edit, const QString& text) {
    if (edit->text() == text)
        return;
    edit->selectAll();
    edit->insert(text);
    edit->setCursorPosition(0);
}

void replaceText(QPlainTextEdit* memo, const QString& text) {
    // Compared through memoText(), so that line ends have the same form on both sides; an equal
    // text adds no undo step.
    if (KeptSettings::memoText(*memo) == text)
        return;
    QTextCursor cursor(memo->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    memo->moveCursor(QTextCursor::Start);
}

} // namespace

KeptSettings::KeptSettings(const Controls& controls, QObject* parent)
    : QObject(parent), m_controls(controls), m_typing(std::make_unique<QTimer>()) {
    // Must come before load(), which may overwrite these texts; restoreDefaults() puts them back.
    for (std::size_t i = 0; i < m_defaultSuffixes.size(); ++i)
        m_defaultSuffixes[i] = m_controls.suffixes[i]->text();
    m_defaultDomains = memoText(*m_controls.domains);
    load();

    m_typing->setSingleShot(true);
    m_typing->setInterval(kTypingPauseMs);
    connect(m_typing.get(), &QTimer::timeout, this, &KeptSettings::saveLists);
    // Each change starts the single-shot timer again, so a burst of typing leads to one write.
    // Connected after load(), so that filling the edits does not count as typing.
    const auto typed = [this] {
        if (!m_restoring)
            m_typing->start();
    };
    for (QLineEdit* edit : m_controls.suffixes)
        connect(edit, &QLineEdit::textChanged, this, typed);
    connect(m_controls.domains, &QPlainTextEdit::textChanged, this, typed);

    connect(m_controls.menu, &OptionsMenu::optionsChanged, this,
            [this](const ListOptions& options) { m_settings.setOptions(options); });
    connect(m_controls.menu, &OptionsMenu::encodingChanged, this,
            [this](EncodingChoice encoding) { m_settings.setEncoding(encoding); });
    connect(m_controls.menu, &OptionsMenu::restoreDefaults, this, &KeptSettings::restoreDefaults);
    connect(m_controls.columns, &ColumnSplitter::widthsChanged, this,
            [this](const ColumnWidths& widths) { m_settings.setColumns(widths); });
}

// The controls may be gone by now: the window flushes before it goes.
KeptSettings::~KeptSettings() {
    // Does not save a waiting list change, because saveLists() would read the edits.
    m_settings.sync();
}

void KeptSettings::load() {
    m_controls.menu->setChoices(m_settings.options(), m_settings.encoding());
    // A list with no stored value leaves the control's own text in place.
    for (std::size_t i = 0; i < kSuffixLists.size(); ++i)
        if (const std::optional<QString> text = m_settings.list(kSuffixLists[i])) {
            m_controls.suffixes[i]->setText(*text);
            m_controls.suffixes[i]->setCursorPosition(0);
        }
    if (const std::optional<QString> text = m_settings.list(KeptList::Domains))
        m_controls.domains->setPlainText(*text);
    for (QFileDialog* dialog : {m_controls.open, m_controls.save, m_controls.report}) {
        const QString folder = m_settings.folder(folderOf(*dialog));
        // A folder that has since been removed is passed over, and the dialog keeps its directory.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            dialog->setDirectory(folder);
    }
    m_controls.columns->setWidths(m_settings.columns());
}

QString KeptSettings::memoText(const QPlainTextEdit& memo) {
    // Raw, so that a no-break space stays one; paragraphs are lines.
    QString text = memo.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void KeptSettings::saveLists() {
    for (std::size_t i = 0; i < kSuffixLists.size(); ++i)
        m_settings.setList(kSuffixLists[i], m_controls.suffixes[i]->text());
    m_settings.setList(KeptList::Domains, memoText(*m_controls.domains));
}

void KeptSettings::flush() {
    // An active timer means the latest typing is not yet stored; otherwise there is nothing to
    // collect from the edits.
    if (m_typing->isActive()) {
        m_typing->stop();
        saveLists();
    }
    m_settings.sync();
}

KeptFolder KeptSettings::folderOf(const QFileDialog& dialog) const {
    if (&dialog == m_controls.open)
        return KeptFolder::Open;
    // A dialog that is neither the open nor the report one counts as the save dialog.
    return &dialog == m_controls.report ? KeptFolder::Report : KeptFolder::Save;
}

void KeptSettings::dialogChose(const QFileDialog& dialog, const QString& path) {
    // Keeps the folder, not the file: /a/b.txt is stored as /a.
    m_settings.setFolder(folderOf(dialog), QFileInfo(path).absolutePath());
}

void KeptSettings::restoreDefaults() {
    // Replacing the texts emits textChanged, which would otherwise start the timer and store the
    // defaults as if typed.
    m_restoring = true;
    // A write still waiting from earlier typing would put lists back after the settings are
    // cleared.
    m_typing->stop();
    m_controls.menu->setChoices({}, EncodingChoice::Auto);
    for (std::size_t i = 0; i < m_defaultSuffixes.size(); ++i)
        replaceText(m_controls.suffixes[i], m_defaultSuffixes[i]);
    replaceText(m_controls.domains, m_defaultDomains);
    m_controls.columns->setWidths({});
    for (QFileDialog* dialog : {m_controls.open, m_controls.save, m_controls.report})
        dialog->setDirectory(QDir::currentPath());
    // Cleared after the controls are reset, so that whatever their signals stored on the way is
    // dropped too.
    m_settings.clear();
    m_settings.sync();
    m_restoring = false;
}

} // namespace quorvel
