// The options' steps on any bytes: no crash, and what holds whatever the
// line. Folding is idempotent, never lengthens and leaves a line without a
// high byte alone; extraction agrees with a plain walk over the characters
// and leaves an ASCII line without separators alone; no ".." survives
// joining; the host name rules agree with a plain reading of them; the preparer gives the line
// itself when no option is on, and entries followed by readable bytes always.
//
// Input: one byte of settings (bit 0: CP936 or UTF-8; bits 1-3: fold,
// extract, join dots), then the line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ByteBuffer.h"
#include "Characters.h"
#include "Extract.h"
#include "HostName.h"
#include "JoinDots.h"
#include "LinePreparer.h"
#include "StrictCheck.h"
#include "WidthFold.h"
#include "fuzz_support.h"

using namespace quorvel;
using namespace quorvel::options;

namespace {

bool hasHighByte(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

bool hasSeparatorByte(std::string_view s) {
    for (char c : s)
        if (IsSeparator(static_cast<unsigned char>(c)))
            return true;
    return false;
}

// Extraction as its rules read, one character at a time.
std::vector<std::string_view> referenceEntries(std::string_view line, CodePage page) {
    std::vector<std::string_view> entries;
    std::size_t start = 0;
    bool at = false;
    for (std::size_t i = 0; i <= line.size();) {
        const Character c =
            i < line.size() ? NextCharacter(line.data(), i, line.size(), page) : Character{' ', 1};
        if (IsSeparator(c.code)) {
            if (at)
                entries.push_back(line.substr(start, i - start));
            at = false;
            start = i + c.size;
        } else if (c.code == '@') {
            at = true;
        }
        i += c.size;
    }
    if (entries.size() == 1 && entries[0] == TextTrimView(line))
        entries.clear();
    return entries;
}

// The host name rules as they read: labels between the dots.
bool referenceHostName(std::string_view name) {
    if (name.empty() || name.size() > 253)
        return false;
    std::vector<std::string_view> labels;
    for (std::size_t start = 0;;) {
        const std::size_t dot = name.find('.', start);
        labels.push_back(name.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    if (labels.size() < 2)
        return false;
    for (std::string_view label : labels) {
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label)
            if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') &&
                c != '-')
                return false;
    }
    return labels.back().find_first_not_of("0123456789") != std::string_view::npos;
}

// Reads the bytes after s that the rules' fast path may read.
void touchSlack(std::string_view s) {
    volatile char sink = 0;
    for (std::size_t i = 0; i < kLineSlack; ++i)
        sink = sink + s.data()[s.size() + i];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const unsigned settings = data[0];
    const CodePage page = settings & 1 ? CodePage::Utf8 : CodePage::Cp936;
    const LineOptions options{(settings & 2) != 0, (settings & 4) != 0, (settings & 8) != 0};
    ByteBuffer lineBuffer;
    lineBuffer.append(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    const std::string_view line = lineBuffer.view();
    const std::string shown = fuzz::Escaped(line) + (page == CodePage::Utf8 ? " utf-8" : " cp936");

    ByteBuffer folded;
    const bool changed = FoldWidth(line, page, folded);
    FUZZ_CHECK(!changed || folded.size() < line.size(), shown);
    FUZZ_CHECK(!changed || hasHighByte(line), shown);
    if (changed) {
        ByteBuffer twice;
        FUZZ_CHECK(!FoldWidth(folded.view(), page, twice), shown);
    }

    std::vector<std::string_view> entries;
    const bool cut = ExtractEntries(line, page, entries);
    FUZZ_CHECK(cut == !entries.empty(), shown);
    FUZZ_CHECK(entries == referenceEntries(line, page), shown);
    FUZZ_CHECK(!cut || hasHighByte(line) || hasSeparatorByte(line), shown);

    std::string joined(line);
    joined.resize(JoinDots(joined.data(), joined.size()));
    FUZZ_CHECK(joined.find("..") == std::string::npos, shown);
    FUZZ_CHECK(FindDotRun(line) == std::min(line.find(".."), line.size()), shown);

    LinePreparer preparer(options, page);
    const auto prepared = preparer.prepare(line);
    FUZZ_CHECK(!prepared.empty(), shown);
    if (!options.any() || (!hasHighByte(line) && !hasSeparatorByte(line) &&
                           line.find("..") == std::string_view::npos))
        FUZZ_CHECK(prepared.size() == 1 && prepared[0].text.data() == line.data() &&
                       prepared[0].text.size() == line.size(),
                   shown);
    for (const PreparedEntry& e : prepared) {
        touchSlack(e.text);
        FUZZ_CHECK(e.width == (options.foldWidth && changed), shown);
        FUZZ_CHECK(!options.joinDots || e.text.find("..") == std::string_view::npos, shown);
    }

    // The strict check on the line cut at its first "@", as the filter cuts.
    const std::size_t at = line.find('@');
    const std::string_view local = line.substr(0, at == std::string_view::npos ? 0 : at);
    const std::string_view domain = at == std::string_view::npos ? line : line.substr(at + 1);
    FUZZ_CHECK(IsAsciiHostName(domain) == referenceHostName(domain), shown);
    FUZZ_CHECK(IsAsciiHostName(line) == referenceHostName(line), shown);
    const StrictReasons reasons = CheckStrict(local, domain, page);
    // Checkers that live across inputs, so that kept answers are tried on
    // later domains.
    static StrictChecker checkers[] = {StrictChecker(CodePage::Cp936),
                                       StrictChecker(CodePage::Utf8)};
    FUZZ_CHECK(checkers[page == CodePage::Utf8].check(local, domain) == reasons, shown);
    // The command loops' question, on the line as an entry (slack follows).
    FUZZ_CHECK(checkers[page == CodePage::Utf8].fails(line) == reasons.any(), shown);
    for (std::size_t cut = 0; cut + 1 < line.size() && cut < 8; ++cut)
        FUZZ_CHECK(checkers[page == CodePage::Utf8].check(local, line.substr(cut)) ==
                       CheckStrict(local, line.substr(cut), page),
                   shown);
    FUZZ_CHECK(reasons.localEmpty == local.empty(), shown);
    FUZZ_CHECK(!reasons.localEmpty || !reasons.localInvalid, shown);
    return 0;
}
