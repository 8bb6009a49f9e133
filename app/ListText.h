#pragma once
// The text of a list the window holds: its entries are bytes of CP936 or of
// UTF-8, as its file came, and what the user types for the commands is
// encoded the same way. The one place where the list's bytes and QString
// meet.

#include <QString>

#include <string>
#include <string_view>

#include "ByteList.h"
#include "Encoding.h"
#include "Text.h"

namespace quorvel {

class ListText {
public:
    /// A list in this encoding (by default CP936, as before any import).
    explicit ListText(ListEncoding encoding = {}) : m_encoding(encoding) {}

    [[nodiscard]] ListEncoding encoding() const { return m_encoding; }
    /// How the list's bytes form characters, for the rules and the lookup.
    [[nodiscard]] CodePage codePage() const {
        return m_encoding.utf8() ? CodePage::Utf8 : CodePage::Cp936;
    }
    /// The list's bytes as text; a sequence that is not text shows as U+FFFD.
    [[nodiscard]] QString decode(std::string_view bytes) const;
    /// Text in the list's encoding.
    [[nodiscard]] std::string encode(const QString& text) const;

private:
    ListEncoding m_encoding;
};

/// The list the window imported: its lines, and how their bytes read.
struct ImportedList {
    ByteList lines;
    ListText text;
};

} // namespace quorvel
