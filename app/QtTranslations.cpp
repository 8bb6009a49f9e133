/*
 * Loads Qt's Chinese texts and installs them in the application, which must already exist.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace quorvel {

bool installQtTranslations() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        // On success the application owns the translator; a failed one goes at once.
        delete translator;
        return false;
    }
    return true;
}

} // namespace quorvel
