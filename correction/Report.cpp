/*
 * Renders one line's outcome as CSV text appended to the caller's string, walking the same set of
 * changes twice so that repairs and reasons fill separate fields.
 */
#include "Report.h"

#include "Csv.h"
#include "Text.h"

namespace quorvel {
namespace {

// The codes of one kind, joined by single blanks.
std::string joinedCodes(Changes changes, bool reasons) {
    std::string codes;
    changes.forEach([&](Change change) {
        if (IsReason(change) != reasons)
            return;
        if (!codes.empty())
            codes += ' ';
        codes += ChangeCode(change);
    });
    return codes;
}

} // namespace

void AppendReportRow(std::string& out, const ReportRow& row) {
    out += TextFromInt(static_cast<std::int64_t>(row.line));
    out += ',';
    AppendCsvField(out, row.original);
    out += ',';
    AppendCsvField(out, row.result);
    out += row.meets ? ",meets," : ",fails,";
    // The codes go in without AppendCsvField, so no ChangeCode may hold a comma, a quote or a line
    // break; a row without repairs gets an empty field between its commas.
    out += joinedCodes(row.changes, false);
    out += ',';
    out += joinedCodes(row.changes, true);
    out += ',';
    AppendCsvField(out, row.suggestion);
    out += kCsvRecordEnd;
}

std::string SuggestedAddress(std::string_view localPart, std::string_view domain) {
    std::string address;
    address.reserve(localPart.size() + 1 + domain.size());
    address += localPart;
    address += '@';
    address += domain;
    return address;
}

} // namespace quorvel
