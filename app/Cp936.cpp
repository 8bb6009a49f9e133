#include "Cp936.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace quorvel {
namespace {

// Opening an ICU converter costs far more than a short conversion, and the
// models decode every visible row on each repaint: keep one per thread.
class Converter {
public:
    Converter() {
        UErrorCode status = U_ZERO_ERROR;
        // "windows-936" is the code page as Windows defines it (0x80 is the
        // euro sign), not plain GBK.
        m_converter = ucnv_open("windows-936", &status);
        if (U_FAILURE(status))
            throw std::runtime_error("The CP936 converter is missing from ICU");
        ucnv_setSubstChars(m_converter, "?", 1, &status);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() { ucnv_close(m_converter); }
    [[nodiscard]] UConverter* get() const { return m_converter; }

private:
    UConverter* m_converter = nullptr;
};

UConverter* converter() {
    thread_local Converter instance;
    return instance.get();
}

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

QString fromCp936(std::string_view bytes) {
    const auto size = static_cast<qsizetype>(
        std::min<std::size_t>(bytes.size(), std::numeric_limits<int32_t>::max()));
    if (isAscii(bytes))
        return QString::fromLatin1(bytes.data(), size);
    // One byte never gives more than one UTF-16 unit.
    QString text(size, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter(), reinterpret_cast<UChar*>(text.data()),
                                         static_cast<int32_t>(size), bytes.data(),
                                         static_cast<int32_t>(size), &status);
    if (U_FAILURE(status))
        return QString(size, QChar::ReplacementCharacter);
    text.truncate(length);
    return text;
}

std::string toCp936(const QString& text) {
    const qsizetype size = text.size();
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        const QByteArray latin1 = text.toLatin1();
        return std::string(latin1.constData(), static_cast<std::size_t>(latin1.size()));
    }
    if (size > std::numeric_limits<int32_t>::max() / 2)
        throw std::length_error("The text is too long");
    // One UTF-16 unit never gives more than two bytes.
    std::string bytes(static_cast<std::size_t>(size) * 2, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = ucnv_fromUChars(
        converter(), bytes.data(), static_cast<int32_t>(bytes.size()),
        reinterpret_cast<const UChar*>(text.constData()), static_cast<int32_t>(size), &status);
    if (U_FAILURE(status))
        throw std::runtime_error("Cannot convert text to CP936");
    bytes.resize(static_cast<std::size_t>(length));
    return bytes;
}

} // namespace quorvel
