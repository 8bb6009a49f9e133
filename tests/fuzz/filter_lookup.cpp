// The mainstream filter: each line's entry and domain, and the indexed
// lookup of the domain list, which must answer as comparing the domain with
// every line of the list in turn would.
//
// Input: imported lines separated by LF, a zero byte, then the text of the
// domain list.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ByteBuffer.h"
#include "ByteList.h"
#include "DomainKey.h"
#include "LineSplitter.h"
#include "MainstreamFilter.h"
#include "command_views.h"
#include "fuzz_support.h"

namespace {

using namespace quorvel;

bool isAscii(std::string_view s) {
    for (unsigned char b : s)
        if (b >= 0x80)
            return false;
    return true;
}

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 0x20);
    return out;
}

// Swaps the case of every single-byte letter, reading characters from the
// start; the second byte of a double-byte character is not a letter.
std::string swapCase(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto b = static_cast<unsigned char>(out[i]);
        if (b >= 0x81 && b <= 0xFE)
            ++i;
        else if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
            out[i] = static_cast<char>(b ^ 0x20);
    }
    return out;
}

// Swaps the case of every second byte of a double-byte character that is
// an ASCII letter: that makes another character, never a case variant.
std::string swapTrailCase(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        auto b = static_cast<unsigned char>(out[i]);
        if (b < 0x81 || b > 0xFE)
            continue;
        auto t = static_cast<unsigned char>(out[++i]);
        if ((t >= 'A' && t <= 'Z') || (t >= 'a' && t <= 'z'))
            out[i] = static_cast<char>(t ^ 0x20);
    }
    return out;
}

bool scanFinds(const std::vector<std::string>& lines, std::string_view domain) {
    for (const std::string& line : lines)
        if (EqualIgnoringCase(line, domain))
            return true;
    return false;
}

void checkEntry(std::string_view line) {
    const FilterEntry e = FormFilterEntry(line);
    const std::size_t at = line.find('@');
    const std::string entry = std::string(e.localPart).append("@").append(e.domain);
    FUZZ_CHECK(e.domain.size() <= kMaxFilterDomain, fuzz::Escaped(line));
    if (at == std::string_view::npos) {
        FUZZ_CHECK(e.localPart.empty() && entry == std::string("@").append(line.substr(0, 255)),
                   fuzz::Escaped(line) + " gives " + fuzz::Escaped(entry));
    } else {
        FUZZ_CHECK(e.localPart == line.substr(0, at) && e.domain == line.substr(at + 1, 255),
                   fuzz::Escaped(line) + " gives " + fuzz::Escaped(entry));
        if (line.size() - at - 1 <= 255)
            FUZZ_CHECK(entry == line, fuzz::Escaped(line) + " gives " + fuzz::Escaped(entry));
    }
}

void checkLookup(const DomainList& list, const std::vector<std::string>& lines,
                 std::string_view domain, LookupScratch& scratch) {
    const bool found = IsListed(list, domain, scratch);
    FUZZ_CHECK(found == scanFinds(lines, domain),
               fuzz::Escaped(domain) + (found ? " found" : " not found"));
    FUZZ_CHECK(IsListed(list, domain) == found, fuzz::Escaped(domain));
}

void checkEquality(std::string_view a, std::string_view b) {
    const bool ab = EqualIgnoringCase(a, b);
    FUZZ_CHECK(ab == EqualIgnoringCase(b, a), fuzz::Escaped(a) + " " + fuzz::Escaped(b));
    FUZZ_CHECK(ab == (DomainKey(a) == DomainKey(b)), fuzz::Escaped(a) + " " + fuzz::Escaped(b));
    // For ASCII the comparison is exactly "equal after A-Z become a-z".
    if (isAscii(a) && isAscii(b))
        FUZZ_CHECK(ab == (asciiLower(a) == asciiLower(b)),
                   fuzz::Escaped(a) + " " + fuzz::Escaped(b));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const std::string_view text = input.substr(0, zero);
    const std::string_view listText =
        zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);

    const std::vector<std::string> listLines = DomainListLines(listText);
    std::size_t lfs = 0;
    for (char c : listText)
        lfs += c == '\n' ? 1 : 0;
    const bool lastLineEmpty = listText.empty() || listText.back() == '\n';
    FUZZ_CHECK(listLines.size() == lfs + (lastLineEmpty ? 0 : 1), fuzz::Escaped(listText));
    for (const std::string& l : listLines)
        FUZZ_CHECK(l.size() <= kMaxDomainListLine && l.find('\n') == std::string::npos,
                   fuzz::Escaped(listText));
    const DomainList list(listLines);
    FUZZ_CHECK(list.size() == listLines.size(), fuzz::Escaped(listText));

    const ByteList lines = fuzz::LinesAtLf(text);

    LookupScratch scratch;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        checkEntry(lines[i]);
        const std::string_view domain = FormFilterEntry(lines[i]).domain;
        checkLookup(list, listLines, domain, scratch);
        for (const std::string& l : listLines)
            checkEquality(domain, l);
    }
    // Every line of the list is found, also with its letters' case swapped;
    // changing the case of a byte that is not a letter makes it unequal.
    for (const std::string& l : listLines) {
        checkLookup(list, listLines, l, scratch);
        FUZZ_CHECK(IsListed(list, l), fuzz::Escaped(l));
        const std::string swapped = swapCase(l);
        FUZZ_CHECK(EqualIgnoringCase(l, swapped), fuzz::Escaped(l));
        checkLookup(list, listLines, swapped, scratch);
        const std::string otherCharacters = swapTrailCase(l);
        FUZZ_CHECK(otherCharacters == l || !EqualIgnoringCase(l, otherCharacters),
                   fuzz::Escaped(l) + " " + fuzz::Escaped(otherCharacters));
    }

    // The command: one entry per line, in order, in the view that the
    // lookup names.
    fuzz::RecordingViews views;
    const ViewCounts counts = FilterMainstream(lines, list, views);
    FUZZ_CHECK(views.entries.size() == lines.size(), fuzz::Escaped(input));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const FilterEntry e = FormFilterEntry(lines[i]);
        FUZZ_CHECK(views.entries[i].text == std::string(e.localPart) + "@" + std::string(e.domain),
                   fuzz::Escaped(lines[i]));
        const bool found = scanFinds(listLines, e.domain);
        FUZZ_CHECK(views.entries[i].view == (found ? ResultView::Meets : ResultView::Fails),
                   fuzz::Escaped(lines[i]));
        FUZZ_CHECK(views.entries[i].line == i, fuzz::Escaped(lines[i]));
    }
    FUZZ_CHECK(counts.meets == views.counts[0] && counts.fails == views.counts[1],
               fuzz::Escaped(input));

    // The batch tool's path over the whole text, line ends of every kind
    // included: the same entries in the same files.
    std::string want[2];
    std::uint64_t count = 0;
    SplitLines(text, [&](std::string_view line) {
        const FilterEntry e = FormFilterEntry(line);
        want[scanFinds(listLines, e.domain) ? 0 : 1] +=
            std::string(e.localPart) + "@" + std::string(e.domain) + "\n";
        ++count;
    });
    ByteBuffer buffer;
    buffer.append(text);
    LineOutputs out;
    FilterText(buffer, list, out);
    FUZZ_CHECK(out.lines == count && out.list(ResultView::Meets).view() == want[0] &&
                   out.list(ResultView::Fails).view() == want[1],
               fuzz::Escaped(input) + "\n  gives " +
                   fuzz::Escaped(out.list(ResultView::Meets).view()) + " | " +
                   fuzz::Escaped(out.list(ResultView::Fails).view()));
    return 0;
}
