// quorvel: the window.

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AppInfo.h"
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

} // namespace

int main(int argc, char** argv) {
    // Answered before a display is looked for: scripts and package checks ask
    // without one.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::fputs("quorvel " QUORVEL_VERSION "\n", stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!displayAvailable()) {
        std::fputs("quorvel: no display found. The window needs a graphical session: set DISPLAY "
                   "(X11) or WAYLAND_DISPLAY, or run it under xvfb-run.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(quorvel::kAppTitle));
    QApplication::setWindowIcon(quorvel::applicationIcon());
    quorvel::installQtTranslations();

    quorvel::TForm1 form;
    form.show();
    form.importAtStart(QApplication::arguments());
    return QApplication::exec();
}
