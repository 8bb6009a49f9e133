#pragma once
// The one place where CP936 bytes and QString meet. Entries and status texts
// are decoded only for display; the texts the user edits are encoded once
// per command, before the core sees them.

#include <QString>

#include <string>
#include <string_view>

namespace quorvel {

/// Decodes CP936 bytes for display. A byte sequence that CP936 does not
/// define shows as U+FFFD.
[[nodiscard]] QString fromCp936(std::string_view bytes);

/// Encodes text to CP936. A character that CP936 cannot hold becomes "?".
[[nodiscard]] std::string toCp936(const QString& text);

} // namespace quorvel
