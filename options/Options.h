#pragma once
// The four options together, as a command carries them: three steps before
// the rules and one check after the verdict. All off is the default, under
// which the commands do exactly what they do without options.

#include "LinePreparer.h"

namespace quorvel::options {

struct Options {
    LineOptions line;    ///< fold widths, extract, join dots: before the rules
    bool strict = false; ///< the strict check after the verdict

    [[nodiscard]] bool any() const { return line.any() || strict; }
    friend bool operator==(const Options& a, const Options& b) {
        return a.line.foldWidth == b.line.foldWidth && a.line.extract == b.line.extract &&
               a.line.joinDots == b.line.joinDots && a.strict == b.strict;
    }
};

} // namespace quorvel::options
