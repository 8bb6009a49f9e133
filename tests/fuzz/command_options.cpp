// Both commands with any options on any lines: no crash; the loop over
// lines, the loop over a text and the stories give the same entries, each
// with its line; a line of ASCII bytes with no separator tells the story it
// tells without folding or extraction; and the report's rows read back as
// CSV records of seven fields whose first two are the line's number and the
// line.
//
// Input: one byte of settings (bit 0: CP936 or UTF-8; bit 1: filter; bits
// 2-5: fold, extract, join dots, strict; bit 6: a domain list that also
// holds names that are no host names), then lines separated by LF.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ByteBuffer.h"
#include "Command.h"
#include "DefaultDomains.h"
#include "Defaults.h"
#include "Report.h"
#include "command_views.h"
#include "fuzz_support.h"

using namespace quorvel;

namespace {

// The fields of one CSV record, read from the start of text as a CSV reader
// reads them; nothing when it is no record ended by CR LF.
bool readRecord(std::string_view& text, std::vector<std::string>& fields) {
    fields.assign(1, {});
    std::size_t i = 0;
    for (;;) {
        if (i < text.size() && text[i] == '"') {
            for (++i;; ++i) {
                if (i >= text.size())
                    return false;
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        fields.back() += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                fields.back() += text[i];
            }
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '"' &&
                   text[i] != '\n')
                fields.back() += text[i++];
        }
        if (i < text.size() && text[i] == ',') {
            fields.emplace_back();
            ++i;
            continue;
        }
        if (text.substr(i, 2) != "\r\n")
            return false;
        text.remove_prefix(i + 2);
        return true;
    }
}

bool plainAscii(std::string_view line) {
    for (const char c : line) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F ||
            std::string_view(",;<>()[]\"':").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const unsigned settings = data[0];
    const CodePage page = settings & 1 ? CodePage::Utf8 : CodePage::Cp936;
    const options::Options o{{(settings & 4) != 0, (settings & 8) != 0, (settings & 16) != 0},
                             (settings & 32) != 0};
    std::variant<Correct, Filter> what = Filter{};
    if ((settings & 2) == 0)
        what = Correct{std::string(defaults::TwoLetterSuffixes),
                       std::string(defaults::ThreeLetterSuffixes),
                       std::string(defaults::FourLetterSuffixes)};
    std::vector<std::string> domains(defaults::CommonDomains.begin(),
                                     defaults::CommonDomains.end());
    // The filter's strict check takes a shorter way when every listed ASCII
    // domain is a host name; these make it take the whole one.
    if ((settings & 64) != 0)
        for (const char* d : {"bad_host.cn", "123", "x-.cn", "localhost", "", "b..cn", "a@b.cn"})
            domains.emplace_back(d);
    const Command command(what, domains, page, o);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const ByteList lines = fuzz::LinesAtLf(text);
    const std::string shown = fuzz::Escaped(text) + " settings " + std::to_string(settings);

    fuzz::RecordingViews views;
    command.run(lines, views);

    Command::Worker worker(command);
    std::string told[2], report;
    std::size_t k = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t entry = 0;
        for (const LineStory& s : worker.tellEntries(lines[i])) {
            FUZZ_CHECK(k < views.entries.size(), shown);
            const auto& e = views.entries[k++];
            FUZZ_CHECK(e.text == s.shown && e.line == i && (e.view == ResultView::Meets) == s.meets,
                       shown);
            told[s.meets ? 0 : 1] += std::string(s.shown) + "\n";
            const std::string_view original = entry++ == 0 ? lines[i] : RepeatedOriginal(lines[i]);
            AppendReportRow(report, ReportRowOf(i + 1, original, s));
        }
    }
    FUZZ_CHECK(k == views.entries.size(), shown);

    // The batch tool splits at CR too and stops at a zero byte: without
    // those, the text ended by LF has the same lines.
    if (text.find_first_of(std::string_view("\r\0", 2)) == std::string_view::npos) {
        ByteBuffer buffer;
        buffer.append(text);
        buffer.append("\n");
        LineOutputs out;
        worker.run(buffer.view(), out);
        FUZZ_CHECK(out.list(ResultView::Meets).view() == told[0], shown);
        FUZZ_CHECK(out.list(ResultView::Fails).view() == told[1], shown);
        // The loop that tells each entry's story as it goes (--report).
        LineOutputs explained;
        std::size_t stories = 0;
        worker.explain(buffer.view(), explained,
                       [&](std::string_view, const LineStory&, std::size_t) { ++stories; });
        FUZZ_CHECK(explained.list(ResultView::Meets).view() == told[0], shown);
        FUZZ_CHECK(explained.list(ResultView::Fails).view() == told[1], shown);
        FUZZ_CHECK(stories == k, shown);
    }

    std::string_view rows = report;
    std::vector<std::string> fields;
    std::uint64_t previous = 0;
    while (!rows.empty()) {
        FUZZ_CHECK(readRecord(rows, fields), shown);
        FUZZ_CHECK(fields.size() == 7, shown);
        const std::uint64_t n = std::stoull(fields[0]);
        FUZZ_CHECK(n == previous || n == previous + 1, shown);
        FUZZ_CHECK(n == previous + 1 ? fields[1] == lines[n - 1]
                                     : fields[1] == RepeatedOriginal(lines[n - 1]),
                   shown);
        FUZZ_CHECK(fields[3] == "meets" || fields[3] == "fails", shown);
        previous = n;
    }
    FUZZ_CHECK(previous == lines.size(), shown);

    if (!o.strict && o.line.any()) {
        const Command plain(what, domains, page);
        Command::Worker plainWorker(plain);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!plainAscii(lines[i]) || lines[i].find("..") != std::string_view::npos)
                continue;
            const auto stories = worker.tellEntries(lines[i]);
            const LineStory want = plainWorker.tell(lines[i]);
            FUZZ_CHECK(stories.size() == 1 && stories[0].shown == want.shown &&
                           stories[0].meets == want.meets && stories[0].changes == want.changes,
                       shown);
        }
    }
    return 0;
}
