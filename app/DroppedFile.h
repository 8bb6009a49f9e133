#pragma once
// What a drag onto the window carries, as the import sees it.

#include <QString>

#include <optional>

class QMimeData;

namespace quorvel {

/// The path of the one local file that data carries; nothing when it
/// carries several, or something that is not a local file.
[[nodiscard]] std::optional<QString> droppedFile(const QMimeData& data);

/// Does data hold more than one local file? The window takes one at a time
/// and says so when several are dropped.
[[nodiscard]] bool severalFiles(const QMimeData& data);

} // namespace quorvel
