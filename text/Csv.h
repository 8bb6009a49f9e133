#pragma once
// CSV as RFC 4180 writes it: fields apart by commas, records ended by CR LF,
// a field quoted when it holds a comma, a double quote or a line break, its
// quotes doubled. Bytes pass through unchanged, whatever their encoding.

#include <string>
#include <string_view>

namespace quorvel {

/// Appends one field to out, quoted where it needs to be.
inline void AppendCsvField(std::string& out, std::string_view field) {
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

inline constexpr std::string_view kCsvRecordEnd = "\r\n";

} // namespace quorvel
