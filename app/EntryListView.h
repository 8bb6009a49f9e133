#pragma once
// A one-column list of entries with a header, for result lists of ten
// million rows: every row has the same height, so positions are computed,
// not stored. Qt's table view keeps a record per row in its row header, and
// its list and tree views one per row of their layout; at ten million rows
// each insertion walks them. This view does nothing per row but paint the
// rows on screen.

#include <QAbstractItemView>

class QHeaderView;

namespace quorvel {

class EntryListView : public QAbstractItemView {
    Q_OBJECT

public:
    explicit EntryListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    /// The header over the one column; its section's width is the column's.
    [[nodiscard]] QHeaderView* horizontalHeader() const { return m_header; }
    void setRowHeight(int height);
    [[nodiscard]] int rowHeight() const { return m_rowHeight; }
    /// The first row at the top of the viewport.
    [[nodiscard]] int firstVisibleRow() const;

    [[nodiscard]] QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    [[nodiscard]] QModelIndex indexAt(const QPoint& point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    [[nodiscard]] int horizontalOffset() const override;
    [[nodiscard]] int verticalOffset() const override;
    [[nodiscard]] bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    [[nodiscard]] QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void reset() override;
    [[nodiscard]] int sizeHintForColumn(int column) const override;

private:
    [[nodiscard]] int rowCount() const;
    [[nodiscard]] int columnWidth() const;
    /// Rows that fit the viewport whole; at least one.
    [[nodiscard]] int wholeRowsShown() const;
    [[nodiscard]] int rowAtY(int y) const;

    QHeaderView* m_header;
    int m_rowHeight = 16;
};

} // namespace quorvel
