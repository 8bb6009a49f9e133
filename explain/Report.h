#pragma once
// The CSV report of a run: one row per input line, in input order, telling
// what became of it. Text fields carry the list's own bytes, unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Changes.h"
#include "Encoding.h"
#include "FileIo.h"
#include "LineStory.h"

namespace quorvel {

inline constexpr std::string_view kReportHeader =
    "line,original,result,verdict,repairs,reasons,suggestion\r\n";

struct ReportRow {
    std::uint64_t line = 0; ///< 1-based
    std::string_view original;
    std::string_view result; ///< the displayed form
    bool meets = false;
    Changes changes;
    std::string_view suggestion; ///< empty: none
};

/// The row of the line-th line (1-based), original, whose story is story:
/// the one way both front ends make rows.
[[nodiscard]] inline ReportRow ReportRowOf(std::uint64_t line, std::string_view original,
                                           const LineStory& story) {
    return {line, original, story.shown, story.meets, story.changes, story.suggestion};
}

/// The original in the rows of a line's later entries: the line again,
/// unless it is so long that a row per entry would make the report grow as
/// the square of the line (100,000 addresses on one line); then only its
/// first row carries it.
inline constexpr std::size_t kLongestRepeatedOriginal = 4096;
[[nodiscard]] inline std::string_view RepeatedOriginal(std::string_view original) {
    return original.size() <= kLongestRepeatedOriginal ? original : std::string_view();
}

/// Appends one row, ended by CR LF.
void AppendReportRow(std::string& out, const ReportRow& row);

/// The row's fields after its line number, with the comma before them,
/// ended by CR LF: for a writer that numbers rows as it puts them in order.
/// Writes them at to, which has room for ReportFieldsBound(row) bytes, and
/// returns their end.
char* WriteReportFields(char* to, const ReportRow& row);
[[nodiscard]] std::size_t ReportFieldsBound(const ReportRow& row);

/// A whole report written a piece at a time into a file that takes its name
/// only once complete: a list of millions of lines makes a report of
/// hundreds of megabytes.
class ReportWriter {
public:
    /// Opens path for the report of a list in encoding: its mark (see
    /// ReportPreamble), then the header.
    [[nodiscard]] bool open(const std::string& path, ListEncoding encoding, std::string* error);
    /// Adds the row of line number line (1-based), original, whose story is
    /// story. Rows of one line in a row after the first carry
    /// RepeatedOriginal(original).
    [[nodiscard]] bool add(std::uint64_t line, std::string_view original, const LineStory& story,
                           std::string* error);
    /// Writes what is left and puts the file in place.
    [[nodiscard]] bool commit(std::string* error);
    /// Why open() failed, as an errno value; 0 when not known.
    [[nodiscard]] int openError() const { return m_file.openError(); }

private:
    bool flush(std::string* error);

    AtomicFileWriter m_file;
    std::string m_rows;
    std::uint64_t m_lastLine = 0;
};

} // namespace quorvel
