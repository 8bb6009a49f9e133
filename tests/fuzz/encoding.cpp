// Encodings: detection fed in any pieces must give what detecting the whole
// text gives, and both must follow the rule, checked against ICU's own UTF-8
// validation; UTF-16 turned into UTF-8 piece by piece must give ICU's
// one-shot conversion, or fail at the same byte whatever the pieces; and a
// list file read through DecodingReader must give the same bytes in small
// reads as in large ones. The vote on mixed encodings fed in any pieces must
// give the vote on the whole, and follow the rule by lines; a list of mixed
// encodings read in pieces must give ICU's conversion of each line that is
// not UTF-8.
//
// Input: a mode byte, then the text. The mode's low three bits choose the
// encoding the reader is told (auto, gbk, utf-8, utf-16le, utf-16be, mixed;
// auto again for 6 and 7), its fourth bit adds a read in one large buffer to
// the small reads (every reader costs a 4 MB head); all of it seeds the
// pieces.

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#else
#include <filesystem>
#include <fstream>
#endif

#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DecodingReader.h"
#include "Encoding.h"
#include "fuzz_support.h"

namespace {

using quorvel::Encoding;
using quorvel::ListEncoding;

// A small deterministic generator, so that a saved input replays the same
// pieces.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    }
};

using Cuts = std::vector<std::size_t>; // ascending ends of pieces but the last

// The ways a text is cut into pieces: one cut anywhere in a short text,
// every byte alone, and random pieces from empty to 128 bytes.
std::vector<Cuts> pieceSets(std::size_t size, Random& random) {
    std::vector<Cuts> sets;
    if (size <= 64)
        for (std::size_t cut = 0; cut <= size; ++cut)
            sets.push_back({cut});
    Cuts everyByte;
    for (std::size_t i = 1; i < size; ++i)
        everyByte.push_back(i);
    sets.push_back(std::move(everyByte));
    for (int round = 0; round < 2; ++round) {
        Cuts cuts;
        for (std::size_t at = 0; at < size;) {
            const std::size_t longest = std::size_t{1} << random.next() % 8;
            at = std::min(size, at + random.next() % (longest + 1));
            cuts.push_back(at);
        }
        sets.push_back(std::move(cuts));
    }
    return sets;
}

template <class OnPiece>
void forEachPiece(std::string_view text, const Cuts& cuts, OnPiece&& onPiece) {
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        if (!onPiece(text.substr(from, cut - from)))
            return;
        from = cut;
    }
    onPiece(text.substr(from));
}

std::string describe(std::string_view text, const Cuts& cuts) {
    std::string out = fuzz::Escaped(text) + " cut at";
    for (std::size_t c : cuts)
        out.append(" ").append(std::to_string(c));
    return out;
}

std::string name(ListEncoding e) {
    static const char* const kNames[] = {"gbk", "utf-8", "utf-16le", "utf-16be", "mixed"};
    return std::string(kNames[static_cast<int>(e.encoding)]) + (e.byteOrderMark ? "+mark" : "");
}

// Is text well-formed UTF-8, by ICU's conversion rather than the detector's
// own scan?
bool validUtf8(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
    return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

// The rule: a byte-order mark decides; else well-formed UTF-8 holding a
// byte of 0x80 or above is UTF-8; else CP936.
ListEncoding ruleEncoding(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        return {Encoding::Utf8, true};
    if (text.starts_with("\xFF\xFE"))
        return {Encoding::Utf16Le, true};
    if (text.starts_with("\xFE\xFF"))
        return {Encoding::Utf16Be, true};
    const bool high = std::any_of(text.begin(), text.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return high && validUtf8(text) ? ListEncoding{Encoding::Utf8, false} : ListEncoding{};
}

void checkDetection(std::string_view text, Random& random) {
    const ListEncoding whole = quorvel::DetectEncoding(text);
    FUZZ_CHECK(whole == ruleEncoding(text), fuzz::Escaped(text) + " detected " + name(whole) +
                                                ", rule " + name(ruleEncoding(text)));
    for (const Cuts& cuts : pieceSets(text.size(), random)) {
        quorvel::EncodingDetector detector;
        std::size_t fed = 0;
        // Stops where the detector says the answer is settled, as the reader
        // does; a settled answer must hold for the rest.
        forEachPiece(text, cuts, [&](std::string_view piece) {
            const bool more = detector.feed(piece);
            fed += piece.size();
            const ListEncoding part = detector.result(false);
            FUZZ_CHECK(part == quorvel::DetectEncoding(text.substr(0, fed), false),
                       describe(text, cuts) + " after " + std::to_string(fed) + ": " + name(part));
            return more;
        });
        const ListEncoding pieces = detector.result(true);
        FUZZ_CHECK(pieces == whole, describe(text, cuts) + ": " + name(pieces) + " in pieces, " +
                                        name(whole) + " whole");
    }
}

// What turning UTF-16 into UTF-8 must give: the conversion of the whole
// text, or the byte offset of the first code unit that is not valid (an odd
// last byte counts as one).
struct Utf16Expected {
    std::optional<std::uint64_t> error;
    std::string utf8; ///< of the bytes before the error
};

std::string icuUtf8(const std::u16string& units) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    const auto* src = reinterpret_cast<const UChar*>(units.data());
    const auto n = static_cast<int32_t>(units.size());
    u_strToUTF8(nullptr, 0, &length, src, n, &status);
    FUZZ_CHECK(status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status), "u_strToUTF8 refused");
    std::string out(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), length, &length, src, n, &status);
    FUZZ_CHECK(U_SUCCESS(status), "u_strToUTF8 failed");
    return out;
}

Utf16Expected expectedUtf16(std::string_view text, bool bigEndian) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const auto a = static_cast<unsigned char>(text[i]);
        const auto b = static_cast<unsigned char>(text[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? a << 8 | b : b << 8 | a));
    }
    std::optional<std::size_t> badUnit;
    for (std::size_t i = 0; i < units.size() && !badUnit; ++i) {
        if (U16_IS_TRAIL(units[i]))
            badUnit = i;
        else if (U16_IS_LEAD(units[i])) {
            if (i + 1 < units.size() && U16_IS_TRAIL(units[i + 1]))
                ++i;
            else
                badUnit = i;
        }
    }
    // ICU must agree on which texts hold an unpaired surrogate.
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(nullptr, 0, &length, reinterpret_cast<const UChar*>(units.data()),
                static_cast<int32_t>(units.size()), &status);
    FUZZ_CHECK((status == U_INVALID_CHAR_FOUND) == badUnit.has_value(),
               fuzz::Escaped(text) + " ICU status " + u_errorName(status));

    Utf16Expected expected;
    if (badUnit)
        expected.error = *badUnit * 2;
    else if (text.size() % 2 != 0)
        expected.error = text.size() - 1;
    units.resize(expected.error ? *expected.error / 2 : units.size());
    expected.utf8 = icuUtf8(units);
    return expected;
}

void checkUtf16(std::string_view text, bool bigEndian, Random& random) {
    const Utf16Expected expected = expectedUtf16(text, bigEndian);
    std::vector<Cuts> sets = pieceSets(text.size(), random);
    sets.push_back({}); // whole
    for (const Cuts& cuts : sets) {
        quorvel::Utf16Decoder decoder(bigEndian);
        std::string out;
        bool ok = true;
        forEachPiece(text, cuts, [&](std::string_view piece) {
            ok = decoder.decode(piece, out);
            return ok;
        });
        ok = ok && decoder.finish();
        auto details = [&] {
            return describe(text, cuts) + (bigEndian ? " big-endian" : " little-endian") +
                   " gave " + fuzz::Escaped(out) + ", error at " +
                   (ok ? "none" : std::to_string(decoder.errorOffset()));
        };
        FUZZ_CHECK(ok == !expected.error, details());
        FUZZ_CHECK(ok || decoder.errorOffset() == *expected.error, details());
        // Whatever came before the error is the conversion of those bytes;
        // the reader throws it away, but it must not be garbage either.
        FUZZ_CHECK(out == expected.utf8, details() + ", expected " + fuzz::Escaped(expected.utf8));
    }
}

// The text's lines up to its first zero byte, each without its end (CR or
// LF alone), and whether a zero byte ended it.
std::vector<std::string_view> linesOf(std::string_view text, bool* zero) {
    const std::size_t end = text.find('\0');
    *zero = end != std::string_view::npos;
    text = text.substr(0, end);
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return lines;
}

bool hasHighByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The rule for a text that is not UTF-8, small enough to be voted on whole:
// its lines with a byte of 0x80 or above are more often UTF-8 than not.
bool ruleMixed(std::string_view text) {
    bool zero = false;
    std::size_t utf8 = 0, other = 0;
    for (std::string_view line : linesOf(text, &zero))
        if (hasHighByte(line))
            ++(validUtf8(line) ? utf8 : other);
    return other > 0 && utf8 > other;
}

// What auto reads a text as.
ListEncoding ruleListEncoding(std::string_view text) {
    const ListEncoding e = ruleEncoding(text);
    if (e == ListEncoding{} && !validUtf8(text) && ruleMixed(text))
        return {Encoding::Mixed, false};
    return e;
}

// ICU's UTF-8 of a text in windows-936.
std::string icuFromCp936(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("windows-936", &status);
    FUZZ_CHECK(U_SUCCESS(status), "ucnv_open");
    std::u16string units(text.size() + 1, u'\0');
    const int32_t length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(units.data()),
                                         static_cast<int32_t>(units.size()), text.data(),
                                         static_cast<int32_t>(text.size()), &status);
    ucnv_close(converter);
    FUZZ_CHECK(U_SUCCESS(status), "ucnv_toUChars");
    units.resize(static_cast<std::size_t>(length));
    return icuUtf8(units);
}

// A list of mixed encodings in UTF-8: each line that is not UTF-8 converted,
// line ends kept, and the zero byte that ended the text.
std::string expectedMixed(std::string_view text, std::uint64_t* converted) {
    bool zero = false;
    const std::vector<std::string_view> lines = linesOf(text, &zero);
    std::string out;
    *converted = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (validUtf8(lines[i])) {
            out.append(lines[i]);
        } else {
            out += icuFromCp936(lines[i]);
            ++*converted;
        }
        if (i + 1 < lines.size())
            out += text[static_cast<std::size_t>(lines[i].data() + lines[i].size() - text.data())];
    }
    if (zero)
        out += '\0';
    return out;
}

void checkMixed(std::string_view text, Random& random) {
    for (const bool complete : {true, false}) {
        const bool whole = quorvel::MixedVote::of(text, complete);
        if (complete)
            FUZZ_CHECK(whole == ruleMixed(text),
                       fuzz::Escaped(text) + " voted " + (whole ? "mixed" : "not mixed"));
        for (const Cuts& cuts : pieceSets(text.size(), random)) {
            quorvel::MixedVote vote;
            forEachPiece(text, cuts, [&](std::string_view piece) { return vote.feed(piece); });
            FUZZ_CHECK(vote.mixed(complete) == whole, describe(text, cuts) + " vote differs");
        }
    }
    std::uint64_t converted = 0;
    const std::string expected = expectedMixed(text, &converted);
    std::vector<Cuts> sets = pieceSets(text.size(), random);
    sets.push_back({});
    for (const Cuts& cuts : sets) {
        quorvel::MixedDecoder decoder;
        std::string out;
        forEachPiece(text, cuts, [&](std::string_view piece) {
            decoder.decode(piece, out);
            return true;
        });
        decoder.finish(out);
        FUZZ_CHECK(out == expected, describe(text, cuts) + " gave " + fuzz::Escaped(out) +
                                        ", expected " + fuzz::Escaped(expected));
        FUZZ_CHECK(decoder.convertedLines() == converted, describe(text, cuts) + " count");
        const std::size_t zero = text.find('\0');
        FUZZ_CHECK(decoder.zeroOffset() == (zero == std::string_view::npos
                                                ? std::nullopt
                                                : std::optional<std::uint64_t>(zero)),
                   describe(text, cuts) + " zero offset");
    }
}

// A file with a path, so that FileReader opens it as a regular file: in
// memory where Linux allows, without touching the disk; elsewhere a
// temporary file.
#if defined(__linux__)
class MemoryFile {
public:
    MemoryFile() : m_fd(memfd_create("quorvel-fuzz", 0)) {
        FUZZ_CHECK(m_fd >= 0, "memfd_create");
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    const std::string& hold(std::string_view text) {
        FUZZ_CHECK(ftruncate(m_fd, 0) == 0, "ftruncate");
        FUZZ_CHECK(pwrite(m_fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()),
                   "pwrite");
        return m_path;
    }

private:
    int m_fd;
    std::string m_path;
};
#else
class MemoryFile {
public:
    MemoryFile()
        : m_path((std::filesystem::temp_directory_path() / "quorvel-fuzz-encoding.txt").string()) {}
    ~MemoryFile() {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    const std::string& hold(std::string_view text) {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        FUZZ_CHECK(static_cast<bool>(out.flush()), "writing " + m_path);
        return m_path;
    }

private:
    std::string m_path;
};
#endif

struct ReadResult {
    ListEncoding encoding;
    bool ok = false;
    std::string bytes, error;
};

// Reads path through DecodingReader in buffers of the sizes next() gives.
template <class NextSize>
ReadResult readList(const std::string& path, std::optional<Encoding> chosen, NextSize&& next) {
    ReadResult r;
    quorvel::FileReader file;
    FUZZ_CHECK(file.open(path, &r.error), r.error);
    quorvel::DecodingReader reader(file, chosen);
    FUZZ_CHECK(reader.start(&r.error), r.error);
    r.encoding = reader.encoding();
    static std::string buffer(quorvel::kReadChunk, '\0');
    for (;;) {
        const std::size_t size = next();
        const std::int64_t n = reader.read(buffer.data(), size, &r.error);
        if (n < 0)
            return r;
        FUZZ_CHECK(static_cast<std::size_t>(n) <= size, "read more than asked");
        if (n == 0)
            break;
        r.bytes.append(buffer.data(), static_cast<std::size_t>(n));
    }
    r.ok = true;
    return r;
}

// The reader must give the text's bytes after the mark it skips, turned
// into UTF-8 when the text is UTF-16, or the error naming the first bad
// byte; in reads of a few bytes, and, when large is set, in one large read.
void checkReader(std::string_view text, std::optional<Encoding> chosen, bool large,
                 Random& random) {
    ListEncoding expected = ruleListEncoding(text);
    if (chosen) {
        const bool marked = expected.byteOrderMark &&
                            (expected.encoding == *chosen ||
                             (*chosen == Encoding::Mixed && expected.encoding == Encoding::Utf8));
        expected = {*chosen, *chosen != Encoding::Gbk && marked};
    }
    const bool utf8Mark =
        expected.encoding == Encoding::Utf8 || expected.encoding == Encoding::Mixed;
    const std::size_t mark = expected.byteOrderMark ? (utf8Mark ? 3 : 2) : 0;
    static MemoryFile file;
    const std::string& path = file.hold(text);
    ReadResult want{expected, true, std::string(text.substr(mark)), {}};
    if (expected.encoding == Encoding::Utf16Le || expected.encoding == Encoding::Utf16Be) {
        const Utf16Expected utf16 =
            expectedUtf16(text.substr(mark), expected.encoding == Encoding::Utf16Be);
        want.ok = !utf16.error;
        want.bytes = want.ok ? utf16.utf8 : std::string();
        if (utf16.error)
            want.error = "Cannot read file " + path + ": it is not valid UTF-16 at byte " +
                         std::to_string(*utf16.error + mark);
    } else if (expected.encoding == Encoding::Mixed) {
        std::uint64_t converted = 0;
        want.bytes = expectedMixed(text.substr(mark), &converted);
    }

    auto check = [&](const ReadResult& r, const char* how) {
        auto details = [&] {
            return fuzz::Escaped(text) + how + " read as " + name(r.encoding) + ", gave " +
                   fuzz::Escaped(r.bytes) + " " + r.error;
        };
        FUZZ_CHECK(r.encoding == want.encoding, details() + ", expected " + name(want.encoding));
        FUZZ_CHECK(r.ok == want.ok, details());
        FUZZ_CHECK(!r.ok || r.bytes == want.bytes, details());
        FUZZ_CHECK(r.ok || r.error == want.error, details());
    };
    check(readList(path, chosen, [&] { return 1 + random.next() % 7; }), " in small reads");
    if (large)
        check(readList(path, chosen, [] { return quorvel::kReadChunk; }), " in one large read");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    static constexpr std::optional<Encoding> kChosen[] = {
        std::nullopt,      Encoding::Gbk,     Encoding::Utf8,
        Encoding::Utf16Le, Encoding::Utf16Be, Encoding::Mixed,
    };
    const std::optional<Encoding> chosen = (mode & 7) < 6 ? kChosen[mode & 7] : std::nullopt;

    Random random{std::uint64_t{mode} << 32 | text.size()};
    checkDetection(text, random);
    checkUtf16(text, false, random);
    checkUtf16(text, true, random);
    checkMixed(text, random);
    checkReader(text, chosen, (mode & 8) != 0, random);
    return 0;
}
