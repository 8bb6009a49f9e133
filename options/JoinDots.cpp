/*
 * Finds dot runs with masks and closes them in place.
 */
#include "JoinDots.h"

#include "LineScan.h"

namespace quorvel::options {

std::size_t FindDotRun(std::string_view s) {
    return detail::FindDotRun(s.data(), s.size());
}

std::size_t JoinDots(char* s, std::size_t n) {
    std::size_t k = 0;
    // k never passes i; "a...b" becomes "a.b", returning 3.
    for (std::size_t i = 0; i < n; ++i)
        if (s[i] != '.' || k == 0 || s[k - 1] != '.')
            s[k++] = s[i];
    return k;
}

} // namespace quorvel::options
