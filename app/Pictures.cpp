#include "Pictures.h"

#include <QPixmap>

namespace quorvel {

QIcon toolbarIcon(const QString& name) {
    const QString base = QStringLiteral(":/pictures/") + name;
    QIcon icon;
    icon.addPixmap(QPixmap(base + QStringLiteral(".xpm")), QIcon::Normal);
    icon.addPixmap(QPixmap(base + QStringLiteral("-disabled.xpm")), QIcon::Disabled);
    return icon;
}

QIcon applicationIcon() {
    QIcon icon;
    icon.addPixmap(QPixmap(QStringLiteral(":/pictures/quorvel-32.xpm")));
    icon.addPixmap(QPixmap(QStringLiteral(":/pictures/quorvel-16.xpm")));
    return icon;
}

} // namespace quorvel
