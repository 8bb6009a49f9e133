// The toolbar and window pictures at the sizes scaled screens ask for. The
// 16-pixel XPMs are the originals; each larger one must be drawn, and drawn
// in the same place: a missing or misdrawn SVG fails without a word, and Qt
// then scales the 16-pixel picture up, blocky.

#include <QIcon>
#include <QImage>
#include <QTest>

#include "Pictures.h"

using namespace quorvel;

namespace {

[[nodiscard]] QImage argb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The share of the 16-pixel picture's pixels where the two disagree on being
// drawn at all, the larger one shrunk to its size first.
[[nodiscard]] double silhouetteMismatch(const QImage& design, const QImage& larger) {
    const QImage designPixels = argb(design);
    const QImage shrunk =
        argb(larger.scaled(design.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    int differing = 0;
    for (int y = 0; y < design.height(); ++y)
        for (int x = 0; x < design.width(); ++x)
            differing +=
                (qAlpha(designPixels.pixel(x, y)) > 127) != (qAlpha(shrunk.pixel(x, y)) > 127);
    return static_cast<double>(differing) / (design.width() * design.height());
}

struct Shades {
    int coloured = 0; // drawn pixels that are not grey
    int white = 0;
};

[[nodiscard]] Shades shades(const QImage& image) {
    const QImage pixels = argb(image);
    Shades found;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = pixels.pixel(x, y);
            if (qAlpha(pixel) < 128)
                continue;
            found.coloured += qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel);
            found.white += qGray(pixel) > 240;
        }
    return found;
}

// A tenth of the 16-pixel picture's pixels: the vector drawings round their corners
// and diagonals differently from the pixel ones, by up to 7 %; a drawing
// moved by one unit of the grid differs by 18 %.
constexpr double kMaxMismatch = 0.10;

} // namespace

class TestPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toolbarPictures_data();
    void toolbarPictures();
    void windowIcon();
};

void TestPictures::toolbarPictures_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QIcon::Mode>("mode");
    for (const char* name : {"import", "correct", "filter", "export-meets", "export-fails"}) {
        QTest::addRow("%s", name) << QString::fromLatin1(name) << QIcon::Normal;
        QTest::addRow("%s disabled", name) << QString::fromLatin1(name) << QIcon::Disabled;
    }
}

void TestPictures::toolbarPictures() {
    QFETCH(QString, name);
    QFETCH(QIcon::Mode, mode);
    const QIcon icon = toolbarIcon(name);
    const QImage design(QStringLiteral(":/pictures/%1%2.xpm")
                            .arg(name, mode == QIcon::Disabled ? "-disabled" : ""));
    QVERIFY(!design.isNull());
    QCOMPARE(argb(icon.pixmap(QSize(16, 16), 1.0, mode).toImage()), argb(design));
    const QList<QSize> sizes = icon.availableSizes(mode);

    for (const double scale : {1.5, 2.0, 3.0, 4.0}) {
        const QImage picture = icon.pixmap(QSize(16, 16), scale, mode).toImage();
        const int side = static_cast<int>(16 * scale);
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
        QCOMPARE(picture.size(), QSize(side, side));
        const QImage blocky = design.scaled(side, side);
        QVERIFY2(argb(picture) != argb(blocky), qPrintable(QString::number(scale)));
        const double mismatch = silhouetteMismatch(design, picture);
        QVERIFY2(mismatch < kMaxMismatch,
                 qPrintable(QStringLiteral("%1 at %2").arg(mismatch).arg(scale)));
        // A disabled picture is grey and stands on a white shadow.
        const Shades found = shades(picture);
        QVERIFY2(mode == QIcon::Disabled ? found.coloured == 0 && found.white > 0
                                         : found.coloured > 0,
                 qPrintable(QStringLiteral("%1 coloured, %2 white at %3")
                                .arg(found.coloured)
                                .arg(found.white)
                                .arg(scale)));
    }
}

void TestPictures::windowIcon() {
    const QIcon icon = applicationIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int side : {16, 32, 48, 64, 128, 256})
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
    const QImage design(QStringLiteral(":/pictures/quorvel-32.xpm"));
    QCOMPARE(argb(icon.pixmap(QSize(32, 32)).toImage()), argb(design));
    for (const int side : {48, 64, 128, 256}) {
        const QImage picture = icon.pixmap(QSize(side, side)).toImage();
        QCOMPARE(picture.size(), QSize(side, side));
        const double mismatch = silhouetteMismatch(design, picture);
        QVERIFY2(mismatch < kMaxMismatch,
                 qPrintable(QStringLiteral("%1 at %2").arg(mismatch).arg(side)));
    }
}

QTEST_MAIN(TestPictures)
#include "PicturesTest.moc"
