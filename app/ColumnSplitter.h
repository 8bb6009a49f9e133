#pragma once
// Lets the user drag the boundaries between the work area's three columns:
// the meets view, the settings column and the fails view, which takes the
// width that is left. A thin handle lies over each boundary, half on either
// side, so that the columns keep exactly their places and sizes until
// dragged. Each column keeps a width it stays usable at.

#include <QObject>
#include <QPointer>

#include "Settings.h"

class QWidget;

namespace quorvel {

class DockLayout;

class ColumnSplitter final : public QObject {
    Q_OBJECT

public:
    static constexpr int kHandleWidth = 6;
    static constexpr int kMinMeetsWidth = 58;
    static constexpr int kMinSettingsWidth = 180;
    static constexpr int kMinFailsWidth = 58;

    /// work: the work area, laid out by layout with left and middle docked
    /// to the left and right filling the rest.
    ColumnSplitter(QWidget* work, DockLayout* layout, QWidget* left, QWidget* middle,
                   QWidget* right);

    /// The widths shown.
    [[nodiscard]] ColumnWidths widths() const { return m_widths; }
    /// Sets the widths wanted. Where the work area is too narrow for them,
    /// the meets view gives way first; they come back as it widens.
    void setWidths(ColumnWidths widths);
    /// The handle over the boundary after the left (0) or middle (1) column.
    [[nodiscard]] QWidget* handle(int boundary) const;
    /// The work area's width at which the wanted widths are all shown.
    [[nodiscard]] int wantedWidth() const;

Q_SIGNALS:
    /// The user dragged a boundary; emitted once the drag ends.
    void widthsChanged(const ColumnWidths& widths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeHandles();
    void apply();
    [[nodiscard]] ColumnWidths fitted(ColumnWidths widths) const;
    void drag(int boundary, int x);

    QWidget* m_work;
    DockLayout* m_layout;
    QWidget* m_left;
    QWidget* m_middle;
    QWidget* m_right;
    QWidget* m_handles[2] = {};
    ColumnWidths m_wanted;
    ColumnWidths m_widths;
    int m_dragging = -1;
    int m_grabOffset = 0;
};

} // namespace quorvel
