#include "WidthFold.h"

#include <cstring>

#include "Characters.h"
#include "LineScan.h"

namespace quorvel::options {

bool FoldWidth(std::string_view line, CodePage page, ByteBuffer& out) {
    const char* p = line.data();
    const std::size_t n = line.size();
    // Runs of ASCII bytes are characters of their own, which folding leaves
    // alone: the walk goes from one high byte to the next.
    auto nextHigh = [&](std::size_t from) {
        return from + detail::FindFlagged(p + from, n - from, detail::HighBytes{});
    };
    std::size_t i = nextHigh(0);
    Character c{};
    char folded = 0;
    for (; i < n; i = nextHigh(i + c.size)) {
        c = NextCharacter(p, i, n, page);
        if ((folded = FoldTarget(c.code)) != 0)
            break;
    }
    if (i == n)
        return false;
    out.clear();
    char* to = out.tail(n);
    std::memcpy(to, p, i);
    std::size_t k = i;
    // Here p[i] begins c, which folds to folded.
    while (i < n) {
        to[k++] = folded;
        i += c.size;
        for (;;) {
            const std::size_t j = nextHigh(i);
            std::memcpy(to + k, p + i, j - i);
            k += j - i;
            i = j;
            if (i == n)
                break;
            c = NextCharacter(p, i, n, page);
            if ((folded = FoldTarget(c.code)) != 0)
                break;
            std::memcpy(to + k, p + i, c.size);
            k += c.size;
            i += c.size;
        }
    }
    out.commit(k);
    return true;
}

} // namespace quorvel::options
