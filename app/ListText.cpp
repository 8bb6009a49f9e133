/*
 * Converts between a list's bytes and QString, choosing the codec by the list's encoding.
 */
#include "ListText.h"

#include <algorithm>
#include <limits>

#include "Cp936.h"

namespace quorvel {

QString ListText::decode(std::string_view bytes) const {
    if (!m_encoding.utf8())
        return fromCp936(bytes);
    // Input is capped at 2147483647 bytes; a longer one loses its tail without notice.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(std::min<std::size_t>(
                                               bytes.size(), std::numeric_limits<int32_t>::max())));
}

std::string ListText::encode(const QString& text) const {
    if (!m_encoding.utf8())
        return toCp936(text);
    return text.toStdString();
}

} // namespace quorvel
