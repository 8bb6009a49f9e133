/*
 * Builds the report's CSV rows in memory and hands them to the output file in pieces. ReportWriter
 * gathers preamble, header and rows in one buffer, which is written out when large enough and
 * again at commit. Fields are written through a raw pointer, so room for their upper bound must be
 * made first. Calls go open, add for each entry in line order, then commit.
 */
#include "Report.h"

#include <charconv>
#include <cstring>

#include "Csv.h"

namespace quorvel {
namespace {

// One byte more per code pays for its blank. A change goes either to the repairs or to the
// reasons, so one sum covers both fields.
constexpr std::size_t kAllCodesBytes = [] {
    std::size_t n = 0;
    for (std::string_view code : kChangeCodes)
        n += code.size() + 1;
    return n;
}();

char* write(char* to, std::string_view s) {
    std::memcpy(to, s.data(), s.size());
    return to + s.size();
}

// The codes of one kind, joined by single blanks.
char* writeCodes(char* to, Changes changes, bool reasons) {
    bool first = true;
    changes.forEach([&](Change change) {
        if (IsReason(change) != reasons)
            return;
        if (!first)
            *to++ = ' ';
        first = false;
        to = write(to, ChangeCode(change));
    });
    return to;
}

} // namespace

std::size_t ReportFieldsBound(const ReportRow& row) {
    // Beside texts and codes, a row has 11 bytes of commas and verdict (",meets," is 7) and a CR
    // LF: 13, within the 16.
    return CsvFieldBound(row.original.size()) + CsvFieldBound(row.result.size()) +
           CsvFieldBound(row.suggestion.size()) + kAllCodesBytes + 16;
}

char* WriteReportFields(char* to, const ReportRow& row) {
    *to++ = ',';
    to = WriteCsvField(to, row.original);
    *to++ = ',';
    to = WriteCsvField(to, row.result);
    to = write(to, row.meets ? ",meets," : ",fails,");
    to = writeCodes(to, row.changes, false);
    *to++ = ',';
    to = writeCodes(to, row.changes, true);
    *to++ = ',';
    to = WriteCsvField(to, row.suggestion);
    return write(to, kCsvRecordEnd);
}

void AppendReportRow(std::string& out, const ReportRow& row) {
    char number[20];
    const auto [end, ec] = std::to_chars(number, number + sizeof number, row.line);
    out.append(number, end);
    const std::size_t size = out.size();
    // Grow to the bound, write, then cut to the end reached. The growth may move the text, so its
    // pointer is taken only afterwards.
    out.resize(size + ReportFieldsBound(row));
    out.resize(static_cast<std::size_t>(WriteReportFields(out.data() + size, row) - out.data()));
}

namespace {
constexpr std::size_t kPiece = std::size_t{1} << 20;
} // namespace

bool ReportWriter::open(const std::string& path, ListEncoding encoding, std::string* error) {
    m_rows.assign(ReportPreamble(encoding));
    m_rows += kReportHeader;
    return m_file.open(path, error);
}

bool ReportWriter::add(std::uint64_t line, std::string_view original, const LineStory& story,
                       std::string* error) {
    // Line numbers start at 1, so the initial 0 matches none. Of three entries from a 5000-byte
    // line, the second and third get an empty original.
    if (line == m_lastLine)
        original = RepeatedOriginal(original);
    m_lastLine = line;
    AppendReportRow(m_rows, ReportRowOf(line, original, story));
    return m_rows.size() < kPiece || flush(error);
}

bool ReportWriter::flush(std::string* error) {
    if (!m_file.write(m_rows, error))
        return false;
    m_rows.clear();
    return true;
}

bool ReportWriter::commit(std::string* error) {
    // If the last rows can't be written, the file is not put in place.
    return flush(error) && m_file.commit(error);
}

} // namespace quorvel
