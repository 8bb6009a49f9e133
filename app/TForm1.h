#pragma once
// The main window: the toolbar of five commands, the two result views with
// the settings column between them, and the status bar. It owns the
// imported lines.

#include <QString>
#include <QWidget>

#include <memory>
#include <string>

#include "ByteList.h"

class QFileDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QToolButton;

namespace quorvel {

class FormResultViews;
class ResultModel;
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

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbar();
    void buildWorkArea();
    void buildDialogs();
    void setUpResultView(QTableView* view, ResultModel* model);
    template <class Command> void runCommand(Command&& command);
    template <class Command> void runViewCommand(Command&& command);
    void showError(const std::string& message);
    void importFile(const QString& path);
    void exportView(const ResultModel& model);
    [[nodiscard]] QString memoText() const;

    // The controls, under the names the form has always given them.
    QFrame* Panel1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QFrame* Panel2 = nullptr;
    QTableView* ListView1 = nullptr;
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
    QTableView* ListView2 = nullptr;
    StatusBar* StatusBar1 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;

    ResultModel* m_meets = nullptr;
    ResultModel* m_fails = nullptr;
    std::unique_ptr<FormResultViews> m_views;
    ByteList AddressList;
    QString m_lastImportPath;
};

} // namespace quorvel
