#include "ListText.h"

#include <algorithm>
#include <limits>

#include "Cp936.h"

namespace quorvel {
namespace {
ListEncoding& current() {
    static ListEncoding encoding;
    return encoding;
}
} // namespace

void ListText::setEncoding(ListEncoding encoding) {
    current() = encoding;
}

ListEncoding ListText::encoding() {
    return current();
}

QString ListText::decode(std::string_view bytes) {
    if (!current().utf8())
        return fromCp936(bytes);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(std::min<std::size_t>(
                                               bytes.size(), std::numeric_limits<int32_t>::max())));
}

std::string ListText::encode(const QString& text) {
    if (!current().utf8())
        return toCp936(text);
    return text.toStdString();
}

} // namespace quorvel
