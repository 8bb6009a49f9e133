// 检查域名… in the window, against a real unbound started on a free loopback
// port with the batch tool's test zone, and a server that never answers.
// The servers come from the settings, in a settings folder of the test's own.

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "DialogHook.h"
#include "ResultListView.h"
#include "TForm1.h"

using namespace quorvel;

namespace {

// A UDP socket on a free loopback port that nobody reads: a DNS server that
// never answers, or, once closed, a free port.
struct SilentSocket {
    // Stays -1 when no socket could be made, which tells the destructor that there is nothing to
    // close.
    int fd = -1;
    // Stays 0 unless the socket was made, bound and its port read back, so a caller can test for a
    // value above 0.
    int port = 0;
    // Binds with port number 0, which lets the system pick a free port, then asks getsockname
    // which one it was. The number comes back in network byte order.
    SilentSocket() {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
    }
    ~SilentSocket() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// One unbound process serves the whole run, started in initTestCase, while each test gets a new
// window from init. Tests that need other servers call setServers after the window exists, so they
// count on the setting being read later than the window's construction.
class TestDomainCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void menuEntry();
    void deadEntriesMove();
    void cancelChangesNothing();
    void badSetting();

private:
    // Finds a control by object name and type. A miss ends the whole run through qFatal, so
    // callers use the pointer without a null test.
    template <class T = QWidget> T* control(const char* name) const {
        T* widget = m_form->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s of the expected kind", name);
        return widget;
    }
    [[nodiscard]] QString panel(int i) const {
        return control<QLabel>(qPrintable(QStringLiteral("StatusPanel%1").arg(i)))->text();
    }
    // Reads the display text of column 0 from the model, so rows scrolled out of sight count too.
    [[nodiscard]] QStringList shownEntries(const char* view) const {
        const QAbstractItemModel* model = control<QAbstractItemView>(view)->model();
        QStringList entries;
        for (int row = 0; row < model->rowCount(); ++row)
            entries << model->index(row, 0).data().toString();
        return entries;
    }
    // Asks the model for the tooltip text directly; no pointer has to hover and no tooltip window
    // has to appear.
    [[nodiscard]] QString toolTip(const char* view, int row) const {
        const QAbstractItemModel* model = control<QAbstractItemView>(view)->model();
        return model->index(row, 0).data(Qt::ToolTipRole).toString();
    }
    QMenu* openMenu(const char* view);
    void setServers(const QString& servers);
    // The test list in ListView1 (and one line in ListView2), by 筛选主流.
    void fillViews();

    // Declared first and so destroyed last, after the window and the process that use files in
    // this folder.
    QTemporaryDir m_dir;
    QProcess m_unbound;
    int m_port = 0;
    std::unique_ptr<TForm1> m_form;
};

// The order matters: the settings paths are redirected before anything opens the settings, the
// port is chosen before the configuration names it, and the configuration is complete before
// unbound reads it.
void TestDomainCheck::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Settings of the test's own, never the user's.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath("settings"));
    // setServers opens its settings by organisation and application name, which means the native
    // format; this line redirects the INI format as well.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("settings"));
    if (QStandardPaths::findExecutable(QStringLiteral("unbound")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("dig")).isEmpty())
        QSKIP("unbound and dig are needed (scripts/install-deps)");
    m_port = SilentSocket().port; // free once the socket is closed
    // Zero would mean that no socket could be bound.
    QVERIFY(m_port > 0);
    QFile zone(QStringLiteral(QUORVEL_DNS_ZONE));
    QVERIFY(zone.open(QIODevice::ReadOnly));
    QFile conf(m_dir.filePath("unbound.conf"));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    // The server stays in the foreground and keeps its user and root directory, so QProcess can
    // stop it and the paths in the temporary folder stay valid. It listens on the loopback address
    // alone.
    conf.write(QStringLiteral("server:\n  interface: 127.0.0.1\n  port: %1\n  do-daemonize: no\n"
                              "  use-syslog: no\n  username: \"\"\n  chroot: \"\"\n"
                              "  directory: \"%2\"\n  pidfile: \"\"\n  num-threads: 1\n"
                              "  access-control: 127.0.0.0/8 allow\n")
                   .arg(m_port)
                   .arg(m_dir.path())
                   .toUtf8());
    // The zone follows the options of the server section, so its lines continue that section
    // unless they open one of their own.
    conf.write(zone.readAll());
    // Closing flushes the buffered text to disk; unbound could otherwise read a cut configuration.
    conf.close();
    m_unbound.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_unbound.start(QStringLiteral("unbound"),
                    {QStringLiteral("-d"), QStringLiteral("-c"), m_dir.filePath("unbound.conf")});
    // This proves just that the process was launched. Whether it answers yet is found out by the
    // loop below.
    QVERIFY(m_unbound.waitForStarted());
    bool ready = false;
    // Up to 100 questions, each limited to one try of one second and followed by a pause of 100 ms
    // when it brings no answer. The MX reply for mx.test must contain "mail".
    for (int i = 0; i < 100 && !ready; ++i) {
        QProcess dig;
        dig.start(QStringLiteral("dig"),
                  {QStringLiteral("-p"), QString::number(m_port), QStringLiteral("@127.0.0.1"),
                   QStringLiteral("mx.test"), QStringLiteral("MX"), QStringLiteral("+short"),
                   QStringLiteral("+time=1"), QStringLiteral("+tries=1")});
        dig.waitForFinished();
        ready = dig.readAllStandardOutput().contains("mail");
        if (!ready)
            QTest::qWait(100);
    }
    QVERIFY2(ready, "unbound did not answer");
}

// Also reached when initTestCase skipped before starting unbound, hence the state test. Waiting
// after the kill lets the process end before its folder is removed.
void TestDomainCheck::cleanupTestCase() {
    if (m_unbound.state() != QProcess::NotRunning) {
        m_unbound.kill();
        m_unbound.waitForFinished();
    }
}

// The hook is scripted and the servers are written before the window is built, so it starts with
// both in place.
void TestDomainCheck::init() {
    DialogHook::setScripted(true);
    setServers(QStringLiteral("127.0.0.1:%1").arg(m_port));
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

// The window goes first, while dialogs are still scripted.
void TestDomainCheck::cleanup() {
    m_form.reset();
    DialogHook::setScripted(false);
}

// The local QSettings object writes its change out when it is destroyed at the end of the call.
void TestDomainCheck::setServers(const QString& servers) {
    QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
    settings.setValue(QStringLiteral("dns/servers"), servers);
}

// Aims at the middle of the first row, or at a fixed point in an empty view. The menu must be open
// when sendEvent returns, so a menu that blocks until closed would hang here. Returns null when no
// menu is open.
QMenu* TestDomainCheck::openMenu(const char* view) {
    auto* v = control<ResultListView>(view);
    const QPoint at = v->model()->rowCount() > 0 ? v->visualRect(v->model()->index(0, 0)).center()
                                                 : QPoint(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, v->viewport()->mapToGlobal(at));
    QApplication::sendEvent(v->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void TestDomainCheck::fillViews() {
    const QString file = m_dir.filePath("list.txt");
    QFile list(file);
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("a@mx.test\nc@a.test\ne@nullmx.test\nz@other.com\nf@nomail.test\n"
               "g@missing.test\nh@x.refused.test\nl@bad_name.test\n");
    list.close();
    // The answer must be waiting before the click, because the click opens the file dialog.
    DialogHook::setNextFileName(file);
    QTest::mouseClick(control<QToolButton>("SpeedButton1"), Qt::LeftButton);
    control<QPlainTextEdit>("Memo1")->setPlainText(
        QStringLiteral("mx.test\na.test\nnullmx.test\nnomail.test\nmissing.test\n"
                       "x.refused.test\nbad_name.test"));
    QTest::mouseClick(control<QToolButton>("SpeedButton5"), Qt::LeftButton);
    QCOMPARE(shownEntries("ListView2"), QStringList{QStringLiteral("z@other.com")});
}

// After 去除重复项, enabled on ListView1 only.
void TestDomainCheck::menuEntry() {
    fillViews();
    for (const char* view : {"ListView1", "ListView2"}) {
        QMenu* menu = openMenu(view);
        QVERIFY(menu);
        QStringList entries;
        QAction* check = nullptr;
        for (QAction* action : menu->actions()) {
            // Separators have no text to compare, so they stand as "-" and their places are
            // checked too.
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            if (action->text() == QStringLiteral("检查域名…"))
                check = action;
        }
        QCOMPARE(entries, (QStringList{QStringLiteral("复制"), QStringLiteral("全选"), "-",
                                       QStringLiteral("去除重复项"), QStringLiteral("检查域名…"),
                                       "-", QStringLiteral("导出报告…")}));
        QVERIFY(check);
        QCOMPARE(check->isEnabled(), QByteArray(view) == "ListView1");
        // Closed before the next round, so that openMenu finds the second view's menu and not this
        // one.
        menu->close();
    }
}

void TestDomainCheck::deadEntriesMove() {
    fillViews();
    m_form->checkDomains();
    QCOMPARE(shownEntries("ListView1"), (QStringList{"a@mx.test", "c@a.test", "h@x.refused.test"}));
    QCOMPARE(shownEntries("ListView2"),
             (QStringList{"z@other.com", "e@nullmx.test", "f@nomail.test", "g@missing.test",
                          "l@bad_name.test"}));
    QCOMPARE(panel(3), QStringLiteral("3"));
    QCOMPARE(panel(5), QStringLiteral("5"));
    QCOMPARE(panel(6), QStringLiteral("域名检查：可达 3，不可达 4，未知 1"));
    // Row numbers are those after the move. Each moved entry carries its own reason, from a
    // refusal of mail to an invalid name.
    QVERIFY(toolTip("ListView2", 1).startsWith(QStringLiteral("域名声明不收邮件")));
    QVERIFY(toolTip("ListView2", 2).startsWith(QStringLiteral("域名不收邮件")));
    QVERIFY(toolTip("ListView2", 3).startsWith(QStringLiteral("域名不存在")));
    QVERIFY(toolTip("ListView2", 4).startsWith(QStringLiteral("域名无效")));
    QVERIFY(!toolTip("ListView2", 0).startsWith(QStringLiteral("域名")));
    // A refused lookup proves nothing about the domain, so the entry stays and its tooltip says
    // that the result is unknown.
    QVERIFY(toolTip("ListView1", 2).startsWith(QStringLiteral("域名检查未知")));
    QVERIFY(!toolTip("ListView1", 0).startsWith(QStringLiteral("域名")));
    QVERIFY(DialogHook::takeMessages().isEmpty());
}

// 取消 ends the check at once and changes nothing, while the dialog runs
// against a server that never answers.
void TestDomainCheck::cancelChangesNothing() {
    // Kept open to the end of the test. A closed port could make the system report the queries as
    // refused, and the check would no longer be waiting.
    SilentSocket silent;
    setServers(QStringLiteral("127.0.0.1:%1").arg(silent.port));
    fillViews();
    const QStringList before1 = shownEntries("ListView1"), before2 = shownEntries("ListView2");
    const QString panel6 = panel(6);
    bool clicked = false;
    // checkDomains does not return while its dialog is up, so the click has to come from a timer
    // that the dialog's event loop serves. A failed check in here leaves just the lambda, with
    // clicked still false.
    QTimer::singleShot(300, this, [&] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("DomainCheckDialog"));
        QPushButton* cancel = dialog->findChild<QPushButton*>();
        QVERIFY(cancel);
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        clicked = true;
    });
    QElapsedTimer clock;
    clock.start();
    m_form->checkDomains();
    // Still false when the dialog was missing, was not the expected one, or had closed before the
    // timer fired.
    QVERIFY(clicked);
    // Unanswered, the lookups would take 2 + 4 + 8 s; 取消 is heard within
    // the first two tries, on however busy a machine.
    QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(shownEntries("ListView1"), before1);
    QCOMPARE(shownEntries("ListView2"), before2);
    QCOMPARE(panel(6), panel6);
    QVERIFY(!toolTip("ListView1", 0).startsWith(QStringLiteral("域名")));
}

// One usable server beside one bad word: the setting is refused as a whole, with a single message
// that names its key, and no entry moves.
void TestDomainCheck::badSetting() {
    setServers(QStringLiteral("127.0.0.1:%1, nonsense").arg(m_port));
    fillViews();
    const QStringList before = shownEntries("ListView1");
    m_form->checkDomains();
    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages[0].text.contains(QStringLiteral("dns/servers")));
    QCOMPARE(shownEntries("ListView1"), before);
}

// Supplies main with a QApplication. The moc include after it is needed because the Q_OBJECT class
// is defined in a source file.
QTEST_MAIN(TestDomainCheck)
#include "TestDomainCheck.moc"
