#pragma once
// The window's fonts: where "宋体" is missing, a CJK font that the system has
// takes its place, so that no caption shows as boxes.

#include <QFont>

namespace quorvel {

/// The form's font: "宋体" at 9 points, or the best CJK font installed.
[[nodiscard]] QFont formFont();
/// The status bar's: the system's font, with the CJK fonts behind it.
[[nodiscard]] QFont statusBarFont();

} // namespace quorvel
