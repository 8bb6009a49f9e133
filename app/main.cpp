// quorvel: the window.

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "AppInfo.h"
#include "CommandLine.h"
#include "Pictures.h"
#include "QtTranslations.h"
#include "TForm1.h"

namespace {

[[maybe_unused]] bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Without a display, Qt would abort with a message about platform plugins
// that says little to the user.
bool displayAvailable() {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

// Prints what --help or --version asked for, or why the command line is
// wrong; nullopt to go on and open the window.
std::optional<int> answered(const quorvel::CommandLine& line) {
    switch (line.action) {
    case quorvel::CommandLine::Action::Help:
        std::fputs(quorvel::CommandLineHelp().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case quorvel::CommandLine::Action::Version:
        std::fputs("quorvel " QUORVEL_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case quorvel::CommandLine::Action::Error:
        std::fprintf(stderr, "quorvel: %s\nTry 'quorvel --help'.\n", line.message.c_str());
        return 2;
    case quorvel::CommandLine::Action::Run:
        break;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    // --help and --version are answered before a display is looked for:
    // scripts and package checks ask without one.
    const quorvel::CommandLine raw =
        quorvel::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (raw.action == quorvel::CommandLine::Action::Help ||
        raw.action == quorvel::CommandLine::Action::Version)
        return *answered(raw);
    if (!displayAvailable()) {
        std::fputs("quorvel: no display found. The window needs a graphical session: set DISPLAY "
                   "(X11) or WAYLAND_DISPLAY, or run it under xvfb-run.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    // What is left once Qt has taken its own options.
    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
    if (const std::optional<int> exit = answered(quorvel::ParseCommandLine(arguments)))
        return *exit;
    QApplication::setApplicationName(QString::fromUtf8(quorvel::kAppTitle));
    QApplication::setWindowIcon(quorvel::applicationIcon());
    quorvel::installQtTranslations();

    quorvel::TForm1 form;
    form.show();
    form.importAtStart(QApplication::arguments());
    return QApplication::exec();
}
