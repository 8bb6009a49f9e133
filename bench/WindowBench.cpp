// Times the window's own handlers on a list, offscreen, as a user's clicks
// would run them: import, then 校正分离, then 筛选主流.
// Usage: window_bench [--import-correct-only] FILE
// Prints "times IMPORT CORRECT FILTER" in seconds.

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

#include "DialogHook.h"
#include "TForm1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    bool importCorrectOnly = false;
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--import-correct-only") == 0)
            importCorrectOnly = true;
        else
            file = argv[i];
    }
    if (!file) {
        std::fprintf(stderr, "usage: window_bench [--import-correct-only] FILE\n");
        return 2;
    }
    quorvel::DialogHook::setScripted(true);
    quorvel::TForm1 form;
    form.show();
    app.processEvents();

    QElapsedTimer timer;
    auto timed = [&](auto&& handler) {
        timer.start();
        handler();
        const double s = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        app.processEvents(); // let the window settle before the next command
        return s;
    };
    quorvel::DialogHook::setNextFileName(QString::fromLocal8Bit(file));
    const double import = timed([&] { form.SpeedButton1Click(); });
    const double correct = timed([&] { form.SpeedButton2Click(); });
    const double filter = importCorrectOnly ? 0.0 : timed([&] { form.SpeedButton5Click(); });
    const auto messages = quorvel::DialogHook::takeMessages();
    for (const auto& m : messages)
        std::fprintf(stderr, "error box: %s\n", qPrintable(m.text));
    std::printf("times %.3f %.3f %.3f\n", import, correct, filter);
    return messages.isEmpty() ? 0 : 1;
}
