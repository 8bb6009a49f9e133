#pragma once
// The pictures of the toolbar buttons and the window, shipped as resources.

#include <QIcon>
#include <QString>

namespace quorvel {

/// A toolbar picture (16 x 16 at normal scaling) with its disabled-state
/// picture; name is one of "import", "correct", "filter", "export-meets",
/// "export-fails". It also holds the sizes that screens scaled to 150 %,
/// 200 %, 300 % and 400 % ask for.
[[nodiscard]] QIcon toolbarIcon(const QString& name);

/// The window icon: 16 x 16 and 32 x 32, and larger sizes up to 256 x 256.
[[nodiscard]] QIcon applicationIcon();

} // namespace quorvel
