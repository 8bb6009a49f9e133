/*
 * Turns mouse drags on two handles into column widths and keeps these within what the work area
 * can show. It holds two pairs of widths: the wanted ones, and the shown ones, which apply derives
 * from them through fitted and hands to the layout. A drag runs from the event filter through drag
 * to setWidths and changes both; a resize of the work area goes straight to apply, so the wanted
 * widths outlast a narrow spell.
 */
#include "ColumnSplitter.h"

#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

#include "DockLayout.h"

namespace quorvel {

ColumnSplitter::ColumnSplitter(QWidget* work, DockLayout* layout, QWidget* left, QWidget* middle,
                               QWidget* right)
    : QObject(work), m_work(work), m_layout(layout), m_left(left), m_middle(middle),
      m_right(right) {
    // The columns' present widths are taken as they are; the minimums come in only with the first
    // apply.
    m_wanted = m_widths = {left->width(), middle->width()};
    for (int i = 0; i < 2; ++i) {
        auto* handle = new QWidget(work);
        handle->setObjectName(QStringLiteral("ColumnHandle%1").arg(i + 1));
        handle->setCursor(Qt::SplitHCursor);
        handle->setToolTip(QStringLiteral("拖动以调整栏宽"));
        handle->installEventFilter(this);
        m_handles[i] = handle;
    }
    // The right column is not watched: the handles' places depend on the left and middle ones.
    for (QWidget* watched : {work, left, middle})
        watched->installEventFilter(this);
    placeHandles();
}

QWidget* ColumnSplitter::handle(int boundary) const {
    return m_handles[boundary];
}

int ColumnSplitter::wantedWidth() const {
    const QMargins frame = m_work->contentsMargins();
    return frame.left() + m_wanted.meets + m_wanted.settings + kMinFailsWidth + frame.right();
}

// The meets and settings columns keep their minimums and leave the fails
// view its own; where the area is too narrow for that, the meets view gives
// way first.
ColumnWidths ColumnSplitter::fitted(ColumnWidths widths) const {
    const int room = m_work->contentsRect().width() - kMinFailsWidth;
    widths.meets = std::max(widths.meets, kMinMeetsWidth);
    widths.settings = std::max(widths.settings, kMinSettingsWidth);
    const int over = widths.meets + widths.settings - room;
    if (over > 0) {
        // With 300 pixels inside the margins and 200 and 250 wanted, room is 242 and over is 208:
        // meets gives 142 and drops to 58, settings gives the other 66 and ends at 184.
        const int fromMeets = std::min(over, widths.meets - kMinMeetsWidth);
        widths.meets -= fromMeets;
        widths.settings = std::max(kMinSettingsWidth, widths.settings - (over - fromMeets));
    }
    return widths;
}

void ColumnSplitter::setWidths(ColumnWidths widths) {
    m_wanted = {std::max(widths.meets, kMinMeetsWidth),
                std::max(widths.settings, kMinSettingsWidth)};
    apply();
}

void ColumnSplitter::apply() {
    m_widths = fitted(m_wanted);
    m_layout->setExtent(m_left, m_widths.meets);
    m_layout->setExtent(m_middle, m_widths.settings);
    // setExtent lays the columns out at once, so their new geometry can be read here.
    placeHandles();
}

void ColumnSplitter::placeHandles() {
    const int top = m_left->y();
    const int height = m_left->height();
    const int edges[2] = {m_left->geometry().right() + 1, m_middle->geometry().right() + 1};
    for (int i = 0; i < 2; ++i) {
        m_handles[i]->setGeometry(edges[i] - kHandleWidth / 2, top, kHandleWidth, height);
        m_handles[i]->raise();
    }
}

void ColumnSplitter::drag(int boundary, int x) {
    // Starts from the widths shown, so a drag in a narrow area replaces wanted widths that did not
    // fit.
    ColumnWidths widths = m_widths;
    const int left = m_work->contentsRect().left();
    if (boundary == 0) {
        // The settings column moves along; the fails view gives or takes.
        const int room = m_work->contentsRect().width() - kMinFailsWidth - widths.settings;
        // std::clamp needs an upper bound no lower than its lower one, and room can fall below the
        // minimum in a narrow area; hence the inner max.
        widths.meets = std::clamp(x - left, kMinMeetsWidth, std::max(kMinMeetsWidth, room));
    } else {
        const int room = m_work->contentsRect().width() - kMinFailsWidth - widths.meets;
        widths.settings = std::clamp(x - left - widths.meets, kMinSettingsWidth,
                                     std::max(kMinSettingsWidth, room));
    }
    // Without a change the wanted widths stay, even where they are wider than those shown.
    if (widths == m_widths)
        return;
    setWidths(widths);
}

bool ColumnSplitter::eventFilter(QObject* watched, QEvent* event) {
    const int boundary = watched == m_handles[0] ? 0 : watched == m_handles[1] ? 1 : -1;
    if (boundary < 0) {
        if (watched == m_work && event->type() == QEvent::Resize && fitted(m_wanted) != m_widths)
            apply();
        else if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                 event->type() == QEvent::LayoutRequest)
            placeHandles();
        return QObject::eventFilter(watched, event);
    }
    auto* handle = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton)
            break;
        m_dragging = boundary;
        // How far from the handle's middle it was grabbed: a press at x 5 gives 2, which each move
        // takes off again, so the boundary does not jump to the pointer.
        m_grabOffset = press->position().toPoint().x() - kHandleWidth / 2;
        return true;
    }
    case QEvent::MouseMove:
        if (m_dragging == boundary) {
            const auto* move = static_cast<QMouseEvent*>(event);
            drag(boundary, handle->mapTo(m_work, move->position().toPoint()).x() - m_grabOffset);
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_dragging == boundary) {
            m_dragging = -1;
            Q_EMIT widthsChanged(m_widths);
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
