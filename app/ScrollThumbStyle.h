#pragma once
// The result views' scroll bars with a thumb that can be seen and grabbed at
// any length of list. A style's thumb follows the share of the list on
// screen down to the style's own minimum, which some styles set at a few
// pixels; at ten million entries that is all that is left of it.

#include <QProxyStyle>

class QAbstractScrollArea;

namespace quorvel {

class ScrollThumbStyle final : public QProxyStyle {
    Q_OBJECT

public:
    /// The shortest thumb, in pixels at 96 dots per inch.
    static constexpr int kMinThumb = 24;

    /// Gives area's scroll bars this style, over the application's.
    static void apply(QAbstractScrollArea& area);

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    ScrollThumbStyle();
};

} // namespace quorvel
