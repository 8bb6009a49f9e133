// The window's 选项 menu, its kept settings and the panel-6 words of the
// commands, offscreen: one real TForm1 per test, in a settings folder of
// this test's own (XDG_CONFIG_HOME, set by CTest), emptied before each test.

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "CommandLine.h"
#include "DialogHook.h"
#include "Settings.h"
#include "TForm1.h"

using namespace quorvel;

namespace {

// Asks QSettings for the path instead of spelling it out, so the tests look at the file that this
// organisation and application name lead to. A new object is made on each call; no settings stay
// open through it.
QString settingsFile() {
    return QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).fileName();
}

// WriteOnly empties a file that exists, and without the Text flag line ends and zero bytes go to
// the disk as given. The file closes on return, so its contents are complete before a caller hands
// the path on. A failed check marks the test as failed but returns from this helper alone.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty. The waiting checks rely on this: they may start
// polling before the settings file exists and just see that the wanted text is not there yet.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A literal's bytes, zero bytes included.
template <std::size_t N> QByteArray bytesOf(const char (&text)[N]) {
    // The array's length counts the terminator that the compiler adds, hence N - 1: "a\0" has N =
    // 3 and gives two bytes. Building the QByteArray from the pointer alone would stop at the
    // first zero byte.
    return QByteArray(text, N - 1);
}

// What Edit1 must show when nothing usable is kept: eight suffixes with # between them. The tests
// compare the field's whole text with it, so a changed default in the window has to be changed
// here too.
const QString kDefaultTwo = QStringLiteral(".cn#.tv#.gs#.hk#.tw#.cc#.sg#.jp");

} // namespace

// Each test gets a window, a temporary folder and empty settings from init(), and drives the
// window by its object names: buttons, actions, fields and status panels. File dialogs are
// answered through DialogHook, where a test sets the answer before the click that needs it.
// Message boxes and unanswered dialogs are collected there, and cleanup() fails the test if any
// are left, so a test that expects one must take it itself.
class TestWindowOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void settingsFolderIsTheTestsOwn();
    void optionsButton();
    void optionsMenu();
    void settingsKeptAcrossRestarts();
    void restoreDefaults();
    // QtTest fills the rows of a test from the slot with the same name and _data at its end.
    // init() and cleanup() run around every row, so no row sees the window or settings of the row
    // before.
    void nonsenseSettings_data();
    void nonsenseSettings();
    void chosenEncoding_data();
    void chosenEncoding();
    void zeroByteNotice_data();
    void zeroByteNotice();
    void panel6AfterEachCommand();
    void emptyViewsAreNotExported_data();
    void emptyViewsAreNotExported();
    void suffixWithoutDot_data();
    void suffixWithoutDot();
    void columns();
    void scrollThumbAtTenMillion();
    void commandLine_data();
    void commandLine();
    void programAnswersWithoutDisplay_data();
    void programAnswersWithoutDisplay();
    void fileNamedLikeAnOption();
    void optionsMakeEntriesWithTheirStories();

private:
    // Looks the child up by object name and type; a name that exists on another kind of widget
    // counts as not found. It aborts the run instead of returning null, so callers use the result
    // unchecked. QVERIFY is no choice here, as it returns without a value.
    template <class T = QWidget> T* control(const char* name) const {
        T* widget = m_form->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s of the expected kind", name);
        return widget;
    }
    // Finds menu actions by object name, so the tests do not depend on their texts or places in
    // the menu. Calling trigger() on a checkable action flips it, as choosing it in the menu does.
    [[nodiscard]] QAction* action(const char* name) const {
        auto* found = m_form->findChild<QAction*>(QLatin1String(name));
        if (!found)
            qFatal("no action %s", name);
        return found;
    }
    void click(const char* button) const {
        QTest::mouseClick(control<QToolButton>(button), Qt::LeftButton);
    }
    // The text of a numbered status label. The tests compare texts and not numbers, so a count of
    // two is the string "2".
    [[nodiscard]] QString panel(int i) const {
        return control<QLabel>(qPrintable(QStringLiteral("StatusPanel%1").arg(i)))->text();
    }
    [[nodiscard]] QString path(const QString& name) const { return m_dir->filePath(name); }
    void import(const QByteArray& bytes);
    /// Closes the window and opens a new one, as a restart does.
    void restart();

    // The folder has to outlive the window that works in it, so cleanup() resets m_form first and
    // m_dir after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_form;
    // Numbers the import files so that two imports in one test never share a name. QtTest uses one
    // object for the whole run, so the count goes on from test to test and the first file of a
    // later test need not be import-1.txt.
    int m_imports = 0;
};

// Runs the user's way in: a file on the disk, the dialog's answer, then the button. The answer has
// to be set before the click, since the click is what asks for it; without it the dialog would
// count as unanswered in cleanup().
void TestWindowOptions::import(const QByteArray& bytes) {
    const QString file = path(QStringLiteral("import-%1.txt").arg(++m_imports));
    writeFile(file, bytes);
    DialogHook::setNextFileName(file);
    click("SpeedButton1");
}

// The new window is built before the old object is destroyed, because make_unique runs ahead of
// the assignment. What the new window is to find must therefore be stored by the time the old one
// has closed, not in its destructor.
void TestWindowOptions::restart() {
    m_form->close();
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestWindowOptions::initTestCase() {
    // A developer's own settings must never be read or changed here.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // When initTestCase() fails, QtTest runs none of the test functions, so init() never gets to
    // clear the settings of whoever started the program by hand.
    QVERIFY2(!config.isEmpty(), "run through CTest, which gives the test a settings folder");
}

void TestWindowOptions::init() {
    // The settings must be empty before the window is built, since it takes its start values from
    // them. The temporary object writes its cleared state when the statement ends, and the file is
    // removed after that, so it is not written anew.
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).clear();
    QFile::remove(settingsFile());
    DialogHook::setScripted(true);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// Everything is collected and torn down before the first check, because a failing QVERIFY2 returns
// at once and would leave the window, the folder and the scripted mode to the next test. value(0)
// gives a default message for an empty list, so the description can be built in either case.
void TestWindowOptions::cleanup() {
    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    const int unanswered = DialogHook::takeUnansweredDialogs();
    DialogHook::setScripted(false);
    m_form.reset();
    m_dir.reset();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
    QCOMPARE(unanswered, 0);
}

void TestWindowOptions::settingsFolderIsTheTestsOwn() {
    // The slash after the folder keeps a neighbour that merely begins with the same name from
    // matching: /tmp/cfg must not accept /tmp/cfg2/Quorvel.
    QVERIFY2(settingsFile().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + u'/'),
             qPrintable(settingsFile()));
    QVERIFY(settingsFile().endsWith(QStringLiteral("/Quorvel/Quorvel.conf")));
}

// The sixth button, right of 导出不符, like the five; the five stay where
// they were.
void TestWindowOptions::optionsButton() {
    auto* button = control<QToolButton>("SpeedButton6");
    QCOMPARE(button->text(), QStringLiteral("选项"));
    QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("Panel1"));
    // SpeedButton4 ends at 403 + 95 = 498, which leaves a gap of 3 before the new button at 501.
    QCOMPARE(button->geometry(), QRect(501, 10, 56, 31));
    QCOMPARE(control<QToolButton>("SpeedButton4")->geometry(), QRect(403, 10, 95, 31));
    QVERIFY(button->autoRaise());
    // Without focus of its own, the button does not take the focus from a field being edited when
    // it is clicked.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QVERIFY(!button->icon().pixmap(16, 16, QIcon::Normal).isNull());
    QVERIFY(!button->icon().pixmap(16, 16, QIcon::Disabled).isNull());
    QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
    // Whole at the window's smallest width.
    m_form->resize(m_form->minimumSize());
    QTRY_COMPARE(m_form->size(), m_form->minimumSize());
    // Both rectangles are in the panel's coordinates. QRect::right() is the last pixel inside, 501
    // + 56 - 1 = 556, so the strict comparison leaves at least one pixel free within the panel's
    // frame.
    QVERIFY2(button->geometry().right() < button->parentWidget()->contentsRect().right(),
             qPrintable(QDebug::toString(button->parentWidget()->contentsRect())));
}

void TestWindowOptions::optionsMenu() {
    QMenu* menu = control<QToolButton>("SpeedButton6")->menu();
    QVERIFY(menu);
    // Separators are written as "|" so that one comparison covers texts, order and grouping of all
    // thirteen entries.
    QStringList shown;
    for (const QAction* a : menu->actions())
        shown << (a->isSeparator() ? QStringLiteral("|") : a->text());
    QCOMPARE(
        shown,
        (QStringList{QStringLiteral("全角转半角"), QStringLiteral("从整行提取地址"),
                     QStringLiteral("合并连续的点"), QStringLiteral("严格检查格式"),
                     QStringLiteral("|"), QStringLiteral("导入编码："), QStringLiteral("自动"),
                     QStringLiteral("GBK"), QStringLiteral("UTF-8"), QStringLiteral("UTF-16"),
                     QStringLiteral("混合"), QStringLiteral("|"), QStringLiteral("恢复默认设置")}));
    // The four options must stay at the front of the menu, as they are reached by position here.
    for (int i = 0; i < 4; ++i)
        QVERIFY(menu->actions()[i]->isCheckable());

    // Off at start; each action turns its own option on.
    QCOMPARE(m_form->listOptions(), ListOptions{});
    QCOMPARE(m_form->encodingChoice(), EncodingChoice::Auto);
    action("ExtractAction")->trigger();
    action("StrictAction")->trigger();
    // ListOptions is filled by position: the second value belongs to ExtractAction and the fourth
    // to StrictAction. Triggering StrictAction again clears the fourth and leaves the second, so
    // the options are independent of each other.
    QCOMPARE(m_form->listOptions(), (ListOptions{false, true, false, true}));
    action("StrictAction")->trigger();
    QCOMPARE(m_form->listOptions(), (ListOptions{false, true, false, false}));

    // One encoding at a time.
    action("EncodingUtf16")->trigger();
    QCOMPARE(m_form->encodingChoice(), EncodingChoice::Utf16);
    action("EncodingMixed")->trigger();
    QCOMPARE(m_form->encodingChoice(), EncodingChoice::Mixed);
    QVERIFY(!action("EncodingUtf16")->isChecked());
    // The heading is an action like the others, and being disabled keeps it from being chosen as
    // an encoding.
    QVERIFY(!action("EncodingHeading")->isEnabled());
}

// What the user changes is on the disk as soon as the event loop has run,
// before any close, and a restart shows it.
void TestWindowOptions::settingsKeptAcrossRestarts() {
    action("FoldWidthAction")->trigger();
    action("JoinDotsAction")->trigger();
    action("EncodingGbk")->trigger();
    control<QLineEdit>("Edit1")->setText(QStringLiteral(".cn#.de"));
    // An emptied field must come back empty. The file check on lists/four cannot tell an empty
    // value from an absent key, since both read as an empty string; the check of Edit3 after the
    // restart can.
    control<QLineEdit>("Edit3")->setText(QString());
    // Non-ASCII letters, a no-break space and a final line end are all in the text, as each could
    // be changed on its way through the file or the editor.
    const QString domains = QStringLiteral("qq.com\n163.com\n网易.com\u00a0x\n");
    control<QPlainTextEdit>("Memo1")->setPlainText(domains);
    // The folder exists but a.txt does not, so the import fails. The folder is to be remembered
    // all the same, as the check of folders/open shows.
    QDir(m_dir->path()).mkdir(QStringLiteral("lists"));
    DialogHook::setNextFileName(path(QStringLiteral("lists/a.txt")));
    click("SpeedButton1");
    DialogHook::takeMessages(); // the file does not exist: its error is not this test's

    // The old window is still open here, so finding the key proves that the change was saved
    // without a close. The polling lets the event loop run in the meantime.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(settingsFile()).contains("domains"), 3000);
    {
        // Opened by file name and INI format, to look at the stored keys themselves. The values
        // are compared as text, so the words true, false and gbk are part of the format that kept
        // files rely on. The block closes this object before the restart.
        QSettings kept(settingsFile(), QSettings::IniFormat);
        QCOMPARE(kept.value(QStringLiteral("options/foldWidth")).toString(),
                 QStringLiteral("true"));
        QCOMPARE(kept.value(QStringLiteral("options/extract")).toString(), QStringLiteral("false"));
        QCOMPARE(kept.value(QStringLiteral("options/joinDots")).toString(), QStringLiteral("true"));
        QCOMPARE(kept.value(QStringLiteral("options/encoding")).toString(), QStringLiteral("gbk"));
        // The keys do not follow the numbers of the fields: lists/two holds Edit1 and lists/four
        // holds Edit3.
        QCOMPARE(kept.value(QStringLiteral("lists/two")).toString(), QStringLiteral(".cn#.de"));
        QCOMPARE(kept.value(QStringLiteral("lists/four")).toString(), QString());
        QCOMPARE(kept.value(QStringLiteral("lists/domains")).toString(), domains);
        QCOMPARE(kept.value(QStringLiteral("folders/open")).toString(), path("lists"));
    }

    restart();
    QCOMPARE(m_form->listOptions(), (ListOptions{true, false, true, false}));
    QCOMPARE(m_form->encodingChoice(), EncodingChoice::Gbk);
    QVERIFY(action("FoldWidthAction")->isChecked());
    QCOMPARE(control<QLineEdit>("Edit1")->text(), QStringLiteral(".cn#.de"));
    QCOMPARE(control<QLineEdit>("Edit3")->text(), QString());
    // toPlainText() turns no-break spaces into plain ones, which would hide whether U+00A0 was
    // kept. toRawText() leaves them alone but separates paragraphs with U+2029, so these are
    // turned back into line ends before the comparison.
    QCOMPARE(control<QPlainTextEdit>("Memo1")->document()->toRawText().replace(
                 QChar::ParagraphSeparator, u'\n'),
             domains);
    QCOMPARE(control<QFileDialog>("OpenDialog1")->directory().absolutePath(), path("lists"));
}

void TestWindowOptions::restoreDefaults() {
    // The settings are empty at this point, so the text in Memo1 is the default list. Reading it
    // here saves the test a copy of its own.
    const QString memo = control<QPlainTextEdit>("Memo1")->toPlainText();
    action("StrictAction")->trigger();
    action("EncodingUtf8")->trigger();
    control<QLineEdit>("Edit1")->setText(QStringLiteral(".de"));
    control<QPlainTextEdit>("Memo1")->setPlainText(QStringLiteral("x.com\n"));
    // Waits until the user's values are in the file, so that restoring has something kept to undo
    // and the later restart would show them if they survived.
    QTRY_VERIFY_WITH_TIMEOUT(readFile(settingsFile()).contains("x.com"), 3000);

    action("RestoreDefaultsAction")->trigger();
    QCOMPARE(m_form->listOptions(), ListOptions{});
    QCOMPARE(m_form->encodingChoice(), EncodingChoice::Auto);
    QCOMPARE(control<QLineEdit>("Edit1")->text(), kDefaultTwo);
    QCOMPARE(control<QPlainTextEdit>("Memo1")->toPlainText(), memo);
    // The user's list is one Ctrl+Z away.
    control<QPlainTextEdit>("Memo1")->undo();
    QCOMPARE(control<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("x.com\n"));
    // Brings the default list back after the undo; otherwise the restart below would rightly show
    // x.com.
    control<QPlainTextEdit>("Memo1")->redo();
    QTest::qWait(600); // the typing pause of the undo and redo
    // After restoring, the option reads as empty and not as "false", the word that an option left
    // off gets when settings are saved.
    QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value("options/strict").toString(),
             QString());

    restart();
    QCOMPARE(m_form->listOptions(), ListOptions{});
    QCOMPARE(control<QLineEdit>("Edit1")->text(), kDefaultTwo);
    QCOMPARE(control<QPlainTextEdit>("Memo1")->toPlainText(), memo);
}

void TestWindowOptions::nonsenseSettings_data() {
    QTest::addColumn<QByteArray>("file"); // null: the settings file is a folder
    // The file starts with a zero byte, so bytesOf is needed to get more than an empty array out
    // of the literal.
    QTest::newRow("binary") << bytesOf("\x00\xff\xfe[\x01\x02=\n\x80\x81[[[");
    // Each value fails in its own way. The unquoted commas make QSettings read a list and not a
    // string, 1 is not the word true, and 99999999999 is beyond the 2147483647 that a 32-bit int
    // can hold.
    QTest::newRow("values of the wrong kind")
        << QByteArray("[options]\nfoldWidth=banana\nextract=1\nstrict=\nencoding=latin-1\n"
                      "[lists]\ntwo=a, b, c\ndomains=@Variant(\\0\\0\\0\\x7f)\n"
                      "[columns]\nmeets=-5\nsettings=99999999999\n");
    QTest::newRow("unreadable: a folder") << QByteArray();
}

// Whatever is in the file, the window starts with its defaults, and goes on.
void TestWindowOptions::nonsenseSettings() {
    QFETCH(QByteArray, file);
    const QString memo = control<QPlainTextEdit>("Memo1")->toPlainText();
    // The window from init() goes first, so that nothing it still saves can land on top of the
    // file planted below. Its memo text was read before this as the expected default.
    m_form.reset();
    // init() has removed the settings file, and its folder may not exist yet; QFile does not
    // create folders when it opens a file for writing.
    QDir().mkpath(QFileInfo(settingsFile()).path());
    // The null array is the sign for the folder row. isNull() tells it from an empty file, which
    // isEmpty() would not. A folder in the file's place makes both reading and writing the
    // settings fail.
    if (file.isNull())
        QVERIFY(QDir().mkpath(settingsFile()));
    else
        writeFile(settingsFile(), file);
    // Runs on every way out, a failed check included. QFile::remove() in init() cannot delete a
    // folder, so one left behind would spoil the tests that follow. In the other rows the path is
    // a file, which this leaves for init() to remove.
    const auto removeFolder = qScopeGuard([] { QDir(settingsFile()).removeRecursively(); });

    m_form = std::make_unique<TForm1>();
    m_form->show();
    QCOMPARE(m_form->listOptions(), ListOptions{});
    QCOMPARE(m_form->encodingChoice(), EncodingChoice::Auto);
    QCOMPARE(control<QLineEdit>("Edit1")->text(), kDefaultTwo);
    QCOMPARE(control<QPlainTextEdit>("Memo1")->toPlainText(), memo);
    // The kept widths of -5 and 99999999999 must have no effect: these are the widths of a window
    // without settings, as columns() also expects them.
    QCOMPARE(control("ListView1")->width(), 218);
    QCOMPARE(control("Panel3")->width(), 280);

    // Changes go on being made, kept or not.
    action("StrictAction")->trigger();
    QVERIFY(m_form->listOptions().strict);
    import("a@b.com\n");
    QCOMPARE(panel(1), QStringLiteral("1"));
}

void TestWindowOptions::chosenEncoding_data() {
    QTest::addColumn<QString>("choice"); // the encoding action
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("first"); // the first entry 校正分离 shows

    // A UTF-8 list with one GBK line in it, as lists concatenated are.
    const QByteArray mixed("\xe5\xbc\xa0\xe4\xb8\x89@qq.com\n\xd5\xc5\xc8\xfd@163.com\n"
                           "\xe6\x9d\x8e\xe5\x9b\x9b@qq.com\nb@x.com\n");
    QTest::newRow("自动: mixed") << "EncodingAuto" << mixed
                                 << QStringLiteral("共导入电邮：4（UTF-8，其中1行按GBK转换）")
                                 << QStringLiteral("张三@qq.com");
    QTest::newRow("混合") << "EncodingMixed" << mixed
                          << QStringLiteral("共导入电邮：4（UTF-8，其中1行按GBK转换）")
                          << QStringLiteral("张三@qq.com");
    // The chosen encoding is obeyed even where it does not fit. The six UTF-8 bytes of the first
    // name are read as three GBK pairs, e5bc a0e4 b889, instead of two groups of three, and the
    // summary counts no conversion.
    QTest::newRow("GBK: mojibake, as asked")
        << "EncodingGbk" << mixed << QStringLiteral("共导入电邮：4")
        << QStringLiteral("寮犱笁@qq.com");
    // Nine characters in 18 bytes, low byte first. The zero bytes are halves of characters here,
    // so the expected summary has no notice about them.
    QTest::newRow("UTF-16 without a mark is little-endian")
        << "EncodingUtf16" << bytesOf("a\0@\0q\0q\0.\0c\0o\0m\0\n\0")
        << QStringLiteral("共导入电邮：1（UTF-16）") << QStringLiteral("a@qq.com");
    QTest::newRow("UTF-16 with a big-endian mark")
        << "EncodingUtf16" << bytesOf("\xfe\xff\0a\0@\0q\0q\0.\0c\0o\0m\0\n")
        << QStringLiteral("共导入电邮：1（UTF-16）") << QStringLiteral("a@qq.com");
}

void TestWindowOptions::chosenEncoding() {
    QFETCH(QString, choice);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, summary);
    QFETCH(QString, first);
    // The encoding has to be chosen before the import, since the summary already tells how the
    // bytes were read.
    action(qPrintable(choice))->trigger();
    import(bytes);
    QCOMPARE(panel(6), summary);
    click("SpeedButton2");
    QCOMPARE(control<QAbstractItemView>("ListView1")->model()->index(0, 0).data().toString(),
             first);
}

void TestWindowOptions::zeroByteNotice_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("summary");
    QTest::newRow("after line 2") << bytesOf("a@b.com\nc@d.com\n\0e@f.com\n")
                                  << QStringLiteral(
                                         "共导入电邮：2（第3行含零字节，其后内容未导入）");
    // What stands before the zero byte counts as a line: c@d is the second entry. The count is 2
    // as in the row above, but the line named is 2.
    QTest::newRow("inside line 2")
        << bytesOf("a@b.com\nc@d\0.com\ne@f.com\n")
        << QStringLiteral("共导入电邮：2（第2行含零字节，其后内容未导入）");
    // The literal is split after \x7f because a hex escape takes in all hex digits that follow,
    // and the E of ELF is one. The bytes ahead of the first zero make the one imported line.
    QTest::newRow("a binary file")
        << bytesOf("\x7f"
                   "ELF\x02\x01\x01\0\0\0\0junk\n")
        << QStringLiteral("共导入电邮：1（第1行含零字节，其后内容未导入）");
    QTest::newRow("none") << QByteArray("a@b.com\n") << QStringLiteral("共导入电邮：1");
}

// The notice stays through the commands: it is part of what the import said.
void TestWindowOptions::zeroByteNotice() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, summary);
    import(bytes);
    QCOMPARE(panel(6), summary);
    click("SpeedButton2");
    QCOMPARE(panel(6), summary);
}

// After an export or a dedupe, the next command's views are not those: panel
// 6 says what the import said again.
void TestWindowOptions::panel6AfterEachCommand() {
    import("a@b.com\na@b.com\nabc@x\n");
    const QString summary = QStringLiteral("共导入电邮：3");
    click("SpeedButton2");
    QCOMPARE(panel(6), summary);
    DialogHook::setNextFileName(path(QStringLiteral("out.txt")));
    click("SpeedButton3");
    QCOMPARE(panel(6), QStringLiteral("已导出 2 条"));
    click("SpeedButton5");
    QCOMPARE(panel(6), summary);
    m_form->removeDuplicates(ResultView::Fails);
    QCOMPARE(panel(6), QStringLiteral("已去除重复：1"));
    click("SpeedButton2");
    QCOMPARE(panel(6), summary);
}

void TestWindowOptions::emptyViewsAreNotExported_data() {
    QTest::addColumn<QByteArray>("list"); // 筛选主流 puts it all in one view
    QTest::addColumn<QString>("how");
    QTest::newRow("导出符合") << QByteArray("abc@x\n") << "SpeedButton3";
    QTest::newRow("导出不符") << QByteArray("a@qq.com\n") << "SpeedButton4";
    QTest::newRow("导出报告") << QByteArray("abc@x\n") << "report";
}

// No dialog (a scripted dialog without an answer would count), no file.
void TestWindowOptions::emptyViewsAreNotExported() {
    QFETCH(QByteArray, list);
    QFETCH(QString, how);
    import(list);
    // Import alone does not sort the entries into the views. This step does, and gives the view
    // about to be exported its zero rows.
    click("SpeedButton5");
    if (how == QLatin1String("report"))
        m_form->exportReport(ResultView::Meets);
    else
        click(qPrintable(how));
    QCOMPARE(panel(6), QStringLiteral("没有可导出的邮址"));
    QCOMPARE(DialogHook::takeUnansweredDialogs(), 0);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 1); // the imported list
}

void TestWindowOptions::suffixWithoutDot_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warned"); // empty: no warning
    QTest::newRow("default") << kDefaultTwo << QString();
    QTest::newRow("one bare") << QStringLiteral(".cn#tv#.hk") << QStringLiteral("tv");
    QTest::newRow("two bare") << QStringLiteral("cn#tv") << QStringLiteral("cn、tv");
    // Splitting at # gives one suffix and three empty pieces. Empty pieces are no suffixes, so
    // they must not be reported as lacking a dot.
    QTest::newRow("empty entries") << QStringLiteral("#.cn##") << QString();
}

void TestWindowOptions::suffixWithoutDot() {
    QFETCH(QString, text);
    QFETCH(QString, warned);
    // All three fields follow the same rule, so each row is tried on each of them.
    for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
        auto* edit = control<QLineEdit>(name);
        edit->setText(text);
        QCOMPARE(edit->text(), text); // taken as typed
        // The check leaves the wording of the warning open: it has to end with the bare suffixes,
        // joined by 、, and to name the dot. No expected list contains a dot, so that one comes
        // from the sentence itself.
        if (warned.isEmpty())
            QCOMPARE(edit->toolTip(), QString());
        else
            QVERIFY2(edit->toolTip().endsWith(warned) && edit->toolTip().contains(u'.'),
                     qPrintable(edit->toolTip()));
    }
}

// The columns' widths: the defaults, kept, and made to fit.
void TestWindowOptions::columns() {
    QWidget* meets = control("ListView1");
    QWidget* settings = control("Panel3");
    QWidget* fails = control("ListView2");
    // The columns fill the window without gaps: 2 + 218 = 220, 220 + 280 = 500, 500 + 87 = 587,
    // and a margin of 2 makes the width of 589.
    QCOMPARE(meets->geometry(), QRect(2, 2, 218, 399));
    QCOMPARE(settings->geometry(), QRect(220, 2, 280, 399));
    QCOMPARE(fails->geometry(), QRect(500, 2, 87, 399));
    // The handles lie over the boundaries.
    QCOMPARE(control("ColumnHandle1")->geometry().center().x() + 1, 220);
    QCOMPARE(control("ColumnHandle2")->geometry().center().x() + 1, 500);

    // Dragged: ListView1 narrower, the settings column wider.
    QWidget* first = control("ColumnHandle1");
    // Positions are relative to the handle, so going from 3 to 3 - 60 is a drag of 60 to the left.
    // ListView1 goes from 218 to 158 and the fails view from 87 to 147, while the settings column
    // moves without changing its width.
    QTest::mousePress(first, Qt::LeftButton, {}, QPoint(3, 100));
    QTest::mouseMove(first, QPoint(3 - 60, 100));
    QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(3 - 60, 100));
    QCOMPARE(meets->width(), 158);
    QCOMPARE(fails->width(), 147);
    QWidget* second = control("ColumnHandle2");
    // The second handle shares width between its two neighbours: the settings column goes from 280
    // to 320 and the fails view from 147 to 107.
    QTest::mousePress(second, Qt::LeftButton, {}, QPoint(3, 100));
    QTest::mouseMove(second, QPoint(3 + 40, 100));
    QTest::mouseRelease(second, Qt::LeftButton, {}, QPoint(3 + 40, 100));
    QCOMPARE(settings->width(), 320);
    QCOMPARE(fails->width(), 107);
    // The suffix fields follow the settings column.
    QCOMPARE(control("Edit1")->width(), 185 + 40);

    // A drag never takes the fails view below its strip.
    QTest::mousePress(second, Qt::LeftButton, {}, QPoint(3, 100));
    QTest::mouseMove(second, QPoint(3 + 400, 100));
    QTest::mouseRelease(second, Qt::LeftButton, {}, QPoint(3 + 400, 100));
    // The drag asks for 400 but gets 107 - 58 = 49, which is all the fails view can give.
    QCOMPARE(fails->width(), 58);

    QTRY_VERIFY_WITH_TIMEOUT(readFile(settingsFile()).contains("columns"), 3000);
    const int keptSettings = settings->width();
    restart();
    QCOMPARE(control("ListView1")->width(), 158);
    QCOMPARE(control("Panel3")->width(), keptSettings);
    QCOMPARE(control("ListView2")->width(), 58);

    // Kept widths wider than the window widen it at the next start; a
    // narrower window takes from ListView1 first and gives it back.
    {
        // Changes the file behind the open window's back, standing in for widths kept from a
        // larger one. The block ends before the restart, so the values are written by the time the
        // new window reads them.
        QSettings kept(settingsFile(), QSettings::IniFormat);
        kept.setValue(QStringLiteral("columns/meets"), QStringLiteral("300"));
        kept.setValue(QStringLiteral("columns/settings"), QStringLiteral("400"));
    }
    restart();
    // The margins and the 58 of the fails view are added to the two kept widths, which makes 762.
    QCOMPARE(m_form->width(), 2 + 300 + 400 + 58 + 2);
    QCOMPARE(control("ListView1")->width(), 300);
    QCOMPARE(control("Panel3")->width(), 400);
    // 700 is 62 less than 762. ListView1 bears all of it, and the fails view keeps its 58.
    m_form->resize(700, m_form->height());
    QTRY_COMPARE(control("ListView1")->width(), 300 - 62);
    QCOMPARE(control("ListView2")->width(), 58);
    // The narrowed width was not taken as the user's new choice: with room again, ListView1
    // returns to 300 and not beyond.
    m_form->resize(900, m_form->height());
    QTRY_COMPARE(control("ListView1")->width(), 300);

    action("RestoreDefaultsAction")->trigger();
    QCOMPARE(control("ListView1")->geometry().topLeft(), QPoint(2, 2));
    QCOMPARE(control("ListView1")->width(), 218);
    QCOMPARE(control("Panel3")->width(), 280);
    // Restoring brings back the column widths but leaves the window 900 wide. At its first size
    // again, every part must be where it was at the start, the suffix field and its label
    // included.
    m_form->resize(589, 473);
    QTRY_COMPARE(m_form->size(), QSize(589, 473));
    QCOMPARE(control("ListView1")->geometry(), QRect(2, 2, 218, 399));
    QCOMPARE(control("Panel3")->geometry(), QRect(220, 2, 280, 399));
    QCOMPARE(control("Edit1")->geometry(), QRect(80, 39, 185, 23));
    QCOMPARE(control("Label2")->geometry(), QRect(103, 14, 72, 15));
}

// A thumb a user can see and grab, at a range of ten million rows.
void TestWindowOptions::scrollThumbAtTenMillion() {
    for (const char* name : {"ListView1", "ListView2"}) {
        QScrollBar* bar = control<QAbstractItemView>(name)->verticalScrollBar();
        // The option is filled in by hand, so the style computes the thumb without ten million
        // rows being made. In proportion, a page of 24 on a track of 380 would get about a
        // thousandth of a pixel, so the height has to come from a minimum set by the style.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.subControls = QStyle::SC_All;
        option.minimum = 0;
        option.maximum = 10'000'000;
        option.pageStep = 24;
        option.singleStep = 1;
        option.sliderPosition = option.sliderValue = 5'000'000;
        option.rect = QRect(0, 0, bar->sizeHint().width(), 380);
        const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                         QStyle::SC_ScrollBarSlider, bar);
        QVERIFY2(thumb.height() >= 24, qPrintable(QDebug::toString(thumb)));
    }
}

void TestWindowOptions::commandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action"); // CommandLine::Action
    QTest::addColumn<QString>("file");
    // The actions travel through the table as ints, which QFETCH and QCOMPARE handle without the
    // enum being registered as a meta type.
    const int run = int(CommandLine::Action::Run), help = int(CommandLine::Action::Help),
              version = int(CommandLine::Action::Version), error = int(CommandLine::Action::Error);
    QTest::newRow("nothing") << QStringList{} << run << QString();
    QTest::newRow("a file") << QStringList{"list.txt"} << run << "list.txt";
    QTest::newRow("--help") << QStringList{"--help"} << help << QString();
    QTest::newRow("-h") << QStringList{"-h"} << help << QString();
    QTest::newRow("--version") << QStringList{"--version"} << version << QString();
    // Help wins wherever it stands, over a file as well as over an unknown option, and the file is
    // then not reported.
    QTest::newRow("help after a file") << QStringList{"a.txt", "--help"} << help << QString();
    QTest::newRow("unknown") << QStringList{"--bogus"} << error << QString();
    QTest::newRow("unknown and help") << QStringList{"--bogus", "--help"} << help << QString();
    // After -- an argument is a file name whatever it starts with. A single dash is one even
    // without it.
    QTest::newRow("-- --help") << QStringList{"--", "--help"} << run << "--help";
    QTest::newRow("-- -") << QStringList{"--", "-x"} << run << "-x";
    QTest::newRow("- is a name") << QStringList{"-"} << run << "-";
    QTest::newRow("two files") << QStringList{"a.txt", "b.txt"} << error << QString();
}

void TestWindowOptions::commandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, file);
    // The parser gets the arguments without the program's name, unlike importAtStart(), whose list
    // begins with it.
    std::vector<std::string> args;
    for (const QString& a : arguments)
        args.push_back(a.toStdString());
    const CommandLine line = ParseCommandLine(args);
    QCOMPARE(int(line.action), action);
    QCOMPARE(QString::fromStdString(line.file), file);
    // A message must be there exactly when the action is Error, so both an error without words and
    // words without an error fail.
    QCOMPARE(line.message.empty(), action != int(CommandLine::Action::Error));
}

void TestWindowOptions::programAnswersWithoutDisplay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("display");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // the start of standard output
    QTest::addColumn<QString>("err"); // the start of standard error
    QTest::newRow("--help") << QStringList{"--help"} << false << 0
                            << QStringLiteral("Usage: quorvel [FILE]\n") << QString();
    QTest::newRow("--version") << QStringList{"--version"} << false << 0
                               << QStringLiteral("quorvel ") << QString();
    QTest::newRow("unknown option") << QStringList{"--bogus"} << true << 2 << QString()
                                    << QStringLiteral("quorvel: unknown option '--bogus'\n"
                                                      "Try 'quorvel --help'.\n");
}

// The program itself: what it prints, how it exits, and that no window
// opens (a window would keep it running until the timeout).
void TestWindowOptions::programAnswersWithoutDisplay() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, display);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Taken out of a copy of the environment, which only the child process gets. With no display
    // and no platform named, a program that set up its window system before answering would not
    // get as far as a normal exit.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (display)
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUORVEL_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    // The start is enough, as the text after it may change: the version number follows "quorvel ",
    // and more help follows the usage line.
    QVERIFY2(QString::fromUtf8(program.readAllStandardOutput()).startsWith(out), qPrintable(out));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    // Where no error text is expected, standard error must be empty. Otherwise the text has to be
    // its end, so output printed ahead of it is let through.
    QVERIFY2(err.isEmpty() ? errors.isEmpty() : errors.endsWith(err), qPrintable(errors));
}

// quorvel -- --help imports the file called --help.
void TestWindowOptions::fileNamedLikeAnOption() {
    writeFile(path(QStringLiteral("--help")), "a@b.com\nc@d.com\n");
    const QString before = QDir::currentPath();
    // The argument is a bare name, so it is found through the current folder. The guard puts the
    // old one back on every way out, before cleanup() deletes the temporary folder.
    QDir::setCurrent(m_dir->path());
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    m_form->importAtStart(
        {QStringLiteral("quorvel"), QStringLiteral("--"), QStringLiteral("--help")});
    QTRY_COMPARE(panel(1), QStringLiteral("2"));
    m_form->importAtStart({QStringLiteral("quorvel"), QStringLiteral("--help")});
    // Gives anything that importAtStart() left to the event loop the time to run before the
    // messages are counted.
    QTest::qWait(50);
    QCOMPARE(DialogHook::takeMessages().size(), 0);
}

// The four options feed 校正分离 and 筛选主流: a line gives several
// entries, each telling its line's story in the new words, and 去除重复项
// works over entries. All off, the views are as they always were.
void TestWindowOptions::optionsMakeEntriesWithTheirStories() {
    // Reads the rows in the order the view shows them, so the comparisons below check order and
    // duplicates as well as contents.
    const auto entries = [this](const char* view) {
        const QAbstractItemModel* model = control<QAbstractItemView>(view)->model();
        QStringList shown;
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->index(row, 0).data().toString();
        return shown;
    };
    // The tooltip holds the entry, the original line and then either the repairs made or the
    // reason for failing, each on a line of its own.
    const auto tip = [this](const char* view, int row) {
        return control<QAbstractItemView>(view)
            ->model()
            ->index(row, 0)
            .data(Qt::ToolTipRole)
            .toString();
    };
    import(QByteArray("张三 <zhangsan＠qq.com\na@qq.com;b@163.com;a@qq.com\n@tom.com\n"));
    // The first line has the full-width ＠ but no plain @, so with the options off it is all taken
    // as a domain and gets an @ in front. The other two pass unchanged, and nothing fails.
    const QStringList before{QStringLiteral("@张三 <zhangsan＠qq.com"),
                             QStringLiteral("a@qq.com;b@163.com;a@qq.com"),
                             QStringLiteral("@tom.com")};
    click("SpeedButton2");
    QCOMPARE(entries("ListView1"), before);
    QCOMPARE(entries("ListView2"), QStringList{});

    for (const char* option :
         {"FoldWidthAction", "ExtractAction", "JoinDotsAction", "StrictAction"})
        action(option)->trigger();
    // No new import is needed: the options take effect when the command runs, on the lines as they
    // were imported.
    click("SpeedButton2");
    QCOMPARE(entries("ListView1"),
             (QStringList{QStringLiteral("zhangsan@qq.com"), QStringLiteral("a@qq.com"),
                          QStringLiteral("b@163.com"), QStringLiteral("a@qq.com")}));
    // Checked strictly, the third line has nothing before its @, so it moves to the fails view.
    // The count in panel 3 is of entries, 1 + 3, and not of lines.
    QCOMPARE(entries("ListView2"), QStringList{QStringLiteral("@tom.com")});
    QCOMPARE(panel(3), QStringLiteral("4"));
    // This line needed two repairs, and they are named in order: the ＠ made plain first, then the
    // address taken out of the text around it.
    QCOMPARE(tip("ListView1", 0), QStringLiteral("zhangsan@qq.com\n原始：张三 <zhangsan＠qq.com\n"
                                                 "修复：全角转半角、从整行提取"));
    QCOMPARE(tip("ListView1", 2),
             QStringLiteral("b@163.com\n原始：a@qq.com;b@163.com;a@qq.com\n修复：从整行提取"));
    QCOMPARE(tip("ListView2", 0), QStringLiteral("@tom.com\n原始：@tom.com\n原因：用户名为空"));

    // 去除重复项 over the entries of one line.
    auto* menu = m_form->findChild<QMenu*>(QStringLiteral("ListView1Menu"));
    QVERIFY(menu);
    // The action is found by its text, so the loop does nothing if the text changes; the
    // comparison after it would then fail on the duplicate still there.
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("去除重复项"))
            a->trigger();
    QCOMPARE(entries("ListView1"),
             (QStringList{QStringLiteral("zhangsan@qq.com"), QStringLiteral("a@qq.com"),
                          QStringLiteral("b@163.com")}));
    QCOMPARE(tip("ListView1", 2),
             QStringLiteral("b@163.com\n原始：a@qq.com;b@163.com;a@qq.com\n修复：从整行提取"));

    // 筛选主流 with the same options, then all off again.
    click("SpeedButton5");
    QCOMPARE(entries("ListView2"), QStringList{QStringLiteral("@tom.com")});
    QCOMPARE(tip("ListView2", 0), QStringLiteral("@tom.com\n原始：@tom.com\n原因：用户名为空"));
    for (const char* option :
         {"FoldWidthAction", "ExtractAction", "JoinDotsAction", "StrictAction"})
        action(option)->trigger();
    // Every action has been triggered twice and is off again. The same views as at first show that
    // the earlier runs did not alter the imported lines.
    click("SpeedButton2");
    QCOMPARE(entries("ListView1"), before);
    QCOMPARE(tip("ListView1", 0),
             QStringLiteral("@张三 <zhangsan＠qq.com\n原始：张三 <zhangsan＠qq.com\n"
                            "修复：没有\"@\"，整行作为域名"));
}

QTEST_MAIN(TestWindowOptions)
#include "TestWindowOptions.moc"
