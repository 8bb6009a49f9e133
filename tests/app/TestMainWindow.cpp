// The window as its users meet it: one real TForm1 per test, driven through
// clicks on its toolbar, with the file dialogs answered in advance and the
// error boxes recorded (DialogHook). The rules behind the commands are the
// core tests' business.

#include "ResultListView.h"
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "DefaultDomains.h"
#include "DialogHook.h"
#include "FailingAllocator.h"
#include "ModalDriver.h"
#include "QtTranslations.h"
#include "TForm1.h"

using namespace quorvel;

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    bytes.detach(); // an empty file still reads as a non-null, empty array
    return bytes.isNull() ? QByteArray("") : bytes;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The batch tool's fixture: the window must write what the batch tool writes.
QByteArray batchFixture(const char* name) {
    return readFile(QStringLiteral(QUORVEL_CLI_FIXTURE "/") + QLatin1String(name));
}

int lineCount(const QByteArray& bytes) {
    return static_cast<int>(bytes.count('\n'));
}

// Replaces the text of an edit as a user would: select all, delete, type.
// Characters beyond Latin-1 arrive as committed text, as from an input method.
void retype(QWidget* edit, const QString& text) {
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(edit, Qt::Key_Return);
        for (QChar c : lines[i]) {
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
        }
    }
}

QByteArray repeated(const QByteArray& line, int times) {
    QByteArray bytes;
    bytes.reserve(line.size() * times);
    for (int i = 0; i < times; ++i)
        bytes += line;
    return bytes;
}

// Every name in a folder, hidden ones included: a temporary file left behind
// by a failed export would show here.
QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

int openDescriptors() {
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files).size());
}

// Lines of a file by the import's rules, counted the plain way: up to the
// first zero byte; CR, LF and CR LF each end one line.
int plainLineCount(const QByteArray& bytes) {
    const qsizetype zero = bytes.indexOf('\0');
    const qsizetype n = zero < 0 ? bytes.size() : zero;
    int lines = 0;
    for (qsizetype i = 0; i < n;) {
        ++lines;
        while (i < n && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        if (i < n && bytes[i] == '\r')
            ++i;
        if (i < n && bytes[i] == '\n')
            ++i;
    }
    return lines;
}

QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray bytes;
    for (QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xff);
        bytes.append(bigEndian ? high : low).append(bigEndian ? low : high);
    }
    return bytes;
}

// Root reads and writes whatever the permission bits say. While this lives,
// a test run as root acts as "nobody" towards the file system (the effective
// ids only; the real ones stay root, so the destructor can return), and a
// missing permission stops the window as it stops a user.
class AsNobody {
public:
    AsNobody() {
        if (::geteuid() != 0)
            return;
        const passwd* nobody = ::getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        const gid_t gid = nobody ? nobody->pw_gid : 65534;
        if (::setegid(gid) != 0)
            return;
        m_dropped = ::seteuid(uid) == 0;
        if (!m_dropped && ::setegid(0) != 0)
            qFatal("cannot return to root's group");
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;
    ~AsNobody() {
        if (m_dropped && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot return to root");
    }

private:
    bool m_dropped = false;
};

bool canOpenForReading(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool canCreateIn(const QString& folder) {
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.probe"));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

// What stands in the way of an export's folder.
enum class FolderFault { None, ReadOnly, Full };

// A 64 KiB tmpfs mounted on a folder for one test: a disk that fills up.
class SmallDisk {
public:
    explicit SmallDisk(QString folder) : m_folder(std::move(folder)) {
        if (::geteuid() != 0) {
            m_failure = QStringLiteral("mounting needs root");
            return;
        }
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QStringLiteral("size=64k"), QStringLiteral("tmpfs"), m_folder});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0) {
            m_failure = QStringLiteral("mount refused: ") +
                        QString::fromLocal8Bit(mount.readAllStandardError()).trimmed() +
                        mount.errorString();
            return;
        }
        m_mounted = true;
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() {
        if (m_mounted && QProcess::execute(QStringLiteral("umount"), {m_folder}) != 0)
            qWarning("could not unmount %s", qPrintable(m_folder));
    }
    [[nodiscard]] bool mounted() const { return m_mounted; }
    [[nodiscard]] QString failure() const { return m_failure; }

private:
    QString m_folder;
    QString m_failure;
    bool m_mounted = false;
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startUpTexts_data();
    void startUpTexts();
    void startUpState();
    void toolbarButtons_data();
    void toolbarButtons();
    void chineseNeverShowsAsBoxes_data();
    void chineseNeverShowsAsBoxes();
    void geometry_data();
    void geometry();
    void statusPanels_data();
    void statusPanels();
    void focusOrder();
    void resultViewColumn();

    void roundTrip_data();
    void roundTrip();
    void viewsShowCp936Text();
    void busyCursorWhileCommandRuns();
    void importSummary_data();
    void importSummary();
    void importFailures_data();
    void importFailures();
    void importOddInput_data();
    void importOddInput();
    void viewsShowUtf8Text();
    void importLineWithoutEnd();
    void exports_data();
    void exports();
    void exportsToDevices_data();
    void exportsToDevices();
    void outOfMemoryKeepsWhatWasDone_data();
    void outOfMemoryKeepsWhatWasDone();
    void roomRefusedUpFrontIsNoError_data() { outOfMemoryKeepsWhatWasDone_data(); }
    void roomRefusedUpFrontIsNoError();
    void outOfMemoryInImportKeepsTheList();
    void realFileDialogs();

    // ---- A desktop program ----
    void saveAsksBeforeReplacing_data();
    void saveAsksBeforeReplacing();
    void exportSuggestsName_data();
    void exportSuggestsName();
    void exportWritesWhatTheViewShows();
    void shortcuts_data();
    void shortcuts();
    void editsKeepTheirKeys();
    void viewMenu_data();
    void viewMenu();
    void copySelection_data();
    void copySelection();
    void selectingManyRows();
    void removeDuplicates_data();
    void removeDuplicates();
    void drops_data();
    void drops();
    void droppedFileFails_data();
    void droppedFileFails();
    void fileAtStart();
    void progress();
    void minimumSize();
    void newListStartsAtTheLeft();
    void toolTipShowsCutEntries();
    void toolTipTellsTheStory();
    void reportExport();

private:
    template <class T = QWidget> T* control(const char* name) const {
        T* widget = m_form->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s of the expected kind", name);
        return widget;
    }
    void click(const char* button) const {
        QTest::mouseClick(control<QToolButton>(button), Qt::LeftButton);
    }
    [[nodiscard]] static QString hover(ResultListView* view, int row);
    [[nodiscard]] QString panel(int i) const {
        return control<QLabel>(qPrintable(QStringLiteral("StatusPanel%1").arg(i)))->text();
    }
    [[nodiscard]] QStringList shownEntries(const char* view) const;
    [[nodiscard]] QStringList panels() const;
    void activate();
    /// Opens a view's menu with a right click on its first row.
    [[nodiscard]] QMenu* openMenu(const char* view);
    void chooseFromMenu(const char* view, const QString& text);
    [[nodiscard]] QString path(const QString& name) const { return m_dir->filePath(name); }
    void import(const QByteArray& bytes);
    [[nodiscard]] QByteArray exported(const char* button);
    void checkWindowGoesOn();
    void resizeClientArea(QSize size);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_form;
    int m_imports = 0;
    bool m_translated = false;
};

QStringList TestMainWindow::shownEntries(const char* view) const {
    const QAbstractItemModel* model = control<QAbstractItemView>(view)->model();
    QStringList entries;
    for (int row = 0; row < model->rowCount(); ++row)
        entries << model->index(row, 0).data().toString();
    return entries;
}

void TestMainWindow::import(const QByteArray& bytes) {
    const QString file = path(QStringLiteral("import-%1.txt").arg(++m_imports));
    writeFile(file, bytes);
    DialogHook::setNextFileName(file);
    click("SpeedButton1");
}

// What an export through button writes.
QByteArray TestMainWindow::exported(const char* button) {
    const QString file = path(QStringLiteral("exported-%1.txt").arg(++m_imports));
    DialogHook::setNextFileName(file);
    click(button);
    return readFile(file);
}

// After bad input or a fault the window goes on: the next import, correction
// and export work.
void TestMainWindow::checkWindowGoesOn() {
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    QCOMPARE(exported("SpeedButton3"), batchFixture("correct-meets.txt"));
    QCOMPARE(exported("SpeedButton4"), batchFixture("correct-fails.txt"));
    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
}

void TestMainWindow::resizeClientArea(QSize size) {
    m_form->resize(size);
    QTRY_COMPARE(m_form->size(), size);
    QCoreApplication::processEvents();
}

void TestMainWindow::initTestCase() {
    // As the program does: Qt's own dialogs speak Chinese.
    m_translated = installQtTranslations();
}

void TestMainWindow::init() {
    DialogHook::setScripted(true);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestMainWindow::cleanup() {
    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    const int unanswered = DialogHook::takeUnansweredDialogs();
    DialogHook::setScripted(false);
    test::disarmAllocationFailure();
    m_form.reset();
    m_dir.reset();
    QVERIFY2(messages.isEmpty(),
             qPrintable(QStringLiteral("an error box nobody expected: ") + messages.value(0).text));
    QCOMPARE(unanswered, 0);
}

// ---- Start-up -------------------------------------------------------------

void TestMainWindow::startUpTexts_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    const QList<std::pair<const char*, QString>> rows = {
        {"SpeedButton1", QStringLiteral("导入电邮")},
        {"SpeedButton2", QStringLiteral("校正分离")},
        {"SpeedButton5", QStringLiteral("筛选主流")},
        {"SpeedButton3", QStringLiteral("导出符合")},
        {"SpeedButton4", QStringLiteral("导出不符")},
        {"Label2", QStringLiteral("常见域名后缀")},
        {"Label3", QStringLiteral("2位数域名")},
        {"Label4", QStringLiteral("3位数域名")},
        {"Label5", QStringLiteral("4位数域名")},
        {"Edit1", QStringLiteral(".cn#.tv#.gs#.hk#.tw#.cc#.sg#.jp")},
        {"Edit2", QStringLiteral(".com#.net#.org#.edu#.gov#.biz")},
        {"Edit3", QStringLiteral(".info#.name")},
        {"ListView1", QStringLiteral("符合条件的邮址")},
        {"ListView2", QStringLiteral("不符合条件邮址")},
        {"StatusPanel0", QStringLiteral("总数：")},
        {"StatusPanel1", QString()},
        {"StatusPanel2", QStringLiteral("符合：")},
        {"StatusPanel3", QString()},
        {"StatusPanel4", QStringLiteral("不符：")},
        {"StatusPanel5", QString()},
        {"StatusPanel6", QStringLiteral("技术支持热线：000-555-0100")},
    };
    for (const auto& [name, text] : rows)
        QTest::newRow(name) << QString::fromLatin1(name) << text;
}

void TestMainWindow::startUpTexts() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    QWidget* widget = this->control(qPrintable(control));
    QString shown;
    if (auto* button = qobject_cast<QToolButton*>(widget))
        shown = button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget))
        shown = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        shown = edit->text();
    else if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        shown = view->model()->headerData(0, Qt::Horizontal).toString();
    QCOMPARE(shown, text);
}

void TestMainWindow::startUpState() {
    QVERIFY(m_form->windowTitle().startsWith(QStringLiteral("Quorvel V2.0")));
    const QList<QSize> iconSizes = m_form->windowIcon().availableSizes();
    QVERIFY2(iconSizes.contains(QSize(32, 32)) && iconSizes.contains(QSize(16, 16)),
             qPrintable(QDebug::toString(iconSizes)));

    // Centred on the desktop.
    const QRect desktop = m_form->screen()->availableGeometry();
    const QPoint offset = m_form->geometry().center() - desktop.center();
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QDebug::toString(m_form->geometry()) + QDebug::toString(desktop)));

    QVERIFY(shownEntries("ListView1").isEmpty());
    QVERIFY(shownEntries("ListView2").isEmpty());

    // 79 domains, each line ended, so the memo shows an empty last line.
    QString domains;
    for (std::string_view domain : defaults::CommonDomains)
        domains +=
            QString::fromLatin1(domain.data(), static_cast<qsizetype>(domain.size())) + u'\n';
    auto* memo = control<QPlainTextEdit>("Memo1");
    QCOMPARE(memo->toPlainText(), domains);
    QCOMPARE(memo->blockCount(), 80);
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!memo->isReadOnly());

    // The dialogs are there before they are first needed.
    QVERIFY(m_form->findChild<QFileDialog*>(QStringLiteral("OpenDialog1")));
    QVERIFY(m_form->findChild<QFileDialog*>(QStringLiteral("SaveDialog1")));
}

void TestMainWindow::toolbarButtons_data() {
    QTest::addColumn<QString>("button");
    for (const char* name :
         {"SpeedButton1", "SpeedButton2", "SpeedButton5", "SpeedButton3", "SpeedButton4"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestMainWindow::toolbarButtons() {
    QFETCH(QString, button);
    auto* b = control<QToolButton>(qPrintable(button));
    QVERIFY(b->autoRaise());
    QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(b->iconSize(), QSize(16, 16));
    const QImage normal = b->icon().pixmap(QSize(16, 16), QIcon::Normal).toImage();
    const QImage disabled = b->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    QVERIFY(!normal.isNull());
    QVERIFY(!disabled.isNull());
    QCOMPARE(normal.size(), QSize(16, 16));
    QVERIFY(normal != disabled);
}

void TestMainWindow::chineseNeverShowsAsBoxes_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("toolbar") << "SpeedButton1"
                             << QStringLiteral("导入电邮校正分离筛选主流导出符合不符");
    QTest::newRow("settings") << "Label2" << QStringLiteral("常见域名后缀位数");
    QTest::newRow("view headers") << "ListView1" << QStringLiteral("符合条件的邮址不");
    QTest::newRow("status bar") << "StatusPanel6"
                                << QStringLiteral("总数：符合不技术支持热线共导入电邮");
}

void TestMainWindow::chineseNeverShowsAsBoxes() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    bool anyCjkFont = false;
    for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
        anyCjkFont = anyCjkFont || !family.isEmpty();
    if (!anyCjkFont)
        QSKIP("no Chinese font installed here (install fonts-wqy-microhei)");
    QWidget* widget = this->control(qPrintable(control));
    const QFontMetrics metrics(widget->font());
    for (QChar c : text)
        QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
    if (control != QLatin1String("StatusPanel6"))
        QCOMPARE(widget->font().pointSize(), 9);
}

// ---- Geometry -------------------------------------------------------------

void TestMainWindow::geometry_data() {
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("expected");
    const QSize start(589, 473);
    const QList<std::pair<const char*, QRect>> atStart = {
        {"Panel1", {0, 0, 589, 51}},         {"SpeedButton1", {10, 10, 95, 31}},
        {"SpeedButton2", {108, 10, 95, 31}}, {"SpeedButton5", {206, 10, 95, 31}},
        {"SpeedButton3", {304, 10, 95, 31}}, {"SpeedButton4", {403, 10, 95, 31}},
        {"Panel2", {0, 51, 589, 403}},       {"ListView1", {2, 2, 218, 399}},
        {"Panel3", {220, 2, 280, 399}},      {"Panel4", {2, 2, 276, 145}},
        {"Label2", {103, 14, 72, 15}},       {"Label3", {10, 44, 55, 15}},
        {"Edit1", {80, 39, 185, 23}},        {"Label4", {10, 78, 55, 15}},
        {"Edit2", {80, 73, 185, 23}},        {"Label5", {10, 113, 55, 15}},
        {"Edit3", {80, 108, 185, 23}},       {"Memo1", {2, 147, 276, 250}},
        {"ListView2", {500, 2, 87, 399}},    {"StatusBar1", {0, 454, 589, 19}},
    };
    for (const auto& [name, rect] : atStart)
        QTest::addRow("589x473 %s", name) << start << QString::fromLatin1(name) << rect;

    // Larger and smaller: fixed heights of toolbar, status bar and Panel4,
    // fixed widths of ListView1 and the settings column; ListView2 and Memo1
    // take the rest. Controls placed without docking stay where they are.
    const QList<std::tuple<QSize, const char*, QRect>> resized = {
        {{800, 600}, "Panel1", {0, 0, 800, 51}},
        {{800, 600}, "SpeedButton4", {403, 10, 95, 31}},
        {{800, 600}, "Panel2", {0, 51, 800, 530}},
        {{800, 600}, "ListView1", {2, 2, 218, 526}},
        {{800, 600}, "Panel3", {220, 2, 280, 526}},
        {{800, 600}, "Panel4", {2, 2, 276, 145}},
        {{800, 600}, "Edit3", {80, 108, 185, 23}},
        {{800, 600}, "Memo1", {2, 147, 276, 377}},
        {{800, 600}, "ListView2", {500, 2, 298, 526}},
        {{800, 600}, "StatusBar1", {0, 581, 800, 19}},
        {{560, 400}, "Panel2", {0, 51, 560, 330}},
        {{560, 400}, "ListView1", {2, 2, 218, 326}},
        {{560, 400}, "Panel3", {220, 2, 280, 326}},
        {{560, 400}, "Memo1", {2, 147, 276, 177}},
        {{560, 400}, "ListView2", {500, 2, 58, 326}},
        {{560, 400}, "StatusBar1", {0, 381, 560, 19}},
    };
    for (const auto& [client, name, rect] : resized)
        QTest::addRow("%dx%d %s", client.width(), client.height(), name)
            << client << QString::fromLatin1(name) << rect;
}

void TestMainWindow::geometry() {
    QFETCH(QSize, client);
    QFETCH(QString, control);
    QFETCH(QRect, expected);
    resizeClientArea(client);
    QCOMPARE(this->control(qPrintable(control))->geometry(), expected);
}

void TestMainWindow::statusPanels_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("start") << 589;
    QTest::newRow("wider") << 900;
    QTest::newRow("narrowest") << 560; // the window's minimum width
}

void TestMainWindow::statusPanels() {
    QFETCH(int, width);
    resizeClientArea(QSize(width, 473));
    const int lefts[] = {0, 40, 100, 140, 200, 240, 300};
    for (int i = 0; i < 7; ++i) {
        const QRect r = control(qPrintable(QStringLiteral("StatusPanel%1").arg(i)))->geometry();
        QCOMPARE(r.left(), lefts[i]);
        auto* label = control<QLabel>(qPrintable(QStringLiteral("StatusPanel%1").arg(i)));
        QCOMPARE(label->frameShadow(), QFrame::Sunken);
        QVERIFY(label->alignment() & Qt::AlignLeft);
    }
    QCOMPARE(control("StatusPanel6")->geometry().right(), width - 1);
    auto* grip = control("StatusBar1")->findChild<QSizeGrip*>();
    QVERIFY(grip);
    QVERIFY(grip->isVisible());
    QCOMPARE(grip->geometry().right(), width - 1);
}

void TestMainWindow::focusOrder() {
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(QApplication::focusWidget(), control("ListView1"));
    QStringList order;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"Edit1", "Edit2", "Edit3", "Memo1", "ListView2", "ListView1"}));

    // A toolbar button leaves the focus where it was.
    control("Edit2")->setFocus();
    click("SpeedButton2");
    QCOMPARE(QApplication::focusWidget(), control("Edit2"));
}

void TestMainWindow::resultViewColumn() {
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    auto* left = control<ResultListView>("ListView1");
    auto* right = control<ResultListView>("ListView2");
    for (ResultListView* view : {left, right}) {
        QCOMPARE(view->model()->columnCount(), 1);
        QCOMPARE(view->horizontalHeader()->sectionSize(0), 235);
    }
    // 235 wide in a view of 218 or 87: the views scroll sideways.
    QVERIFY(left->horizontalScrollBar()->maximum() > 0);
    QVERIFY(right->horizontalScrollBar()->maximum() > 0);

    resizeClientArea(QSize(900, 473));
    QCOMPARE(right->horizontalHeader()->sectionSize(0), 235);
    QCOMPARE(right->horizontalScrollBar()->maximum(), 0);

    // Read-only: a double click opens no editor.
    const QModelIndex first = left->model()->index(0, 0);
    QTest::mouseDClick(left->viewport(), Qt::LeftButton, {}, left->visualRect(first).center());
    QCOMPARE(left->viewport()->findChild<QLineEdit*>(), nullptr);

    // Unsorted: a click on the header changes nothing.
    const QStringList before = shownEntries("ListView1");
    QTest::mouseClick(left->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(shownEntries("ListView1"), before);
}

// ---- Commands ---------------------------------------------------------------

void TestMainWindow::roundTrip_data() {
    QTest::addColumn<QByteArray>("input"); // null: nothing imported
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("edited"); // a control whose text the user replaces
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("meets");
    QTest::addColumn<QByteArray>("fails");

    const QByteArray input = batchFixture("input.txt");
    QTest::newRow("correct: the batch tool's fixture")
        << input << "SpeedButton2" << QString() << QString() << batchFixture("correct-meets.txt")
        << batchFixture("correct-fails.txt");
    QTest::newRow("filter: the batch tool's fixture")
        << input << "SpeedButton5" << QString() << QString() << batchFixture("filter-meets.txt")
        << batchFixture("filter-fails.txt");
    QTest::newRow("correct before any import") << QByteArray() << "SpeedButton2" << QString()
                                               << QString() << QByteArray("") << QByteArray("");
    QTest::newRow("correct: Edit1 emptied")
        << QByteArray("a@b.cn\na@b.com\n") << "SpeedButton2"
        << "Edit1" << QString() << QByteArray("a@b.com\n") << QByteArray("a@b.cn\n");
    QTest::newRow("correct: Edit1 typed")
        << QByteArray("a@b.cn\na@b.de\n") << "SpeedButton2"
        << "Edit1"
        << ".de" << QByteArray("a@b.de\n") << QByteArray("a@b.cn\n");
    // The domain file of the batch tool's test, typed: its empty line (a
    // second line end at the end) counts and takes the empty domain.
    QTest::newRow("filter: domains typed into Memo1")
        << input << "SpeedButton5"
        << "Memo1"
        << "QQ.com\nexample.com\n\n"
        << QByteArray("ABC@Example.com\n@\nBob@QQ.Com\n@qq.com\nabcdefghijklmnopqrstuvwxy@qq.com\n")
        << QByteArray("  Abc.Def@@Example.COM.cn  \nabc@example\nuser@example.com9\ntom@163.com \n"
                      "\xc4\xe3\xba\xc3@sina.com\na@b@gmail.com\nx.@.@vip.163.com\n"
                      "ann@VIP.163.com\n");
    QTest::newRow("filter: Chinese typed into Memo1 is CP936")
        << QByteArray("a@\xcd\xf8\xd2\xd7.com\nb@x.com\n") << "SpeedButton5"
        << "Memo1" << QStringLiteral("网易.com") << QByteArray("a@\xcd\xf8\xd2\xd7.com\n")
        << QByteArray("b@x.com\n");
    QTest::newRow("filter: a character CP936 lacks becomes ?")
        << QByteArray("a@?.com\nb@x.com\n") << "SpeedButton5"
        << "Memo1" << QStringLiteral("☃.com") << QByteArray("a@?.com\n") << QByteArray("b@x.com\n");
}

void TestMainWindow::roundTrip() {
    QFETCH(QByteArray, input);
    QFETCH(QString, command);
    QFETCH(QString, edited);
    QFETCH(QString, typed);
    QFETCH(QByteArray, meets);
    QFETCH(QByteArray, fails);

    if (!input.isNull())
        import(input);
    if (!edited.isEmpty())
        retype(control(qPrintable(edited)), typed);
    click(qPrintable(command));

    QCOMPARE(panel(3), QString::number(lineCount(meets)));
    QCOMPARE(panel(5), QString::number(lineCount(fails)));
    QCOMPARE(shownEntries("ListView1").size(), lineCount(meets));
    QCOMPARE(shownEntries("ListView2").size(), lineCount(fails));

    DialogHook::setNextFileName(path(QStringLiteral("meets.txt")));
    click("SpeedButton3");
    DialogHook::setNextFileName(path(QStringLiteral("fails.txt")));
    click("SpeedButton4");
    QCOMPARE(readFile(path(QStringLiteral("meets.txt"))), meets);
    QCOMPARE(readFile(path(QStringLiteral("fails.txt"))), fails);

    // An export imported again gives the same lines.
    import(readFile(path(QStringLiteral("meets.txt"))));
    QCOMPARE(panel(1), QString::number(lineCount(meets)));
}

void TestMainWindow::viewsShowCp936Text() {
    import("\xd5\xc5\xc8\xfd@163.com\r\n\xd5\xc5\xc8\xfd@x\n");
    click("SpeedButton2");
    QCOMPARE(shownEntries("ListView1"), QStringList{QStringLiteral("张三@163.com")});
    QCOMPARE(shownEntries("ListView2"), QStringList{QStringLiteral("张三@x")});
}

void TestMainWindow::busyCursorWhileCommandRuns() {
    import(batchFixture("input.txt"));
    QList<int> shapes;
    const auto record = [&shapes] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        shapes << (cursor ? int(cursor->shape()) : -1);
    };
    for (const char* view : {"ListView1", "ListView2"}) {
        QAbstractItemModel* model = control<QAbstractItemView>(view)->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, record);
        connect(model, &QAbstractItemModel::modelReset, this, record);
    }
    click("SpeedButton2");
    import(batchFixture("input.txt"));
    QVERIFY(!shapes.isEmpty());
    QCOMPARE(shapes, QList<int>(shapes.size(), int(Qt::WaitCursor)));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestMainWindow::importSummary_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines");
    QTest::newRow("empty file") << QByteArray("") << 0;
    QTest::newRow("empty lines and duplicates count") << QByteArray("a@b.com\n\na@b.com") << 3;
    QTest::newRow("CR LF ends one line") << QByteArray("a@b.com\r\nc@d.com\r\n") << 2;
}

void TestMainWindow::importSummary() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    // Fill the views and the counts first: the import must empty them.
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    QVERIFY(!shownEntries("ListView1").isEmpty());
    QVERIFY(!panel(3).isEmpty());

    import(bytes);
    const QStringList expected = {QStringLiteral("总数："),
                                  QString::number(lines),
                                  QStringLiteral("符合："),
                                  QString(),
                                  QStringLiteral("不符："),
                                  QString(),
                                  QStringLiteral("共导入电邮：%1").arg(lines)};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(panel(i), expected[i]);
    QVERIFY(shownEntries("ListView1").isEmpty());
    QVERIFY(shownEntries("ListView2").isEmpty());

    // The new lines replaced the old ones.
    click("SpeedButton2");
    QCOMPARE(panel(3).toInt() + panel(5).toInt(), lines);
}

void TestMainWindow::importFailures_data() {
    QTest::addColumn<QString>("name");    // in the test's folder; null: the dialog is cancelled
    QTest::addColumn<bool>("unreadable"); // the file is there, without read permission
    QTest::addColumn<bool>("fails");
    QTest::newRow("cancelled") << QString() << false << false;
    QTest::newRow("missing file") << "missing.txt" << false << true;
    QTest::newRow("missing file with a Chinese name")
        << QStringLiteral("没有这个文件.txt") << false << true;
    QTest::newRow("a folder") << "" << false << true;
    QTest::newRow("a file without read permission") << "secret.txt" << true << true;
}

void TestMainWindow::importFailures() {
    QFETCH(QString, name);
    QFETCH(bool, unreadable);
    QFETCH(bool, fails);
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    QStringList panels;
    for (int i = 0; i < 7; ++i)
        panels << panel(i);
    const QStringList meets = shownEntries("ListView1");
    const QStringList failing = shownEntries("ListView2");

    const QString file = name.isEmpty() ? m_dir->path() : path(name);
    if (unreadable) {
        writeFile(file, "a@b.com\n");
        QVERIFY(QFile::setPermissions(file, {}));
        // As "nobody", the folder must still let the file be found.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::ExeOther));
    }
    {
        std::optional<AsNobody> user;
        if (unreadable) {
            user.emplace();
            if (canOpenForReading(file))
                QSKIP("permission bits are not enforced here, not even for \"nobody\"");
        }
        if (name.isNull())
            DialogHook::setNextCancel();
        else
            DialogHook::setNextFileName(file);
        click("SpeedButton1");
    }

    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    if (fails) {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QStringLiteral("Quorvel V2.0"));
        QCOMPARE(messages[0].text, QStringLiteral("Cannot open file %1.").arg(file));
        QCOMPARE(messages[0].icon, QMessageBox::Critical);
        QCOMPARE(messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    } else {
        QVERIFY(messages.isEmpty());
    }
    for (int i = 0; i < 7; ++i)
        QCOMPARE(panel(i), panels[i]);
    QCOMPARE(shownEntries("ListView1"), meets);
    QCOMPARE(shownEntries("ListView2"), failing);

    // The imported lines are still there.
    click("SpeedButton2");
    QCOMPARE(shownEntries("ListView1"), meets);
}

// Whatever the file holds, the import takes its lines by the same rules and
// every line gives one entry; nothing is refused and nothing crashes.
void TestMainWindow::importOddInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("filtered"); // ListView2 after the filter; null: not compared
    QTest::addColumn<QByteArray>("text");     // the list's text; null: the bytes themselves
    QTest::addColumn<QString>("encoding");    // what panel 6 adds to the summary

    QTest::newRow("empty file") << QByteArray("") << QByteArray("") << QByteArray() << QString();
    QTest::newRow("only zero bytes")
        << QByteArray(4096, '\0') << QByteArray("") << QByteArray() << QString();
    // A byte-order mark decides: UTF-16 becomes UTF-8, and what the list is
    // exported as starts with a UTF-8 mark.
    QTest::newRow("UTF-16 LE with mark")
        << "\xff\xfe" + utf16(QStringLiteral("a@b.com\r\nc@d.com\r\n"), false)
        << QByteArray("\xef\xbb\xbf"
                      "a@b.com\nc@d.com\n")
        << QByteArray("a@b.com\r\nc@d.com\r\n") << QStringLiteral("（UTF-16）");
    // Without a mark it is text of ASCII and zero bytes: read as bytes up to
    // the first zero byte.
    QTest::newRow("UTF-16 LE without mark")
        << utf16(QStringLiteral("a@b.com\r\nc@d.com\r\n"), false) << QByteArray("@a\n")
        << QByteArray() << QString();
    QTest::newRow("UTF-16 BE with mark")
        << "\xfe\xff" + utf16(QStringLiteral("a@b.com\r\n"), true)
        << QByteArray("\xef\xbb\xbf"
                      "a@b.com\n")
        << QByteArray("a@b.com\r\n") << QStringLiteral("（UTF-16）");
    QTest::newRow("UTF-8") << QStringLiteral("张三@example.xyz\n").toUtf8() << QByteArray()
                           << QByteArray() << QStringLiteral("（UTF-8）");

    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    QTest::newRow("all 256 byte values, zero first")
        << all << QByteArray("") << QByteArray() << QString();
    // 1-9 | LF | 11-12 | CR | 14-255 (with "@" at 64) | zero
    QTest::newRow("all 256 byte values, zero last")
        << all.mid(1) + '\0'
        << "@" + all.mid(1, 9) + "\n@" + all.mid(11, 2) + "\n" + all.mid(14) + "\n"
        << QByteArray() << QString();

    QRandomGenerator random(20240605);
    QByteArray noise(1 << 20, '\0');
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QTest::newRow("random bytes") << noise << QByteArray() << QByteArray() << QString();
    for (char& b : noise)
        if (b == '\0')
            b = '\n';
    QTest::newRow("random bytes without a zero byte")
        << noise << QByteArray() << QByteArray() << QString();

    const QByteArray longLine = QByteArray(100000, 'A') + "@Example.COM";
    QTest::newRow("lines of 100,000 bytes")
        << repeated(longLine + "\r\n", 3) << repeated(longLine + "\n", 3) << QByteArray()
        << QString();
}

void TestMainWindow::importOddInput() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, filtered);
    QFETCH(QByteArray, text);
    QFETCH(QString, encoding);
    const int lines = plainLineCount(text.isNull() ? bytes : text);
    if (!filtered.isNull())
        QCOMPARE(lineCount(filtered), lines);

    import(bytes);
    QCOMPARE(panel(1), QString::number(lines));
    QCOMPARE(panel(6), QStringLiteral("共导入电邮：%1").arg(lines) + encoding);

    click("SpeedButton2");
    QCOMPARE(panel(3).toInt() + panel(5).toInt(), lines);

    // None of these domains is a common one: every line goes to ListView2,
    // as itself, or after an "@" when it has none.
    click("SpeedButton5");
    QCOMPARE(panel(3), QStringLiteral("0"));
    QCOMPARE(panel(5), QString::number(lines));
    QCOMPARE(shownEntries("ListView2").size(), lines);
    const QByteArray exported = this->exported("SpeedButton4");
    QCOMPARE(lineCount(exported), lines);
    if (!filtered.isNull())
        QCOMPARE(exported, filtered);

    QVERIFY(DialogHook::takeMessages().isEmpty());
    checkWindowGoesOn();
}

// A UTF-8 list shows as itself, is exported as itself, and a Chinese domain
// typed into Memo1 is found in it.
void TestMainWindow::viewsShowUtf8Text() {
    const QByteArray list = QStringLiteral("张三@例子.中国\n李四@qq.com\n张@@ＱＱ.com\n").toUtf8();
    import(list);
    // The lookup folds the full-width letters as for a CP936 list.
    retype(control<QPlainTextEdit>("Memo1"), QStringLiteral("例子.中国\n@ｑｑ.COM"));
    click("SpeedButton5");
    QCOMPARE(shownEntries("ListView1"),
             (QStringList{QStringLiteral("张三@例子.中国"), QStringLiteral("张@@ＱＱ.com")}));
    QCOMPARE(shownEntries("ListView2"), QStringList{QStringLiteral("李四@qq.com")});
    QCOMPARE(exported("SpeedButton3") + exported("SpeedButton4"),
             QStringLiteral("张三@例子.中国\n张@@ＱＱ.com\n李四@qq.com\n").toUtf8());

    // The rules read UTF-8: 张's last byte, a lead byte in CP936, does not
    // hide the first "@".
    click("SpeedButton2");
    QCOMPARE(shownEntries("ListView1"),
             (QStringList{QStringLiteral("李四@qq.com"), QStringLiteral("张@ＱＱ.com")}));
}

// 200 MB without a line end is one line like any other.
void TestMainWindow::importLineWithoutEnd() {
    constexpr qint64 size = 200'000'000;
    const QString file = path(QStringLiteral("one-line.txt"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        const QByteArray chunk(1'000'000, 'x');
        for (qint64 written = 0; written < size; written += chunk.size())
            QCOMPARE(out.write(chunk), chunk.size());
    }
    DialogHook::setNextFileName(file);
    click("SpeedButton1");
    QFile::remove(file);
    QCOMPARE(panel(1), QStringLiteral("1"));

    // Without an "@" the whole line is the domain, of which both commands
    // keep the first 255 bytes.
    const QByteArray entry = "@" + QByteArray(255, 'x') + "\n";
    for (const char* command : {"SpeedButton2", "SpeedButton5"}) {
        click(command);
        QCOMPARE(panel(3), QStringLiteral("0"));
        QCOMPARE(panel(5), QStringLiteral("1"));
        QCOMPARE(exported("SpeedButton4"), entry);
    }

    QVERIFY(DialogHook::takeMessages().isEmpty());
    checkWindowGoesOn();
}

void TestMainWindow::exports_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("input");  // imported and corrected first; null: nothing
    QTest::addColumn<QByteArray>("view");   // what the view holds, as an export writes it
    QTest::addColumn<QString>("name");      // null: the dialog is cancelled
    QTest::addColumn<int>("fault");         // FolderFault of the file's folder
    QTest::addColumn<QByteArray>("before"); // the file's bytes before; null: no file
    QTest::addColumn<QString>("error");     // the error box's text, %1 the file; empty: none
    QTest::addColumn<QByteArray>("after");  // null: no file

    const QByteArray input = batchFixture("input.txt");
    // Over 100 KB in each view, more than the small disk holds.
    const QByteArray large = repeated("a@b.com\nabc@x\n", 20000);
    const int none = int(FolderFault::None);
    const QString cannotOpen = QStringLiteral("Cannot open file %1.");
    for (const auto& [button, fixture, largeView] :
         {std::tuple{"SpeedButton3", "correct-meets.txt", repeated("a@b.com\n", 20000)},
          std::tuple{"SpeedButton4", "correct-fails.txt", repeated("abc@x\n", 20000)}}) {
        const QByteArray view = batchFixture(fixture);
        const QString b = QString::fromLatin1(button);
        QTest::addRow("%s: cancelled writes nothing", button)
            << b << input << view << QString() << none << QByteArray() << QString() << QByteArray();
        QTest::addRow("%s: empty view writes an empty file", button)
            << b << QByteArray() << QByteArray("") << "out.txt" << none << QByteArray() << QString()
            << QByteArray("");
        QTest::addRow("%s: replaces an existing file", button)
            << b << input << view << "out.txt" << none << QByteArray("old\r\n") << QString()
            << view;
        QTest::addRow("%s: folder that does not exist", button)
            << b << input << view << "missing/out.txt" << none << QByteArray() << cannotOpen
            << QByteArray();
        QTest::addRow("%s: read-only folder keeps the old file", button)
            << b << input << view << "locked/out.txt" << int(FolderFault::ReadOnly)
            << QByteArray("old\r\n") << cannotOpen << QByteArray("old\r\n");
        QTest::addRow("%s: full disk keeps the old file", button)
            << b << large << largeView << "small/out.txt" << int(FolderFault::Full)
            << QByteArray("old\r\n")
            << QStringLiteral("Cannot write file %1: No space left on device.")
            << QByteArray("old\r\n");
    }
}

void TestMainWindow::exports() {
    QFETCH(QString, button);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, view);
    QFETCH(QString, name);
    QFETCH(int, fault);
    QFETCH(QByteArray, before);
    QFETCH(QString, error);
    QFETCH(QByteArray, after);

    if (!input.isNull()) {
        import(input);
        click("SpeedButton2");
    }
    const QString file = name.isNull() ? path(QStringLiteral("out.txt")) : path(name);
    const QString folder = QFileInfo(file).path();
    if (fault != int(FolderFault::None))
        QVERIFY(QDir(m_dir->path()).mkdir(QFileInfo(folder).fileName()));
    std::optional<SmallDisk> disk;
    if (fault == int(FolderFault::Full)) {
        disk.emplace(folder);
        if (!disk->mounted())
            QSKIP(qPrintable(QStringLiteral("no small disk for this test: ") + disk->failure()));
    }
    if (!before.isNull())
        writeFile(file, before);
    const auto unlock = qScopeGuard([&] {
        if (fault == int(FolderFault::ReadOnly))
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (fault == int(FolderFault::ReadOnly)) {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::ExeOther));
    }
    const QString summary = panel(6);
    QStringList expectedEntries = folderEntries(folder);
    if (!after.isNull() && !expectedEntries.contains(QFileInfo(file).fileName())) {
        expectedEntries << QFileInfo(file).fileName();
        expectedEntries.sort();
    }

    {
        std::optional<AsNobody> user;
        if (fault == int(FolderFault::ReadOnly)) {
            user.emplace();
            if (canCreateIn(folder))
                QSKIP("permission bits are not enforced here, not even for \"nobody\"");
        }
        if (name.isNull())
            DialogHook::setNextCancel();
        else
            DialogHook::setNextFileName(file);
        click(qPrintable(button));
    }

    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    if (!error.isEmpty()) {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, error.arg(file));
        QCOMPARE(messages[0].icon, QMessageBox::Critical);
    } else {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
    }
    QCOMPARE(QFileInfo::exists(file), !after.isNull());
    if (!after.isNull())
        QCOMPARE(readFile(file), after);
    // A written file is reported with its count; nothing else is.
    const bool written = error.isEmpty() && !name.isNull();
    QCOMPARE(panel(6), written ? QStringLiteral("已导出 %1 条").arg(lineCount(after)) : summary);
    // Nothing else appears: no temporary file is left behind.
    QCOMPARE(folderEntries(folder), expectedEntries);

    // The view is as it was and a good export still writes it.
    QCOMPARE(exported(qPrintable(button)), view);
    QVERIFY(DialogHook::takeMessages().isEmpty());
}

// A device or a FIFO is written into, never replaced.
void TestMainWindow::exportsToDevices_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("view");
    QTest::addColumn<bool>("fifo"); // else /dev/null
    for (const auto& [button, fixture] : {std::pair{"SpeedButton3", "correct-meets.txt"},
                                          std::pair{"SpeedButton4", "correct-fails.txt"}}) {
        QTest::addRow("%s: /dev/null", button)
            << QString::fromLatin1(button) << batchFixture(fixture) << false;
        QTest::addRow("%s: FIFO", button)
            << QString::fromLatin1(button) << batchFixture(fixture) << true;
    }
}

void TestMainWindow::exportsToDevices() {
    QFETCH(QString, button);
    QFETCH(QByteArray, view);
    QFETCH(bool, fifo);
    import(batchFixture("input.txt"));
    click("SpeedButton2");

    const QString target = fifo ? path(QStringLiteral("pipe")) : QStringLiteral("/dev/null");
    const QByteArray encoded = QFile::encodeName(target);
    if (fifo)
        QVERIFY(::mkfifo(encoded.constData(), 0600) == 0);
    struct stat st {};
    QVERIFY(::stat(encoded.constData(), &st) == 0);
    const struct stat old = st;
    const QStringList entries = folderEntries(m_dir->path());

    // The export opens the FIFO for writing and waits for this reader.
    QProcess reader;
    if (fifo) {
        reader.setStandardOutputFile(path(QStringLiteral("from-pipe")));
        reader.start(QStringLiteral("cat"), {target});
        QVERIFY(reader.waitForStarted());
    }
    DialogHook::setNextFileName(target);
    click(qPrintable(button));
    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
    if (fifo) {
        QVERIFY(reader.waitForFinished(10000));
        QCOMPARE(reader.exitCode(), 0);
        QCOMPARE(readFile(path(QStringLiteral("from-pipe"))), view);
    }

    QVERIFY(::stat(encoded.constData(), &st) == 0);
    QCOMPARE(st.st_mode, old.st_mode);
    QCOMPARE(st.st_ino, old.st_ino);
    QCOMPARE(st.st_rdev, old.st_rdev);
    QVERIFY(fifo ? S_ISFIFO(st.st_mode) : S_ISCHR(st.st_mode));
    QStringList expected = entries;
    if (fifo) {
        expected << QStringLiteral("from-pipe");
        expected.sort();
    }
    QCOMPARE(folderEntries(m_dir->path()), expected);
}

// Memory running out ends the command where it was: the entries so far stay
// and are shown, the counts stay empty, the error box says so, and the next
// run works.
void TestMainWindow::outOfMemoryKeepsWhatWasDone_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("correct") << "SpeedButton2";
    QTest::newRow("filter") << "SpeedButton5";
}

namespace {
// Lines with long local parts and a domain that is not a common one: every
// entry of either command goes to ListView2.
constexpr int kLongLines = 20000;
QByteArray longLocalPartLines() {
    QByteArray bytes;
    for (int i = 0; i < kLongLines; ++i)
        bytes += QByteArray(190, 'x') + "@a.com\n";
    return bytes;
}
} // namespace

void TestMainWindow::outOfMemoryKeepsWhatWasDone() {
    QFETCH(QString, command);
    constexpr int lines = kLongLines;
    const QByteArray bytes = longLocalPartLines();
    import(bytes);
    // Long local parts, and a domain that is not a common one: either way
    // every entry goes to ListView2, whose buffer passes 1.5 MB after some
    // 5,000 entries. The room the views would make up front is refused too,
    // as when memory is short; nothing else in the run asks for as much.
    test::failAllAllocationsOfAtLeast(1500 * 1024);
    click(qPrintable(command));
    test::disarmAllocationFailure();
    QVERIFY(test::allocationFailureHappened());

    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, QStringLiteral("Out of memory."));
    QCOMPARE(panel(1), QString::number(lines));
    QCOMPARE(panel(3), QString());
    QCOMPARE(panel(5), QString());
    const QStringList shown = shownEntries("ListView2");
    QVERIFY2(shown.size() > 0 && shown.size() < lines, qPrintable(QString::number(shown.size())));
    QVERIFY(shownEntries("ListView1").isEmpty());
    // What was shown is what the export writes: the entries so far, whole.
    const QByteArray partial = exported("SpeedButton4");
    QCOMPARE(partial, repeated(bytes.left(bytes.indexOf('\n') + 1), int(shown.size())));

    click(qPrintable(command));
    QCOMPARE(panel(5), QString::number(lines));
    QCOMPARE(shownEntries("ListView2").size(), lines);
}

// The room the views make before a command is only a hint: when it is
// refused, they grow as they go and the command ends as usual.
void TestMainWindow::roomRefusedUpFrontIsNoError() {
    QFETCH(QString, command);
    constexpr int lines = kLongLines;
    import(longLocalPartLines());
    test::failNextAllocationOfAtLeast(3 << 20); // the views ask for about 4 MB each
    click(qPrintable(command));
    test::disarmAllocationFailure();
    QVERIFY(test::allocationFailureHappened());
    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
    QCOMPARE(panel(5), QString::number(lines));
    QCOMPARE(shownEntries("ListView2").size(), lines);
}

// The import reads into a list of its own and only then replaces the old
// one, so memory running out while it reads leaves every line, view and
// panel as it was, and closes the file all the same.
void TestMainWindow::outOfMemoryInImportKeepsTheList() {
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    QStringList panels;
    for (int i = 0; i < 7; ++i)
        panels << panel(i);
    const QStringList meets = shownEntries("ListView1");
    const QStringList fails = shownEntries("ListView2");

    // A million short lines: the list's index outgrows its first guess and
    // grows to 5.6 MB halfway through the file; nothing else the import
    // needs is half that size.
    constexpr int lines = 1'000'000;
    const QString big = path(QStringLiteral("big.txt"));
    writeFile(big, repeated("a\n", lines));
    const int descriptors = openDescriptors();
    test::failNextAllocationOfAtLeast(3 << 20);
    DialogHook::setNextFileName(big);
    click("SpeedButton1");
    test::disarmAllocationFailure();
    QVERIFY(test::allocationFailureHappened());

    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, QStringLiteral("Out of memory."));
    QCOMPARE(openDescriptors(), descriptors);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(panel(i), panels[i]);
    QCOMPARE(shownEntries("ListView1"), meets);
    QCOMPARE(shownEntries("ListView2"), fails);
    // The old lines are still there.
    QCOMPARE(exported("SpeedButton3"), batchFixture("correct-meets.txt"));
    click("SpeedButton2");
    QCOMPARE(shownEntries("ListView1"), meets);
    QCOMPARE(shownEntries("ListView2"), fails);

    // And the same file imports once there is memory.
    DialogHook::setNextFileName(big);
    click("SpeedButton1");
    QCOMPARE(panel(1), QString::number(lines));
    QVERIFY(DialogHook::takeMessages().isEmpty());
}

// The real dialogs, as a user drives them: type a name without extension,
// press Enter.
void TestMainWindow::realFileDialogs() {
    writeFile(path(QStringLiteral("first.txt")), "a@b.com\n");
    writeFile(path(QStringLiteral("list.txt")), "ABC@Example.com\r\nabc@example\r\n");
    // The first file is chosen without the dialog ever showing, so only the
    // window can tell the dialog which file to offer next.
    DialogHook::setNextFileName(path(QStringLiteral("first.txt")));
    click("SpeedButton1");
    QCOMPARE(panel(1), QStringLiteral("1"));

    DialogHook::setScripted(false);
    QString unexpected;
    QStringList seen;
    // Types name into the dialog and presses Enter.
    const auto answer = [&](const QString& name) {
        return [&, name](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                unexpected = box->text();
                box->accept();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (seen.isEmpty()) // what the dialog offered, before any typing
                seen << dialog->objectName() << dialog->windowTitle() << dialog->nameFilters()
                     << dialog->defaultSuffix() << dialog->selectedFiles();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // A user types with the focus in the name field. Without it the
            // dialog treats the typing as a change of selection and writes
            // the selected file's name back into the field mid-word; on a
            // busy machine the dialog may not be active yet when it appears.
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            edit->setFocus();
            QTRY_VERIFY(edit->hasFocus());
            edit->clear();
            QTest::keyClicks(edit, path(name));
            QTest::keyClick(edit, Qt::Key_Return);
            // Where a completer's popup took the key, the dialog's own button
            // does what Enter would have done with the typed name.
            if (dialog->isVisible() && edit->text() == path(name))
                QMetaObject::invokeMethod(dialog, "accept");
        };
    };
    {
        ModalDriver driver(answer(QStringLiteral("list")));
        click("SpeedButton1");
        QVERIFY(driver.acted());
    }
    QCOMPARE(unexpected, QString());
    QCOMPARE(seen, (QStringList{"OpenDialog1", QStringLiteral("打开文件"), "Text Files(*.txt)",
                                "txt", path(QStringLiteral("first.txt"))}));
    QCOMPARE(panel(1), QStringLiteral("2"));

    click("SpeedButton2");
    seen.clear();
    {
        ModalDriver driver(answer(QStringLiteral("out")));
        click("SpeedButton3");
        QVERIFY(driver.acted());
    }
    QCOMPARE(unexpected, QString());
    QCOMPARE(seen.mid(0, 4), (QStringList{"SaveDialog1", QStringLiteral("导出数据文件"),
                                          "Text Files(*.txt)", "txt"}));
    QCOMPARE(readFile(path(QStringLiteral("out.txt"))), QByteArray("abc@example.com\n"));
}

// ---- A desktop program ------------------------------------------------------

QStringList TestMainWindow::panels() const {
    QStringList texts;
    for (int i = 0; i < 7; ++i)
        texts << panel(i);
    return texts;
}

void TestMainWindow::activate() {
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

QMenu* TestMainWindow::openMenu(const char* view) {
    auto* v = control<ResultListView>(view);
    const QPoint at = v->model()->rowCount() > 0 ? v->visualRect(v->model()->index(0, 0)).center()
                                                 : QPoint(10, 10);
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, at);
    // What the window system makes of the click; QTest sends the mouse
    // events straight to the widget, past the window that would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, v->viewport()->mapToGlobal(at));
    QApplication::sendEvent(v->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void TestMainWindow::chooseFromMenu(const char* view, const QString& text) {
    QMenu* menu = openMenu(view);
    QVERIFY(menu);
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            QTRY_VERIFY(!QApplication::activePopupWidget());
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + text));
}

// The file dialog asks before it replaces a file, in Chinese; the answer
// decides. The open dialog asks nothing: it replaces no file.
void TestMainWindow::saveAsksBeforeReplacing_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("yes replaces the file") << true;
    QTest::newRow("no keeps it") << false;
}

void TestMainWindow::saveAsksBeforeReplacing() {
    QFETCH(bool, replace);
    QVERIFY(control<QFileDialog>("OpenDialog1")->testOption(QFileDialog::DontConfirmOverwrite));
    QVERIFY(!control<QFileDialog>("SaveDialog1")->testOption(QFileDialog::DontConfirmOverwrite));
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    const QString file = path(QStringLiteral("out.txt"));
    writeFile(file, "old\n");

    DialogHook::setScripted(false);
    QString question;
    {
        ModalDriver driver([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                question = box->text();
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // Answered "no": the dialog is still open. Answered "yes": it
            // is closing, however slowly a loaded machine lets it.
            if (!question.isEmpty()) {
                if (!replace)
                    dialog->reject();
                return;
            }
            // The name put in the field whole and accepted as the dialog's
            // own button does: typing into the real dialog, with its
            // completer, is the business of realFileDialogs and of the tests
            // on a real X server. Queued, so that the question's own event
            // loop runs from the dialog's, where the driver can answer it.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        click("SpeedButton3");
        QVERIFY(driver.acted());
    }
    QVERIFY2(question.contains(QStringLiteral("out.txt")), qPrintable(question));
    if (m_translated)
        QVERIFY2(question.contains(QStringLiteral("已存在")), qPrintable(question));
    QCOMPARE(readFile(file), replace ? batchFixture("correct-meets.txt") : QByteArray("old\n"));
}

void TestMainWindow::exportSuggestsName_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::newRow("导出符合") << "SpeedButton3" << QStringLiteral("符合条件的邮址.txt");
    QTest::newRow("导出不符") << "SpeedButton4" << QStringLiteral("不符合条件邮址.txt");
}

void TestMainWindow::exportSuggestsName() {
    QFETCH(QString, button);
    QFETCH(QString, name);
    DialogHook::setNextCancel();
    click(qPrintable(button));
    const QStringList offered = control<QFileDialog>("SaveDialog1")->selectedFiles();
    QCOMPARE(offered.size(), 1);
    QCOMPARE(QFileInfo(offered.front()).fileName(), name);
}

// Whichever command ran last, and whatever was removed since, an export
// writes what its view shows.
void TestMainWindow::exportWritesWhatTheViewShows() {
    // Bob@qq.com repeats Bob@QQ.Com of the fixture for the filter, not for
    // the correction, which lowers both.
    import(batchFixture("input.txt") + "\nbob@qq.COM\nBob@qq.com\n");
    click("SpeedButton2");
    click("SpeedButton5");
    const QByteArray meets = batchFixture("filter-meets.txt") + "bob@qq.COM\nBob@qq.com\n";
    QCOMPARE(shownEntries("ListView1").size(), lineCount(meets));
    QCOMPARE(exported("SpeedButton3"), meets);
    QCOMPARE(exported("SpeedButton4"), batchFixture("filter-fails.txt"));

    chooseFromMenu("ListView1", QStringLiteral("去除重复项"));
    QCOMPARE(panel(6), QStringLiteral("已去除重复：1"));
    const QByteArray unique = batchFixture("filter-meets.txt") + "bob@qq.COM\n";
    QCOMPARE(exported("SpeedButton3"), unique);
    QCOMPARE(shownEntries("ListView1").size(), lineCount(unique));

    click("SpeedButton2");
    QCOMPARE(exported("SpeedButton3"),
             batchFixture("correct-meets.txt") + "bob@qq.com\nbob@qq.com\n");
}

// Each command's key works wherever the focus is, and its button says so.
void TestMainWindow::shortcuts_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("toolTip");
    const std::tuple<const char*, QKeySequence, const char*, QString> rows[] = {
        {"SpeedButton1", QKeySequence(Qt::CTRL | Qt::Key_O), "Memo1",
         QStringLiteral("导入电邮 (Ctrl+O)")},
        {"SpeedButton2", QKeySequence(Qt::Key_F5), "Edit1", QStringLiteral("校正分离 (F5)")},
        {"SpeedButton5", QKeySequence(Qt::Key_F6), "ListView2", QStringLiteral("筛选主流 (F6)")},
        {"SpeedButton3", QKeySequence(Qt::CTRL | Qt::Key_S), "ListView1",
         QStringLiteral("导出符合 (Ctrl+S)")},
        {"SpeedButton4", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "Edit3",
         QStringLiteral("导出不符 (Ctrl+Shift+S)")},
    };
    for (const auto& [button, key, focus, toolTip] : rows)
        QTest::addRow("%s from %s", button, focus)
            << QString::fromLatin1(button) << key << QString::fromLatin1(focus) << toolTip;
}

void TestMainWindow::shortcuts() {
    QFETCH(QString, button);
    QFETCH(QKeySequence, key);
    QFETCH(QString, focus);
    QFETCH(QString, toolTip);
    QCOMPARE(control<QToolButton>(qPrintable(button))->toolTip(), toolTip);

    const QString input = path(QStringLiteral("input.txt"));
    writeFile(input, batchFixture("input.txt"));
    const QString out = path(QStringLiteral("out.txt"));
    if (button != QLatin1String("SpeedButton1")) {
        import(batchFixture("input.txt"));
        click("SpeedButton2");
    }
    activate();
    control(qPrintable(focus))->setFocus();
    DialogHook::setNextFileName(button == QLatin1String("SpeedButton1") ? input : out);
    QTest::keySequence(QApplication::focusWidget(), key);

    if (button == QLatin1String("SpeedButton1"))
        QCOMPARE(panel(1), QStringLiteral("13"));
    else if (button == QLatin1String("SpeedButton2"))
        QCOMPARE(panel(3), QStringLiteral("10"));
    else if (button == QLatin1String("SpeedButton5"))
        QCOMPARE(panel(3), QStringLiteral("5"));
    else
        QCOMPARE(readFile(out),
                 batchFixture(button == QLatin1String("SpeedButton3") ? "correct-meets.txt"
                                                                      : "correct-fails.txt"));
    QCOMPARE(QApplication::focusWidget(), control(qPrintable(focus)));
}

// Ctrl+A and Ctrl+C stay the edits' own.
void TestMainWindow::editsKeepTheirKeys() {
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    activate();
    for (const char* name : {"Edit2", "Memo1"}) {
        QWidget* edit = control(name);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        const QString text = qobject_cast<QLineEdit*>(edit)
                                 ? qobject_cast<QLineEdit*>(edit)->text()
                                 : qobject_cast<QPlainTextEdit*>(edit)->toPlainText();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }
    QVERIFY(!control<ResultListView>("ListView1")->selectionModel()->hasSelection());
}

void TestMainWindow::viewMenu_data() {
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("how");
    for (const char* view : {"ListView1", "ListView2"})
        for (const char* how : {"right click", "Menu key", "Shift+F10"})
            QTest::addRow("%s, %s", view, how)
                << QString::fromLatin1(view) << QString::fromLatin1(how);
}

void TestMainWindow::viewMenu() {
    QFETCH(QString, view);
    QFETCH(QString, how);
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    activate();
    auto* v = control<ResultListView>(qPrintable(view));
    v->setFocus();
    QMenu* menu = nullptr;
    if (how == QLatin1String("right click")) {
        menu = openMenu(qPrintable(view));
    } else {
        if (how == QLatin1String("Menu key"))
            QTest::keyClick(v, Qt::Key_Menu);
        else
            QTest::keyClick(v, Qt::Key_F10, Qt::ShiftModifier);
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), view + QStringLiteral("Menu"));
    QStringList entries;
    QList<QKeySequence> keys;
    for (QAction* action : menu->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        keys << action->shortcut();
    }
    QCOMPARE(entries,
             (QStringList{QStringLiteral("复制"), QStringLiteral("全选"), "-",
                          QStringLiteral("去除重复项"), "-", QStringLiteral("导出报告…")}));
    QCOMPARE(keys,
             (QList<QKeySequence>{QKeySequence::Copy, QKeySequence::SelectAll, {}, {}, {}, {}}));
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

// A script of clicks and keys on ListView1's rows, then a copy; the
// clipboard holds the selected entries, decoded, in their order.
void TestMainWindow::copySelection_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("copy"); // "keys" or "menu"
    QTest::addColumn<QList<int>>("rows");
    const QList<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("one CP936 entry") << "click:6"
                                     << "keys" << QList<int>{6};
    QTest::newRow("Shift+click selects a range") << "click:1 shift-click:3"
                                                 << "keys" << QList<int>{1, 2, 3};
    QTest::newRow("Ctrl+click adds rows") << "click:5 ctrl-click:1 ctrl-click:8"
                                          << "menu" << QList<int>{1, 5, 8};
    QTest::newRow("Ctrl+click takes a row out") << "click:1 shift-click:4 ctrl-click:2"
                                                << "keys" << QList<int>{1, 3, 4};
    QTest::newRow("Shift+Down extends") << "click:2 shift-Down shift-Down"
                                        << "keys" << QList<int>{2, 3, 4};
    QTest::newRow("Ctrl+A") << "click:3 ctrl-A"
                            << "keys" << all;
    QTest::newRow("全选 in the menu") << "menu-all"
                                      << "menu" << all;
    QTest::newRow("Home, Shift+End") << "click:4 Home shift-End"
                                     << "keys" << all;
    QTest::newRow("End, Shift+Home") << "click:4 End shift-Home"
                                     << "menu" << all;
    QTest::newRow("Home, End go to the ends") << "click:4 Home End"
                                              << "keys" << QList<int>{9};
    QTest::newRow("nothing selected") << ""
                                      << "keys" << QList<int>{};
}

void TestMainWindow::copySelection() {
    QFETCH(QString, script);
    QFETCH(QString, copy);
    QFETCH(QList<int>, rows);
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    activate();
    auto* view = control<ResultListView>("ListView1");
    QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    view->setFocus();
    const auto rowCenter = [&](int row) {
        return view->visualRect(view->model()->index(row, 0)).center();
    };
    const QList<std::pair<QString, Qt::Key>> keys = {
        {"Home", Qt::Key_Home}, {"End", Qt::Key_End}, {"Down", Qt::Key_Down}, {"A", Qt::Key_A}};
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = step.split(u':');
        Qt::KeyboardModifiers modifiers;
        QString what = parts[0];
        for (const auto& [prefix, modifier] :
             {std::pair{"shift-", Qt::ShiftModifier}, std::pair{"ctrl-", Qt::ControlModifier}}) {
            if (what.startsWith(QLatin1String(prefix))) {
                modifiers = modifier;
                what = what.mid(qsizetype(qstrlen(prefix)));
            }
        }
        if (what == QLatin1String("click")) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                              rowCenter(parts[1].toInt()));
        } else if (what == QLatin1String("menu-all")) {
            chooseFromMenu("ListView1", QStringLiteral("全选"));
        } else {
            for (const auto& [name, key] : keys)
                if (name == what)
                    QTest::keyClick(view, key, modifiers);
        }
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    if (copy == QLatin1String("menu")) {
        QTest::keyClick(view, Qt::Key_Menu);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(menu->actions().at(0)).center());
    } else {
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    }
    const QStringList shown = shownEntries("ListView1");
    QStringList expected;
    for (int row : rows)
        expected << shown.at(row);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             rows.isEmpty() ? QStringLiteral("before") : expected.join(u'\n'));
}

// Hundreds of thousands of rows select as one range, and copy whole.
void TestMainWindow::selectingManyRows() {
    constexpr int lines = 300'000;
    import(repeated("a@b.com\n", lines));
    click("SpeedButton2");
    activate();
    auto* view = control<ResultListView>("ListView1");
    view->setFocus();
    for (const auto& [first, second] :
         {std::pair{Qt::Key_A, Qt::Key_unknown}, std::pair{Qt::Key_End, Qt::Key_Home}}) {
        view->clearSelection();
        if (second == Qt::Key_unknown) {
            QTest::keyClick(view, first, Qt::ControlModifier);
        } else {
            QTest::keyClick(view, first);
            QTest::keyClick(view, second, Qt::ShiftModifier);
        }
        const QItemSelection selection = view->selectionModel()->selection();
        QCOMPARE(selection.size(), 1);
        QCOMPARE(selection.front().top(), 0);
        QCOMPARE(selection.front().bottom(), lines - 1);
    }
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QString text = QGuiApplication::clipboard()->text();
    QCOMPARE(text.size(), qsizetype(lines) * 8 - 1);
    QCOMPARE(text.count(u'\n'), lines - 1);
}

// 去除重复项 keeps the first of equal entries; the filter's domains compare
// without case. The counts follow, and the imported lines stay.
void TestMainWindow::removeDuplicates_data() {
    QTest::addColumn<QByteArray>("input"); // null: nothing imported
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("correct: ListView1")
        << QByteArray("a@b.com\nc@d.com\nA@B.com\n") << "SpeedButton2"
        << "ListView1" << QStringList{"a@b.com", "c@d.com"};
    QTest::newRow("correct: ListView2")
        << QByteArray("abc@example\nabc@example\nabc@x\nABC@example\n") << "SpeedButton2"
        << "ListView2" << QStringList{"abc@example", "abc@x"};
    QTest::newRow("filter: the domain's case is ignored")
        << QByteArray("a@QQ.com\na@qq.com\nA@qq.com\na@Qq.COM\n") << "SpeedButton5"
        << "ListView1" << QStringList{"a@QQ.com", "A@qq.com"};
    QTest::newRow("filter: ListView2")
        << QByteArray("u@X.org\nu@x.ORG\nu@x.org.\n") << "SpeedButton5"
        << "ListView2" << QStringList{"u@X.org", "u@x.org."};
    QTest::newRow("filter: CP936")
        << QByteArray("\xd5\xc5\xc8\xfd@163.COM\n\xd5\xc5\xc8\xfd@163.com\n") << "SpeedButton5"
        << "ListView1" << QStringList{QStringLiteral("张三@163.COM")};
    QTest::newRow("nothing repeats") << QByteArray("a@b.com\n") << "SpeedButton2"
                                     << "ListView1" << QStringList{"a@b.com"};
    QTest::newRow("empty view") << QByteArray() << "SpeedButton2"
                                << "ListView2" << QStringList{};
}

void TestMainWindow::removeDuplicates() {
    QFETCH(QByteArray, input);
    QFETCH(QString, command);
    QFETCH(QString, view);
    QFETCH(QStringList, kept);
    if (!input.isNull())
        import(input);
    click(qPrintable(command));
    const bool left = view == QLatin1String("ListView1");
    const QString other = left ? QStringLiteral("ListView2") : QStringLiteral("ListView1");
    const QStringList before = shownEntries(qPrintable(view));
    const QStringList otherBefore = shownEntries(qPrintable(other));
    const QStringList panelsBefore = panels();

    chooseFromMenu(qPrintable(view), QStringLiteral("去除重复项"));

    QCOMPARE(shownEntries(qPrintable(view)), kept);
    QCOMPARE(shownEntries(qPrintable(other)), otherBefore);
    QStringList expectedPanels = panelsBefore;
    expectedPanels[left ? 3 : 5] = QString::number(kept.size());
    expectedPanels[6] = QStringLiteral("已去除重复：%1").arg(before.size() - kept.size());
    QCOMPARE(panels(), expectedPanels);
    QCOMPARE(lineCount(exported(left ? "SpeedButton3" : "SpeedButton4")), int(kept.size()));

    // The imported lines are all still there.
    click(qPrintable(command));
    QCOMPARE(shownEntries(qPrintable(view)), before);
}

// A drag of one local file is taken anywhere on the window, the edits
// included; anything else is refused, so the pointer shows no drop.
void TestMainWindow::drops_data() {
    // Where the pointer is: Form1's own area, a view (which passes the drag
    // on to the window), or an edit (which takes dragged text itself).
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("urls"); // "FILE": the test's file
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    const QStringList one = {"FILE"};
    for (const char* target : {"Form1", "ListView1", "Memo1", "Edit1"}) {
        QTest::addRow("%s: one local file", target) << target << one << QString() << true;
        QTest::addRow("%s: two files", target)
            << target << QStringList{"FILE", "FILE"} << QString() << false;
        QTest::addRow("%s: a web address", target)
            << target << QStringList{"https://example.com/list.txt"} << QString() << false;
    }
    QTest::newRow("Form1: text") << "Form1" << QStringList{} << "a@b.com" << false;
}

void TestMainWindow::drops() {
    QFETCH(QString, target);
    QFETCH(QStringList, urls);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    const QString file = path(QStringLiteral("dropped.txt"));
    writeFile(file, "a@b.com\nc@d\n");
    QMimeData data;
    QList<QUrl> list;
    for (const QString& url : urls)
        list << (url == QLatin1String("FILE") ? QUrl::fromLocalFile(file) : QUrl(url));
    if (!list.isEmpty())
        data.setUrls(list);
    if (!text.isEmpty())
        data.setText(text);
    QWidget* widget = m_form.get();
    if (target == QLatin1String("Memo1"))
        widget = control<QPlainTextEdit>("Memo1")->viewport();
    else if (target == QLatin1String("ListView1"))
        widget = control<ResultListView>("ListView1")->viewport();
    else if (target == QLatin1String("Edit1"))
        widget = control("Edit1");
    const QString memo = control<QPlainTextEdit>("Memo1")->toPlainText();
    const QString edit = control<QLineEdit>("Edit1")->text();

    const QPoint at = widget->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
    enter.setAccepted(!accepted);
    QApplication::sendEvent(widget, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // Qt sends the moves and the drop only after an accepted enter.
    if (accepted) {
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
        move.setAccepted(false);
        QApplication::sendEvent(widget, &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &drop);
        QVERIFY(drop.isAccepted());
        QTRY_COMPARE(panel(1), QStringLiteral("2"));
        QCOMPARE(panel(6), QStringLiteral("共导入电邮：2"));
        // The open dialog offers the dropped file next.
        DialogHook::setNextCancel();
        click("SpeedButton1");
        QCOMPARE(control<QFileDialog>("OpenDialog1")->selectedFiles(), QStringList{file});
    } else {
        QCoreApplication::processEvents();
        QCOMPARE(panel(1), QString());
    }
    QCOMPARE(control<QPlainTextEdit>("Memo1")->toPlainText(), memo);
    QCOMPARE(control<QLineEdit>("Edit1")->text(), edit);
}

// A dropped folder or a file that cannot be read fails as the import does,
// changes nothing, and the window goes on.
void TestMainWindow::droppedFileFails_data() {
    QTest::addColumn<QString>("name"); // empty: the test's folder
    QTest::newRow("a folder") << QString();
    QTest::newRow("a file gone before the drop") << "gone.txt";
    QTest::newRow("a Chinese name") << QStringLiteral("没有这个文件.txt");
}

void TestMainWindow::droppedFileFails() {
    QFETCH(QString, name);
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    const QStringList before = panels();
    const QString file = name.isEmpty() ? m_dir->path() : path(name);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(10, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(m_form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(m_form.get(), &drop);
    QVERIFY(drop.isAccepted());
    QList<DialogHook::Message> messages;
    QTRY_VERIFY((messages += DialogHook::takeMessages(), !messages.isEmpty()));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, QStringLiteral("Cannot open file %1.").arg(file));
    QCOMPARE(messages[0].icon, QMessageBox::Critical);
    QCOMPARE(panels(), before);
    checkWindowGoesOn();
}

// quorvel FILE imports FILE, found from the working folder, as the import
// does; a missing one gets the import's error box, and without one nothing
// happens.
void TestMainWindow::fileAtStart() {
    writeFile(path(QStringLiteral("列表.txt")), batchFixture("input.txt"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });

    const QStringList unchanged = panels();
    m_form->importAtStart({QStringLiteral("quorvel")});
    QTest::qWait(50);
    QCOMPARE(panels(), unchanged);

    m_form->importAtStart({QStringLiteral("quorvel"), QStringLiteral("missing.txt")});
    QList<DialogHook::Message> messages;
    QTRY_VERIFY((messages += DialogHook::takeMessages(), !messages.isEmpty()));
    QCOMPARE(messages.value(0).text,
             QStringLiteral("Cannot open file %1.").arg(path(QStringLiteral("missing.txt"))));

    m_form->importAtStart({QStringLiteral("quorvel"), QStringLiteral("列表.txt")});
    QTRY_COMPARE(panel(6), QStringLiteral("共导入电邮：13"));
    click("SpeedButton2");
    QCOMPARE(exported("SpeedButton3"), batchFixture("correct-meets.txt"));
}

// Long work shows its progress under the status bar's texts, lets the window
// follow a resize, and ends with every panel as it would be without it, the
// bar hidden and the busy cursor gone. Closing waits for the command.
void TestMainWindow::progress() {
    constexpr int lines = 3'000'000;
    auto* bar = m_form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());
    QList<int> values;
    bool resized = false;
    bool closeNow = false;
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
        if (!bar->isVisible())
            return;
        values << value;
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        if (!std::exchange(resized, true))
            m_form->resize(700, 500);
        if (closeNow)
            m_form->close();
    });
    const QString file = path(QStringLiteral("big.txt"));
    writeFile(file, repeated("a@b.com\n", lines));

    for (const char* command : {"SpeedButton1", "SpeedButton2"}) {
        values.clear();
        resized = false;
        resizeClientArea(QSize(589, 473));
        QElapsedTimer clock;
        clock.start();
        if (command == QByteArrayView("SpeedButton1"))
            DialogHook::setNextFileName(file);
        click(command);
        if (values.isEmpty() && clock.elapsed() < 700)
            QSKIP("the machine is too fast for this test's list");
        QVERIFY2(!values.isEmpty(), command);
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QVERIFY(!bar->isVisible());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // The window followed the resize while the command ran.
        QCOMPARE(control("ListView2")->width(), 700 - 2 - 500);
    }
    QCOMPARE(panels(), (QStringList{QStringLiteral("总数："), QString::number(lines),
                                    QStringLiteral("符合："), QString::number(lines),
                                    QStringLiteral("不符："), QStringLiteral("0"),
                                    QStringLiteral("共导入电邮：%1").arg(lines)}));

    closeNow = true;
    click("SpeedButton5");
    QVERIFY(!m_form->isVisible());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// At its smallest the window still shows every control whole.
void TestMainWindow::minimumSize() {
    m_form->resize(100, 100);
    QTRY_COMPARE(m_form->size(), QSize(560, 295));
    QCoreApplication::processEvents();
    for (const char* name :
         {"Panel1", "SpeedButton1", "SpeedButton2", "SpeedButton5", "SpeedButton3", "SpeedButton4",
          "Panel2", "ListView1", "Panel3", "Panel4", "Label2", "Edit1", "Edit2", "Edit3", "Label5",
          "Memo1", "ListView2", "StatusBar1", "StatusPanel6"}) {
        QWidget* widget = control(name);
        const QRect inParent = widget->parentWidget()->rect();
        QVERIFY2(inParent.contains(widget->geometry()),
                 qPrintable(QStringLiteral("%1 at %2")
                                .arg(QLatin1String(name), QDebug::toString(widget->geometry()))));
        QVERIFY2(widget->width() >= 40 && widget->height() >= 15, name);
    }
    QVERIFY(control("Memo1")->height() >= 60);
}

// A new list shows its entries from their first byte, header in sight.
void TestMainWindow::newListStartsAtTheLeft() {
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    auto* view = control<ResultListView>("ListView1");
    for (const char* command : {"SpeedButton5", "SpeedButton2", "SpeedButton1"}) {
        QVERIFY(view->horizontalScrollBar()->maximum() > 0);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        if (command == QByteArrayView("SpeedButton1"))
            import(batchFixture("input.txt"));
        else
            click(command);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
    }
}

// The column can be widened by dragging; an entry cut short shows whole in
// its tooltip, one shown whole has none.
void TestMainWindow::toolTipShowsCutEntries() {
    const QByteArray longEntry = QByteArray(40, 'x') + "@a.com";
    import("s@a.com\n" + longEntry + "\n");
    click("SpeedButton5");
    auto* view = control<ResultListView>("ListView2");
    QCOMPARE(view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    resizeClientArea(QSize(900, 473));
    // The first line of a tooltip is the entry, whole.
    QCOMPARE(hover(view, 1).section(u'\n', 0, 0), QString::fromLatin1(longEntry));
    QCOMPARE(hover(view, 0).section(u'\n', 0, 0), QStringLiteral("s@a.com"));
}

// What a tooltip shows of the entry in row of view; empty when none shows.
QString TestMainWindow::hover(ResultListView* view, int row) {
    QToolTip::hideText(); // it goes after a moment
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(the last tooltip stays)");
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// An entry tells where it came from, what was repaired, why it fails and
// what was perhaps meant, by the lists of the run that made it.
void TestMainWindow::toolTipTellsTheStory() {
    import("  ABC@@QQ.com \nqq.con\na@qq.com1.-\n");
    click("SpeedButton2");
    retype(control<QLineEdit>("Edit2"), QString()); // later edits change no story
    QCOMPARE(hover(control<ResultListView>("ListView1"), 0),
             QStringLiteral(
                 "abc@qq.com\n原始：  ABC@@QQ.com \n修复：去除首尾空白、转为小写、修复\"@\""));
    QCOMPARE(hover(control<ResultListView>("ListView1"), 1),
             QStringLiteral("a@qq.com\n原始：a@qq.com1.-\n"
                            "修复：去除域名末尾的符号、截去后缀之后的多余字符"));
    QCOMPARE(hover(control<ResultListView>("ListView2"), 0),
             QStringLiteral("@qq.con\n原始：qq.con\n修复：没有\"@\"，整行作为域名\n"
                            "原因：后缀不在列表中\n建议：@qq.com"));
    click("SpeedButton5");
    QCOMPARE(hover(control<ResultListView>("ListView2"), 1),
             QStringLiteral("@qq.con\n原始：qq.con\n原因：域名不在常见域名列表中\n建议：@qq.com"));
}

// 导出报告… writes the batch tool's report rows of the view's lines.
void TestMainWindow::reportExport() {
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    QByteArray expected;
    for (const QByteArray& row : batchFixture("correct-report.csv").split('\n'))
        if (expected.isEmpty() || row.contains(",fails,"))
            expected += row + '\n';
    const QString file = path(QStringLiteral("report.csv"));
    DialogHook::setNextFileName(file);
    auto* menu = m_form->findChild<QMenu*>(QStringLiteral("ListView2Menu"));
    menu->actions().last()->trigger();
    QCOMPARE(readFile(file), expected);
    QCOMPARE(panel(6), QStringLiteral("已导出 3 条"));
    QVERIFY(DialogHook::takeMessages().isEmpty());
}

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
