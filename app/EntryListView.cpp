/*
 * Draws and navigates a one-column list in which each position is worked out from the row number
 * and the fixed row height. The vertical scroll bar's value is the first visible row, not a pixel
 * offset, while the horizontal one counts pixels; hit testing, painting, selection and cursor
 * moves all build on these two values. updateGeometries() derives both scroll ranges from the row
 * count, the header's section width and the viewport, so it has to run whenever one of them
 * changes.
 */
#include "EntryListView.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace quorvel {
namespace {
// Keeps computed positions of rows far off screen within int.
constexpr qint64 kFarAway = qint64{1} << 30;

// Also used for row numbers by rowAtY(), whose sum is 64-bit for the same reason.
int clampedY(qint64 y) {
    return static_cast<int>(std::clamp(y, -kFarAway, kFarAway));
}
} // namespace

EntryListView::EntryListView(QWidget* parent)
    : QAbstractItemView(parent), m_header(new QHeaderView(Qt::Horizontal, this)) {
    setSelectionBehavior(SelectRows);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
    m_header->setSectionsClickable(false);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The column is as wide as the header's section, so a resize changes the horizontal range as
    // well as the picture.
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        updateGeometries();
        viewport()->update();
    });
}

void EntryListView::setModel(QAbstractItemModel* model) {
    QAbstractItemView::setModel(model);
    m_header->setModel(model);
    // Needed after the header has its model: columnWidth() reads the header's first section, which
    // does not exist before.
    updateGeometries();
}

void EntryListView::setRowHeight(int height) {
    // At least 1, since the height is a divisor in wholeRowsShown() and rowAtY().
    m_rowHeight = std::max(1, height);
    updateGeometries();
    viewport()->update();
}

int EntryListView::rowCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int EntryListView::columnWidth() const {
    return m_header->count() > 0 ? m_header->sectionSize(0) : m_header->defaultSectionSize();
}

int EntryListView::wholeRowsShown() const {
    // The minimum of one keeps page moves and the page step from being zero in a viewport lower
    // than a row.
    return std::max(1, viewport()->height() / m_rowHeight);
}

int EntryListView::firstVisibleRow() const {
    return verticalScrollBar()->value();
}

// Rounds down for negative y too, where plain division would round towards zero. With a height of
// 16, y = -1 gives (-1 - 15) / 16 = -1, the row above the first, and y = -17 gives -2. The result
// may lie outside the model; callers check or clamp it.
int EntryListView::rowAtY(int y) const {
    return clampedY(firstVisibleRow() +
                    static_cast<qint64>(y < 0 ? y - m_rowHeight + 1 : y) / m_rowHeight);
}

QRect EntryListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.parent() != rootIndex())
        return {};
    // Relative to the viewport's top: with first row 10 and height 16, row 12 lies at y = 32.
    // Multiplied in 64 bits, as the product can exceed int.
    const qint64 y = static_cast<qint64>(index.row() - firstVisibleRow()) * m_rowHeight;
    return QRect(-horizontalOffset(), clampedY(y), columnWidth(), m_rowHeight);
}

void EntryListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid())
        return;
    const int row = index.row();
    const int first = firstVisibleRow();
    const int shown = wholeRowsShown();
    int top = first;
    // EnsureVisible moves as little as possible: with first row 10 and 5 whole rows shown, row 15
    // gives top = 15 - 5 + 1 = 11, while rows 10 to 14 leave the view where it is.
    switch (hint) {
    case EnsureVisible:
        if (row < first)
            top = row;
        else if (row >= first + shown)
            top = row - shown + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - shown + 1;
        break;
    case PositionAtCenter:
        top = row - shown / 2;
        break;
    }
    // top may be negative or past the end here; the scroll bar limits it to its range.
    verticalScrollBar()->setValue(top);
}

QModelIndex EntryListView::indexAt(const QPoint& point) const {
    if (!model() || point.y() < 0)
        return {};
    const int x = point.x() + horizontalOffset();
    const int row = rowAtY(point.y());
    // The space right of the column and below the last row belongs to no entry.
    if (x < 0 || x >= columnWidth() || row >= rowCount())
        return {};
    return model()->index(row, 0, rootIndex());
}

QModelIndex EntryListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = rowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    int to = row;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        to = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        // Without a current entry the first step down lands on row 0 rather than skipping it.
        to = current.isValid() ? row + 1 : 0;
        break;
    case MovePageUp:
        to = row - wholeRowsShown();
        break;
    case MovePageDown:
        to = row + wholeRowsShown();
        break;
    case MoveHome:
        to = 0;
        break;
    case MoveEnd:
        to = rows - 1;
        break;
    case MoveLeft:
    case MoveRight: {
        // One column: left and right read on along a long entry.
        QScrollBar* bar = horizontalScrollBar();
        bar->setValue(bar->value() +
                      (cursorAction == MoveLeft ? -bar->singleStep() : bar->singleStep()));
        break;
    }
    }
    // Clamping stops moves at the ends: up from row 0 asks for -1 and stays at 0. Left and right
    // return the current row, or row 0 if there is none.
    return model()->index(std::clamp(to, 0, rows - 1), 0, rootIndex());
}

int EntryListView::horizontalOffset() const {
    return horizontalScrollBar()->value();
}

int EntryListView::verticalOffset() const {
    return clampedY(static_cast<qint64>(firstVisibleRow()) * m_rowHeight);
}

bool EntryListView::isIndexHidden(const QModelIndex&) const {
    return false;
}

void EntryListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int rows = rowCount();
    if (rows == 0 || !selectionModel())
        return;
    const QRect r = rect.normalized();
    // Only the vertical extent counts, as rows are selected whole. A rectangle entirely below the
    // last entry clamps to that entry.
    const int top = std::clamp(rowAtY(r.top()), 0, rows - 1);
    const int bottom = std::clamp(rowAtY(r.bottom()), 0, rows - 1);
    selectionModel()->select(
        QItemSelection(model()->index(top, 0, rootIndex()), model()->index(bottom, 0, rootIndex())),
        command);
}

QRegion EntryListView::visualRegionForSelection(const QItemSelection& selection) const {
    const int first = firstVisibleRow();
    // One row beyond the whole ones, to cover a row cut off at the bottom edge: with first row 10
    // and 5 whole rows, row 15 is included.
    const int last = first + wholeRowsShown();
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex())
            continue;
        const int top = std::max(range.top(), first);
        const int bottom = std::min(range.bottom(), last);
        if (top > bottom)
            continue;
        region += QRect(-horizontalOffset(), (top - first) * m_rowHeight, columnWidth(),
                        (bottom - top + 1) * m_rowHeight);
    }
    return region;
}

void EntryListView::updateGeometries() {
    const int headerHeight = m_header->isHidden()
                                 ? 0
                                 : std::clamp(m_header->sizeHint().height(),
                                              m_header->minimumHeight(), m_header->maximumHeight());
    setViewportMargins(0, headerHeight, 0, 0);
    // Read after the margins are set, since they move the viewport down to make room for the
    // header.
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);

    QScrollBar* vertical = verticalScrollBar();
    const int shown = wholeRowsShown();
    // The last page is full: 100 rows with 20 shown give a maximum of 80, so rows 80 to 99 are in
    // sight.
    vertical->setRange(0, std::max(0, rowCount() - shown));
    vertical->setPageStep(shown);
    vertical->setSingleStep(1);

    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, columnWidth() - area.width()));
    horizontal->setPageStep(area.width());
    horizontal->setSingleStep(std::max(1, m_rowHeight));
    // Setting the range may have changed the value, so the header is aligned again.
    m_header->setOffset(horizontal->value());
    QAbstractItemView::updateGeometries();
}

void EntryListView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const int rows = rowCount();
    if (rows == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State base = option.state;
    const QModelIndex current = currentIndex();
    const QRect dirty = event->rect();
    // Only rows touching the dirty rectangle are visited, so the cost does not grow with the
    // length of the list.
    const int first = std::max(firstVisibleRow(), rowAtY(dirty.top()));
    const int last = std::min(rows - 1, rowAtY(dirty.bottom()));
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        // Starts afresh for each row, or the selected and focus flags would carry over to the next
        // one.
        option.state = base;
        if (selectionModel() && selectionModel()->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (index == current && hasFocus())
            option.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void EntryListView::scrollContentsBy(int, int) {
    // The header is a separate widget and does not scroll along with the viewport by itself.
    m_header->setOffset(horizontalOffset());
    viewport()->update();
}

void EntryListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // More rows mean a longer vertical range; without this the new ones could not be scrolled to.
    updateGeometries();
    viewport()->update();
}

void EntryListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    viewport()->update();
}

void EntryListView::reset() {
    QAbstractItemView::reset();
    // A new list starts at its first row, at the left edge.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateGeometries();
}

int EntryListView::sizeHintForColumn(int) const {
    return columnWidth();
}

} // namespace quorvel
