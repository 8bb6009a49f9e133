#pragma once
// What --fold-width, --extract and --join-dots make of a line before the
// rules see it, in one object per thread that the command loops call for
// every line, whether the options are on or off.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "ByteBuffer.h"
#include "Text.h"

namespace quorvel::options {

/// Which of the three options that change a line are on.
struct LineOptions {
    bool foldWidth = false;
    bool extract = false;
    bool joinDots = false;

    [[nodiscard]] bool any() const { return foldWidth || extract || joinDots; }
};

/// One entry made of a line, and what the options did to it: its codes
/// width, extract and dots.
struct PreparedEntry {
    std::string_view text;
    bool width = false;   ///< folding changed the line it came from
    bool extract = false; ///< it was taken out of a longer line
    bool dots = false;    ///< a run of dots in it was joined
};

class LinePreparer {
public:
    LinePreparer(LineOptions options, CodePage page) : m_options(options), m_page(page) {}

    /// The entries of line: fold, extract, join dots. A line that no option
    /// changes gives itself as its one entry, with no code; with every
    /// option off that is all that happens.
    ///
    /// line must be followed by kLineSlack readable bytes (a line of a
    /// ByteList or ByteBuffer), and every entry given is too, as
    /// Corrector::correctInto wants: each is the line itself or lies in this
    /// object's buffer. The entries stay valid until the next call.
    [[nodiscard]] std::span<const PreparedEntry> prepare(std::string_view line) {
        if (leavesAlone(line)) {
            m_entries[0] = PreparedEntry{line};
            return {m_entries.data(), 1};
        }
        return prepareSlowly(line);
    }

    /// Whether prepare(line) gives line itself as its one entry, with no
    /// code, for sure: one look, which a loop can ask before it goes to
    /// prepareChanging, so that the common line costs no entry to copy.
    [[nodiscard]] bool leavesAlone(std::string_view line) const {
        return !m_options.any() || !mayChange(line);
    }
    /// prepare(line) for a line that leavesAlone says may change.
    [[nodiscard]] std::span<const PreparedEntry> prepareChanging(std::string_view line) {
        return prepareSlowly(line);
    }

    [[nodiscard]] LineOptions options() const { return m_options; }
    [[nodiscard]] CodePage page() const { return m_page; }

private:
    // False when no option can change line: one pass of masks over it.
    [[nodiscard]] bool mayChange(std::string_view line) const;
    std::span<const PreparedEntry> prepareSlowly(std::string_view line);

    LineOptions m_options;
    CodePage m_page;
    ByteBuffer m_buffer; // the folded line, or a copy whose dots are joined in place
    std::vector<std::string_view> m_views;
    std::vector<PreparedEntry> m_entries = std::vector<PreparedEntry>(1);
};

} // namespace quorvel::options
