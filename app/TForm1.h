#pragma once
// The main window: the toolbar of five commands, the two result views with
// the settings column between them, and the status bar. It owns the
// imported lines. A file dropped on it is imported; each command has a
// shortcut that works wherever the focus is.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "ByteList.h"
#include "Command.h"
#include "ListOptions.h"
#include "ListText.h"
#include "ResultViews.h"

class QDropEvent;
class QFileDialog;
class QFrame;
class QKeySequence;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace quorvel {

class ColumnSplitter;
class CommandProgress;
class FormResultViews;
class KeptSettings;
class OptionsMenu;
class ResultListView;
class ResultModel;
class RunStory;
class StatusBar;

class TForm1 final : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    void FormCreate();
    void FormClose();
    /// Import: reads a file's lines into the address list.
    void SpeedButton1Click();
    /// Corrects every imported line and separates the results.
    void SpeedButton2Click();
    /// Exports the entries of ListView1.
    void SpeedButton3Click();
    /// Exports the entries of ListView2.
    void SpeedButton4Click();
    /// Separates the imported lines by their domain.
    void SpeedButton5Click();

    /// Imports path as "导入电邮" does when the dialog returns it; the
    /// dialog offers it the next time.
    void importChosenFile(const QString& path);
    /// quorvel FILE: imports FILE (relative to the working folder) once the
    /// window shows, as "导入电邮" would; without it, nothing.
    void importAtStart(const QStringList& arguments);
    /// Removes from a view every entry that repeats an earlier one.
    void removeDuplicates(ResultView view);
    /// 检查域名…: ListView1's entries whose domain is dead move to ListView2.
    void checkDomains();
    void exportReport(ResultView view);
    void setStory(std::shared_ptr<RunStory> story);
    ViewCounts runListCommand(std::variant<Correct, Filter> what);

    /// The options of the 选项 menu, for the commands.
    [[nodiscard]] ListOptions listOptions() const;
    /// The encoding the import reads a list in.
    [[nodiscard]] EncodingChoice encodingChoice() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildWorkArea();
    void buildDialogs();
    void buildShortcut(QToolButton* button, const QKeySequence& key);
    ResultListView* makeResultView(ResultModel* model, const char* name);
    void setUpResultView(ResultListView* view);
    void buildViewMenu(ResultListView* view, ResultView which);
    /// Accepts a drag of one local file and imports it when it is dropped.
    void fileDragEvent(QDropEvent* event);
    template <class Command> void runCommand(Command&& command, std::uint64_t work);
    template <class Command> void runViewCommand(Command&& command, std::uint64_t work);
    void showError(const std::string& message);
    void importFile(const QString& path);
    void exportView(const ResultModel& model);
    void saveView(QFileDialog& dialog, const ResultModel& model, const QString& extension,
                  const std::function<void(const std::string& file)>& write);
    [[nodiscard]] ResultModel& model(ResultView view) const;
    [[nodiscard]] QString memoText() const;
    void buildKeptSettings();
    void fitColumns();
    void warnOfSuffixes(QLineEdit* edit);
    /// Panel 6 shows a command's own word, or what the import said.
    void showSummary(const QString& text);

    // The controls, under the names the form has always given them.
    QFrame* Panel1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton6 = nullptr; // 选项
    QFrame* Panel2 = nullptr;
    ResultListView* ListView1 = nullptr;
    QFrame* Panel3 = nullptr;
    QFrame* Panel4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    ResultListView* ListView2 = nullptr;
    StatusBar* StatusBar1 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;
    QFileDialog* ReportDialog = nullptr;

    OptionsMenu* m_optionsMenu = nullptr;
    ColumnSplitter* m_columns = nullptr;
    KeptSettings* m_kept = nullptr;
    QString m_importSummary;           // panel 6 as the last import left it
    std::shared_ptr<RunStory> m_story; // what the last command ran with
    ResultModel* m_meets = nullptr;
    ResultModel* m_fails = nullptr;
    std::unique_ptr<CommandProgress> m_progress;
    std::unique_ptr<FormResultViews> m_views;
    ImportedList AddressList;
    QString m_lastImportPath;
    bool m_busy = false;         // a command runs
    bool m_closePending = false; // asked to close while a command ran
};

} // namespace quorvel
