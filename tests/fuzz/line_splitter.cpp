// Line splitting: fed in any chunking, the splitter must give the lines that
// splitting the whole text gives, and both must follow the line rules; so
// must blocks cut at CompleteLinesEnd and split apart, as the batch tool
// splits its input.
//
// Input: the text itself. Its first bytes also seed the random chunking.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "LineSplitter.h"
#include "fuzz_support.h"

namespace {

using Lines = std::vector<std::string>;

// The rules as written for the import: from a position at the first byte,
// stop at the end or at a zero byte; a line runs up to the next CR, LF or
// zero byte; after a CR skip one byte more, then skip an LF if one follows.
Lines referenceLines(std::string_view text) {
    Lines lines;
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] != '\0') {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n' && text[end] != '\0')
            ++end;
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return lines;
}

// The number of lines counted a second way: every line end (CR LF counts
// once) before the first zero byte ends one line, and an unfinished last
// line is one more.
std::size_t expectedLineCount(std::string_view text) {
    const std::string_view t = text.substr(0, text.find('\0'));
    std::size_t ends = 0;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i] == '\n' || (t[i] == '\r' && (i + 1 == t.size() || t[i + 1] != '\n')))
            ++ends;
    const bool unfinished = !t.empty() && t.back() != '\n' && t.back() != '\r';
    return ends + (unfinished ? 1 : 0);
}

Lines splitWhole(std::string_view text) {
    Lines lines;
    quorvel::SplitLines(text, [&](std::string_view l) { lines.emplace_back(l); });
    return lines;
}

// Feeds the text in chunks ending at the given cuts (ascending, empty
// chunks allowed); checks what feed() says about the zero byte on the way.
Lines splitInChunks(std::string_view text, const std::vector<std::size_t>& cuts) {
    Lines lines;
    auto onLine = [&](std::string_view l) { lines.emplace_back(l); };
    quorvel::LineSplitter splitter;
    const std::size_t zero = text.find('\0');
    std::size_t from = 0;
    auto feed = [&](std::size_t to) {
        const bool more = splitter.feed(text.substr(from, to - from), onLine);
        const bool zeroSeen = zero != std::string_view::npos && zero < to;
        FUZZ_CHECK(more == !zeroSeen,
                   "feed up to " + std::to_string(to) + " of " + fuzz::Escaped(text));
        from = to;
    };
    for (std::size_t cut : cuts)
        feed(cut);
    feed(text.size());
    splitter.finish(onLine);
    FUZZ_CHECK(splitter.pendingBytes() == 0, fuzz::Escaped(text));
    return lines;
}

std::string describe(std::string_view text, const std::vector<std::size_t>& cuts) {
    std::string out = fuzz::Escaped(text) + " cut at";
    for (std::size_t c : cuts)
        out.append(" ").append(std::to_string(c));
    return out;
}

// A small deterministic generator, so that a saved input replays the same
// chunking.
struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return state >> 33;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const Lines expected = referenceLines(text);
    FUZZ_CHECK(expected.size() == expectedLineCount(text), fuzz::Escaped(text));
    for (const std::string& line : expected)
        FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
                   fuzz::Escaped(text));

    const Lines whole = splitWhole(text);
    FUZZ_CHECK(whole == expected, fuzz::Escaped(text));

    // One cut anywhere in a short text, else next to each of the first line
    // ends and zero bytes: a CR LF split apart, a zero byte at a chunk start.
    auto special = [&](std::size_t k) {
        return k < size && (text[k] == '\r' || text[k] == '\n' || text[k] == '\0');
    };
    for (std::size_t cut = 0, tried = 0; cut <= size && tried < 128; ++cut) {
        if (size <= 64 || special(cut) || (cut > 0 && special(cut - 1))) {
            FUZZ_CHECK(splitInChunks(text, {cut}) == expected, describe(text, {cut}));
            ++tried;
        }
    }

    // One byte at a time.
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < size; ++i)
        everyByte.push_back(i);
    FUZZ_CHECK(splitInChunks(text, everyByte) == expected, fuzz::Escaped(text) + " byte by byte");

    // Random chunks of 0 to 16 bytes, empty ones included.
    std::uint64_t seed = size;
    for (std::size_t i = 0; i < size && i < 8; ++i)
        seed = seed * 131 + data[i];
    Random random{seed};
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < size;) {
        at += random.next() % 17;
        if (at > size)
            at = size;
        cuts.push_back(at);
    }
    FUZZ_CHECK(splitInChunks(text, cuts) == expected, describe(text, cuts));

    // Blocks as the batch tool makes them: read in pieces, cut after the
    // last complete line once enough is pending, and each block split on
    // its own; together they must give the lines of the whole text.
    const std::string_view t = text.substr(0, text.find('\0'));
    const std::size_t enough = random.next() % 8;
    Lines joined;
    auto splitBlock = [&](std::string_view block) {
        quorvel::SplitLines(block, [&](std::string_view l) { joined.emplace_back(l); });
    };
    std::string pending;
    for (std::size_t at = 0; at < t.size();) {
        const std::size_t piece = std::min<std::size_t>(1 + random.next() % 16, t.size() - at);
        pending.append(t.substr(at, piece));
        at += piece;
        const std::size_t cut = quorvel::CompleteLinesEnd(pending);
        FUZZ_CHECK(cut <= pending.size() &&
                       (cut == 0 || pending[cut - 1] == '\n' || pending[cut - 1] == '\r'),
                   fuzz::Escaped(pending) + " cut at " + std::to_string(cut));
        if (cut == 0 || pending.size() < enough)
            continue;
        splitBlock(std::string_view(pending).substr(0, cut));
        pending.erase(0, cut);
    }
    splitBlock(pending);
    FUZZ_CHECK(joined == expected, fuzz::Escaped(text) + " in blocks");
    return 0;
}
