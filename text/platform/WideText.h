#pragma once
// Windows' file and console functions take UTF-16; Quorvel keeps paths and
// messages in UTF-8 and turns them at that boundary.

#include <string>

namespace quorvel::platform {

/// The UTF-16 of UTF-8 text; empty when the text is empty or not UTF-8.
[[nodiscard]] std::wstring toWide(const std::string& utf8);
/// The UTF-8 of UTF-16 text.
[[nodiscard]] std::string toUtf8(const std::wstring& wide);

} // namespace quorvel::platform
