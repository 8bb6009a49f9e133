// The desktop tests that popups, focus and a window manager take part in:
// real file dialogs, keys, menus, the clipboard and drops. They run
// offscreen and again on a real X server (run-on-x.sh).

#include "WindowTest.h"

using namespace quorvel;
using namespace quorvel::test;

class TestDesktopOnX : public WindowTest {
    Q_OBJECT

private Q_SLOTS:
    void realFileDialogs();
    void saveAsksBeforeReplacing_data();
    void saveAsksBeforeReplacing();
    void shortcuts_data();
    void shortcuts();
    void editsKeepTheirKeys();
    void viewMenu_data();
    void viewMenu();
    void copySelection_data();
    void copySelection();
    void drops_data();
    void drops();
    void droppedFileFails_data();
    void droppedFileFails();
};

// The real dialogs, as a user drives them: type a name without extension,
// press Enter.
void TestDesktopOnX::realFileDialogs() {
    writeFile(path(QStringLiteral("first.txt")), "a@b.com\n");
    writeFile(path(QStringLiteral("list.txt")), "ABC@Example.com\r\nabc@example\r\n");
    // The first file is chosen without the dialog ever showing, so only the
    // window can tell the dialog which file to offer next.
    DialogHook::setNextFileName(path(QStringLiteral("first.txt")));
    click("SpeedButton1");
    QCOMPARE(panel(1), QStringLiteral("1"));

    DialogHook::setScripted(false);
    QString unexpected;
    QStringList seen;
    // Types name into the dialog and presses Enter.
    const auto answer = [&](const QString& name) {
        return [&, name](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                unexpected = box->text();
                box->accept();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (seen.isEmpty()) // what the dialog offered, before any typing
                seen << dialog->objectName() << dialog->windowTitle() << dialog->nameFilters()
                     << dialog->defaultSuffix() << dialog->selectedFiles();
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // A user types with the focus in the name field. Without it the
            // dialog treats the typing as a change of selection and writes
            // the selected file's name back into the field mid-word; on a
            // busy machine the dialog may not be active yet when it appears.
            QVERIFY(QTest::qWaitForWindowActive(dialog, kPatience));
            edit->setFocus();
            QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), kPatience);
            edit->clear();
            QTest::keyClicks(edit, path(name));
            QTest::keyClick(edit, Qt::Key_Return);
            // Where a completer's popup took the key, the dialog's own button
            // does what Enter would have done with the typed name.
            if (dialog->isVisible() && edit->text() == path(name))
                QMetaObject::invokeMethod(dialog, "accept");
        };
    };
    {
        ModalDriver driver(answer(QStringLiteral("list")));
        click("SpeedButton1");
        QVERIFY(driver.acted());
    }
    QCOMPARE(unexpected, QString());
    QCOMPARE(seen, (QStringList{"OpenDialog1", QStringLiteral("打开文件"), "Text Files(*.txt)",
                                QStringLiteral("所有文件 (*)"), "txt",
                                path(QStringLiteral("first.txt"))}));
    QCOMPARE(panel(1), QStringLiteral("2"));

    click("SpeedButton2");
    seen.clear();
    {
        ModalDriver driver(answer(QStringLiteral("out")));
        click("SpeedButton3");
        QVERIFY(driver.acted());
    }
    QCOMPARE(unexpected, QString());
    QCOMPARE(seen.mid(0, 4), (QStringList{"SaveDialog1", QStringLiteral("导出数据文件"),
                                          "Text Files(*.txt)", "txt"}));
    QCOMPARE(readFile(path(QStringLiteral("out.txt"))), QByteArray("abc@example.com\n"));
}

// The file dialog asks before it replaces a file, in Chinese; the answer
// decides. The open dialog asks nothing: it replaces no file.
void TestDesktopOnX::saveAsksBeforeReplacing_data() {
    QTest::addColumn<bool>("replace");
    QTest::newRow("yes replaces the file") << true;
    QTest::newRow("no keeps it") << false;
}

void TestDesktopOnX::saveAsksBeforeReplacing() {
    QFETCH(bool, replace);
    QVERIFY(control<QFileDialog>("OpenDialog1")->testOption(QFileDialog::DontConfirmOverwrite));
    QVERIFY(!control<QFileDialog>("SaveDialog1")->testOption(QFileDialog::DontConfirmOverwrite));
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    const QString file = path(QStringLiteral("out.txt"));
    writeFile(file, "old\n");

    DialogHook::setScripted(false);
    QString question;
    {
        ModalDriver driver([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                question = box->text();
                box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            // Answered "no": the dialog is still open. Answered "yes": it
            // is closing, however slowly a loaded machine lets it.
            if (!question.isEmpty()) {
                if (!replace)
                    dialog->reject();
                return;
            }
            // The name put in the field whole and accepted as the dialog's
            // own button does: typing into the real dialog, with its
            // completer, is the business of realFileDialogs and of the tests
            // on a real X server. Queued, so that the question's own event
            // loop runs from the dialog's, where the driver can answer it.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        click("SpeedButton3");
        QVERIFY(driver.acted());
    }
    QVERIFY2(question.contains(QStringLiteral("out.txt")), qPrintable(question));
    if (m_translated)
        QVERIFY2(question.contains(QStringLiteral("已存在")), qPrintable(question));
    QCOMPARE(readFile(file), replace ? batchFixture("correct-meets.txt") : QByteArray("old\n"));
}

// Each command's key works wherever the focus is, and its button says so.
void TestDesktopOnX::shortcuts_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("toolTip");
    const std::tuple<const char*, QKeySequence, const char*, QString> rows[] = {
        {"SpeedButton1", QKeySequence(Qt::CTRL | Qt::Key_O), "Memo1",
         QStringLiteral("导入电邮 (Ctrl+O)")},
        {"SpeedButton2", QKeySequence(Qt::Key_F5), "Edit1", QStringLiteral("校正分离 (F5)")},
        {"SpeedButton5", QKeySequence(Qt::Key_F6), "ListView2", QStringLiteral("筛选主流 (F6)")},
        {"SpeedButton3", QKeySequence(Qt::CTRL | Qt::Key_S), "ListView1",
         QStringLiteral("导出符合 (Ctrl+S)")},
        {"SpeedButton4", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "Edit3",
         QStringLiteral("导出不符 (Ctrl+Shift+S)")},
    };
    for (const auto& [button, key, focus, toolTip] : rows)
        QTest::addRow("%s from %s", button, focus)
            << QString::fromLatin1(button) << key << QString::fromLatin1(focus) << toolTip;
}

void TestDesktopOnX::shortcuts() {
    QFETCH(QString, button);
    QFETCH(QKeySequence, key);
    QFETCH(QString, focus);
    QFETCH(QString, toolTip);
    QCOMPARE(control<QToolButton>(qPrintable(button))->toolTip(), toolTip);

    const QString input = path(QStringLiteral("input.txt"));
    writeFile(input, batchFixture("input.txt"));
    const QString out = path(QStringLiteral("out.txt"));
    if (button != QLatin1String("SpeedButton1")) {
        import(batchFixture("input.txt"));
        click("SpeedButton2");
    }
    activate();
    control(qPrintable(focus))->setFocus();
    DialogHook::setNextFileName(button == QLatin1String("SpeedButton1") ? input : out);
    QTest::keySequence(QApplication::focusWidget(), key);

    if (button == QLatin1String("SpeedButton1"))
        QCOMPARE(panel(1), QStringLiteral("13"));
    else if (button == QLatin1String("SpeedButton2"))
        QCOMPARE(panel(3), QStringLiteral("10"));
    else if (button == QLatin1String("SpeedButton5"))
        QCOMPARE(panel(3), QStringLiteral("5"));
    else
        QCOMPARE(readFile(out),
                 batchFixture(button == QLatin1String("SpeedButton3") ? "correct-meets.txt"
                                                                      : "correct-fails.txt"));
    QCOMPARE(QApplication::focusWidget(), control(qPrintable(focus)));
}

// Ctrl+A and Ctrl+C stay the edits' own.
void TestDesktopOnX::editsKeepTheirKeys() {
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    activate();
    for (const char* name : {"Edit2", "Memo1"}) {
        QWidget* edit = control(name);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        const QString text = qobject_cast<QLineEdit*>(edit)
                                 ? qobject_cast<QLineEdit*>(edit)->text()
                                 : qobject_cast<QPlainTextEdit*>(edit)->toPlainText();
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }
    QVERIFY(!control<ResultListView>("ListView1")->selectionModel()->hasSelection());
}

void TestDesktopOnX::viewMenu_data() {
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("how");
    for (const char* view : {"ListView1", "ListView2"})
        for (const char* how : {"right click", "Menu key", "Shift+F10"})
            QTest::addRow("%s, %s", view, how)
                << QString::fromLatin1(view) << QString::fromLatin1(how);
}

void TestDesktopOnX::viewMenu() {
    QFETCH(QString, view);
    QFETCH(QString, how);
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    activate();
    auto* v = control<ResultListView>(qPrintable(view));
    v->setFocus();
    QMenu* menu = nullptr;
    if (how == QLatin1String("right click")) {
        menu = openMenu(qPrintable(view));
    } else {
        if (how == QLatin1String("Menu key"))
            QTest::keyClick(v, Qt::Key_Menu);
        else
            QTest::keyClick(v, Qt::Key_F10, Qt::ShiftModifier);
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), view + QStringLiteral("Menu"));
    QStringList entries;
    QList<QKeySequence> keys;
    for (QAction* action : menu->actions()) {
        entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        keys << action->shortcut();
    }
    QCOMPARE(entries, (QStringList{QStringLiteral("复制"), QStringLiteral("全选"), "-",
                                   QStringLiteral("去除重复项"), QStringLiteral("检查域名…"), "-",
                                   QStringLiteral("导出报告…")}));
    QCOMPARE(keys, (QList<QKeySequence>{
                       QKeySequence::Copy, QKeySequence::SelectAll, {}, {}, {}, {}, {}}));
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), kPatience);
}

// A script of clicks and keys on ListView1's rows, then a copy; the
// clipboard holds the selected entries, decoded, in their order.
void TestDesktopOnX::copySelection_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("copy"); // "keys" or "menu"
    QTest::addColumn<QList<int>>("rows");
    const QList<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("one CP936 entry") << "click:6"
                                     << "keys" << QList<int>{6};
    QTest::newRow("Shift+click selects a range") << "click:1 shift-click:3"
                                                 << "keys" << QList<int>{1, 2, 3};
    QTest::newRow("Ctrl+click adds rows") << "click:5 ctrl-click:1 ctrl-click:8"
                                          << "menu" << QList<int>{1, 5, 8};
    QTest::newRow("Ctrl+click takes a row out") << "click:1 shift-click:4 ctrl-click:2"
                                                << "keys" << QList<int>{1, 3, 4};
    QTest::newRow("Shift+Down extends") << "click:2 shift-Down shift-Down"
                                        << "keys" << QList<int>{2, 3, 4};
    QTest::newRow("Ctrl+A") << "click:3 ctrl-A"
                            << "keys" << all;
    QTest::newRow("全选 in the menu") << "menu-all"
                                      << "menu" << all;
    QTest::newRow("Home, Shift+End") << "click:4 Home shift-End"
                                     << "keys" << all;
    QTest::newRow("End, Shift+Home") << "click:4 End shift-Home"
                                     << "menu" << all;
    QTest::newRow("Home, End go to the ends") << "click:4 Home End"
                                              << "keys" << QList<int>{9};
    QTest::newRow("nothing selected") << ""
                                      << "keys" << QList<int>{};
}

void TestDesktopOnX::copySelection() {
    QFETCH(QString, script);
    QFETCH(QString, copy);
    QFETCH(QList<int>, rows);
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    activate();
    auto* view = control<ResultListView>("ListView1");
    QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    view->setFocus();
    const auto rowCenter = [&](int row) {
        return view->visualRect(view->model()->index(row, 0)).center();
    };
    const QList<std::pair<QString, Qt::Key>> keys = {
        {"Home", Qt::Key_Home}, {"End", Qt::Key_End}, {"Down", Qt::Key_Down}, {"A", Qt::Key_A}};
    for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = step.split(u':');
        Qt::KeyboardModifiers modifiers;
        QString what = parts[0];
        for (const auto& [prefix, modifier] :
             {std::pair{"shift-", Qt::ShiftModifier}, std::pair{"ctrl-", Qt::ControlModifier}}) {
            if (what.startsWith(QLatin1String(prefix))) {
                modifiers = modifier;
                what = what.mid(qsizetype(qstrlen(prefix)));
            }
        }
        if (what == QLatin1String("click")) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                              rowCenter(parts[1].toInt()));
        } else if (what == QLatin1String("menu-all")) {
            chooseFromMenu("ListView1", QStringLiteral("全选"));
        } else {
            for (const auto& [name, key] : keys)
                if (name == what)
                    QTest::keyClick(view, key, modifiers);
        }
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    if (copy == QLatin1String("menu")) {
        QTest::keyClick(view, Qt::Key_Menu);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(menu->actions().at(0)).center());
    } else {
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    }
    const QStringList shown = shownEntries("ListView1");
    QStringList expected;
    for (int row : rows)
        expected << shown.at(row);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             rows.isEmpty() ? QStringLiteral("before") : expected.join(u'\n'));
}

// A drag of one local file is taken anywhere on the window, the edits
// included; anything else is refused, so the pointer shows no drop.
void TestDesktopOnX::drops_data() {
    // Where the pointer is: Form1's own area, a view (which passes the drag
    // on to the window), or an edit (which takes dragged text itself).
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("urls"); // "FILE": the test's file
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    const QStringList one = {"FILE"};
    for (const char* target : {"Form1", "ListView1", "Memo1", "Edit1"}) {
        QTest::addRow("%s: one local file", target) << target << one << QString() << true;
        QTest::addRow("%s: two files", target)
            << target << QStringList{"FILE", "FILE"} << QString() << true;
        QTest::addRow("%s: a web address", target)
            << target << QStringList{"https://example.com/list.txt"} << QString() << false;
    }
    QTest::newRow("Form1: text") << "Form1" << QStringList{} << "a@b.com" << false;
}

void TestDesktopOnX::drops() {
    QFETCH(QString, target);
    QFETCH(QStringList, urls);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    const QString file = path(QStringLiteral("dropped.txt"));
    writeFile(file, "a@b.com\nc@d\n");
    QMimeData data;
    QList<QUrl> list;
    for (const QString& url : urls)
        list << (url == QLatin1String("FILE") ? QUrl::fromLocalFile(file) : QUrl(url));
    if (!list.isEmpty())
        data.setUrls(list);
    if (!text.isEmpty())
        data.setText(text);
    QWidget* widget = m_form.get();
    if (target == QLatin1String("Memo1"))
        widget = control<QPlainTextEdit>("Memo1")->viewport();
    else if (target == QLatin1String("ListView1"))
        widget = control<ResultListView>("ListView1")->viewport();
    else if (target == QLatin1String("Edit1"))
        widget = control("Edit1");
    const QString memo = control<QPlainTextEdit>("Memo1")->toPlainText();
    const QString edit = control<QLineEdit>("Edit1")->text();

    const QPoint at = widget->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
    enter.setAccepted(!accepted);
    QApplication::sendEvent(widget, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // Qt sends the moves and the drop only after an accepted enter.
    if (accepted) {
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
        move.setAccepted(false);
        QApplication::sendEvent(widget, &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &drop);
        QVERIFY(drop.isAccepted());
        if (urls.size() > 1) {
            // Taken, so as to say why nothing is imported.
            QCoreApplication::processEvents();
            QCOMPARE(panel(6), QStringLiteral("一次只能导入一个文件"));
            QCOMPARE(panel(1), QString());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(panel(1), QStringLiteral("2"), kPatience);
        QCOMPARE(panel(6), QStringLiteral("共导入电邮：2"));
        // The open dialog offers the dropped file next.
        DialogHook::setNextCancel();
        click("SpeedButton1");
        QCOMPARE(control<QFileDialog>("OpenDialog1")->selectedFiles(), QStringList{file});
    } else {
        QCoreApplication::processEvents();
        QCOMPARE(panel(1), QString());
    }
    QCOMPARE(control<QPlainTextEdit>("Memo1")->toPlainText(), memo);
    QCOMPARE(control<QLineEdit>("Edit1")->text(), edit);
}

// A dropped folder or a file that cannot be read fails as the import does,
// changes nothing, and the window goes on.
void TestDesktopOnX::droppedFileFails_data() {
    QTest::addColumn<QString>("name"); // empty: the test's folder
    QTest::newRow("a folder") << QString();
    QTest::newRow("a file gone before the drop") << "gone.txt";
    QTest::newRow("a Chinese name") << QStringLiteral("没有这个文件.txt");
}

void TestDesktopOnX::droppedFileFails() {
    QFETCH(QString, name);
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    const QStringList before = panels();
    const QString file = name.isEmpty() ? m_dir->path() : path(name);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(10, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(m_form.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(m_form.get(), &drop);
    QVERIFY(drop.isAccepted());
    QList<DialogHook::Message> messages;
    QTRY_VERIFY_WITH_TIMEOUT((messages += DialogHook::takeMessages(), !messages.isEmpty()),
                             kPatience);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, QStringLiteral("Cannot open file %1.").arg(file));
    QCOMPARE(messages[0].icon, QMessageBox::Critical);
    QCOMPARE(panels(), before);
    checkWindowGoesOn();
}

QTEST_MAIN(TestDesktopOnX)
#include "TestDesktopOnX.moc"
