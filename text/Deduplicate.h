#pragma once
// Removing repeated entries from a result list: the first of equal entries
// stays in its place, the others go, and the order of the rest holds.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ByteList.h"
#include "EntryList.h"
#include "Text.h"

namespace quorvel {

/// When two entries count as equal.
enum class EntryComparison {
    /// Byte for byte.
    Bytes,
    /// Byte for byte, except that the ASCII letters of the domain (the bytes
    /// after the first "@") compare without case. The second byte of a
    /// double-byte character is no letter: "\x81\x41" and "\x81\x61" differ.
    DomainIgnoringCase,
    /// The same for a UTF-8 list, whose characters hold no ASCII byte: every
    /// ASCII letter of the domain compares without case.
    Utf8DomainIgnoringCase,
};

/// DomainIgnoringCase for a list of the code page.
[[nodiscard]] constexpr EntryComparison DomainIgnoringCaseIn(CodePage page) {
    return page == CodePage::Utf8 ? EntryComparison::Utf8DomainIgnoringCase
                                  : EntryComparison::DomainIgnoringCase;
}

/// Entries looked at between two calls of the progress function.
inline constexpr std::size_t kDeduplicateProgressStep = std::size_t{1} << 18;

/// Removes from entries every entry that equals an earlier one. Returns how
/// many were removed. onProgress, when given, is called with the number of
/// entries looked at so far, every kDeduplicateProgressStep entries.
/// alongside, when given, holds one value per entry, and loses the values of
/// the entries removed.
std::size_t RemoveDuplicates(ByteList& entries, EntryComparison comparison,
                             const std::function<void(std::size_t)>& onProgress = {},
                             std::vector<std::uint32_t>* alongside = nullptr);
/// The same for a result list's entries, which keep their lines.
std::size_t RemoveDuplicates(EntryList& entries, EntryComparison comparison,
                             const std::function<void(std::size_t)>& onProgress = {});

} // namespace quorvel
