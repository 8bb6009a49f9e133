#pragma once
// The correction rules: one imported line becomes a repaired local part and
// domain with a verdict. Pure, never fails, no I/O.
//
// The ten steps, which both bodies of the rules (ReferenceRules.cpp, and the
// one pass of CorrectAddress.cpp, for lines of any length) cite by number:
//  1. Normalise: blanks and control bytes trimmed off both ends, ASCII
//     lowered.                                               (trim, lower)
//  2. Repair the "@": each of tables::AtRepairs, in order, replaced by "@"
//     in one pass over what the previous one left, respecting characters.
//                                                                     (at)
//  3. Split at the first "@": the local part before it, the domain after it
//     cut to tables::MaxDomain bytes; without one, the whole line is the
//     domain.                                         (no-at, domain-cap)
//  4. In the local part, each of tables::LocalRuns in order: through its
//     first occurrence goes, keeping tables::MaxKeptLocalPart bytes.
//                                                              (local-run)
//  5. The domain ends before its first doubled edge character.(domain-run)
//  6. Edge characters dropped from the domain's end.        (domain-edge)
//  7. Unless the domain's ending is listed already, junk after a known
//     ending is cut: second-level endings first, top-level ones only when
//     none was used.                                          (ending-cut)
//  8. Edge characters dropped from the local part's start, each time
//     keeping tables::MaxKeptLocalPart bytes.                 (local-edge)
//  9. The verdict: the ending is on a suffix list, the local part has at
//     most tables::MaxMeetingLocalPart bytes and the domain at most
//     tables::MaxMeetingDomain.  (ending-not-listed, local-too-long,
//     domain-too-long when it fails)
// 10. The result: the local part, "@", the domain.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ByteBuffer.h"
#include "Changes.h"
#include "Text.h"

namespace quorvel {

/// The three user-editable suffix lists, each a list of endings joined by
/// '#' and searched as one text; and how the list's bytes form characters,
/// which the "@" repairs respect.
struct SuffixLists {
    std::string_view two;
    std::string_view three;
    std::string_view four;
    CodePage page = CodePage::Cp936;
};

struct CorrectedAddress {
    std::string LocalPart;
    std::string Domain; ///< never longer than 255 bytes
    bool Meets = false;
};

/// The same result as views into a buffer owned by a Corrector.
struct CorrectedView {
    std::string_view LocalPart;
    std::string_view Domain;
    bool Meets = false;
};

/// The fixed tables and limits of the rules, in the order of use. Every
/// path builds on these, so that a rule changes in one place.
namespace tables {
inline constexpr std::array<std::string_view, 8> AtRepairs = {"@@@", "@@", "@.", "@-",
                                                              "@_",  ".@", "-@", "_@"};
inline constexpr std::array<std::string_view, 13> LocalRuns = {
    "......", ".....", "....", "...",  "..",  "------", "-----",
    "----",   "---",   "--",   "____", "___", "__"};
/// The edge characters: dropped at the ends of the parts, and doubled they
/// make the domain's runs.
inline constexpr std::array<char, 3> EdgeCharacters = {'.', '-', '_'};
inline constexpr std::array<std::string_view, 5> SecondLevelEndings = {
    ".com.cn", ".net.cn", ".org.cn", ".edu.cn", ".gov.cn"};
inline constexpr std::array<std::string_view, 16> TopLevelEndings = {
    ".cn",  ".tv",  ".gs",  ".hk",  ".tw",  ".jp",  ".cc",   ".sg",
    ".com", ".net", ".org", ".edu", ".gov", ".biz", ".info", ".name"};
inline constexpr std::size_t MaxMeetingLocalPart = 20;
inline constexpr std::size_t MaxMeetingDomain = 30;
inline constexpr std::size_t MaxDomain = 255;
inline constexpr std::size_t MaxKeptLocalPart = 255;
/// How many of the domain's last bytes are searched in the two-, three- and
/// four-letter suffix lists.
inline constexpr std::size_t TwoLetterEnding = 3;
inline constexpr std::size_t ThreeLetterEnding = 4;
inline constexpr std::size_t FourLetterEnding = 5;

[[nodiscard]] constexpr bool IsEdgeCharacter(char c) {
    for (char edge : EdgeCharacters)
        if (c == edge)
            return true;
    return false;
}
} // namespace tables

/// Does the domain end with a listed suffix: its last 3 bytes found in the
/// two-letter list, its last 4 in the three-letter list or its last 5 in the
/// four-letter list (the whole domain where it is shorter)?
[[nodiscard]] bool HasListedSuffix(std::string_view domain, std::string_view TwoLetterSuffixes,
                                   std::string_view ThreeLetterSuffixes,
                                   std::string_view FourLetterSuffixes);

[[nodiscard]] CorrectedAddress CorrectAddress(std::string_view line,
                                              std::string_view TwoLetterSuffixes,
                                              std::string_view ThreeLetterSuffixes,
                                              std::string_view FourLetterSuffixes);

namespace detail {
/// HasListedSuffix with each list's short substrings indexed up front: the
/// same answers, without searching the list texts for every line.
class SuffixIndex {
public:
    explicit SuffixIndex(SuffixLists lists);
    [[nodiscard]] bool hasListedSuffix(std::string_view domain) const;
    /// The same for a domain of five bytes or more whose last five bytes,
    /// read as a little-endian number, are last5.
    [[nodiscard]] bool hasListedSuffix(std::string_view domain, std::uint64_t last5) const {
        const std::uint64_t key = last5 | (std::uint64_t{tables::FourLetterEnding} << 40);
        const auto slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> kCacheShift);
        if (m_cacheKeys[slot] == key)
            return m_cacheAnswers[slot];
        return lookup(domain, key, slot);
    }

private:
    [[nodiscard]] bool lookup(std::string_view domain, std::uint64_t key, std::size_t slot) const;
    static constexpr unsigned kCacheShift = 64 - 10; // 1024 answers

    struct List {
        std::string_view text;
        std::vector<std::uint64_t>
            slots; // open addressing, 0 = free; empty if the text is too long
        unsigned shift = 64;
        [[nodiscard]] bool contains(std::string_view ending) const;
    };
    List m_two, m_three, m_four;
    // The answer depends only on the domain's last five bytes, and domains
    // repeat: remember recent answers, keyed by those bytes.
    mutable std::array<std::uint64_t, 1024> m_cacheKeys{};
    mutable std::array<bool, 1024> m_cacheAnswers{};
};
} // namespace detail

/// CorrectAddress for many lines: reuses one buffer, so that the common path
/// allocates nothing. A result stays valid until the next call.
class Corrector {
public:
    explicit Corrector(SuffixLists lists) : m_suffixes(lists), m_page(lists.page) {}
    [[nodiscard]] CorrectedView correct(std::string_view line);
    /// The displayed form of the last result: local part "@" domain.
    [[nodiscard]] std::string_view displayed(const CorrectedView& result);
    /// The displayed form of line's result, made in out in one step: returns
    /// it (it lies within out, not always at its start) and sets meets. The
    /// same bytes as displayed(correct(line)). line must be followed by
    /// kLineSlack readable bytes (see ByteBuffer.h), and out must have room
    /// for line.size() + 32 bytes.
    [[nodiscard]] std::string_view correctInto(std::string_view line, char* out, bool& meets);
    /// correctInto, and what the steps changed and the conditions it fails:
    /// ExplainAddress without its copies.
    [[nodiscard]] std::string_view explainInto(std::string_view line, char* out, bool& meets,
                                               Changes& changes);

private:
    template <class Notes>
    std::string_view into(std::string_view line, char* out, bool& meets, Notes& notes);

    detail::SuffixIndex m_suffixes;
    CodePage m_page;
    std::string m_line; // correct()'s line, with the pass's slack after it
    std::string m_buffer;
    std::string m_displayed;
};

} // namespace quorvel
