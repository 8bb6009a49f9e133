#pragma once
// Case-insensitive comparison of CP936 texts. ASCII compares with 'A'-'Z'
// mapped to 'a'-'z', byte for byte; other characters are decoded from CP936
// and compared by their Unicode simple case folding. Bytes that do not
// decode compare as themselves.

#include <string>
#include <string_view>

namespace quorvel {

/// Writes into key a text that is equal for two inputs exactly when they are
/// equal with letter case ignored.
void DomainKey(std::string_view text, std::string& key);

[[nodiscard]] inline std::string DomainKey(std::string_view text) {
    std::string key;
    DomainKey(text, key);
    return key;
}

/// Are a and b equal with letter case ignored?
[[nodiscard]] bool EqualIgnoringCase(std::string_view a, std::string_view b);

} // namespace quorvel
