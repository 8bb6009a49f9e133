// Times the window as a user meets it, on a real X server: xdotool types a
// path into "打开文件" and presses Enter, then clicks "校正分离" and "筛选主流".
// Each time runs from the input event (the Enter key, the button press) until
// the window's event loop is idle again, that is until it takes input again.
// Run it through tests/app/run-on-x.sh.
// Usage: real_window_bench FILE
// Prints "real-window IMPORT CORRECT FILTER" in seconds.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <optional>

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

} // namespace

int main(int argc, char** argv) {
    // The window as it starts the first time: a developer's kept settings
    // (the import's encoding, say) must not change what is measured.
    const QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: real_window_bench FILE\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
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

    if (!import || !correct || !filter) {
        std::fprintf(
            stderr, "real_window_bench: a step did not finish (import %d, correct %d, filter %d)\n",
            bool(import), bool(correct), bool(filter));
        return 1;
    }
    std::printf("real-window %.3f %.3f %.3f\n", *import, *correct, *filter);
    return 0;
}
