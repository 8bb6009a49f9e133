#include "Pictures.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <initializer_list>
#include <utility>

namespace quorvel {

namespace {

// The pictures are designed on a grid of 16 units. The pixel-drawn ones stay
// exactly as drawn; the larger sizes are their SVG twins, rendered at build
// time to NAME-SIDE.png (app/CMakeLists.txt makes the same sizes).
constexpr int kDesignGrid = 16;

// A disabled picture stands on its own white silhouette, moved one unit of the
// grid to the lower right, as the pixel-drawn ones do.
[[nodiscard]] QImage embossed(const QImage& face) {
    QImage silhouette = face.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&silhouette);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(silhouette.rect(), Qt::white);
    }
    QImage result(face.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    const int offset = face.width() / kDesignGrid;
    painter.drawImage(offset, offset, silhouette);
    painter.drawImage(0, 0, face);
    return result;
}

void addRenderings(QIcon& icon, const QString& base, QIcon::Mode mode,
                   std::initializer_list<int> sides) {
    for (const int side : sides) {
        const QImage face(base + QStringLiteral("-%1.png").arg(side));
        icon.addPixmap(QPixmap::fromImage(mode == QIcon::Disabled ? embossed(face) : face), mode);
    }
}

} // namespace

QIcon toolbarIcon(const QString& name) {
    const QString base = QStringLiteral(":/pictures/") + name;
    QIcon icon;
    for (const auto& [mode, suffix] : {std::pair{QIcon::Normal, QString()},
                                       std::pair{QIcon::Disabled, QStringLiteral("-disabled")}}) {
        icon.addPixmap(QPixmap(base + suffix + QStringLiteral(".xpm")), mode);
        // 150 %, 200 %, 300 % and 400 %
        addRenderings(icon, base + suffix, mode, {24, 32, 48, 64});
    }
    return icon;
}

QIcon applicationIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap(QStringLiteral(":/pictures/quorvel-16.xpm")));
    icon.addPixmap(QPixmap(QStringLiteral(":/pictures/quorvel-32.xpm")));
    addRenderings(icon, QStringLiteral(":/pictures/quorvel"), QIcon::Normal, {48, 64, 128, 256});
    return icon;
}

} // namespace quorvel
