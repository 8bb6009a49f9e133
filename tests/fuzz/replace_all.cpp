// TextReplaceAll against a second implementation that follows the written
// algorithm step by step, slowly and literally; and the in-place pass of
// the correction rules against TextReplaceAll for the olds it takes; under
// both code pages, UTF-8's having no double-byte characters to step over.
//
// Input: s, a zero byte, old, a zero byte, the replacement. Missing parts
// are "@@" and "@".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CorrectAddress.h"
#include "Text.h"
#include "fuzz_support.h"

namespace {

using quorvel::CodePage;

bool isLead(char c, CodePage page) {
    auto b = static_cast<unsigned char>(c);
    return page == CodePage::Cp936 && b >= 0x81 && b <= 0xFE;
}

// 'a'-'z' to 'A'-'Z' in the single-byte characters, read from the start;
// double-byte characters stay as they are.
std::string upperCopy(std::string_view t, CodePage page) {
    std::string u(t);
    for (std::size_t i = 0; i < u.size(); ++i) {
        if (isLead(u[i], page))
            ++i;
        else if (u[i] >= 'a' && u[i] <= 'z')
            u[i] = static_cast<char>(u[i] - 0x20);
    }
    return u;
}

// Which bytes of t are the second byte of a double-byte character, reading
// characters from the start of t.
std::vector<bool> trailBytes(std::string_view t, CodePage page) {
    std::vector<bool> trail(t.size(), false);
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (isLead(t[i], page) && i + 1 < t.size()) {
            trail[i + 1] = true;
            ++i;
        }
    }
    return trail;
}

std::string referenceReplaceAll(std::string_view s, std::string_view old,
                                std::string_view replacement, CodePage page) {
    // 1. Upper-case copies; rest is s, search the copy of s.
    const std::string upperOld = upperCopy(old, page);
    std::string rest(s);
    std::string search = upperCopy(s, page);
    std::string result;
    for (;;) {
        // 2. The leftmost occurrence that does not begin on a trail byte,
        // characters read from the start of search. An empty old is never
        // found.
        std::size_t p = std::string::npos;
        if (!upperOld.empty()) {
            const std::vector<bool> trail = trailBytes(search, page);
            for (std::size_t at = search.find(upperOld); at != std::string::npos;
                 at = search.find(upperOld, at + 1)) {
                if (!trail[at]) {
                    p = at;
                    break;
                }
            }
        }
        // 3. None: the rest is kept.
        if (p == std::string::npos)
            return result + rest;
        // 4. Keep what precedes it, put the replacement, drop both from
        // rest and search.
        result += rest.substr(0, p);
        result += replacement;
        rest.erase(0, p + old.size());
        search.erase(0, p + old.size());
    }
}

std::string describe(std::string_view s, std::string_view old, std::string_view replacement,
                     CodePage page) {
    return "s " + fuzz::Escaped(s) + " old " + fuzz::Escaped(old) + " new " +
           fuzz::Escaped(replacement) + (page == CodePage::Utf8 ? " (UTF-8)" : "");
}

// The in-place pass must give what TextReplaceAll(s, old, "@") gives.
void checkInPlace(std::string_view s, std::string_view old, CodePage page) {
    std::string inPlace(s);
    quorvel::detail::ReplacePunctuationWithAt(inPlace, old, page);
    const std::string general = quorvel::TextReplaceAll(s, old, "@", page);
    FUZZ_CHECK(inPlace == general, describe(s, old, "@", page) + "\n  in place " +
                                       fuzz::Escaped(inPlace) + "\n  general " +
                                       fuzz::Escaped(general));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string_view> parts =
        fuzz::SplitAtZero(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string_view s = parts[0];
    const std::string_view old = parts.size() > 1 ? parts[1] : "@@";
    const std::string_view replacement = parts.size() > 2 ? parts[2] : "@";

    for (const CodePage page : {CodePage::Cp936, CodePage::Utf8}) {
        const std::string got = quorvel::TextReplaceAll(s, old, replacement, page);
        const std::string expected = referenceReplaceAll(s, old, replacement, page);
        FUZZ_CHECK(got == expected, describe(s, old, replacement, page) + "\n  got " +
                                        fuzz::Escaped(got) + "\n  expected " +
                                        fuzz::Escaped(expected));

        // The in-place pass takes olds made of "@", ".", "-" and "_": the
        // fuzzed old mapped onto those four, and every old that the rules
        // pass.
        std::string punctuation(old);
        for (char& c : punctuation)
            c = "@.-_"[static_cast<unsigned char>(c) & 3];
        checkInPlace(s, punctuation, page);
        FUZZ_CHECK(quorvel::TextReplaceAll(s, punctuation, "@", page) ==
                       referenceReplaceAll(s, punctuation, "@", page),
                   describe(s, punctuation, "@", page));
        for (std::string_view entry : quorvel::tables::AtRepairs)
            checkInPlace(s, entry, page);
    }
    return 0;
}
