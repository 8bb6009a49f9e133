// Times the window as a user meets it, on a real X server: xdotool types a
// path into "打开文件" and presses Enter, then clicks "校正分离" and "筛选主流".
// Each time runs from the input event (the Enter key, the button press) until
// the window's event loop is idle again, that is until it takes input again.
// Then it clicks "筛选主流" once more and presses Escape SECONDS later (0
// without --escape-after), and times from the Escape key until the window
// takes input again, the command cancelled. Run it through
// tests/app/run-on-x.sh.
// Usage: real_window_bench [--escape-after SECONDS] FILE
// Prints "real-window IMPORT CORRECT FILTER ESCAPE PEAK": seconds (ESCAPE -1
// when the command had ended before the key came), and the process's peak
// memory in kB.

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "DialogHook.h"
#include "TForm1.h"

namespace {

// Notes when an input event arrives, and when the event loop next runs out
// of work after it.
class InputToIdle : public QObject {
public:
    explicit InputToIdle(QObject* parent) : QObject(parent) {
        m_clock.start();
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] {
                    // A dialog's own loop waiting is not the window taking input.
                    if (m_armed && !m_idle && !QApplication::activeModalWidget())
                        m_idle = m_clock.nsecsElapsed();
                });
    }
    /// Starts waiting for the next event for which isInput is true; the
    /// window is idle again only after an event for which acts is true (a
    /// button acts on its release, not its press).
    template <class F, class G> void expect(F isInput, G acts) {
        m_isInput = isInput;
        m_acts = acts;
        m_start.reset();
        m_idle.reset();
        m_armed = false;
    }
    /// The input came, as a native event seen before any filter of Qt's
    /// (a running command's own filter takes Escape).
    void inputNow() {
        if (!m_start) {
            m_start = m_clock.nsecsElapsed();
            m_armed = true;
        }
    }
    [[nodiscard]] std::optional<double> seconds() const {
        if (!m_start || !m_idle)
            return std::nullopt;
        return static_cast<double>(*m_idle - *m_start) / 1e9;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_start && m_isInput && m_isInput(watched, event))
            m_start = m_clock.nsecsElapsed();
        if (m_start && !m_armed && m_acts(watched, event))
            m_armed = true;
        return false;
    }

private:
    QElapsedTimer m_clock;
    std::function<bool(QObject*, QEvent*)> m_isInput, m_acts;
    bool m_armed = false;
    std::optional<qint64> m_start, m_idle;
};

void xdotoolScript(const QStringList& commands) {
    QStringList lines;
    for (const QString& command : commands)
        lines << QStringLiteral("xdotool ") + command;
    QProcess::startDetached(QStringLiteral("sh"),
                            {QStringLiteral("-c"), lines.join(QStringLiteral(" && "))});
}

QString clickOn(const QWidget* widget) {
    const QPoint point = widget->mapToGlobal(widget->rect().center());
    return QStringLiteral("mousemove %1 %2 click 1").arg(point.x()).arg(point.y());
}

// Runs an event loop, which waits for input when it has nothing to do, until
// the timing is complete, or gives up.
std::optional<double> waitFor(const InputToIdle& timing) {
    QEventLoop loop;
    QElapsedTimer limit;
    limit.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (timing.seconds() || limit.elapsed() > 120000)
            loop.quit();
    });
    poll.start(50);
    loop.exec();
    return timing.seconds();
}

// Tells timing of every key pressed on the X server, while armed.
class NativeKeyPress : public QAbstractNativeEventFilter {
public:
    explicit NativeKeyPress(InputToIdle& timing) : m_timing(timing) {}
    bool armed = false;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        // An xcb event's first byte is its type, 2 a key press.
        if (armed && type == "xcb_generic_event_t" &&
            (*static_cast<const unsigned char*>(message) & 0x7f) == 2)
            m_timing.inputNow();
        return false;
    }

private:
    InputToIdle& m_timing;
};

// The process's peak resident memory in kB (VmHWM), or 0 where unknown.
long peakMemoryKb() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmHWM:" && status >> word)
            return std::atol(word.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The window as it starts the first time: a developer's kept settings
    // (the import's encoding, say) must not change what is measured.
    const QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    QString escapeAfter = QStringLiteral("0");
    if (argc == 4 && std::strcmp(argv[1], "--escape-after") == 0)
        escapeAfter = QString::fromLatin1(argv[2]);
    else if (argc != 2) {
        std::fprintf(stderr, "usage: real_window_bench [--escape-after SECONDS] FILE\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[argc - 1]);
    quorvel::DialogHook::setScripted(false);
    quorvel::TForm1 form;
    form.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1000)
        app.processEvents(QEventLoop::AllEvents, 50);

    auto* timing = new InputToIdle(&app);
    app.installEventFilter(timing);
    auto button = [&](const char* name) {
        return form.findChild<QToolButton*>(QString::fromLatin1(name));
    };
    auto mouseOn = [](QToolButton* target, QEvent::Type type) {
        return [target, type](QObject* watched, QEvent* event) {
            return watched == target && event->type() == type;
        };
    };
    auto enter = [](QObject*, QEvent* event) {
        return event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return;
    };

    timing->expect(enter, enter);
    xdotoolScript({clickOn(button("SpeedButton1")),
                   QStringLiteral("search --sync --onlyvisible --name '^打开文件$' "
                                  "windowactivate --sync"),
                   QStringLiteral("key --clearmodifiers ctrl+a"),
                   QStringLiteral("type --delay 5 '%1'").arg(file), QStringLiteral("key Return")});
    const std::optional<double> import = waitFor(*timing);

    timing->expect(mouseOn(button("SpeedButton2"), QEvent::MouseButtonPress),
                   mouseOn(button("SpeedButton2"), QEvent::MouseButtonRelease));
    xdotoolScript({clickOn(button("SpeedButton2"))});
    const std::optional<double> correct = waitFor(*timing);

    timing->expect(mouseOn(button("SpeedButton5"), QEvent::MouseButtonPress),
                   mouseOn(button("SpeedButton5"), QEvent::MouseButtonRelease));
    xdotoolScript({clickOn(button("SpeedButton5"))});
    const std::optional<double> filter = waitFor(*timing);

    NativeKeyPress keys(*timing);
    app.installNativeEventFilter(&keys);
    timing->expect([](QObject*, QEvent*) { return false; },
                   [](QObject*, QEvent*) { return false; });
    keys.armed = true;
    xdotoolScript({clickOn(button("SpeedButton5")), QStringLiteral("sleep ") + escapeAfter,
                   QStringLiteral("key Escape")});
    std::optional<double> cancel = waitFor(*timing);
    const auto* panel6 = form.findChild<QLabel*>(QStringLiteral("StatusPanel6"));
    if (cancel && !(panel6 && panel6->text() == QStringLiteral("已取消")))
        cancel = -1;

    if (!import || !correct || !filter || !cancel) {
        std::fprintf(stderr,
                     "real_window_bench: a step did not finish (import %d, correct %d, filter %d, "
                     "cancel %d)\n",
                     bool(import), bool(correct), bool(filter), bool(cancel));
        return 1;
    }
    std::printf("real-window %.3f %.3f %.3f %.3f %ld\n", *import, *correct, *filter, *cancel,
                peakMemoryKb());
    return 0;
}
