#pragma once
// A result view: the entries of one ResultModel in one column. Rows are
// selected whole, Shift and Ctrl extend the selection, Home and End go to
// the first and last entry. Its context menu opens on a right click, the
// Menu key or Shift+F10; Ctrl+C copies the selected entries. A cut-short
// entry shows whole in its tooltip.

#include "EntryListView.h"

class QMenu;

namespace quorvel {

class ResultModel;

class ResultListView final : public EntryListView {
    Q_OBJECT

public:
    explicit ResultListView(ResultModel* model, QWidget* parent = nullptr);

    [[nodiscard]] ResultModel* resultModel() const { return m_model; }
    /// The menu to show. Its actions with a shortcut take their keys while
    /// the view has the focus, and only then.
    void setContextMenu(QMenu* menu);
    /// Puts the selected entries, decoded, one per line and in their order,
    /// on the clipboard. Without a selection the clipboard stays as it is.
    void copySelection() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void popUpMenu(const QPoint& globalPos);
    /// Where a menu opened from the keyboard goes: below the current entry
    /// when it is in sight, else the top left corner of the entries.
    [[nodiscard]] QPoint keyboardMenuPos() const;
    bool showToolTip(const QPoint& pos, const QPoint& globalPos);

    ResultModel* m_model;
    QMenu* m_menu = nullptr;
};

} // namespace quorvel
