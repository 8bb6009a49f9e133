#pragma once
// Case-insensitive comparison of CP936 or UTF-8 texts. ASCII compares with
// 'A'-'Z' mapped to 'a'-'z', byte for byte; other characters are decoded
// from the list's code page and compared by their Unicode simple case
// folding. Bytes that do not decode compare as themselves.

#include <string>
#include <string_view>

#include "Text.h"

namespace quorvel {

/// Writes into key a text that is equal for two inputs exactly when they are
/// equal with letter case ignored.
void DomainKey(std::string_view text, std::string& key, CodePage page = CodePage::Cp936);

[[nodiscard]] inline std::string DomainKey(std::string_view text, CodePage page = CodePage::Cp936) {
    std::string key;
    DomainKey(text, key, page);
    return key;
}

/// Are a and b equal with letter case ignored?
[[nodiscard]] bool EqualIgnoringCase(std::string_view a, std::string_view b,
                                     CodePage page = CodePage::Cp936);

} // namespace quorvel
