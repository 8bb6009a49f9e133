#include "DroppedFile.h"

#include <QMimeData>
#include <QUrl>

namespace quorvel {

std::optional<QString> droppedFile(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return std::nullopt;
    QString path = urls.front().toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

} // namespace quorvel
