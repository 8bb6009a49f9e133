#pragma once
// The entries of one result view, held as bytes in one buffer so that a view
// can take ten million of them. Views learn of new entries in batches.

#include <QAbstractListModel>
#include <QString>

#include <functional>
#include <string_view>
#include <vector>

#include "ByteList.h"
#include "Deduplicate.h"
#include "EntryList.h"
#include "ListText.h"

namespace quorvel {

class ResultModel final : public QAbstractListModel {
    Q_OBJECT

public:
    /// header is the caption of the one column.
    explicit ResultModel(QString header, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// The imported lines that entries are made from: an entry that is its
    /// line keeps only the line's index (EntryList). They must stay as they
    /// are while the model holds entries; without them (the default) every
    /// entry keeps its bytes. Removes every entry.
    void setLines(const ByteList* lines);
    /// Makes room for entries entries of bytes bytes in all.
    void reserve(std::uint64_t entries, std::uint64_t bytes) {
        m_entries.reserve(static_cast<std::size_t>(entries), static_cast<std::size_t>(bytes));
    }
    /// Adds an entry at the end, made from the imported line of index line.
    /// Views see it after the next publish().
    void append(std::string_view entry, std::uint32_t line) { m_entries.append(entry, line); }
    /// The index of the imported line that an entry was made from.
    [[nodiscard]] std::uint32_t lineOf(std::size_t entry) const { return m_entries.lineOf(entry); }
    /// Tells, for the tooltip, the story of an entry: given its line's index
    /// and the entry, returns what to show. Set by the command that fills
    /// the model.
    void setStoryTeller(std::function<QString(std::uint32_t, std::string_view)> teller) {
        m_teller = std::move(teller);
    }
    /// Tells the views of every entry added since the last call, in one
    /// insertion. Returns false when there was none.
    bool publish();
    /// Removes every entry and frees their memory.
    void clear();
    /// Every entry, published or not.
    [[nodiscard]] const EntryList& entries() const { return m_entries; }
    /// Puts entries, made from the same lines, in place of the model's own;
    /// the views see a reset.
    void replaceEntries(EntryList entries);

    /// How the entries' bytes read: the imported list's encoding.
    void setText(ListText text) { m_text = text; }
    [[nodiscard]] const ListText& text() const { return m_text; }

    /// How the entries of the command that fills the model compare when
    /// duplicates are removed. Set before the command runs; clear() keeps it.
    void setComparison(EntryComparison comparison) { m_comparison = comparison; }
    [[nodiscard]] EntryComparison comparison() const { return m_comparison; }
    /// Removes every entry that repeats an earlier one (RemoveDuplicates);
    /// returns how many went. The views see a reset.
    std::size_t removeDuplicates(const std::function<void(std::size_t)>& onProgress = {});

    /// Everything a command may change, so that a cancelled one can put it
    /// back.
    struct Contents {
        EntryList entries;
        std::function<QString(std::uint32_t, std::string_view)> teller;
        EntryComparison comparison = EntryComparison::Bytes;
        ListText text;
    };
    /// Moves the contents out, leaving the model empty.
    Contents takeContents();
    /// Puts contents back in place of the model's own; the views see a reset.
    void restoreContents(Contents contents);

private:
    void publishAll();
    [[nodiscard]] int shownCount() const;

    const ByteList* m_lines = nullptr;
    EntryList m_entries;
    std::function<QString(std::uint32_t, std::string_view)> m_teller;
    int m_published = 0;
    QString m_header;
    EntryComparison m_comparison = EntryComparison::Bytes;
    ListText m_text;
};

} // namespace quorvel
