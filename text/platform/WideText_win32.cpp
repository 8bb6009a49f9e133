/*
 * Converts between UTF-8 and UTF-16 in two passes, one to measure and one to fill a string of that
 * size.
 */
#include "WideText.h"

#include <windows.h>

namespace quorvel::platform {

std::wstring toWide(const std::string& utf8) {
    const int size = static_cast<int>(utf8.size());
    // With an explicit size no terminator is counted: U+00E9 is two bytes in, and n is 1.
    const int n =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string toUtf8(const std::wstring& wide) {
    const int size = static_cast<int>(wide.size());
    // Without flags, an unpaired surrogate becomes U+FFFD instead of failing.
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return {};
    std::string utf8(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

} // namespace quorvel::platform
