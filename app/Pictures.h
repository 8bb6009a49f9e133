#pragma once
// The pictures of the toolbar buttons and the window, shipped as resources.

#include <QIcon>
#include <QString>

namespace quorvel {

/// A toolbar picture (16 x 16) with its disabled-state picture; name is one
/// of "import", "correct", "filter", "export-meets", "export-fails".
[[nodiscard]] QIcon toolbarIcon(const QString& name);

/// The window icon, 32 x 32 and 16 x 16.
[[nodiscard]] QIcon applicationIcon();

} // namespace quorvel
