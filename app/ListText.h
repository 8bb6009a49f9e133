#pragma once
// The text of the list the window holds: its entries are bytes of CP936 or
// of UTF-8, as its file came, and what the user types for the commands is
// encoded the same way. The one place where the list's bytes and QString
// meet.

#include <QString>

#include <string>
#include <string_view>

#include "Encoding.h"
#include "Text.h"

namespace quorvel {

class ListText {
public:
    /// The encoding of the list just imported.
    static void setEncoding(ListEncoding encoding);
    [[nodiscard]] static ListEncoding encoding();
    /// How the list's bytes form characters, for the rules and the lookup.
    [[nodiscard]] static CodePage codePage() {
        return encoding().utf8() ? CodePage::Utf8 : CodePage::Cp936;
    }
    /// The list's bytes as text; a sequence that is not text shows as U+FFFD.
    [[nodiscard]] static QString decode(std::string_view bytes);
    /// Text in the list's encoding.
    [[nodiscard]] static std::string encode(const QString& text);

private:
    ListText() = delete;
};

} // namespace quorvel
