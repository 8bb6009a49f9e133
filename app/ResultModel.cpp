#include "ResultModel.h"

#include <QScopeGuard>

#include <algorithm>
#include <limits>
#include <utility>

#include "Cp936.h"
#include "ListText.h"

namespace quorvel {
namespace {
// A cell shows a few hundred characters at most; decoding a huge line in
// full on every repaint would only slow the view down.
constexpr std::size_t kMaxShownBytes = 4096;
} // namespace

ResultModel::ResultModel(QString header, QObject* parent)
    : QAbstractListModel(parent), m_header(std::move(header)) {}

int ResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_published;
}

QVariant ResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_published)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const std::string_view entry = m_entries[static_cast<std::size_t>(index.row())];
        return m_text.decode(entry.substr(0, kMaxShownBytes));
    }
    case Qt::ToolTipRole: { // asked for the one row under the pointer only
        const auto row = static_cast<std::size_t>(index.row());
        return m_teller ? m_teller(m_entries.lineOf(row), m_entries[row])
                        : m_text.decode(m_entries[row]);
    }
    default:
        return {};
    }
}

QVariant ResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section != 0 || orientation != Qt::Horizontal)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_header;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return {};
    }
}

Qt::ItemFlags ResultModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

bool ResultModel::publish() {
    const int total = shownCount();
    if (total == m_published)
        return false;
    beginInsertRows({}, m_published, total - 1);
    m_published = total;
    endInsertRows();
    return true;
}

std::size_t ResultModel::removeDuplicates(const std::function<void(std::size_t)>& onProgress) {
    beginResetModel();
    // The progress function may repaint: until the reset ends, the views
    // see no rows rather than rows that are being moved. Should memory run
    // out, the entries are as they were and are shown again.
    m_published = 0;
    const auto shown = qScopeGuard([this] {
        publishAll();
        endResetModel();
    });
    return RemoveDuplicates(m_entries, m_comparison, onProgress);
}

void ResultModel::publishAll() {
    m_published = shownCount();
}

int ResultModel::shownCount() const {
    // Qt counts rows in int; entries beyond that stay in the list (and in
    // an export) but cannot be shown.
    return static_cast<int>(
        std::min<std::size_t>(m_entries.size(), std::numeric_limits<int>::max()));
}

void ResultModel::clear() {
    beginResetModel();
    m_entries.clear();
    m_published = 0;
    endResetModel();
}

void ResultModel::setLines(const ByteList* lines) {
    beginResetModel();
    m_lines = lines;
    m_entries = EntryList(lines);
    m_published = 0;
    endResetModel();
}

void ResultModel::replaceEntries(EntryList entries) {
    beginResetModel();
    m_entries = std::move(entries);
    publishAll();
    endResetModel();
}

} // namespace quorvel

namespace quorvel {

ResultModel::Contents ResultModel::takeContents() {
    Contents taken;
    taken.teller = m_teller;
    taken.comparison = m_comparison;
    taken.text = m_text;
    beginResetModel();
    taken.entries = std::exchange(m_entries, EntryList(m_lines));
    m_published = 0;
    endResetModel();
    return taken;
}

void ResultModel::restoreContents(Contents contents) {
    beginResetModel();
    m_entries = std::move(contents.entries);
    m_teller = std::move(contents.teller);
    m_comparison = contents.comparison;
    m_text = contents.text;
    publishAll();
    endResetModel();
}

} // namespace quorvel
