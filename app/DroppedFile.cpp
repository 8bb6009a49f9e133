/*
 * Sorts a drag's URLs into one local file or several; a single item, or a mix with anything not
 * local, does not count as several.
 */
#include "DroppedFile.h"

#include <QMimeData>
#include <QUrl>

#include <algorithm>

namespace quorvel {

std::optional<QString> droppedFile(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    if (urls.size() != 1 || !urls.front().isLocalFile())
        return std::nullopt;
    // A local URL can still yield an empty path, which counts as no file.
    QString path = urls.front().toLocalFile();
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

bool severalFiles(const QMimeData& data) {
    const QList<QUrl> urls = data.urls();
    return urls.size() > 1 &&
           std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

} // namespace quorvel
