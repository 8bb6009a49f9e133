#include "TForm1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <limits>
#include <new>
#include <optional>

#include "AppInfo.h"
#include "BusyCursor.h"
#include "ColumnSplitter.h"
#include "Command.h"
#include "CommandError.h"
#include "CommandLine.h"
#include "CommandProgress.h"
#include "Cp936.h"
#include "DecodingReader.h"
#include "DefaultDomains.h"
#include "Defaults.h"
#include "DialogHook.h"
#include "DockLayout.h"
#include "DroppedFile.h"
#include "FileIo.h"
#include "FormFonts.h"
#include "FormResultViews.h"
#include "KeptSettings.h"
#include "ListText.h"
#include "OptionsMenu.h"
#include "Pictures.h"
#include "Report.h"
#include "ResultListView.h"
#include "ResultModel.h"
#include "RunStory.h"
#include "ScrollThumbStyle.h"
#include "StatusBar.h"
#include "platform/NativeFile.h"

namespace quorvel {
namespace {
// Entries written between two progress points of an export.
constexpr std::size_t kExportProgressEvery = std::size_t{1} << 16;

constexpr int kResultColumnWidth = 235;

// The smallest client area at which every control stays whole and usable:
// ListView1 and the settings column keep their widths, ListView2 keeps a
// strip with its scroll bar (wider than the toolbar's 498 plus margin), and
// the domain list shows a few lines under the suffix lists.
constexpr int kMinFailsViewWidth = 58;
constexpr int kMinMemoHeight = 72;
constexpr QSize kMinClientSize(2 + 218 + 280 + kMinFailsViewWidth + 2,
                               51 + 2 + 2 + 145 + kMinMemoHeight + 2 + 2 + 19);

QString defaultMemoText() {
    QString text;
    for (std::string_view domain : defaults::CommonDomains) {
        text += fromCp936(domain);
        text += u'\n';
    }
    return text;
}

// A panel with a raised inner and a lowered outer bevel, one pixel each.
QFrame* makePanel(QWidget* parent, const char* name, const QRect& geometry) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    panel->setLineWidth(1);
    panel->setMidLineWidth(0);
    panel->setGeometry(geometry);
    return panel;
}

QToolButton* makeSpeedButton(QWidget* parent, const char* name, const QString& caption,
                             const QString& picture, const QRect& geometry) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setIcon(toolbarIcon(picture));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(geometry);
    return button;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    return label;
}

QLineEdit* makeEdit(QWidget* parent, const char* name, std::string_view text,
                    const QRect& geometry) {
    auto* edit = new QLineEdit(fromCp936(text), parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The suffix lists have no length limit of their own.
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setGeometry(geometry);
    // A list wider than its field is read from its start.
    edit->setCursorPosition(0);
    return edit;
}

QFileDialog* makeFileDialog(QWidget* parent, const char* name, const QString& title,
                            QFileDialog::AcceptMode mode) {
    auto* dialog = new QFileDialog(parent, title);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setAcceptMode(mode);
    // The chosen file need not exist; the command says so if it cannot be
    // opened.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("Text Files(*.txt)"));
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    // An export asks before it replaces a file; an import replaces nothing.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, mode == QFileDialog::AcceptOpen);
    return dialog;
}

// The core takes file names as the system's bytes: on Windows UTF-8, which it
// turns into the UTF-16 of the file functions, since the ANSI code page
// cannot hold every name.
std::string fileName(const QString& path) {
#if defined(Q_OS_WIN)
    return path.toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

/// A message of the core, which names files as fileName() gave them.
QString messageText(const std::string& message) {
#if defined(Q_OS_WIN)
    return QString::fromStdString(message);
#else
    return QString::fromLocal8Bit(message);
#endif
}

// Where a file of the list cannot be created, the export says why, in the
// words a failed write uses.
[[noreturn]] void throwOpenFailure(const std::string& file, int openError, std::string error) {
    if (openError != 0)
        error = "Cannot write file " + file + ": " + platform::errorText(openError);
    throw CommandError(error);
}

void openForExport(AtomicFileWriter& out, const std::string& file) {
    std::string error;
    if (!out.open(file, &error))
        throwOpenFailure(file, out.openError(), std::move(error));
}

// What the import reads a list in. UTF-16 is the byte order its mark names,
// and without one the order Windows writes.
std::optional<Encoding> chosenEncoding(EncodingChoice choice, const QString& path) {
    switch (choice) {
    case EncodingChoice::Gbk:
        return Encoding::Cp936;
    case EncodingChoice::Utf8:
        return Encoding::Utf8;
    case EncodingChoice::Utf16: {
        QFile file(path);
        const bool bigEndian = file.open(QIODevice::ReadOnly) && file.read(2) == "\xFE\xFF";
        return bigEndian ? Encoding::Utf16Be : Encoding::Utf16Le;
    }
    case EncodingChoice::Mixed:
        return Encoding::Mixed;
    case EncodingChoice::Auto:
        break;
    }
    return std::nullopt;
}

} // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(kAppTitle) + QString::fromUtf8(kCaptionCredit));
    setWindowIcon(applicationIcon());
    setFont(formFont());
    QPalette buttonFace = palette();
    buttonFace.setColor(QPalette::Window, buttonFace.color(QPalette::Button));
    setPalette(buttonFace);
    setAutoFillBackground(true);
    resize(589, 473);

    buildToolbar();
    buildWorkArea();
    StatusBar1 = new StatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFont(statusBarFont());
    StatusBar1->setGeometry(0, 454, 589, 19);
    StatusBar1->setPanelText(0, QStringLiteral("总数："));
    StatusBar1->setPanelText(2, QStringLiteral("符合："));
    StatusBar1->setPanelText(4, QStringLiteral("不符："));
    StatusBar1->setPanelText(6,
                             QStringLiteral("技术支持热线：") + QString::fromUtf8(kSupportHotline));
    m_progress =
        std::make_unique<CommandProgress>(StatusBar1->progressBar(), StatusBar1->cancelButton());
    buildDialogs();
    setMinimumSize(kMinClientSize);
    m_importSummary = StatusBar1->panelText(panel::Summary);
    buildKeptSettings();

    auto* dock = new DockLayout(this);
    dock->addWidget(Panel1, DockLayout::Side::Top);
    dock->addWidget(StatusBar1, DockLayout::Side::Bottom);
    dock->addWidget(Panel2, DockLayout::Side::Client);

    setTabOrder(ListView1, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Memo1);
    setTabOrder(Memo1, ListView2);

    m_views = std::make_unique<FormResultViews>(FormResultViews::View{m_meets, ListView1},
                                                FormResultViews::View{m_fails, ListView2},
                                                StatusBar1, m_progress.get());

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::SpeedButton2Click);
    connect(SpeedButton5, &QToolButton::clicked, this, &TForm1::SpeedButton5Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TForm1::SpeedButton4Click);
    // Ctrl+O and Ctrl+S as in every program that opens and saves files;
    // Ctrl+Shift+S saves the other list. F5 runs the main command, as it
    // runs or refreshes elsewhere, and F6 beside it the other one. No edit
    // uses any of these keys.
    buildShortcut(SpeedButton1, QKeySequence(Qt::CTRL | Qt::Key_O));
    buildShortcut(SpeedButton2, QKeySequence(Qt::Key_F5));
    buildShortcut(SpeedButton5, QKeySequence(Qt::Key_F6));
    buildShortcut(SpeedButton3, QKeySequence(Qt::CTRL | Qt::Key_S));
    buildShortcut(SpeedButton4, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));

    // The edits take dragged text as text, but a dragged file is the
    // window's to import, wherever it is dropped.
    setAcceptDrops(true);
    for (QWidget* edit : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
                          static_cast<QWidget*>(Edit3), Memo1->viewport()})
        edit->installEventFilter(this);

    // In the middle of the desktop. The window frame is not known before
    // the window is shown, so the client area is what gets centred.
    if (const QScreen* screen = this->screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));

    FormCreate();
}

TForm1::~TForm1() {
    m_kept->flush();
}

void TForm1::buildToolbar() {
    Panel1 = makePanel(this, "Panel1", QRect(0, 0, 589, 51));
    SpeedButton1 = makeSpeedButton(Panel1, "SpeedButton1", QStringLiteral("导入电邮"),
                                   QStringLiteral("import"), QRect(10, 10, 95, 31));
    SpeedButton2 = makeSpeedButton(Panel1, "SpeedButton2", QStringLiteral("校正分离"),
                                   QStringLiteral("correct"), QRect(108, 10, 95, 31));
    SpeedButton5 = makeSpeedButton(Panel1, "SpeedButton5", QStringLiteral("筛选主流"),
                                   QStringLiteral("filter"), QRect(206, 10, 95, 31));
    SpeedButton3 = makeSpeedButton(Panel1, "SpeedButton3", QStringLiteral("导出符合"),
                                   QStringLiteral("export-meets"), QRect(304, 10, 95, 31));
    SpeedButton4 = makeSpeedButton(Panel1, "SpeedButton4", QStringLiteral("导出不符"),
                                   QStringLiteral("export-fails"), QRect(403, 10, 95, 31));
    // Narrower than the five, so that it stays whole at the window's
    // smallest width.
    SpeedButton6 = makeSpeedButton(Panel1, "SpeedButton6", QStringLiteral("选项"),
                                   QStringLiteral("options"), QRect(501, 10, 56, 31));
    m_optionsMenu = new OptionsMenu(SpeedButton6);
    SpeedButton6->setMenu(m_optionsMenu);
    SpeedButton6->setPopupMode(QToolButton::InstantPopup);
    SpeedButton6->setToolTip(QStringLiteral("选项"));
}

void TForm1::buildWorkArea() {
    Panel2 = makePanel(this, "Panel2", QRect(0, 51, 589, 403));

    m_meets = new ResultModel(QStringLiteral("符合条件的邮址"), this);
    m_meets->setLines(&AddressList.lines);
    ListView1 = makeResultView(m_meets, "ListView1");
    ListView1->setGeometry(2, 2, 218, 399);

    Panel3 = makePanel(Panel2, "Panel3", QRect(220, 2, 280, 399));
    Panel4 = makePanel(Panel3, "Panel4", QRect(2, 2, 276, 145));
    Label2 = makeLabel(Panel4, "Label2", QStringLiteral("常见域名后缀"), QRect(103, 14, 72, 15));
    Label3 = makeLabel(Panel4, "Label3", QStringLiteral("2位数域名"), QRect(10, 44, 55, 15));
    Edit1 = makeEdit(Panel4, "Edit1", defaults::TwoLetterSuffixes, QRect(80, 39, 185, 23));
    Label4 = makeLabel(Panel4, "Label4", QStringLiteral("3位数域名"), QRect(10, 78, 55, 15));
    Edit2 = makeEdit(Panel4, "Edit2", defaults::ThreeLetterSuffixes, QRect(80, 73, 185, 23));
    Label5 = makeLabel(Panel4, "Label5", QStringLiteral("4位数域名"), QRect(10, 113, 55, 15));
    Edit3 = makeEdit(Panel4, "Edit3", defaults::FourLetterSuffixes, QRect(80, 108, 185, 23));

    Memo1 = new QPlainTextEdit(Panel3);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(2, 147, 276, 250);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);
    Memo1->setPlainText(defaultMemoText());

    m_fails = new ResultModel(QStringLiteral("不符合条件邮址"), this);
    m_fails->setLines(&AddressList.lines);
    ListView2 = makeResultView(m_fails, "ListView2");
    ListView2->setGeometry(500, 2, 87, 399);

    auto* column = new DockLayout(Panel3);
    column->addWidget(Panel4, DockLayout::Side::Top);
    column->addWidget(Memo1, DockLayout::Side::Client);
    auto* work = new DockLayout(Panel2);
    work->addWidget(ListView1, DockLayout::Side::Left);
    work->addWidget(Panel3, DockLayout::Side::Left);
    work->addWidget(ListView2, DockLayout::Side::Client);
    m_columns = new ColumnSplitter(Panel2, work, ListView1, Panel3, ListView2);
    // The suffix fields widen and narrow with the settings column.
    Panel4->installEventFilter(this);
    for (QLineEdit* edit : {Edit1, Edit2, Edit3})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { warnOfSuffixes(edit); });
}

ResultListView* TForm1::makeResultView(ResultModel* model, const char* name) {
    auto* view = new ResultListView(model, Panel2);
    view->setObjectName(QString::fromLatin1(name));
    setUpResultView(view);
    buildViewMenu(view, model == m_meets ? ResultView::Meets : ResultView::Fails);
    return view;
}

void TForm1::setUpResultView(ResultListView* view) {
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the view instead of walking its cells.
    view->setTabKeyNavigation(false);
    view->setRowHeight(view->fontMetrics().height() + 3);
    // At millions of rows the thumb would shrink to the style's smallest.
    ScrollThumbStyle::apply(*view);

    QHeaderView* header = view->horizontalHeader();
    // The user may widen the column to read long entries.
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(false);
    header->setDefaultSectionSize(kResultColumnWidth);
    header->resizeSection(0, kResultColumnWidth);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
}

// The views' menu. Its shortcuts work while its view has the focus.
void TForm1::buildViewMenu(ResultListView* view, ResultView which) {
    auto* menu = new QMenu(view);
    menu->setObjectName(view->objectName() + QStringLiteral("Menu"));
    menu->addAction(QStringLiteral("复制"), QKeySequence::Copy, view,
                    &ResultListView::copySelection);
    menu->addAction(QStringLiteral("全选"), QKeySequence::SelectAll, view,
                    &QAbstractItemView::selectAll);
    menu->addSeparator();
    menu->addAction(QStringLiteral("去除重复项"), this, [this, which] { removeDuplicates(which); });
    menu->addAction(QStringLiteral("检查域名…"), this, &TForm1::checkDomains)
        ->setEnabled(which == ResultView::Meets);
    menu->addSeparator();
    menu->addAction(QStringLiteral("导出报告…"), this, [this, which] { exportReport(which); });
    view->setContextMenu(menu);
}

void TForm1::buildShortcut(QToolButton* button, const QKeySequence& key) {
    auto* action = new QAction(button->text(), this);
    action->setObjectName(button->objectName() + QStringLiteral("Shortcut"));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, button, &QToolButton::click);
    button->setToolTip(
        QStringLiteral("%1 (%2)").arg(button->text(), key.toString(QKeySequence::NativeText)));
}

void TForm1::buildDialogs() {
    OpenDialog1 =
        makeFileDialog(this, "OpenDialog1", QStringLiteral("打开文件"), QFileDialog::AcceptOpen);
    SaveDialog1 = makeFileDialog(this, "SaveDialog1", QStringLiteral("导出数据文件"),
                                 QFileDialog::AcceptSave);
    ReportDialog =
        makeFileDialog(this, "ReportDialog", QStringLiteral("导出报告"), QFileDialog::AcceptSave);
    ReportDialog->setNameFilter(QStringLiteral("CSV 文件(*.csv)"));
    ReportDialog->setDefaultSuffix(QStringLiteral("csv"));
    // A list need not be named .txt.
    OpenDialog1->setNameFilters(
        {QStringLiteral("Text Files(*.txt)"), QStringLiteral("所有文件 (*)")});
}

void TForm1::buildKeptSettings() {
    m_kept = new KeptSettings({m_optionsMenu,
                               {Edit1, Edit2, Edit3},
                               Memo1,
                               OpenDialog1,
                               SaveDialog1,
                               ReportDialog,
                               m_columns},
                              this);
    fitColumns();
}

// Kept widths that do not fit the window widen it.
void TForm1::fitColumns() {
    const int needed = m_columns->wantedWidth();
    if (width() < needed)
        resize(needed, height());
}

ListOptions TForm1::listOptions() const {
    return m_optionsMenu->options();
}

EncodingChoice TForm1::encodingChoice() const {
    return m_optionsMenu->encoding();
}

// An entry of a suffix list without its leading "." is taken as it is, but
// is most likely a slip: the field says so in its tooltip.
void TForm1::warnOfSuffixes(QLineEdit* edit) {
    QStringList bare;
    for (const QString& entry : edit->text().split(u'#'))
        if (!entry.isEmpty() && !entry.startsWith(u'.'))
            bare << entry;
    const QString warning =
        bare.isEmpty()
            ? QString()
            : QStringLiteral("注意：这些后缀前面没有“.”：%1").arg(bare.join(QStringLiteral("、")));
    if (edit->toolTip() == warning)
        return;
    edit->setToolTip(warning);
    if (!warning.isEmpty() && edit->hasFocus())
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), warning, edit);
}

void TForm1::showSummary(const QString& text) {
    StatusBar1->setPanelText(panel::Summary, text);
}

void TForm1::FormCreate() {
    AddressList = ImportedList();
    ListView1->setFocus();
}

void TForm1::FormClose() {
    // The views' entries may read from the lines.
    m_meets->clear();
    m_fails->clear();
    AddressList.lines.clear();
    m_kept->flush();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A running command still reads the lines: the window closes when it
    // has ended.
    if (m_busy) {
        m_closePending = true;
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    fileDragEvent(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    fileDragEvent(event);
}

void TForm1::dropEvent(QDropEvent* event) {
    fileDragEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel4 && event->type() == QEvent::Resize) {
        // 11 pixels right of the fields, the heading in the middle, as at
        // the column's first width.
        for (QLineEdit* edit : {Edit1, Edit2, Edit3})
            edit->resize(std::max(40, Panel4->width() - 91), edit->height());
        Label2->move((Panel4->width() - Label2->width()) / 2 + 1, Label2->y());
        return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls())
            break;
        fileDragEvent(drop);
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::importAtStart(const QStringList& arguments) {
    std::vector<std::string> rest;
    for (const QString& argument : arguments.mid(1))
        rest.push_back(argument.toStdString());
    const CommandLine line = ParseCommandLine(rest);
    if (line.action != CommandLine::Action::Run || line.file.empty())
        return;
    // A full path, as the open dialog would give it.
    QTimer::singleShot(
        0, this, [this, path = QFileInfo(QString::fromStdString(line.file)).absoluteFilePath()] {
            importChosenFile(path);
        });
}

void TForm1::fileDragEvent(QDropEvent* event) {
    const std::optional<QString> file = m_busy ? std::nullopt : droppedFile(*event->mimeData());
    if (!file && !m_busy && severalFiles(*event->mimeData())) {
        // Taken, so that dropping them can say why nothing is imported.
        event->acceptProposedAction();
        if (event->type() == QEvent::Drop)
            showSummary(QStringLiteral("一次只能导入一个文件"));
        return;
    }
    if (!file) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Imported once the drop has ended, so the program the file came from
    // is not kept waiting.
    if (event->type() == QEvent::Drop)
        QMetaObject::invokeMethod(
            this, [this, path = *file] { importChosenFile(path); }, Qt::QueuedConnection);
}

// The one error path of the commands: a command that fails throws, and its
// message goes to the error box. What it changed before it failed stays.
// A command the user cancels puts back what it changed of the views (see
// runViewCommand and removeDuplicates); the panels, the story and where the
// views were scrolled to are put back here.
// work is the amount of its progress, 0 when it shows none.
template <class Command> void TForm1::runCommand(Command&& command, std::uint64_t work) {
    if (m_busy)
        return;
    m_busy = true;
    // A dialog that just closed must not stay painted over the window.
    repaint();
    std::optional<std::string> error;
    std::array<QString, StatusBar::kPanelCount> panels;
    for (int i = 0; i < StatusBar::kPanelCount; ++i)
        panels[static_cast<std::size_t>(i)] = StatusBar1->panelText(i);
    const QString importSummary = m_importSummary;
    const std::shared_ptr<RunStory> story = m_story;
    std::array<std::pair<int, int>, 2> scrolled;
    for (std::size_t i = 0; i < 2; ++i) {
        const ResultListView* view = i == 0 ? ListView1 : ListView2;
        scrolled[i] = {view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()};
    }
    bool cancelled = false;
    {
        BusyCursor busy;
        m_progress->start(work);
        try {
            command();
        } catch (const CommandCancelled&) {
            cancelled = true;
        } catch (const std::bad_alloc&) {
            error = "Out of memory";
        } catch (const std::exception& e) {
            error = e.what();
        }
        try {
            m_views->finish();
        } catch (const std::bad_alloc&) {
            if (!error)
                error = "Out of memory";
        }
        if (cancelled) {
            m_importSummary = importSummary;
            m_story = story;
            for (int i = 0; i < StatusBar::kPanelCount; ++i)
                m_views->setPanelText(i, panels[static_cast<std::size_t>(i)]);
            m_views->setPanelText(panel::Summary, QStringLiteral("已取消"));
            m_views->finish();
            for (std::size_t i = 0; i < 2; ++i) {
                ResultListView* view = i == 0 ? ListView1 : ListView2;
                view->horizontalScrollBar()->setValue(scrolled[i].first);
                view->verticalScrollBar()->setValue(scrolled[i].second);
            }
        }
        m_progress->finish();
    }
    m_busy = false;
    if (error)
        showError(*error);
    if (m_closePending)
        close();
}

void TForm1::showError(const std::string& message) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kAppTitle),
                    messageText(WithFullStop(message)), QMessageBox::Ok, this);
    DialogHook::exec(box);
}

void TForm1::SpeedButton1Click() {
    if (!m_lastImportPath.isEmpty())
        OpenDialog1->selectFile(m_lastImportPath);
    QString path;
    if (!DialogHook::exec(*OpenDialog1, &path))
        return;
    m_kept->dialogChose(*OpenDialog1, path);
    importChosenFile(path);
}

void TForm1::importChosenFile(const QString& path) {
    if (m_busy)
        return;
    m_lastImportPath = path;
    // The progress counts bytes; the size is known once the file is open.
    runCommand([&] { importFile(path); }, 0);
}

void TForm1::importFile(const QString& path) {
    std::string error;
    const auto progress = [this](std::uint64_t done, std::uint64_t size) {
        m_progress->setTotal(size);
        m_progress->update(done);
    };
    ListFacts facts;
    ByteList lines;
    if (!LoadList(fileName(path), lines, &facts, &error, chosenEncoding(encodingChoice(), path),
                  progress))
        throw CommandError(error);
    // The views' entries read from the old lines: they go first, and the old
    // lines as this returns.
    m_views->clearBoth();
    AddressList.lines.swap(lines);
    const ListEncoding encoding = facts.encoding;
    AddressList.text = ListText(encoding);
    for (ResultModel* model : {m_meets, m_fails}) {
        model->setText(AddressList.text);
        model->setComparison(EntryComparison::Bytes);
    }
    const std::uint64_t count = AddressList.lines.size();
    m_views->showCount(panel::LineCount, count);
    // A list that is not CP936 says so; a CP936 one shows what it always did.
    QString summary =
        QStringLiteral("共导入电邮：") + fromCp936(TextFromInt(static_cast<std::int64_t>(count)));
    if (encoding.encoding == Encoding::Mixed)
        summary += QStringLiteral("（UTF-8，其中%1行按GBK转换）").arg(facts.convertedLines);
    else if (encoding.encoding == Encoding::Utf8)
        summary += QStringLiteral("（UTF-8）");
    else if (encoding.utf8())
        summary += QStringLiteral("（UTF-16）");
    // Nothing after the first zero byte is imported; the user is told.
    if (facts.zeroByte)
        summary += QStringLiteral("（第%1行含零字节，其后内容未导入）").arg(facts.zeroByte->line);
    m_importSummary = summary;
    showSummary(summary);
    m_views->setPanelText(panel::MeetsCount, {});
    m_views->setPanelText(panel::FailsCount, {});
}

// The count panels are emptied as the command starts and show its counts
// only when it has run to the end.
template <class Command> void TForm1::runViewCommand(Command&& command, std::uint64_t work) {
    runCommand(
        [&] {
            // Kept until the command has run to the end, so that a cancel
            // can put them back.
            ResultModel::Contents meets = m_meets->takeContents();
            ResultModel::Contents fails = m_fails->takeContents();
            m_views->setPanelText(panel::MeetsCount, {});
            m_views->setPanelText(panel::FailsCount, {});
            // What an export or a dedupe said was of the views now replaced.
            m_views->setPanelText(panel::Summary, m_importSummary);
            ViewCounts counts;
            try {
                counts = command();
            } catch (const CommandCancelled&) {
                m_meets->restoreContents(std::move(meets));
                m_fails->restoreContents(std::move(fails));
                throw;
            }
            m_views->showCount(panel::MeetsCount, counts.meets);
            m_views->showCount(panel::FailsCount, counts.fails);
        },
        work);
}

void TForm1::SpeedButton2Click() {
    runViewCommand(
        [this] {
            return runListCommand(Correct{AddressList.text.encode(Edit1->text()),
                                          AddressList.text.encode(Edit2->text()),
                                          AddressList.text.encode(Edit3->text())});
        },
        AddressList.lines.size());
}

void TForm1::SpeedButton5Click() {
    runViewCommand([this] { return runListCommand(Filter{}); }, AddressList.lines.size());
}

// Both commands: built from the window's lists as they are now, kept for the
// entries' stories, and run over the imported lines.
ViewCounts TForm1::runListCommand(std::variant<Correct, Filter> what) {
    // The 选项 menu's four options as they are now, kept with the run so that
    // the entries' stories are told as they were made.
    const ListOptions chosen = listOptions();
    const options::Options options{{chosen.foldWidth, chosen.extract, chosen.joinDots},
                                   chosen.strict};
    const auto command = std::make_shared<const Command>(
        std::move(what), DomainListLines(AddressList.text.encode(memoText())),
        AddressList.text.codePage(), options);
    setStory(std::make_shared<RunStory>(command, AddressList.text));
    for (ResultModel* model : {m_meets, m_fails})
        model->setComparison(command->comparison());
    return command->run(AddressList.lines, *m_views);
}

void TForm1::SpeedButton3Click() {
    exportView(*m_meets);
}

void TForm1::SpeedButton4Click() {
    exportView(*m_fails);
}

// Writes the model's entries as they are when the dialog closes: the view
// shows every one of them, since no command runs while a dialog is open.
void TForm1::exportView(const ResultModel& model) {
    saveView(*SaveDialog1, model, QStringLiteral(".txt"), [&](const std::string& file) {
        std::string error;
        AtomicFileWriter out;
        openForExport(out, file);
        const std::string_view preamble = OutputPreamble(AddressList.text.encoding());
        if (!preamble.empty() && !out.write(preamble, &error))
            throw CommandError(error);
        const EntryList& entries = model.entries();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (!out.writeLine(entries[i], &error))
                throw CommandError(error);
            if ((i + 1) % kExportProgressEvery == 0)
                m_progress->update(i + 1);
        }
        if (!out.commit(&error))
            throw CommandError(error);
    });
}

// Saves through dialog what write puts in the chosen file for the model's
// entries; the file is named after the view's heading, in the folder the
// dialog was last in. Panel 6 then says how many entries were written.
void TForm1::saveView(QFileDialog& dialog, const ResultModel& model, const QString& extension,
                      const std::function<void(const std::string& file)>& write) {
    if (m_busy)
        return;
    // Nothing to write: no file, and no dialog to ask for one.
    if (model.entries().size() == 0) {
        showSummary(QStringLiteral("没有可导出的邮址"));
        return;
    }
    dialog.selectFile(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString() + extension);
    QString path;
    if (!DialogHook::exec(dialog, &path))
        return;
    m_kept->dialogChose(dialog, path);
    runCommand(
        [&] {
            write(fileName(path));
            showSummary(QStringLiteral("已导出 %1 条").arg(model.entries().size()));
        },
        model.entries().size());
}

void TForm1::setStory(std::shared_ptr<RunStory> story) {
    m_story = std::move(story);
    for (ResultModel* model : {m_meets, m_fails})
        model->setStoryTeller([this, story = m_story](std::uint32_t line, std::string_view entry) {
            return story->toolTip(AddressList.lines[line], entry);
        });
}

void TForm1::exportReport(ResultView view) {
    const ResultModel& entries = model(view);
    saveView(*ReportDialog, entries, QStringLiteral(".csv"), [&](const std::string& file) {
        // The batch tool's rows for the view's lines, in the view's order.
        std::string error;
        ReportWriter report;
        if (!report.open(file, AddressList.text.encoding(), &error))
            throwOpenFailure(file, report.openError(), std::move(error));
        for (std::size_t i = 0; i < entries.entries().size(); ++i) {
            const std::uint32_t line = entries.lineOf(i);
            const std::string_view original = AddressList.lines[line];
            if (!report.add(line + std::uint64_t{1}, original,
                            m_story->tell(original, entries.entries()[i]), &error))
                throw CommandError(error);
            if ((i + 1) % kExportProgressEvery == 0)
                m_progress->update(i + 1);
        }
        if (!report.commit(&error))
            throw CommandError(error);
    });
}

void TForm1::removeDuplicates(ResultView view) {
    ResultModel& entries = model(view);
    runCommand(
        [&] {
            // Entries go only after the last progress point: a cancel finds
            // them as they were.
            const std::size_t removed =
                entries.removeDuplicates([this](std::size_t done) { m_progress->update(done); });
            m_views->showCount(view == ResultView::Meets ? panel::MeetsCount : panel::FailsCount,
                               entries.entries().size());
            showSummary(QStringLiteral("已去除重复：%1").arg(removed));
        },
        entries.entries().size());
}

ResultModel& TForm1::model(ResultView view) const {
    return view == ResultView::Meets ? *m_meets : *m_fails;
}

QString TForm1::memoText() const {
    // Block by block rather than toPlainText(), which turns no-break spaces
    // into blanks; a line separator (Shift+Enter) starts a line as well.
    QString text;
    for (QTextBlock block = Memo1->document()->begin(); block.isValid(); block = block.next()) {
        if (block != Memo1->document()->begin())
            text += u'\n';
        text += block.text();
    }
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

} // namespace quorvel
