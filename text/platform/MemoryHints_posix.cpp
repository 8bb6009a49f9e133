#include "MemoryHints.h"

#include <cstdint>
#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorvel {
namespace {

#if defined(__linux__)
// Asks madvise() for advice on the whole units within [data, data + bytes);
// a unit is a page unless said otherwise.
void advise(const void* data, std::size_t bytes, int advice, std::uintptr_t unit = 0) {
    static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (unit == 0)
        unit = page;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t from = (begin + unit - 1) & ~(unit - 1);
    const std::uintptr_t to = (begin + bytes) & ~(unit - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, advice);
}
#endif

} // namespace

void PreferLargePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Where a hypervisor keeps the page tables, the first touch of each
    // small page costs more than writing it many times over; a large page
    // costs one. Only the 2 MB pieces wholly inside the range can be large.
    advise(data, bytes, MADV_HUGEPAGE, std::uintptr_t{2} << 20);
#else
    (void)data;
    (void)bytes;
#endif
}

void MapForWriting(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    advise(data, bytes, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace quorvel
