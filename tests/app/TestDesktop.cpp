// A desktop program: naming of exports, selection, duplicates, a file given
// at start, progress, sizes and tooltips.

#include "WindowTest.h"

using namespace quorvel;
using namespace quorvel::test;

class TestDesktop : public WindowTest {
    Q_OBJECT

private Q_SLOTS:
    void exportSuggestsName_data();
    void exportSuggestsName();
    void exportWritesWhatTheViewShows();
    void selectingManyRows();
    void removeDuplicates_data();
    void removeDuplicates();
    void fileAtStart();
    void progress();
    void minimumSize();
    void newListStartsAtTheLeft();
    void toolTipShowsCutEntries();
    void toolTipTellsTheStory();
    void reportExport();
};

void TestDesktop::exportSuggestsName_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::newRow("导出符合") << "SpeedButton3" << QStringLiteral("符合条件的邮址.txt");
    QTest::newRow("导出不符") << "SpeedButton4" << QStringLiteral("不符合条件邮址.txt");
}

void TestDesktop::exportSuggestsName() {
    QFETCH(QString, button);
    QFETCH(QString, name);
    import("a@b.com\nabc@x\n");
    click("SpeedButton2");
    DialogHook::setNextCancel();
    click(qPrintable(button));
    const QStringList offered = control<QFileDialog>("SaveDialog1")->selectedFiles();
    QCOMPARE(offered.size(), 1);
    QCOMPARE(QFileInfo(offered.front()).fileName(), name);
}

// Whichever command ran last, and whatever was removed since, an export
// writes what its view shows.
void TestDesktop::exportWritesWhatTheViewShows() {
    // Bob@qq.com repeats Bob@QQ.Com of the fixture for the filter, not for
    // the correction, which lowers both.
    import(batchFixture("input.txt") + "\nbob@qq.COM\nBob@qq.com\n");
    click("SpeedButton2");
    click("SpeedButton5");
    const QByteArray meets = batchFixture("filter-meets.txt") + "bob@qq.COM\nBob@qq.com\n";
    QCOMPARE(shownEntries("ListView1").size(), lineCount(meets));
    QCOMPARE(exported("SpeedButton3"), meets);
    QCOMPARE(exported("SpeedButton4"), batchFixture("filter-fails.txt"));

    chooseFromMenu("ListView1", QStringLiteral("去除重复项"));
    QCOMPARE(panel(6), QStringLiteral("已去除重复：1"));
    const QByteArray unique = batchFixture("filter-meets.txt") + "bob@qq.COM\n";
    QCOMPARE(exported("SpeedButton3"), unique);
    QCOMPARE(shownEntries("ListView1").size(), lineCount(unique));

    click("SpeedButton2");
    QCOMPARE(exported("SpeedButton3"),
             batchFixture("correct-meets.txt") + "bob@qq.com\nbob@qq.com\n");
}

// Hundreds of thousands of rows select as one range, and copy whole.
void TestDesktop::selectingManyRows() {
    constexpr int lines = 300'000;
    import(repeated("a@b.com\n", lines));
    click("SpeedButton2");
    activate();
    auto* view = control<ResultListView>("ListView1");
    view->setFocus();
    for (const auto& [first, second] :
         {std::pair{Qt::Key_A, Qt::Key_unknown}, std::pair{Qt::Key_End, Qt::Key_Home}}) {
        view->clearSelection();
        if (second == Qt::Key_unknown) {
            QTest::keyClick(view, first, Qt::ControlModifier);
        } else {
            QTest::keyClick(view, first);
            QTest::keyClick(view, second, Qt::ShiftModifier);
        }
        const QItemSelection selection = view->selectionModel()->selection();
        QCOMPARE(selection.size(), 1);
        QCOMPARE(selection.front().top(), 0);
        QCOMPARE(selection.front().bottom(), lines - 1);
    }
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QString text = QGuiApplication::clipboard()->text();
    QCOMPARE(text.size(), qsizetype(lines) * 8 - 1);
    QCOMPARE(text.count(u'\n'), lines - 1);
}

// 去除重复项 keeps the first of equal entries; the filter's domains compare
// without case. The counts follow, and the imported lines stay.
void TestDesktop::removeDuplicates_data() {
    QTest::addColumn<QByteArray>("input"); // null: nothing imported
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("correct: ListView1")
        << QByteArray("a@b.com\nc@d.com\nA@B.com\n") << "SpeedButton2"
        << "ListView1" << QStringList{"a@b.com", "c@d.com"};
    QTest::newRow("correct: ListView2")
        << QByteArray("abc@example\nabc@example\nabc@x\nABC@example\n") << "SpeedButton2"
        << "ListView2" << QStringList{"abc@example", "abc@x"};
    QTest::newRow("filter: the domain's case is ignored")
        << QByteArray("a@QQ.com\na@qq.com\nA@qq.com\na@Qq.COM\n") << "SpeedButton5"
        << "ListView1" << QStringList{"a@QQ.com", "A@qq.com"};
    QTest::newRow("filter: ListView2")
        << QByteArray("u@X.org\nu@x.ORG\nu@x.org.\n") << "SpeedButton5"
        << "ListView2" << QStringList{"u@X.org", "u@x.org."};
    QTest::newRow("filter: CP936")
        << QByteArray("\xd5\xc5\xc8\xfd@163.COM\n\xd5\xc5\xc8\xfd@163.com\n") << "SpeedButton5"
        << "ListView1" << QStringList{QStringLiteral("张三@163.COM")};
    QTest::newRow("nothing repeats") << QByteArray("a@b.com\n") << "SpeedButton2"
                                     << "ListView1" << QStringList{"a@b.com"};
    QTest::newRow("empty view") << QByteArray() << "SpeedButton2"
                                << "ListView2" << QStringList{};
}

void TestDesktop::removeDuplicates() {
    QFETCH(QByteArray, input);
    QFETCH(QString, command);
    QFETCH(QString, view);
    QFETCH(QStringList, kept);
    if (!input.isNull())
        import(input);
    click(qPrintable(command));
    const bool left = view == QLatin1String("ListView1");
    const QString other = left ? QStringLiteral("ListView2") : QStringLiteral("ListView1");
    const QStringList before = shownEntries(qPrintable(view));
    const QStringList otherBefore = shownEntries(qPrintable(other));
    const QStringList panelsBefore = panels();

    chooseFromMenu(qPrintable(view), QStringLiteral("去除重复项"));

    QCOMPARE(shownEntries(qPrintable(view)), kept);
    QCOMPARE(shownEntries(qPrintable(other)), otherBefore);
    QStringList expectedPanels = panelsBefore;
    expectedPanels[left ? 3 : 5] = QString::number(kept.size());
    expectedPanels[6] = QStringLiteral("已去除重复：%1").arg(before.size() - kept.size());
    QCOMPARE(panels(), expectedPanels);
    QCOMPARE(lineCount(exported(left ? "SpeedButton3" : "SpeedButton4")), int(kept.size()));

    // The imported lines are all still there.
    click(qPrintable(command));
    QCOMPARE(shownEntries(qPrintable(view)), before);
}

// quorvel FILE imports FILE, found from the working folder, as the import
// does; a missing one gets the import's error box, and without one nothing
// happens.
void TestDesktop::fileAtStart() {
    writeFile(path(QStringLiteral("列表.txt")), batchFixture("input.txt"));
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });

    const QStringList unchanged = panels();
    m_form->importAtStart({QStringLiteral("quorvel")});
    QTest::qWait(50);
    QCOMPARE(panels(), unchanged);

    m_form->importAtStart({QStringLiteral("quorvel"), QStringLiteral("missing.txt")});
    QList<DialogHook::Message> messages;
    QTRY_VERIFY((messages += DialogHook::takeMessages(), !messages.isEmpty()));
    QCOMPARE(messages.value(0).text,
             QStringLiteral("Cannot open file %1.").arg(path(QStringLiteral("missing.txt"))));

    m_form->importAtStart({QStringLiteral("quorvel"), QStringLiteral("列表.txt")});
    QTRY_COMPARE(panel(6), QStringLiteral("共导入电邮：13"));
    click("SpeedButton2");
    QCOMPARE(exported("SpeedButton3"), batchFixture("correct-meets.txt"));
}

// Long work shows its progress under the status bar's texts, lets the window
// follow a resize, and ends with every panel as it would be without it, the
// bar hidden and the busy cursor gone. Closing waits for the command.
void TestDesktop::progress() {
    constexpr int lines = 3'000'000;
    auto* bar = m_form->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QVERIFY(bar);
    QVERIFY(!bar->isVisible());
    QList<int> values;
    bool resized = false;
    bool closeNow = false;
    connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
        if (!bar->isVisible())
            return;
        values << value;
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        if (!std::exchange(resized, true))
            m_form->resize(700, 500);
        if (closeNow)
            m_form->close();
    });
    const QString file = path(QStringLiteral("big.txt"));
    writeFile(file, repeated("a@b.com\n", lines));

    for (const char* command : {"SpeedButton1", "SpeedButton2"}) {
        values.clear();
        resized = false;
        resizeClientArea(QSize(589, 473));
        QElapsedTimer clock;
        clock.start();
        if (command == QByteArrayView("SpeedButton1"))
            DialogHook::setNextFileName(file);
        click(command);
        if (values.isEmpty() && clock.elapsed() < 700)
            QSKIP("the machine is too fast for this test's list");
        QVERIFY2(!values.isEmpty(), command);
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QVERIFY(!bar->isVisible());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // The window followed the resize while the command ran.
        QCOMPARE(control("ListView2")->width(), 700 - 2 - 500);
    }
    QCOMPARE(panels(), (QStringList{QStringLiteral("总数："), QString::number(lines),
                                    QStringLiteral("符合："), QString::number(lines),
                                    QStringLiteral("不符："), QStringLiteral("0"),
                                    QStringLiteral("共导入电邮：%1").arg(lines)}));

    closeNow = true;
    click("SpeedButton5");
    QVERIFY(!m_form->isVisible());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// At its smallest the window still shows every control whole.
void TestDesktop::minimumSize() {
    m_form->resize(100, 100);
    QTRY_COMPARE(m_form->size(), QSize(560, 295));
    QCoreApplication::processEvents();
    for (const char* name :
         {"Panel1", "SpeedButton1", "SpeedButton2", "SpeedButton5", "SpeedButton3", "SpeedButton4",
          "Panel2", "ListView1", "Panel3", "Panel4", "Label2", "Edit1", "Edit2", "Edit3", "Label5",
          "Memo1", "ListView2", "StatusBar1", "StatusPanel6"}) {
        QWidget* widget = control(name);
        const QRect inParent = widget->parentWidget()->rect();
        QVERIFY2(inParent.contains(widget->geometry()),
                 qPrintable(QStringLiteral("%1 at %2")
                                .arg(QLatin1String(name), QDebug::toString(widget->geometry()))));
        QVERIFY2(widget->width() >= 40 && widget->height() >= 15, name);
    }
    QVERIFY(control("Memo1")->height() >= 60);
}

// A new list shows its entries from their first byte, header in sight.
void TestDesktop::newListStartsAtTheLeft() {
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    auto* view = control<ResultListView>("ListView1");
    for (const char* command : {"SpeedButton5", "SpeedButton2", "SpeedButton1"}) {
        QVERIFY(view->horizontalScrollBar()->maximum() > 0);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        if (command == QByteArrayView("SpeedButton1"))
            import(batchFixture("input.txt"));
        else
            click(command);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
    }
}

// The column can be widened by dragging; an entry cut short shows whole in
// its tooltip, one shown whole has none.
void TestDesktop::toolTipShowsCutEntries() {
    const QByteArray longEntry = QByteArray(40, 'x') + "@a.com";
    import("s@a.com\n" + longEntry + "\n");
    click("SpeedButton5");
    auto* view = control<ResultListView>("ListView2");
    QCOMPARE(view->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    resizeClientArea(QSize(900, 473));
    // The first line of a tooltip is the entry, whole.
    QCOMPARE(hover(view, 1).section(u'\n', 0, 0), QString::fromLatin1(longEntry));
    QCOMPARE(hover(view, 0).section(u'\n', 0, 0), QStringLiteral("s@a.com"));
}

// An entry tells where it came from, what was repaired, why it fails and
// what was perhaps meant, by the lists of the run that made it.
void TestDesktop::toolTipTellsTheStory() {
    import("  ABC@@QQ.com \nqq.con\na@qq.com1.-\n");
    click("SpeedButton2");
    retype(control<QLineEdit>("Edit2"), QString()); // later edits change no story
    QCOMPARE(hover(control<ResultListView>("ListView1"), 0),
             QStringLiteral(
                 "abc@qq.com\n原始：  ABC@@QQ.com \n修复：去除首尾空白、转为小写、修复\"@\""));
    QCOMPARE(hover(control<ResultListView>("ListView1"), 1),
             QStringLiteral("a@qq.com\n原始：a@qq.com1.-\n"
                            "修复：去除域名末尾的符号、截去后缀之后的多余字符"));
    QCOMPARE(hover(control<ResultListView>("ListView2"), 0),
             QStringLiteral("@qq.con\n原始：qq.con\n修复：没有\"@\"，整行作为域名\n"
                            "原因：后缀不在列表中\n建议：@qq.com"));
    click("SpeedButton5");
    QCOMPARE(hover(control<ResultListView>("ListView2"), 1),
             QStringLiteral("@qq.con\n原始：qq.con\n原因：域名不在常见域名列表中\n建议：@qq.com"));
}

// 导出报告… writes the batch tool's report rows of the view's lines.
void TestDesktop::reportExport() {
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    QByteArray expected;
    for (const QByteArray& row : batchFixture("correct-report.csv").split('\n'))
        if (expected.isEmpty() || row.contains(",fails,"))
            expected += row + '\n';
    const QString file = path(QStringLiteral("report.csv"));
    DialogHook::setNextFileName(file);
    auto* menu = m_form->findChild<QMenu*>(QStringLiteral("ListView2Menu"));
    menu->actions().last()->trigger();
    QCOMPARE(readFile(file), expected);
    QCOMPARE(panel(6), QStringLiteral("已导出 3 条"));
    QVERIFY(DialogHook::takeMessages().isEmpty());

    // A UTF-8 list's report starts with a UTF-8 mark, which Excel needs.
    import(QByteArray("\xE5\xBC\xA0@qq.con\n"));
    click("SpeedButton2");
    DialogHook::setNextFileName(file);
    menu->actions().last()->trigger();
    QCOMPARE(readFile(file).left(3 + 4), QByteArray("\xEF\xBB\xBFline"));
}

QTEST_MAIN(TestDesktop)
#include "TestDesktop.moc"
