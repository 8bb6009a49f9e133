// Escape on a real X server: a real key press, sent by xdotool while 校正分离
// of a long list runs, cancels the command and leaves the window as it was.
// Run by run-on-x.sh; a screenshot of the 取消 button beside the progress
// bar goes to QUORVEL_SCREENSHOTS.

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include "CommandProgress.h"
#include "DialogHook.h"
#include "TForm1.h"

using namespace quorvel;

class TestCancelOnX : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The bar at the first progress point: a fast machine corrects the list
    // in less than the usual half second after which it shows.
    void initTestCase() { CommandProgress::showAfter(0); }
    void escapeCancelsCorrection();
    void inputDuringCommandServedAfter_data();
    void inputDuringCommandServedAfter();

private:
    [[nodiscard]] static QString longList(const QTemporaryDir& dir);
    [[nodiscard]] QString panel(TForm1& form, int i) const {
        return form.findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i))->text();
    }
};

QString TestCancelOnX::longList(const QTemporaryDir& dir) {
    // A few million lines, so that 校正分离 runs for well over the half
    // second after which its progress shows.
    const QString list = dir.filePath(QStringLiteral("long.txt"));
    {
        QFile file(list);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        QByteArray chunk;
        for (int i = 0; i < 6'000'000; ++i) {
            chunk += " User" + QByteArray::number(i) + "@Example.COM\r\n";
            if (chunk.size() > (1 << 20)) {
                if (file.write(chunk) != chunk.size())
                    return {};
                chunk.clear();
            }
        }
        if (file.write(chunk) != chunk.size())
            return {};
    }
    return list;
}

void TestCancelOnX::escapeCancelsCorrection() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).clear();
    DialogHook::setScripted(false);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString list = longList(dir);
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.importChosenFile(list);
    QCOMPARE(panel(form, 1), QStringLiteral("6000000"));
    // Views with entries, to be left as they are.
    form.SpeedButton5Click();
    const auto rows = [&] {
        QList<int> counts;
        for (const char* view : {"ListView1", "ListView2"})
            counts << form.findChild<QAbstractItemView*>(QLatin1String(view))->model()->rowCount();
        return counts;
    };
    const QList<int> rowsBefore = rows();
    QCOMPARE(rowsBefore.at(0) + rowsBefore.at(1), 6'000'000);
    QStringList before;
    for (int i = 0; i < 7; ++i)
        before << panel(form, i);

    // While the command runs, timers still fire at its progress points.
    auto* cancel = form.findChild<QToolButton*>(QStringLiteral("CancelButton"));
    auto* bar = form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QVERIFY(cancel && bar);
    bool sent = false;
    bool shotSaved = false;
    QElapsedTimer sinceEscape;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (sent || !cancel->isVisible() || !bar->isVisible())
            return;
        const QString folder = QStringLiteral(QUORVEL_SCREENSHOTS);
        QDir().mkpath(folder);
        shotSaved = QGuiApplication::primaryScreen()->grabWindow(0).save(
            folder + QStringLiteral("/cancel-button.png"));
        QProcess::startDetached(QStringLiteral("xdotool"),
                                {QStringLiteral("key"), QStringLiteral("Escape")});
        sinceEscape.start();
        sent = true;
    });
    poll.start();
    form.SpeedButton2Click();
    const qint64 afterEscape = sinceEscape.isValid() ? sinceEscape.elapsed() : -1;
    poll.stop();
    QVERIFY2(sent, "the command ended before its progress showed");
    QVERIFY(shotSaved);
    qInfo("the command ended %lld ms after xdotool was started", afterEscape);

    QCOMPARE(panel(form, 6), QStringLiteral("已取消"));
    for (int i = 0; i < 6; ++i)
        QCOMPARE(panel(form, i), before.at(i));
    QCOMPARE(rows(), rowsBefore);
    QVERIFY(!cancel->isVisible());
    QVERIFY(!bar->isVisible());
}

void TestCancelOnX::inputDuringCommandServedAfter_data() {
    QTest::addColumn<bool>("byKey");
    QTest::newRow("F6") << true;
    QTest::newRow("click on 筛选主流") << false;
}

// Input that is not a cancel waits for the command, as it always did, and is
// served after it: 筛选主流 asked for during 校正分离 runs once it has ended.
void TestCancelOnX::inputDuringCommandServedAfter() {
    QFETCH(bool, byKey);
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).clear();
    DialogHook::setScripted(false);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString list = longList(dir);
    QVERIFY(!list.isEmpty());
    TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.importChosenFile(list);
    auto* bar = form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    auto* filter = form.findChild<QToolButton*>(QStringLiteral("SpeedButton5"));
    bool sent = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (sent || !bar->isVisible())
            return;
        const QPoint at = filter->mapToGlobal(filter->rect().center());
        QProcess::startDetached(QStringLiteral("xdotool"),
                                byKey
                                    ? QStringList{QStringLiteral("key"), QStringLiteral("F6")}
                                    : QStringList{QStringLiteral("mousemove"),
                                                  QString::number(at.x()), QString::number(at.y()),
                                                  QStringLiteral("click"), QStringLiteral("1")});
        sent = true;
    });
    poll.start();
    form.SpeedButton2Click();
    poll.stop();
    QVERIFY2(sent, "the command ended before its progress showed");
    // Corrected, the lines meet the conditions; as they are, none is common.
    QCOMPARE(panel(form, 6).contains(QStringLiteral("已取消")), false);
    auto* fails = form.findChild<QAbstractItemView*>(QStringLiteral("ListView2"));
    QTRY_COMPARE_WITH_TIMEOUT(fails->model()->rowCount(), 6'000'000, 60000);
}

QTEST_MAIN(TestCancelOnX)
#include "TestCancelOnX.moc"
