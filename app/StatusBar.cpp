/*
 * Builds the bar's children once and places them by hand in resizeEvent(), with no layout object.
 * The progress bar and the cancel button start hidden but are placed all the same, so showing them
 * needs no further placing. Whoever drives them reaches them through the accessors.
 */
#include "StatusBar.h"

#include <QLabel>
#include <QProgressBar>
#include <QSizeGrip>
#include <QToolButton>

namespace quorvel {
namespace {
// Space between two panels' frames, and above them.
constexpr int kGap = 2;
constexpr int kProgressWidth = 160;
} // namespace

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    for (int i = 0; i < kPanelCount; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setIndent(2);
        label->setTextFormat(Qt::PlainText);
        m_panels[static_cast<std::size_t>(i)] = label;
    }
    m_grip = new QSizeGrip(this);
    m_grip->raise();
    // Created after the panels, so it stacks above the last one, which it partly covers.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_cancel = new QToolButton(this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    m_cancel->setText(QStringLiteral("取消"));
    m_cancel->setToolTip(QStringLiteral("取消 (Esc)"));
    // A click leaves the keyboard focus where it was.
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_cancel->hide();
}

void StatusBar::setPanelText(int panel, const QString& text) {
    // at() throws std::out_of_range for a panel outside 0 to 6, a negative one included.
    m_panels.at(static_cast<std::size_t>(panel))->setText(text);
}

QString StatusBar::panelText(int panel) const {
    return m_panels.at(static_cast<std::size_t>(panel))->text();
}

void StatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int h = std::max(0, height() - kGap);
    int x = 0;
    for (int i = 0; i < kPanelCount; ++i) {
        const bool last = i == kPanelCount - 1;
        // The fixed widths add up to 300: in a bar 589 wide the last panel gets 289, and below 300
        // it gets 0.
        const int w = last ? std::max(0, width() - x) : kPanelWidths[static_cast<std::size_t>(i)];
        // Each panel's width includes the gap after it, except the last,
        // which runs to the end of the bar.
        m_panels[static_cast<std::size_t>(i)]->setGeometry(x, kGap, last ? w : w - kGap, h);
        x += w;
    }
    const QSize grip = m_grip->sizeHint();
    m_grip->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(),
                        grip.height());
    // Inside the last panel's frame, clear of the grip.
    const QRect last = m_panels.back()->geometry();
    // The progress bar starts kGap inside the panel, and the button must end kGap before the grip.
    // With a width of 589 and a grip of 16, room is 269: the progress bar takes 160 and up to 107
    // is left for the button, which is the first to shrink.
    const int room = std::max(0, width() - grip.width() - last.left() - 2 * kGap);
    const int barWidth = std::min(kProgressWidth, room);
    const int barHeight = std::max(0, last.height() - 2);
    m_progress->setGeometry(last.left() + kGap, last.top() + 1, barWidth, barHeight);
    const int cancelWidth =
        std::min(m_cancel->sizeHint().width(), std::max(0, room - barWidth - kGap));
    m_cancel->setGeometry(last.left() + 2 * kGap + barWidth, last.top() + 1, cancelWidth,
                          barHeight);
}

} // namespace quorvel
