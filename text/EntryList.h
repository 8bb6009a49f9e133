#pragma once
// The entries of a result list, each made from one line of an imported
// list. Most entries are their line unchanged (two thirds of a realistic
// list's, after correction): such an entry keeps only the line's index, 4
// bytes, and reads its bytes from the lines; only the others keep bytes of
// their own. A view of ten million entries then costs a third of what a copy
// of every entry would.

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "ByteList.h"

namespace quorvel {

class EntryList {
public:
    /// At most this many entries keep bytes of their own; past them
    /// append() refuses.
    static constexpr std::size_t kMaxOwnEntries = std::size_t{1} << 31;

    /// lines, when given, are the lines that entries are made from, and must
    /// outlive the list and stay as they are while it holds entries; without
    /// them every entry keeps its own bytes.
    explicit EntryList(const ByteList* lines = nullptr) : m_lines(lines) {}

    [[nodiscard]] std::size_t size() const { return m_refs.size(); }
    [[nodiscard]] bool empty() const { return m_refs.empty(); }
    /// An entry; kLineSlack readable bytes follow it, as ByteList's do.
    [[nodiscard]] std::string_view operator[](std::size_t i) const { return at(m_refs[i]); }
    /// The index of the line the entry was made from.
    [[nodiscard]] std::uint32_t lineOf(std::size_t i) const {
        const std::uint32_t r = m_refs[i];
        return (r & kOwn) != 0 ? m_ownLines[r & ~kOwn] : r;
    }
    /// Appends entry, made from line; should memory run out, or the own
    /// entries be full (std::length_error), the list is as it was.
    void append(std::string_view entry, std::uint32_t line) {
        if (m_refs.size() == m_refs.capacity())
            m_refs.reserve(m_refs.empty() ? 64 : m_refs.size() * 2);
        if (m_lines && line < kOwn && line < m_lines->size() && (*m_lines)[line] == entry) {
            m_refs.push_back(line); // cannot throw: room was made
            return;
        }
        if (m_ownLines.size() >= kMaxOwnEntries)
            throw std::length_error("Too many entries");
        if (m_ownLines.size() == m_ownLines.capacity())
            m_ownLines.reserve(m_ownLines.empty() ? 64 : m_ownLines.size() * 2);
        m_own.append(entry);
        m_ownLines.push_back(line);
        m_refs.push_back(static_cast<std::uint32_t>(m_ownLines.size() - 1) | kOwn);
    }
    /// Room for entries entries, of which up to bytes bytes are their own.
    void reserve(std::size_t entries, std::size_t bytes) {
        m_refs.reserve(entries);
        m_own.reserve(entries, bytes);
        m_ownLines.reserve(entries);
    }
    /// Removes every entry and frees their memory; the lines stay set.
    void clear() {
        std::vector<std::uint32_t>().swap(m_refs);
        std::vector<std::uint32_t>().swap(m_ownLines);
        m_own.clear();
    }
    /// Keeps the entries i for which keep(i) holds, in order, in place.
    /// Returns how many were dropped.
    template <class Keep> std::size_t retain(Keep&& keep) {
        std::size_t out = 0, ownOut = 0;
        std::vector<bool> keepOwn;
        keepOwn.reserve(m_ownLines.size());
        for (std::size_t i = 0; i < m_refs.size(); ++i) {
            const std::uint32_t r = m_refs[i];
            const bool kept = keep(i);
            if ((r & kOwn) != 0) {
                // Own entries were appended in the order of their references.
                keepOwn.push_back(kept);
                if (kept) {
                    m_ownLines[ownOut] = m_ownLines[r & ~kOwn];
                    m_refs[out++] = static_cast<std::uint32_t>(ownOut++) | kOwn;
                }
            } else if (kept) {
                m_refs[out++] = r;
            }
        }
        const std::size_t dropped = m_refs.size() - out;
        m_refs.resize(out);
        m_ownLines.resize(ownOut);
        m_own.retain([&](std::size_t k) { return keepOwn[k]; });
        return dropped;
    }
    /// As ByteList's. An entry's place is its reference, the line or own
    /// entry it names, so that finding it again takes no read of the
    /// references.
    [[nodiscard]] std::uint32_t place(std::size_t i) const { return m_refs[i]; }
    [[nodiscard]] std::string_view at(std::uint32_t place) const {
        return (*listOf(place))[place & ~kOwn];
    }
    void prefetch(std::uint32_t place, int step) const {
        listOf(place)->prefetch(place & ~kOwn, step);
    }
    /// The bytes that entries keep of their own.
    [[nodiscard]] std::uint64_t ownBytes() const { return m_own.byteSize(); }

private:
    static constexpr std::uint32_t kOwn = std::uint32_t{1} << 31;

    // A choice of list, not of code: which kind an entry is follows no
    // pattern a branch predictor could learn.
    [[nodiscard]] const ByteList* listOf(std::uint32_t ref) const {
        return (ref & kOwn) != 0 ? &m_own : m_lines;
    }

    const ByteList* m_lines;
    // Per entry: its line's index, or kOwn and its index among the own
    // entries, which are appended in the same order.
    std::vector<std::uint32_t> m_refs;
    ByteList m_own;
    std::vector<std::uint32_t> m_ownLines;
};

} // namespace quorvel
