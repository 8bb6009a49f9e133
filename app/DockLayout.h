#pragma once
// Docks widgets to the sides of their parent: a docked widget keeps its
// height (top, bottom) or width (left) and follows the parent's other
// dimension; the client widget fills what is left. Unlike Qt's box layouts
// it never widens a widget to its size hint, so fixed pixel sizes hold
// at any window size.

#include <QLayout>
#include <QList>

namespace quorvel {

class DockLayout final : public QLayout {
public:
    enum class Side { Top, Bottom, Left, Client };

    /// Sets itself on parent, with no margins and no spacing.
    explicit DockLayout(QWidget* parent);
    ~DockLayout() override;

    /// Docks widget to side. It keeps its present height (top, bottom) or
    /// width (left). Top widgets are placed first, then bottom, left and
    /// client; each side in the order added.
    void addWidget(QWidget* widget, Side side);
    /// Changes the height (top, bottom) or width (left) a docked widget
    /// keeps; lays the widgets out again.
    void setExtent(QWidget* widget, int extent);

    void addItem(QLayoutItem* item) override; // docks as client
    [[nodiscard]] QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] int count() const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry {
        QLayoutItem* item;
        Side side;
        int extent;
    };
    QList<Entry> m_entries;
};

} // namespace quorvel
