#pragma once
// The window's status bar: seven panels of fixed widths, the last of which
// reaches to the right end of the bar, and a size grip. A progress bar,
// hidden but during long work, stands over the start of the last panel
// without touching any panel's text.

#include <QWidget>

#include <array>

class QLabel;
class QProgressBar;
class QToolButton;
class QSizeGrip;

namespace quorvel {

/// The panels that the commands write.
namespace panel {
inline constexpr int LineCount = 1;
inline constexpr int MeetsCount = 3;
inline constexpr int FailsCount = 5;
inline constexpr int Summary = 6;
} // namespace panel

class StatusBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPanelCount = 7;
    /// Widths of the first six panels. The last one reaches to the right
    /// end of the bar, whatever the bar's width.
    static constexpr std::array<int, kPanelCount - 1> kPanelWidths = {40, 60, 40, 60, 40, 60};

    explicit StatusBar(QWidget* parent = nullptr);

    /// Replaces the whole text of a panel (0 to 6).
    void setPanelText(int panel, const QString& text);
    [[nodiscard]] QString panelText(int panel) const;
    [[nodiscard]] QProgressBar* progressBar() const { return m_progress; }
    /// 取消, beside the progress bar and shown with it.
    [[nodiscard]] QToolButton* cancelButton() const { return m_cancel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::array<QLabel*, kPanelCount> m_panels{};
    QSizeGrip* m_grip = nullptr;
    QProgressBar* m_progress = nullptr;
    QToolButton* m_cancel = nullptr;
};

} // namespace quorvel
