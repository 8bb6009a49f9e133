#pragma once
// Qt's own texts (the file dialogs, their buttons and questions) in
// Chinese, like the rest of the window, whatever the system's language.

namespace quorvel {

/// Installs Qt's Chinese translations into the running application.
/// Returns false, and Qt speaks English, where they are not installed
/// (Debian: qt6-translations-l10n).
bool installQtTranslations();

} // namespace quorvel
