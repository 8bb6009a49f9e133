#include "HostName.h"

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/uidna.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace quorvel {
namespace {

enum : unsigned char {
    kHostLetter = 1,
    kHostDigit = 2,
    kHostHyphen = 4,
    kHostDot = 8,
    kHostOther = 16
};
constexpr std::array<unsigned char, 256> kHostBytes = [] {
    std::array<unsigned char, 256> t{};
    for (auto& k : t)
        k = kHostOther;
    for (unsigned b = 'a'; b <= 'z'; ++b)
        t[b] = t[b - 0x20] = kHostLetter;
    for (unsigned b = '0'; b <= '9'; ++b)
        t[b] = kHostDigit;
    t['-'] = kHostHyphen;
    t['.'] = kHostDot;
    return t;
}();

bool isAscii(std::string_view s) {
    for (unsigned char b : s)
        if (b >= 0x80)
            return false;
    return true;
}

struct IdnaCloser {
    void operator()(UIDNA* p) const { uidna_close(p); }
};

// One UTS #46 object serves every thread: ICU's conversion functions take it
// as const.
const UIDNA* uts46() {
    static const std::unique_ptr<UIDNA, IdnaCloser> idna = [] {
        UErrorCode status = U_ZERO_ERROR;
        UIDNA* p = uidna_openUTS46(UIDNA_USE_STD3_RULES | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                       UIDNA_NONTRANSITIONAL_TO_ASCII,
                                   &status);
        if (U_FAILURE(status)) {
            uidna_close(p);
            p = nullptr;
        }
        return std::unique_ptr<UIDNA, IdnaCloser>(p);
    }();
    return idna.get();
}

// windows-936 converters that stop at a sequence that does not decode, one
// lent to each caller at a time and closed when the program ends.
class ConverterPool {
public:
    ~ConverterPool() {
        for (UConverter* c : m_free)
            ucnv_close(c);
    }
    UConverter* take() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_free.empty()) {
                UConverter* c = m_free.back();
                m_free.pop_back();
                return c;
            }
        }
        UErrorCode st = U_ZERO_ERROR;
        UConverter* c = ucnv_open("windows-936", &st);
        if (U_SUCCESS(st))
            ucnv_setToUCallBack(c, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &st);
        if (U_FAILURE(st)) {
            ucnv_close(c);
            return nullptr;
        }
        return c;
    }
    void give(UConverter* c) {
        ucnv_reset(c);
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(c);
    }

private:
    std::mutex m_mutex;
    std::vector<UConverter*> m_free;
};

ConverterPool& converters() {
    static ConverterPool pool;
    return pool;
}

class ConverterLease {
public:
    ConverterLease() : m_c(converters().take()) {}
    ~ConverterLease() {
        if (m_c)
            converters().give(m_c);
    }
    ConverterLease(const ConverterLease&) = delete;
    ConverterLease& operator=(const ConverterLease&) = delete;
    explicit operator bool() const { return m_c != nullptr; }
    [[nodiscard]] UConverter* get() const { return m_c; }

private:
    UConverter* m_c;
};

// The domain as UTF-16; nothing when its bytes do not decode.
std::optional<std::u16string> decode(std::string_view domain, CodePage page) {
    std::u16string out(domain.size() + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    if (page == CodePage::Utf8) {
        u_strFromUTF8(out.data(), static_cast<int32_t>(out.size()), &length, domain.data(),
                      static_cast<int32_t>(domain.size()), &status);
    } else {
        // Converters are kept for reuse, since opening one costs more than a
        // domain. Not thread_local: MinGW's threads run such destructors after
        // their storage is gone, and the program crashed as a worker ended.
        const ConverterLease converter;
        if (!converter)
            return std::nullopt;
        length = ucnv_toUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()),
                               domain.data(), static_cast<int32_t>(domain.size()), &status);
    }
    if (U_FAILURE(status) || length < 0 || static_cast<std::size_t>(length) >= out.size())
        return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    return out;
}

} // namespace

bool IsAsciiHostName(std::string_view s) {
    const std::size_t n = s.size();
    if (n == 0 || n > kMaxHostNameBytes)
        return false;
    // One pass without branches on the bytes, for the strict check runs on
    // every entry: a '.' or '-' may not follow a '.' or the start, nor a '.'
    // a '-', nor either end the name; the last label needs a byte that is no
    // digit. Only a name of more than 63 bytes can hold a label too long.
    unsigned bad = 0, previous = kHostDot, dots = 0;
    std::size_t lastDot = 0, lastNonDigit = 0; // positions + 1; 0: none
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned k = kHostBytes[static_cast<unsigned char>(s[i])];
        bad |= k & kHostOther;
        bad |= ((previous & (kHostDot | kHostHyphen)) != 0) & ((k & kHostDot) != 0);
        bad |= ((previous & kHostDot) != 0) & ((k & kHostHyphen) != 0);
        dots += (k & kHostDot) != 0;
        lastDot = (k & kHostDot) != 0 ? i + 1 : lastDot;
        lastNonDigit = (k & (kHostLetter | kHostHyphen)) != 0 ? i + 1 : lastNonDigit;
        previous = k;
    }
    if (bad != 0 || (previous & (kHostDot | kHostHyphen)) != 0 || dots == 0 ||
        lastNonDigit <= lastDot)
        return false;
    if (n <= kMaxLabelBytes)
        return true;
    for (std::size_t start = 0;;) {
        const std::size_t dot = s.find('.', start);
        if ((dot == std::string_view::npos ? n : dot) - start > kMaxLabelBytes)
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

std::optional<std::string> HostNameToAscii(std::string_view domain, CodePage page) {
    if (isAscii(domain)) {
        if (!IsAsciiHostName(domain))
            return std::nullopt;
        return TextLower(domain);
    }
    const auto text = decode(domain, page);
    if (!text)
        return std::nullopt;
    for (std::size_t i = 0; i < text->size();) {
        UChar32 c;
        U16_NEXT(text->data(), i, text->size(), c);
        if (c >= 0x80 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) == 0)
            return std::nullopt;
    }
    const UIDNA* idna = uts46();
    if (!idna)
        return std::nullopt;
    // The conversion takes UTF-8: the list's own bytes, or CP936's characters
    // re-encoded.
    std::string utf8;
    if (page == CodePage::Utf8) {
        utf8 = domain;
    } else {
        UErrorCode status = U_ZERO_ERROR;
        int32_t length = 0;
        utf8.resize(text->size() * 3);
        u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &length, text->data(),
                    static_cast<int32_t>(text->size()), &status);
        if (U_FAILURE(status))
            return std::nullopt;
        utf8.resize(static_cast<std::size_t>(length));
    }
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    // Room for one byte more than a host name may have, to tell a longer one.
    std::string out(kMaxHostNameBytes + 1, '\0');
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, utf8.data(), static_cast<int32_t>(utf8.size()), out.data(),
                               static_cast<int32_t>(out.size()), &info, &status);
    if (U_FAILURE(status) || info.errors != 0 || length < 0 ||
        static_cast<std::size_t>(length) > kMaxHostNameBytes)
        return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    if (!IsAsciiHostName(out))
        return std::nullopt;
    return out;
}

} // namespace quorvel
