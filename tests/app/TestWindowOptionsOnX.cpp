// The 选项 menu, the columns' splitter and panel 6 on a real X server, with
// real input from xdotool: a popup menu, a drag and the status bar as a user
// meets them. Run by run-on-x.sh; screenshots go to QUORVEL_SCREENSHOTS.

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include "DialogHook.h"
#include "TForm1.h"

using namespace quorvel;

namespace {

void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    QVERIFY2(process.waitForFinished(20000), "xdotool did not finish");
    QVERIFY2(process.exitCode() == 0, qPrintable(process.readAllStandardError()));
}

QStringList moveTo(QPoint global) {
    return {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
}

void clickAt(QPoint global) {
    xdotool(moveTo(global) + QStringList{QStringLiteral("click"), QStringLiteral("1")});
}

void clickOn(const QWidget* widget) {
    clickAt(widget->mapToGlobal(widget->rect().center()));
}

// The whole screen, popups included, for a person to look at.
void screenshot(const QString& name) {
    QTest::qWait(300); // painted
    const QString folder = QStringLiteral(QUORVEL_SCREENSHOTS);
    QDir().mkpath(folder);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    QVERIFY(shot.save(folder + u'/' + name + QStringLiteral(".png")));
}

} // namespace

class TestWindowOptionsOnX : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void optionsMenuByRealClick();
    void columnsDragged();
    void panel6ByRealClicks();
    void longViewsScroll();

private:
    template <class T = QWidget> T* control(const char* name) const {
        T* widget = m_form->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    [[nodiscard]] QString panel(int i) const {
        return control<QLabel>(qPrintable(QStringLiteral("StatusPanel%1").arg(i)))->text();
    }
    void startWindow();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm1> m_form;
};

void TestWindowOptionsOnX::startWindow() {
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TestWindowOptionsOnX::init() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).clear();
    DialogHook::setScripted(false);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    startWindow();
}

void TestWindowOptionsOnX::cleanup() {
    m_form.reset();
    m_dir.reset();
}

// A click on 选项 opens its menu; a click on an option checks it, closes the
// menu and is kept. The menu runs its own event loop inside the button's
// click: what happens while it is open is done from a timer.
void TestWindowOptionsOnX::optionsMenuByRealClick() {
    screenshot(QStringLiteral("window"));
    QString opened;
    QRect menuRect, screenRect;
    QTimer poll;
    poll.setInterval(50);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        opened = menu->objectName();
        menuRect = menu->geometry();
        screenRect = menu->screen()->geometry();
        screenshot(QStringLiteral("options-menu"));
        QAction* strict = m_form->findChild<QAction*>(QStringLiteral("StrictAction"));
        const QPoint at = menu->mapToGlobal(menu->actionGeometry(strict).center());
        QProcess::startDetached(QStringLiteral("xdotool"),
                                moveTo(at) +
                                    QStringList{QStringLiteral("click"), QStringLiteral("1")});
    });
    poll.start();
    clickOn(control("SpeedButton6"));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->listOptions().strict, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activePopupWidget(), nullptr, 5000);
    QCOMPARE(opened, QStringLiteral("OptionsMenu"));
    // Below the button, whole on screen.
    const QWidget* button = control("SpeedButton6");
    QVERIFY(menuRect.top() >= button->mapToGlobal(QPoint(0, button->height())).y() - 1);
    QVERIFY(screenRect.contains(menuRect));

    m_form.reset();
    startWindow();
    QVERIFY(m_form->listOptions().strict);
}

// A real drag of each boundary; the widths are kept.
void TestWindowOptionsOnX::columnsDragged() {
    QWidget* meets = control("ListView1");
    QWidget* fails = control("ListView2");
    const int failsBefore = fails->width();
    QWidget* handle = control("ColumnHandle1");
    const QPoint from = handle->mapToGlobal(handle->rect().center());
    xdotool(moveTo(from));
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    xdotool(moveTo(from + QPoint(-30, 0)));
    xdotool(moveTo(from + QPoint(-70, 0)));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTRY_COMPARE_WITH_TIMEOUT(meets->width(), 218 - 70, 5000);
    QCOMPARE(fails->width(), failsBefore + 70);
    screenshot(QStringLiteral("columns-dragged"));

    m_form.reset();
    startWindow();
    QCOMPARE(control("ListView1")->width(), 218 - 70);
    QCOMPARE(control("Panel3")->width(), 280);
}

// Through real clicks on the toolbar: the zero-byte notice stays through
// 校正分离, an export's word goes with the next command, and an empty view
// is not exported.
void TestWindowOptionsOnX::panel6ByRealClicks() {
    const QString list = m_dir->filePath(QStringLiteral("list.txt"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("a@b.com\nabc@x\n\0rest\n", 20));
    file.close();
    const QString summary = QStringLiteral("共导入电邮：2（第3行含零字节，其后内容未导入）");

    DialogHook::setNextFileName(list);
    clickOn(control("SpeedButton1"));
    QTRY_COMPARE_WITH_TIMEOUT(panel(6), summary, 5000);
    clickOn(control("SpeedButton2"));
    QTRY_COMPARE_WITH_TIMEOUT(panel(3), QStringLiteral("1"), 5000);
    QCOMPARE(panel(6), summary);

    DialogHook::setNextFileName(m_dir->filePath(QStringLiteral("out.txt")));
    clickOn(control("SpeedButton3"));
    QTRY_COMPARE_WITH_TIMEOUT(panel(6), QStringLiteral("已导出 1 条"), 5000);
    clickOn(control("SpeedButton5"));
    QTRY_COMPARE_WITH_TIMEOUT(panel(6), summary, 5000);
    QCOMPARE(panel(3), QStringLiteral("0"));

    // 符合 is empty now: no dialog opens, no file is written.
    clickOn(control("SpeedButton3"));
    QTRY_COMPARE_WITH_TIMEOUT(panel(6), QStringLiteral("没有可导出的邮址"), 5000);
    QTest::qWait(300);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
             (QStringList{QStringLiteral("list.txt"), QStringLiteral("out.txt")}));
    screenshot(QStringLiteral("empty-export"));
}

// At a million entries the thumb is still there to grab: a drag on it
// scrolls the view.
void TestWindowOptionsOnX::longViewsScroll() {
    const QString list = m_dir->filePath(QStringLiteral("long.txt"));
    QFile file(list);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("abc@x\n").repeated(1'000'000));
    file.close();
    DialogHook::setNextFileName(list);
    clickOn(control("SpeedButton1"));
    QTRY_COMPARE_WITH_TIMEOUT(panel(1), QStringLiteral("1000000"), 20000);
    clickOn(control("SpeedButton2"));
    QTRY_COMPARE_WITH_TIMEOUT(panel(5), QStringLiteral("1000000"), 60000);

    auto* view = control<QAbstractScrollArea>("ListView2");
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(0);
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.subControls = QStyle::SC_All;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    option.sliderPosition = option.sliderValue = bar->value();
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarSlider, bar);
    QVERIFY2(thumb.height() >= 24, qPrintable(QDebug::toString(thumb)));
    screenshot(QStringLiteral("long-view"));

    const QPoint from = bar->mapToGlobal(thumb.center());
    xdotool(moveTo(from));
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    xdotool(moveTo(from + QPoint(0, 60)));
    xdotool(moveTo(from + QPoint(0, 120)));
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 100'000, 5000);
    screenshot(QStringLiteral("long-view-dragged"));
}

QTEST_MAIN(TestWindowOptionsOnX)
#include "TestWindowOptionsOnX.moc"
