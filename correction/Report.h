#pragma once
// The CSV report of a run: one row per input line, in input order, telling
// what became of it. Text fields carry the list's own bytes, unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Explanation.h"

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

/// Appends one row, ended by CR LF.
void AppendReportRow(std::string& out, const ReportRow& row);
/// Appends the row's fields after its line number, with the comma before
/// them, ended by CR LF: for a writer that numbers rows as it puts them in
/// order.
void AppendReportFields(std::string& out, const ReportRow& row);

/// A displayed form: local part "@" domain. A suggestion is one with the
/// suggested domain in place of the address's own.
[[nodiscard]] std::string SuggestedAddress(std::string_view localPart, std::string_view domain);

} // namespace quorvel
