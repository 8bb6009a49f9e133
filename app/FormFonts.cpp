#include "FormFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

namespace quorvel {
namespace {

// Fonts that hold the Chinese captions, best first. Where "宋体" is
// missing, a CJK font that the system has takes its place, so that no
// caption shows as boxes.
QStringList installedFamilies(std::initializer_list<const char16_t*> candidates) {
    QStringList families;
    for (const char16_t* candidate : candidates) {
        const QString family = QString::fromUtf16(candidate);
        if (QFontDatabase::hasFamily(family))
            families << family;
    }
    return families;
}

QStringList cjkFallbackFamilies() {
    return installedFamilies({u"WenQuanYi Micro Hei", u"WenQuanYi Zen Hei", u"Noto Sans CJK SC",
                              u"Noto Serif CJK SC", u"Source Han Sans SC", u"Droid Sans Fallback",
                              u"AR PL UMing CN"});
}

} // namespace

QFont formFont() {
    const QStringList families =
        installedFamilies({u"宋体", u"SimSun", u"NSimSun"}) + cjkFallbackFamilies();
    QFont font = QApplication::font();
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPointSize(9);
    return font;
}

// The status bar keeps the system's font, with the CJK fonts behind it.
QFont statusBarFont() {
    const QFont system = QApplication::font();
    QFont font = system;
    font.setFamilies(QStringList{system.family()} + cjkFallbackFamilies());
    // Set explicitly, or the bar would take the window's size.
    if (system.pointSizeF() > 0)
        font.setPointSizeF(system.pointSizeF());
    else
        font.setPixelSize(system.pixelSize());
    return font;
}

} // namespace quorvel
