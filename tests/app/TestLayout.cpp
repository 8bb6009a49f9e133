// The window as it starts and as it is laid out: its texts, its controls' state, the geometry and
// the status panels.

#include "WindowTest.h"

using namespace quorvel;
using namespace quorvel::test;

// Reads texts, icons, positions, tab order and columns off a live window and compares them with
// fixed values. Most checks come in pairs: a slot ending in _data fills a table, and Qt Test runs
// its partner once for each row, which looks up a control by object name. The window and the
// helpers for clicking, importing and resizing come from the base class. Sizes are set before
// positions are read, and the two result views are filled before their columns are tested.
class TestLayout : public WindowTest {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test joins a table to its test by name, so both slots of a pair must be renamed together.
    void startUpTexts_data();
    void startUpTexts();
    void startUpState();
    void toolbarButtons_data();
    void toolbarButtons();
    void chineseNeverShowsAsBoxes_data();
    void chineseNeverShowsAsBoxes();
    void geometry_data();
    void geometry();
    void statusPanels_data();
    void statusPanels();
    void focusOrder();
    void resultViewColumn();
};

// ---- Start-up -------------------------------------------------------------

void TestLayout::startUpTexts_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    // Panels 1, 3 and 5 are expected to be empty, since nothing has been counted yet at the start.
    const QList<std::pair<const char*, QString>> rows = {
        {"SpeedButton1", QStringLiteral("导入电邮")},
        {"SpeedButton2", QStringLiteral("校正分离")},
        {"SpeedButton5", QStringLiteral("筛选主流")},
        {"SpeedButton3", QStringLiteral("导出符合")},
        {"SpeedButton4", QStringLiteral("导出不符")},
        {"Label2", QStringLiteral("常见域名后缀")},
        {"Label3", QStringLiteral("2位数域名")},
        {"Label4", QStringLiteral("3位数域名")},
        {"Label5", QStringLiteral("4位数域名")},
        {"Edit1", QStringLiteral(".cn#.tv#.gs#.hk#.tw#.cc#.sg#.jp")},
        {"Edit2", QStringLiteral(".com#.net#.org#.edu#.gov#.biz")},
        {"Edit3", QStringLiteral(".info#.name")},
        {"ListView1", QStringLiteral("符合条件的邮址")},
        {"ListView2", QStringLiteral("不符合条件邮址")},
        {"StatusPanel0", QStringLiteral("总数：")},
        {"StatusPanel1", QString()},
        {"StatusPanel2", QStringLiteral("符合：")},
        {"StatusPanel3", QString()},
        {"StatusPanel4", QStringLiteral("不符：")},
        {"StatusPanel5", QString()},
        {"StatusPanel6", QStringLiteral("技术支持热线：000-555-0100")},
    };
    for (const auto& [name, text] : rows)
        QTest::newRow(name) << QString::fromLatin1(name) << text;
}

void TestLayout::startUpTexts() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    // The fetched variable hides the method of the same name, hence this->.
    QWidget* widget = this->control(qPrintable(control));
    QString shown;
    // Each kind of control keeps its text elsewhere. A result view has none of its own, so the
    // heading of its first column is compared.
    if (auto* button = qobject_cast<QToolButton*>(widget))
        shown = button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget))
        shown = label->text();
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        shown = edit->text();
    else if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        shown = view->model()->headerData(0, Qt::Horizontal).toString();
    QCOMPARE(shown, text);
}

void TestLayout::startUpState() {
    QVERIFY(m_form->windowTitle().startsWith(QStringLiteral("Quorvel V2.0")));
    const QList<QSize> iconSizes = m_form->windowIcon().availableSizes();
    QVERIFY2(iconSizes.contains(QSize(32, 32)) && iconSizes.contains(QSize(16, 16)),
             qPrintable(QDebug::toString(iconSizes)));

    // Centred on the desktop.
    const QRect desktop = m_form->screen()->availableGeometry();
    // Compares the centres of the two rectangles. The client area is measured, without the window
    // frame.
    const QPoint offset = m_form->geometry().center() - desktop.center();
    // Centres are whole pixels, so halving odd sizes can round; a total of two pixels across both
    // directions is allowed.
    QVERIFY2(offset.manhattanLength() <= 2,
             qPrintable(QDebug::toString(m_form->geometry()) + QDebug::toString(desktop)));

    QVERIFY(shownEntries("ListView1").isEmpty());
    QVERIFY(shownEntries("ListView2").isEmpty());

    // 79 domains, each line ended, so the memo shows an empty last line.
    QString domains;
    // A string_view need not end in a zero byte, so its length is passed along.
    for (std::string_view domain : defaults::CommonDomains)
        domains +=
            QString::fromLatin1(domain.data(), static_cast<qsizetype>(domain.size())) + u'\n';
    auto* memo = control<QPlainTextEdit>("Memo1");
    QCOMPARE(memo->toPlainText(), domains);
    // The expected text above follows the default list, but this count is fixed: adding a domain
    // means changing it to the number of domains plus one.
    QCOMPARE(memo->blockCount(), 80);
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!memo->isReadOnly());

    // The dialogs are there before they are first needed.
    QVERIFY(m_form->findChild<QFileDialog*>(QStringLiteral("OpenDialog1")));
    QVERIFY(m_form->findChild<QFileDialog*>(QStringLiteral("SaveDialog1")));
}

void TestLayout::toolbarButtons_data() {
    QTest::addColumn<QString>("button");
    // In the order of the buttons on the toolbar from left to right, where SpeedButton5 stands
    // third.
    for (const char* name :
         {"SpeedButton1", "SpeedButton2", "SpeedButton5", "SpeedButton3", "SpeedButton4"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestLayout::toolbarButtons() {
    QFETCH(QString, button);
    auto* b = control<QToolButton>(qPrintable(button));
    QVERIFY(b->autoRaise());
    // Without this policy a click would pull the focus out of the field being edited; focusOrder
    // tests that effect.
    QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(b->iconSize(), QSize(16, 16));
    const QImage normal = b->icon().pixmap(QSize(16, 16), QIcon::Normal).toImage();
    const QImage disabled = b->icon().pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    // Null images are ruled out first, so that the comparison at the end is between two real
    // pictures.
    QVERIFY(!normal.isNull());
    QVERIFY(!disabled.isNull());
    QCOMPARE(normal.size(), QSize(16, 16));
    // A disabled button must look different from an enabled one.
    QVERIFY(normal != disabled);
}

// One control stands for the font of its group, and the text gathers the Chinese characters used
// across that group. The toolbar row ends in 不符 without a second 导出, because those two are already
// in it.
void TestLayout::chineseNeverShowsAsBoxes_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("text");
    QTest::newRow("toolbar") << "SpeedButton1"
                             << QStringLiteral("导入电邮校正分离筛选主流导出符合不符");
    QTest::newRow("settings") << "Label2" << QStringLiteral("常见域名后缀位数");
    QTest::newRow("view headers") << "ListView1" << QStringLiteral("符合条件的邮址不");
    QTest::newRow("status bar") << "StatusPanel6"
                                << QStringLiteral("总数：符合不技术支持热线共导入电邮");
}

void TestLayout::chineseNeverShowsAsBoxes() {
    QFETCH(QString, control);
    QFETCH(QString, text);
    bool anyCjkFont = false;
    for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
        anyCjkFont = anyCjkFont || !family.isEmpty();
    // Without a font for simplified Chinese the glyph checks could not pass, so the test is
    // skipped rather than failed.
    if (!anyCjkFont)
        QSKIP("no Chinese font installed here (install fonts-wqy-microhei)");
    QWidget* widget = this->control(qPrintable(control));
    const QFontMetrics metrics(widget->font());
    // Tests one UTF-16 unit at a time, which is enough because each of these characters fits in
    // one. A failure names the missing character.
    for (QChar c : text)
        QVERIFY2(metrics.inFont(c), qPrintable(QString(c)));
    // The point size of StatusPanel6 is left unchecked; the other controls in the table must use
    // 9.
    if (control != QLatin1String("StatusPanel6"))
        QCOMPARE(widget->font().pointSize(), 9);
}

// ---- Geometry -------------------------------------------------------------

void TestLayout::geometry_data() {
    // Rectangles are relative to the control's parent, not to the window: ListView1 at 2, 2 lies
    // inside Panel2, which itself starts at y = 51.
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("expected");
    const QSize start(589, 473);
    // The numbers add up. Down the window, 51 + 403 + 19 = 473; across Panel2, a border of 2, then
    // 218 + 280 + 87, and a border of 2 make 589. Changing one size means changing its neighbours.
    const QList<std::pair<const char*, QRect>> atStart = {
        {"Panel1", {0, 0, 589, 51}},         {"SpeedButton1", {10, 10, 95, 31}},
        {"SpeedButton2", {108, 10, 95, 31}}, {"SpeedButton5", {206, 10, 95, 31}},
        {"SpeedButton3", {304, 10, 95, 31}}, {"SpeedButton4", {403, 10, 95, 31}},
        {"Panel2", {0, 51, 589, 403}},       {"ListView1", {2, 2, 218, 399}},
        {"Panel3", {220, 2, 280, 399}},      {"Panel4", {2, 2, 276, 145}},
        {"Label2", {103, 14, 72, 15}},       {"Label3", {10, 44, 55, 15}},
        {"Edit1", {80, 39, 185, 23}},        {"Label4", {10, 78, 55, 15}},
        {"Edit2", {80, 73, 185, 23}},        {"Label5", {10, 113, 55, 15}},
        {"Edit3", {80, 108, 185, 23}},       {"Memo1", {2, 147, 276, 250}},
        {"ListView2", {500, 2, 87, 399}},    {"StatusBar1", {0, 454, 589, 19}},
    };
    for (const auto& [name, rect] : atStart)
        QTest::addRow("589x473 %s", name) << start << QString::fromLatin1(name) << rect;

    // Larger and smaller: fixed heights of toolbar, status bar and Panel4,
    // fixed widths of ListView1 and the settings column; ListView2 and Memo1
    // take the rest. Controls placed without docking stay where they are.
    const QList<std::tuple<QSize, const char*, QRect>> resized = {
        {{800, 600}, "Panel1", {0, 0, 800, 51}},
        {{800, 600}, "SpeedButton4", {403, 10, 95, 31}},
        {{800, 600}, "Panel2", {0, 51, 800, 530}},
        {{800, 600}, "ListView1", {2, 2, 218, 526}},
        {{800, 600}, "Panel3", {220, 2, 280, 526}},
        {{800, 600}, "Panel4", {2, 2, 276, 145}},
        {{800, 600}, "Edit3", {80, 108, 185, 23}},
        {{800, 600}, "Memo1", {2, 147, 276, 377}},
        {{800, 600}, "ListView2", {500, 2, 298, 526}},
        {{800, 600}, "StatusBar1", {0, 581, 800, 19}},
        {{560, 400}, "Panel2", {0, 51, 560, 330}},
        {{560, 400}, "ListView1", {2, 2, 218, 326}},
        {{560, 400}, "Panel3", {220, 2, 280, 326}},
        {{560, 400}, "Memo1", {2, 147, 276, 177}},
        {{560, 400}, "ListView2", {500, 2, 58, 326}},
        {{560, 400}, "StatusBar1", {0, 381, 560, 19}},
    };
    // For 800x600, Panel2 gets 600 - 51 - 19 = 530, ListView2 gets 800 - 500 - 2 = 298, and Memo1
    // gets 526 - 145 - 4 = 377. The size is part of the row's name, which keeps rows for the same
    // control apart.
    for (const auto& [client, name, rect] : resized)
        QTest::addRow("%dx%d %s", client.width(), client.height(), name)
            << client << QString::fromLatin1(name) << rect;
}

void TestLayout::geometry() {
    QFETCH(QSize, client);
    QFETCH(QString, control);
    QFETCH(QRect, expected);
    // Must come before the position is read, since the layout follows the window's size.
    resizeClientArea(client);
    QCOMPARE(this->control(qPrintable(control))->geometry(), expected);
}

void TestLayout::statusPanels_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("start") << 589;
    QTest::newRow("wider") << 900;
    QTest::newRow("narrowest") << 560; // the window's minimum width
}

void TestLayout::statusPanels() {
    QFETCH(int, width);
    // Just the width varies; the height stays at its starting value.
    resizeClientArea(QSize(width, 473));
    // The left edges do not depend on the window's width, so the same list serves all three rows.
    const int lefts[] = {0, 40, 100, 140, 200, 240, 300};
    for (int i = 0; i < 7; ++i) {
        const QRect r = control(qPrintable(QStringLiteral("StatusPanel%1").arg(i)))->geometry();
        QCOMPARE(r.left(), lefts[i]);
        auto* label = control<QLabel>(qPrintable(QStringLiteral("StatusPanel%1").arg(i)));
        QCOMPARE(label->frameShadow(), QFrame::Sunken);
        // Alignment is a set of flags that may also hold a vertical one, so the left flag is
        // tested by itself.
        QVERIFY(label->alignment() & Qt::AlignLeft);
    }
    // The last panel takes up the remaining width. QRect::right() is the last pixel inside, so a
    // width of 589 gives 588.
    QCOMPARE(control("StatusPanel6")->geometry().right(), width - 1);
    // The size grip ends at the same pixel as the last panel, so it lies over that panel's end.
    auto* grip = control("StatusBar1")->findChild<QSizeGrip*>();
    QVERIFY(grip);
    QVERIFY(grip->isVisible());
    QCOMPARE(grip->geometry().right(), width - 1);
}

void TestLayout::focusOrder() {
    m_form->activateWindow();
    // Keyboard focus needs an active window; focusWidget could be null before that.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(QApplication::focusWidget(), control("ListView1"));
    QStringList order;
    // Each Tab goes to whichever control has the focus now. Six steps close the circle back to
    // ListView1, and they also show that Tab leaves Memo1 instead of typing a tab into it.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"Edit1", "Edit2", "Edit3", "Memo1", "ListView2", "ListView1"}));

    // A toolbar button leaves the focus where it was.
    control("Edit2")->setFocus();
    // Starts from Edit2, away from the first control, so that a focus falling back to the start
    // would be noticed.
    click("SpeedButton2");
    QCOMPARE(QApplication::focusWidget(), control("Edit2"));
}

// Needs rows in both views: the sideways scrolling and the double click are tested on real
// entries.
void TestLayout::resultViewColumn() {
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    auto* left = control<ResultListView>("ListView1");
    auto* right = control<ResultListView>("ListView2");
    for (ResultListView* view : {left, right}) {
        QCOMPARE(view->model()->columnCount(), 1);
        // The column keeps its own width instead of stretching to the view.
        QCOMPARE(view->horizontalHeader()->sectionSize(0), 235);
    }
    // 235 wide in a view of 218 or 87: the views scroll sideways.
    QVERIFY(left->horizontalScrollBar()->maximum() > 0);
    QVERIFY(right->horizontalScrollBar()->maximum() > 0);

    // At 900 wide ListView2 gets 900 - 500 - 2 = 398, more than the column's 235, so nothing is
    // left to scroll while the column stays as it was.
    resizeClientArea(QSize(900, 473));
    QCOMPARE(right->horizontalHeader()->sectionSize(0), 235);
    QCOMPARE(right->horizontalScrollBar()->maximum(), 0);

    // Read-only: a double click opens no editor.
    const QModelIndex first = left->model()->index(0, 0);
    QTest::mouseDClick(left->viewport(), Qt::LeftButton, {}, left->visualRect(first).center());
    // An open text editor would be a QLineEdit inside the viewport.
    QCOMPARE(left->viewport()->findChild<QLineEdit*>(), nullptr);

    // Unsorted: a click on the header changes nothing.
    const QStringList before = shownEntries("ListView1");
    // The header is a scroll area, so its viewport receives the click. The point lies well inside
    // the column, away from the edge where a drag would resize it.
    QTest::mouseClick(left->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QCOMPARE(shownEntries("ListView1"), before);
}

// Creates the application object and runs the slots; the moc include below supplies the code for
// the Q_OBJECT class defined in this source.
QTEST_MAIN(TestLayout)
#include "TestLayout.moc"
