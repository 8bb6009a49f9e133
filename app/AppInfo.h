#pragma once
// Names the program shows to its users.

namespace quorvel {

/// The application's title: the start of the window caption, the title of
/// error boxes.
inline constexpr char kAppTitle[] = "Quorvel V2.0";

/// The credit line that follows the title in the window caption.
inline constexpr char kCaptionCredit[] = " — 电子邮址整理工具";

/// The support number after "技术支持热线：" in the status bar. 000 is no
/// area code anywhere: the number is made up.
inline constexpr char kSupportHotline[] = "000-555-0100";

} // namespace quorvel
