/*
 * Places widgets by cutting strips off a rectangle, one entry after another, and giving the client
 * what remains. Each entry pairs an item with an extent, its size across the side it is docked to,
 * which addWidget reads from the widget and setExtent replaces. setGeometry works from these
 * extents alone, so size hints play no part. The layout owns its items until takeAt hands them
 * out.
 */
#include "DockLayout.h"

#include <QWidget>

namespace quorvel {

DockLayout::DockLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

DockLayout::~DockLayout() {
    // QLayout leaves deleting the items to the derived class; the widgets belong to their parent
    // and do not go with them.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void DockLayout::addWidget(QWidget* widget, Side side) {
    addChildWidget(widget);
    const int extent = side == Side::Left ? widget->width() : widget->height();
    m_entries.append({new QWidgetItem(widget), side, extent});
    invalidate();
}

void DockLayout::setExtent(QWidget* widget, int extent) {
    for (Entry& e : m_entries)
        if (e.item->widget() == widget)
            e.extent = extent;
    invalidate();
    // invalidate only marks the layout as stale; placing the widgets here makes the new extent
    // hold by the time this returns.
    if (QWidget* parent = parentWidget())
        setGeometry(parent->contentsRect());
}

void DockLayout::addItem(QLayoutItem* item) {
    m_entries.append({item, Side::Client, 0});
}

QLayoutItem* DockLayout::itemAt(int index) const {
    return index >= 0 && index < m_entries.size() ? m_entries[index].item : nullptr;
}

QLayoutItem* DockLayout::takeAt(int index) {
    if (index < 0 || index >= m_entries.size())
        return nullptr;
    return m_entries.takeAt(index).item;
}

int DockLayout::count() const {
    return static_cast<int>(m_entries.size());
}

QSize DockLayout::sizeHint() const {
    QSize size(0, 0);
    for (const Entry& e : m_entries) {
        if (e.side == Side::Left)
            size.rwidth() += e.extent;
        else if (e.side != Side::Client)
            size.rheight() += e.extent;
    }
    return size;
}

// Zero lets the parent shrink below what its widgets ask for; setGeometry then cuts negative sizes
// to 0.
QSize DockLayout::minimumSize() const {
    return QSize(0, 0);
}

void DockLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    QRect free = rect;
    const auto place = [](const Entry& e, const QRect& r) {
        const QRect fitted(r.topLeft(), QSize(std::max(0, r.width()), std::max(0, r.height())));
        // The widget itself, not the item: an item would hold it to its
        // minimum size hint.
        if (QWidget* widget = e.item->widget())
            widget->setGeometry(fitted);
        else
            e.item->setGeometry(fitted);
    };
    for (Side side : {Side::Top, Side::Bottom, Side::Left, Side::Client}) {
        for (const Entry& e : m_entries) {
            if (e.side != side)
                continue;
            switch (side) {
            case Side::Top:
                place(e, QRect(free.left(), free.top(), free.width(), e.extent));
                free.setTop(free.top() + e.extent);
                break;
            case Side::Bottom:
                // In 800 by 600 with a top of 30, a bottom of 20 goes to y 580 (599 + 1 - 20); a
                // left of 200 then leaves the client 600 by 550 at (200, 30).
                place(e, QRect(free.left(), free.bottom() + 1 - e.extent, free.width(), e.extent));
                free.setBottom(free.bottom() - e.extent);
                break;
            case Side::Left:
                place(e, QRect(free.left(), free.top(), e.extent, free.height()));
                free.setLeft(free.left() + e.extent);
                break;
            case Side::Client:
                place(e, free);
                break;
            }
        }
    }
}

} // namespace quorvel
