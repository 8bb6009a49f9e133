#pragma once
// Hints to the system about how large buffers are used. Only hints: where a
// system has no such advice, they do nothing.

#include <cstddef>

namespace quorvel {

/// Asks the system to back [data, data + bytes) with large pages where it
/// can.
void PreferLargePages(const void* data, std::size_t bytes);

/// Asks the system to map the whole pages within [data, data + bytes) for
/// writing now, in one call. Nothing else changes.
void MapForWriting(const void* data, std::size_t bytes);

} // namespace quorvel
