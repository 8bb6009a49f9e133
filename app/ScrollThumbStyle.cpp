/*
 * Raises one metric, the slider's minimum length, and passes the others through from a base style
 * made by the application's style name.
 */
#include "ScrollThumbStyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QStyleFactory>

#include <algorithm>

namespace quorvel {

// The proxy owns its base, so it gets a fresh style, not the application's own instance.
ScrollThumbStyle::ScrollThumbStyle()
    : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

void ScrollThumbStyle::apply(QAbstractScrollArea& area) {
    // One style for both bars, owned by the area.
    auto* style = new ScrollThumbStyle;
    style->setParent(&area);
    area.verticalScrollBar()->setStyle(style);
    area.horizontalScrollBar()->setStyle(style);
}

int ScrollThumbStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                  const QWidget* widget) const {
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    if (metric != PM_ScrollBarSliderMin)
        return value;
    const qreal scale = widget ? widget->logicalDpiY() / 96.0 : 1.0;
    // At 144 dpi the floor is 36 pixels; a longer base minimum stands.
    return std::max(value, qRound(kMinThumb * scale));
}

} // namespace quorvel
