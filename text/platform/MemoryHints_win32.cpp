#include "MemoryHints.h"

namespace quorvel {

// Windows gives large pages only to programs holding the "lock pages in
// memory" privilege, and maps pages on first touch with nothing to ask ahead.
void PreferLargePages(const void*, std::size_t) {}

void MapForWriting(const void*, std::size_t) {}

} // namespace quorvel
