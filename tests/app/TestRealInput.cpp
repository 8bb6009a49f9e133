// The window on a real X server, driven by real input: xdotool moves the
// pointer and types through the X server, so popups, focus and the window
// manager take part as they do for a user. Run by run-on-x.sh.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "DialogHook.h"
#include "TForm1.h"

using namespace quorvel;

namespace {

// How long, at most, a test waits for what a loaded machine is slow to give;
// it goes on as soon as it has it.
constexpr int kPatience = 30000;

// Runs xdotool and waits for it; the X server queues what it sends until the
// window reads it.
void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    QVERIFY2(process.waitForFinished(20000), "xdotool did not finish");
    QVERIFY2(process.exitCode() == 0, qPrintable(process.readAllStandardError()));
}

// A user's steps that must run while the window sits in a dialog's own event
// loop: xdotool in the background, one command line after another.
void xdotoolScript(const QStringList& commands) {
    QStringList lines;
    for (const QString& command : commands)
        lines << QStringLiteral("xdotool ") + command;
    QVERIFY(QProcess::startDetached(QStringLiteral("sh"),
                                    {QStringLiteral("-c"), lines.join(QStringLiteral(" && "))}));
}

QStringList clickOn(const QWidget* widget) {
    const QPoint point = widget->mapToGlobal(widget->rect().center());
    return {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
            QStringLiteral("click"), QStringLiteral("1")};
}

// Every window of the program that is on screen, but the main window.
QStringList strayWindows(const QWidget* form) {
    QStringList stray;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget != form && widget->isVisible())
            stray << QString::fromLatin1(widget->metaObject()->className()) + u' ' +
                         widget->objectName();
    return stray;
}

// Records the folders that a file dialog of form has loaded: a dialog closed
// while its folder still loads may bring up a popup later.
class FolderLoads {
public:
    FolderLoads(const QWidget* form, const char* dialog)
        : m_spy(folderModel(form, dialog), &QFileSystemModel::directoryLoaded) {}
    [[nodiscard]] bool isValid() const { return m_spy.isValid(); }
    [[nodiscard]] bool loaded(const QString& folder) const {
        const QString wanted = QFileInfo(folder).canonicalFilePath();
        for (const QList<QVariant>& call : m_spy)
            if (QFileInfo(call.value(0).toString()).canonicalFilePath() == wanted)
                return true;
        return false;
    }

private:
    static QFileSystemModel* folderModel(const QWidget* form, const char* dialog) {
        auto* d = form->findChild<QFileDialog*>(QString::fromLatin1(dialog));
        return d ? d->findChild<QFileSystemModel*>() : nullptr;
    }
    QSignalSpy m_spy;
};

} // namespace

class TestRealInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void typedPathLeavesNoPopup_data();
    void typedPathLeavesNoPopup();
    void keysReachTheWindow();
    void viewMenuOpens_data();
    void viewMenuOpens();

private:
    [[nodiscard]] QString panel(int i) const {
        return m_form->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i))->text();
    }
    [[nodiscard]] QToolButton* button(const char* name) const {
        return m_form->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    [[nodiscard]] QString path(const QString& name) const { return m_dir->filePath(name); }
    /// Once the dialog has closed: its folder loaded, and the main window
    /// active again with nothing above it, so that the next input is its.
    void waitForTheWindowAfter(const FolderLoads& loads) const {
        QTRY_VERIFY_WITH_TIMEOUT(loads.loaded(m_dir->path()), kPatience);
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget() &&
                                     !QApplication::activePopupWidget() && m_form->isActiveWindow(),
                                 kPatience);
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TestRealInput::init() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).clear();
    DialogHook::setScripted(false);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Enough files that the dialog's folder takes a moment to load, as a
    // user's folders do.
    for (int i = 0; i < 200; ++i) {
        QFile file(path(QStringLiteral("other%1.txt").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QFile list(path(QStringLiteral("list.txt")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("ABC@Example.com\r\nabc@example\r\n");
    list.close();

    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get(), kPatience));
}

void TestRealInput::cleanup() {
    m_form.reset();
    m_dir.reset();
}

void TestRealInput::typedPathLeavesNoPopup_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("full name") << QStringLiteral("list.txt");
    QTest::newRow("no extension") << QStringLiteral("list");
}

// A path typed into the file dialog, then Enter: after the dialog has closed,
// nothing of it stays on screen, and the next click reaches the window.
void TestRealInput::typedPathLeavesNoPopup() {
    QFETCH(QString, typed);
    const FolderLoads openLoads(m_form.get(), "OpenDialog1");
    const FolderLoads saveLoads(m_form.get(), "SaveDialog1");
    QVERIFY(openLoads.isValid() && saveLoads.isValid());
    xdotoolScript({clickOn(button("SpeedButton1")).join(u' '),
                   QStringLiteral("search --sync --onlyvisible --name '^打开文件$' "
                                  "windowactivate --sync"),
                   QStringLiteral("key --clearmodifiers ctrl+a"),
                   QStringLiteral("type --delay 15 '%1'").arg(path(typed)),
                   QStringLiteral("key Return")});
    QTRY_COMPARE_WITH_TIMEOUT(panel(1), QStringLiteral("2"), kPatience);

    // The dialog's folder finishes loading after the dialog has closed; then
    // nothing of the dialog stays, and the next click reaches the window.
    waitForTheWindowAfter(openLoads);
    QCOMPARE(strayWindows(m_form.get()), QStringList());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);

    xdotool(clickOn(button("SpeedButton2")));
    QTRY_COMPARE_WITH_TIMEOUT(panel(3), QStringLiteral("1"), kPatience);
    QCOMPARE(panel(5), QStringLiteral("1"));

    // The same through the save dialog, and the dialog opened once more.
    const QString out = path(QStringLiteral("out.txt"));
    xdotoolScript({clickOn(button("SpeedButton3")).join(u' '),
                   QStringLiteral("search --sync --onlyvisible --name '^导出数据文件$' "
                                  "windowactivate --sync"),
                   QStringLiteral("key --clearmodifiers ctrl+a"),
                   QStringLiteral("type --delay 15 '%1'").arg(path(QStringLiteral("out"))),
                   QStringLiteral("key Return")});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), kPatience);
    waitForTheWindowAfter(saveLoads);
    QCOMPARE(strayWindows(m_form.get()), QStringList());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("abc@example.com\n"));

    xdotool(clickOn(button("SpeedButton5")));
    QTRY_COMPARE_WITH_TIMEOUT(panel(3), QStringLiteral("0"), kPatience);
}

// Real key presses through the X server: Ctrl+O opens "打开文件" wherever the
// focus is, and F5 runs "校正分离".
void TestRealInput::keysReachTheWindow() {
    m_form->findChild<QWidget*>(QStringLiteral("Memo1"))->setFocus();
    xdotoolScript({QStringLiteral("key --clearmodifiers ctrl+o"),
                   QStringLiteral("search --sync --onlyvisible --name '^打开文件$' "
                                  "windowactivate --sync"),
                   QStringLiteral("key --clearmodifiers ctrl+a"),
                   QStringLiteral("type --delay 15 '%1'").arg(path(QStringLiteral("list.txt"))),
                   QStringLiteral("key Return")});
    QTRY_COMPARE_WITH_TIMEOUT(panel(1), QStringLiteral("2"), kPatience);
    // The key goes to the active window: the main one again, once the
    // dialog has gone.
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget() && m_form->isActiveWindow(),
                             kPatience);
    xdotool({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("F5")});
    QTRY_COMPARE_WITH_TIMEOUT(panel(3), QStringLiteral("1"), kPatience);
}

void TestRealInput::viewMenuOpens_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("right click") << QStringLiteral("click 3");
    QTest::newRow("Menu key") << QStringLiteral("key Menu");
    QTest::newRow("Shift+F10") << QStringLiteral("key shift+F10");
}

// The views' menu opens by a right click, the Menu key or Shift+F10, once,
// and goes with Escape.
void TestRealInput::viewMenuOpens() {
    QFETCH(QString, how);
    auto* view = m_form->findChild<QWidget*>(QStringLiteral("ListView1"));
    xdotool(clickOn(view)); // the focus, as a user gives it
    QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), kPatience);
    xdotool(clickOn(view).mid(0, 3) + how.split(u' '));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() != nullptr, kPatience);
    QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("ListView1Menu"));
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activePopupWidget(), nullptr, kPatience);
}

QTEST_MAIN(TestRealInput)
#include "TestRealInput.moc"
