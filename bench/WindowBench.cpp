// Times the window's own handlers on a list, offscreen, as a user's clicks
// would run them: import, then 校正分离, then 筛选主流.
// Usage: window_bench [--import-correct-only [--rounds N]] [--export OUT] FILE
// Prints "times IMPORT CORRECT FILTER" in seconds. With --rounds N the same
// window imports and corrects the list N times over, and the times are the
// last round's. With --export OUT, 导出符合 then writes the filter's
// ListView1 to OUT, and its time follows.
//
// window_bench --dedupe FILE times 去除重复项 on a view that holds every
// line of FILE, comparing bytes and then with the domain's case ignored, and
// on both views after 校正分离. Prints "dedupe ENTRIES BYTES DOMAIN" and
// "dedupe-after-correct MEETS FAILS" in seconds.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DialogHook.h"
#include "FileIo.h"
#include "ResultListView.h"
#include "ResultModel.h"
#include "TForm1.h"

namespace {

double seconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// A shown view of every line, deduplicated as each command's entries are.
int dedupeOneView(QApplication& app, const char* file) {
    double times[2] = {};
    std::size_t entries = 0;
    for (int i = 0; i < 2; ++i) {
        quorvel::ResultModel model(QStringLiteral("entries"));
        {
            quorvel::ByteList lines;
            std::string error;
            if (!quorvel::LoadLines(file, lines, &error)) {
                std::fprintf(stderr, "%s\n", error.c_str());
                return 1;
            }
            model.reserve(lines.size(), lines.byteSize());
            for (std::size_t l = 0; l < lines.size(); ++l)
                model.append(lines[l], static_cast<std::uint32_t>(l));
        }
        model.publish();
        entries = model.entries().size();
        quorvel::ResultListView view(&model);
        view.resize(300, 400);
        view.show();
        app.processEvents();
        model.setComparison(i == 0 ? quorvel::EntryComparison::Bytes
                                   : quorvel::EntryComparison::DomainIgnoringCase);
        QElapsedTimer timer;
        timer.start();
        (void)model.removeDuplicates();
        view.repaint();
        times[i] = seconds(timer);
    }
    std::printf("dedupe %zu %.3f %.3f\n", entries, times[0], times[1]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // The window as it starts the first time: a developer's kept settings
    // (the import's encoding, say) must not change what is measured.
    const QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    bool importCorrectOnly = false;
    bool dedupe = false;
    int rounds = 1;
    const char* file = nullptr;
    const char* exportTo = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--import-correct-only") == 0)
            importCorrectOnly = true;
        else if (std::strcmp(argv[i], "--export") == 0 && i + 1 < argc)
            exportTo = argv[++i];
        else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--dedupe") == 0)
            dedupe = true;
        else
            file = argv[i];
    }
    if (!file) {
        std::fprintf(stderr, "usage: window_bench [--import-correct-only [--rounds N] | --dedupe] "
                             "[--export OUT] FILE\n");
        return 2;
    }
    if (dedupe && dedupeOneView(app, file) != 0)
        return 1;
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
    double importTime = 0, correct = 0;
    for (int round = 0; round < rounds; ++round) {
        quorvel::DialogHook::setNextFileName(QString::fromLocal8Bit(file));
        importTime = timed([&] { form.SpeedButton1Click(); });
        correct = timed([&] { form.SpeedButton2Click(); });
    }
    if (dedupe) {
        const double meets = timed([&] { form.removeDuplicates(quorvel::ResultView::Meets); });
        const double fails = timed([&] { form.removeDuplicates(quorvel::ResultView::Fails); });
        std::printf("dedupe-after-correct %.3f %.3f\n", meets, fails);
        return 0;
    }
    const double filter = importCorrectOnly ? 0.0 : timed([&] { form.SpeedButton5Click(); });
    double exported = 0;
    if (exportTo) {
        quorvel::DialogHook::setNextFileName(QString::fromLocal8Bit(exportTo));
        exported = timed([&] { form.SpeedButton3Click(); });
    }
    const auto messages = quorvel::DialogHook::takeMessages();
    for (const auto& m : messages)
        std::fprintf(stderr, "error box: %s\n", qPrintable(m.text));
    std::printf("times %.3f %.3f %.3f", importTime, correct, filter);
    if (exportTo)
        std::printf(" %.3f", exported);
    std::printf("\n");
    return messages.isEmpty() ? 0 : 1;
}
