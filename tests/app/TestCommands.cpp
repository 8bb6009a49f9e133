// The commands and the files they read and write: import, the two commands,
// the exports, and bad input or faults on the way.

#include "WindowTest.h"

#include "ResultModel.h"

using namespace quorvel;
using namespace quorvel::test;

namespace {
// Lines with long local parts and a domain that is not a common one: every
// entry of either command goes to ListView2.
constexpr int kLongLines = 20000;
QByteArray longLocalPartLines() {
    QByteArray bytes;
    for (int i = 0; i < kLongLines; ++i)
        bytes += QByteArray(190, 'x') + "@a.com\n";
    return bytes;
}
// The same without their "@": both commands then show each line with an "@"
// in front, an entry that keeps bytes of its own.
QByteArray longLinesWithoutAt() {
    QByteArray bytes;
    for (int i = 0; i < kLongLines; ++i)
        bytes += QByteArray(190, 'x') + ".a.com\n";
    return bytes;
}
} // namespace

class TestCommands : public WindowTest {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void viewsShowCp936Text();
    void busyCursorWhileCommandRuns();
    void importSummary_data();
    void importSummary();
    void importFailures_data();
    void importFailures();
    void importOddInput_data();
    void importOddInput();
    void viewsShowUtf8Text();
    void importLineWithoutEnd();
    void exports_data();
    void exports();
    void exportsToDevices_data();
    void exportsToDevices();
    void outOfMemoryKeepsWhatWasDone_data();
    void outOfMemoryKeepsWhatWasDone();
    void roomRefusedUpFrontIsNoError_data() { outOfMemoryKeepsWhatWasDone_data(); }
    void roomRefusedUpFrontIsNoError();
    void outOfMemoryInImportKeepsTheList();
    void entriesThatAreTheirLineKeepNoBytes();
};

void TestCommands::roundTrip_data() {
    QTest::addColumn<QByteArray>("input"); // null: nothing imported
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("edited"); // a control whose text the user replaces
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("meets");
    QTest::addColumn<QByteArray>("fails");

    const QByteArray input = batchFixture("input.txt");
    QTest::newRow("correct: the batch tool's fixture")
        << input << "SpeedButton2" << QString() << QString() << batchFixture("correct-meets.txt")
        << batchFixture("correct-fails.txt");
    QTest::newRow("filter: the batch tool's fixture")
        << input << "SpeedButton5" << QString() << QString() << batchFixture("filter-meets.txt")
        << batchFixture("filter-fails.txt");
    QTest::newRow("correct before any import") << QByteArray() << "SpeedButton2" << QString()
                                               << QString() << QByteArray("") << QByteArray("");
    QTest::newRow("correct: Edit1 emptied")
        << QByteArray("a@b.cn\na@b.com\n") << "SpeedButton2"
        << "Edit1" << QString() << QByteArray("a@b.com\n") << QByteArray("a@b.cn\n");
    QTest::newRow("correct: Edit1 typed")
        << QByteArray("a@b.cn\na@b.de\n") << "SpeedButton2"
        << "Edit1"
        << ".de" << QByteArray("a@b.de\n") << QByteArray("a@b.cn\n");
    // The domain file of the batch tool's test, typed: its empty line (a
    // second line end at the end) counts and takes the empty domain.
    QTest::newRow("filter: domains typed into Memo1")
        << input << "SpeedButton5"
        << "Memo1"
        << "QQ.com\nexample.com\n\n"
        << QByteArray("ABC@Example.com\n@\nBob@QQ.Com\n@qq.com\nabcdefghijklmnopqrstuvwxy@qq.com\n")
        << QByteArray("  Abc.Def@@Example.COM.cn  \nabc@example\nuser@example.com9\ntom@163.com \n"
                      "\xc4\xe3\xba\xc3@sina.com\na@b@gmail.com\nx.@.@vip.163.com\n"
                      "ann@VIP.163.com\n");
    QTest::newRow("filter: Chinese typed into Memo1 is CP936")
        << QByteArray("a@\xcd\xf8\xd2\xd7.com\nb@x.com\n") << "SpeedButton5"
        << "Memo1" << QStringLiteral("网易.com") << QByteArray("a@\xcd\xf8\xd2\xd7.com\n")
        << QByteArray("b@x.com\n");
    QTest::newRow("filter: a character CP936 lacks becomes ?")
        << QByteArray("a@?.com\nb@x.com\n") << "SpeedButton5"
        << "Memo1" << QStringLiteral("☃.com") << QByteArray("a@?.com\n") << QByteArray("b@x.com\n");
}

void TestCommands::roundTrip() {
    QFETCH(QByteArray, input);
    QFETCH(QString, command);
    QFETCH(QString, edited);
    QFETCH(QString, typed);
    QFETCH(QByteArray, meets);
    QFETCH(QByteArray, fails);

    if (!input.isNull())
        import(input);
    if (!edited.isEmpty())
        retype(control(qPrintable(edited)), typed);
    click(qPrintable(command));

    QCOMPARE(panel(3), QString::number(lineCount(meets)));
    QCOMPARE(panel(5), QString::number(lineCount(fails)));
    QCOMPARE(shownEntries("ListView1").size(), lineCount(meets));
    QCOMPARE(shownEntries("ListView2").size(), lineCount(fails));
    if (meets.isEmpty() && fails.isEmpty()) {
        // Empty views are not exported: no dialog, no file, and a word why.
        click("SpeedButton3");
        QCOMPARE(panel(6), QStringLiteral("没有可导出的邮址"));
        click("SpeedButton4");
        QCOMPARE(folderEntries(m_dir->path()), QStringList());
        return;
    }

    DialogHook::setNextFileName(path(QStringLiteral("meets.txt")));
    click("SpeedButton3");
    DialogHook::setNextFileName(path(QStringLiteral("fails.txt")));
    click("SpeedButton4");
    QCOMPARE(readFile(path(QStringLiteral("meets.txt"))), meets);
    QCOMPARE(readFile(path(QStringLiteral("fails.txt"))), fails);

    // An export imported again gives the same lines.
    import(readFile(path(QStringLiteral("meets.txt"))));
    QCOMPARE(panel(1), QString::number(lineCount(meets)));
}

void TestCommands::viewsShowCp936Text() {
    import("\xd5\xc5\xc8\xfd@163.com\r\n\xd5\xc5\xc8\xfd@x\n");
    click("SpeedButton2");
    QCOMPARE(shownEntries("ListView1"), QStringList{QStringLiteral("张三@163.com")});
    QCOMPARE(shownEntries("ListView2"), QStringList{QStringLiteral("张三@x")});
}

void TestCommands::busyCursorWhileCommandRuns() {
    import(batchFixture("input.txt"));
    QList<int> shapes;
    const auto record = [&shapes] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        shapes << (cursor ? int(cursor->shape()) : -1);
    };
    for (const char* view : {"ListView1", "ListView2"}) {
        QAbstractItemModel* model = control<QAbstractItemView>(view)->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, record);
        connect(model, &QAbstractItemModel::modelReset, this, record);
    }
    click("SpeedButton2");
    import(batchFixture("input.txt"));
    QVERIFY(!shapes.isEmpty());
    QCOMPARE(shapes, QList<int>(shapes.size(), int(Qt::WaitCursor)));
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestCommands::importSummary_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lines");
    QTest::newRow("empty file") << QByteArray("") << 0;
    QTest::newRow("empty lines and duplicates count") << QByteArray("a@b.com\n\na@b.com") << 3;
    QTest::newRow("CR LF ends one line") << QByteArray("a@b.com\r\nc@d.com\r\n") << 2;
}

void TestCommands::importSummary() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    // Fill the views and the counts first: the import must empty them.
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    QVERIFY(!shownEntries("ListView1").isEmpty());
    QVERIFY(!panel(3).isEmpty());

    import(bytes);
    const QStringList expected = {QStringLiteral("总数："),
                                  QString::number(lines),
                                  QStringLiteral("符合："),
                                  QString(),
                                  QStringLiteral("不符："),
                                  QString(),
                                  QStringLiteral("共导入电邮：%1").arg(lines)};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(panel(i), expected[i]);
    QVERIFY(shownEntries("ListView1").isEmpty());
    QVERIFY(shownEntries("ListView2").isEmpty());

    // The new lines replaced the old ones.
    click("SpeedButton2");
    QCOMPARE(panel(3).toInt() + panel(5).toInt(), lines);
}

void TestCommands::importFailures_data() {
    QTest::addColumn<QString>("name");    // in the test's folder; null: the dialog is cancelled
    QTest::addColumn<bool>("unreadable"); // the file is there, without read permission
    QTest::addColumn<bool>("fails");
    QTest::newRow("cancelled") << QString() << false << false;
    QTest::newRow("missing file") << "missing.txt" << false << true;
    QTest::newRow("missing file with a Chinese name")
        << QStringLiteral("没有这个文件.txt") << false << true;
    QTest::newRow("a folder") << "" << false << true;
    QTest::newRow("a file without read permission") << "secret.txt" << true << true;
}

void TestCommands::importFailures() {
    QFETCH(QString, name);
    QFETCH(bool, unreadable);
    QFETCH(bool, fails);
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    QStringList panels;
    for (int i = 0; i < 7; ++i)
        panels << panel(i);
    const QStringList meets = shownEntries("ListView1");
    const QStringList failing = shownEntries("ListView2");

    const QString file = name.isEmpty() ? m_dir->path() : path(name);
    if (unreadable) {
        writeFile(file, "a@b.com\n");
        QVERIFY(QFile::setPermissions(file, {}));
        // As "nobody", the folder must still let the file be found.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::ExeOther));
    }
    {
        std::optional<AsNobody> user;
        if (unreadable) {
            user.emplace();
            if (canOpenForReading(file))
                QSKIP("permission bits are not enforced here, not even for \"nobody\"");
        }
        if (name.isNull())
            DialogHook::setNextCancel();
        else
            DialogHook::setNextFileName(file);
        click("SpeedButton1");
    }

    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    if (fails) {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QStringLiteral("Quorvel V2.0"));
        QCOMPARE(messages[0].text, QStringLiteral("Cannot open file %1.").arg(file));
        QCOMPARE(messages[0].icon, QMessageBox::Critical);
        QCOMPARE(messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    } else {
        QVERIFY(messages.isEmpty());
    }
    for (int i = 0; i < 7; ++i)
        QCOMPARE(panel(i), panels[i]);
    QCOMPARE(shownEntries("ListView1"), meets);
    QCOMPARE(shownEntries("ListView2"), failing);

    // The imported lines are still there.
    click("SpeedButton2");
    QCOMPARE(shownEntries("ListView1"), meets);
}

// Whatever the file holds, the import takes its lines by the same rules and
// every line gives one entry; nothing is refused and nothing crashes.
void TestCommands::importOddInput_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("filtered"); // ListView2 after the filter; null: not compared
    QTest::addColumn<QByteArray>("text");     // the list's text; null: the bytes themselves
    QTest::addColumn<QString>("encoding");    // what panel 6 adds to the summary

    QTest::newRow("empty file") << QByteArray("") << QByteArray("") << QByteArray() << QString();
    QTest::newRow("only zero bytes")
        << QByteArray(4096, '\0') << QByteArray("") << QByteArray() << QString();
    // A byte-order mark decides: UTF-16 becomes UTF-8, and what the list is
    // exported as starts with a UTF-8 mark.
    QTest::newRow("UTF-16 LE with mark")
        << "\xff\xfe" + utf16(QStringLiteral("a@b.com\r\nc@d.com\r\n"), false)
        << QByteArray("\xef\xbb\xbf"
                      "a@b.com\nc@d.com\n")
        << QByteArray("a@b.com\r\nc@d.com\r\n") << QStringLiteral("（UTF-16）");
    // Without a mark it is text of ASCII and zero bytes: read as bytes up to
    // the first zero byte.
    QTest::newRow("UTF-16 LE without mark")
        << utf16(QStringLiteral("a@b.com\r\nc@d.com\r\n"), false) << QByteArray("@a\n")
        << QByteArray() << QString();
    QTest::newRow("UTF-16 BE with mark")
        << "\xfe\xff" + utf16(QStringLiteral("a@b.com\r\n"), true)
        << QByteArray("\xef\xbb\xbf"
                      "a@b.com\n")
        << QByteArray("a@b.com\r\n") << QStringLiteral("（UTF-16）");
    QTest::newRow("UTF-8") << QStringLiteral("张三@example.xyz\n").toUtf8() << QByteArray()
                           << QByteArray() << QStringLiteral("（UTF-8）");

    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    QTest::newRow("all 256 byte values, zero first")
        << all << QByteArray("") << QByteArray() << QString();
    // 1-9 | LF | 11-12 | CR | 14-255 (with "@" at 64) | zero
    QTest::newRow("all 256 byte values, zero last")
        << all.mid(1) + '\0'
        << "@" + all.mid(1, 9) + "\n@" + all.mid(11, 2) + "\n" + all.mid(14) + "\n"
        << QByteArray() << QString();

    QRandomGenerator random(20240605);
    QByteArray noise(1 << 20, '\0');
    random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QTest::newRow("random bytes") << noise << QByteArray() << QByteArray() << QString();
    for (char& b : noise)
        if (b == '\0')
            b = '\n';
    QTest::newRow("random bytes without a zero byte")
        << noise << QByteArray() << QByteArray() << QString();

    const QByteArray longLine = QByteArray(100000, 'A') + "@Example.COM";
    QTest::newRow("lines of 100,000 bytes")
        << repeated(longLine + "\r\n", 3) << repeated(longLine + "\n", 3) << QByteArray()
        << QString();
}

void TestCommands::importOddInput() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, filtered);
    QFETCH(QByteArray, text);
    QFETCH(QString, encoding);
    const int lines = plainLineCount(text.isNull() ? bytes : text);
    if (!filtered.isNull())
        QCOMPARE(lineCount(filtered), lines);

    import(bytes);
    QCOMPARE(panel(1), QString::number(lines));
    // A zero byte that ended the text is told of after the summary.
    QString shown = panel(6);
    const bool zero = (text.isNull() ? bytes : text).contains('\0');
    QCOMPARE(
        shown.remove(QRegularExpression(QStringLiteral("（第\\d+行含零字节，其后内容未导入）$")))
                .size() < panel(6).size(),
        zero);
    QCOMPARE(shown, QStringLiteral("共导入电邮：%1").arg(lines) + encoding);

    click("SpeedButton2");
    QCOMPARE(panel(3).toInt() + panel(5).toInt(), lines);

    // None of these domains is a common one: every line goes to ListView2,
    // as itself, or after an "@" when it has none.
    click("SpeedButton5");
    QCOMPARE(panel(3), QStringLiteral("0"));
    QCOMPARE(panel(5), QString::number(lines));
    QCOMPARE(shownEntries("ListView2").size(), lines);
    const QByteArray exported = this->exported("SpeedButton4");
    QCOMPARE(lineCount(exported), lines);
    if (!filtered.isNull())
        QCOMPARE(exported, filtered);

    QVERIFY(DialogHook::takeMessages().isEmpty());
    checkWindowGoesOn();
}

// A UTF-8 list shows as itself, is exported as itself, and a Chinese domain
// typed into Memo1 is found in it.
void TestCommands::viewsShowUtf8Text() {
    const QByteArray list = QStringLiteral("张三@例子.中国\n李四@qq.com\n张@@ＱＱ.com\n").toUtf8();
    import(list);
    // The lookup folds the full-width letters as for a CP936 list.
    retype(control<QPlainTextEdit>("Memo1"), QStringLiteral("例子.中国\n@ｑｑ.COM"));
    click("SpeedButton5");
    QCOMPARE(shownEntries("ListView1"),
             (QStringList{QStringLiteral("张三@例子.中国"), QStringLiteral("张@@ＱＱ.com")}));
    QCOMPARE(shownEntries("ListView2"), QStringList{QStringLiteral("李四@qq.com")});
    QCOMPARE(exported("SpeedButton3") + exported("SpeedButton4"),
             QStringLiteral("张三@例子.中国\n张@@ＱＱ.com\n李四@qq.com\n").toUtf8());

    // The rules read UTF-8: 张's last byte, a lead byte in CP936, does not
    // hide the first "@".
    click("SpeedButton2");
    QCOMPARE(shownEntries("ListView1"),
             (QStringList{QStringLiteral("李四@qq.com"), QStringLiteral("张@ＱＱ.com")}));
}

// 200 MB without a line end is one line like any other.
void TestCommands::importLineWithoutEnd() {
    constexpr qint64 size = 200'000'000;
    const QString file = path(QStringLiteral("one-line.txt"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        const QByteArray chunk(1'000'000, 'x');
        for (qint64 written = 0; written < size; written += chunk.size())
            QCOMPARE(out.write(chunk), chunk.size());
    }
    DialogHook::setNextFileName(file);
    click("SpeedButton1");
    QFile::remove(file);
    QCOMPARE(panel(1), QStringLiteral("1"));

    // Without an "@" the whole line is the domain, of which both commands
    // keep the first 255 bytes.
    const QByteArray entry = "@" + QByteArray(255, 'x') + "\n";
    for (const char* command : {"SpeedButton2", "SpeedButton5"}) {
        click(command);
        QCOMPARE(panel(3), QStringLiteral("0"));
        QCOMPARE(panel(5), QStringLiteral("1"));
        QCOMPARE(exported("SpeedButton4"), entry);
    }

    QVERIFY(DialogHook::takeMessages().isEmpty());
    checkWindowGoesOn();
}

void TestCommands::exports_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("input");  // imported and corrected first; null: nothing
    QTest::addColumn<QByteArray>("view");   // what the view holds, as an export writes it
    QTest::addColumn<QString>("name");      // null: the dialog is cancelled
    QTest::addColumn<int>("fault");         // FolderFault of the file's folder
    QTest::addColumn<QByteArray>("before"); // the file's bytes before; null: no file
    QTest::addColumn<QString>("error");     // the error box's text, %1 the file; empty: none
    QTest::addColumn<QByteArray>("after");  // null: no file

    const QByteArray input = batchFixture("input.txt");
    // Over 100 KB in each view, more than the small disk holds.
    const QByteArray large = repeated("a@b.com\nabc@x\n", 20000);
    const int none = int(FolderFault::None);
    const QString missing = QStringLiteral("Cannot write file %1: No such file or directory.");
    const QString cannotOpen = QStringLiteral("Cannot write file %1: Permission denied.");
    for (const auto& [button, fixture, largeView] :
         {std::tuple{"SpeedButton3", "correct-meets.txt", repeated("a@b.com\n", 20000)},
          std::tuple{"SpeedButton4", "correct-fails.txt", repeated("abc@x\n", 20000)}}) {
        const QByteArray view = batchFixture(fixture);
        const QString b = QString::fromLatin1(button);
        QTest::addRow("%s: cancelled writes nothing", button)
            << b << input << view << QString() << none << QByteArray() << QString() << QByteArray();
        QTest::addRow("%s: empty view writes no file", button)
            << b << QByteArray() << QByteArray("") << "out.txt" << none << QByteArray() << QString()
            << QByteArray();
        QTest::addRow("%s: replaces an existing file", button)
            << b << input << view << "out.txt" << none << QByteArray("old\r\n") << QString()
            << view;
        QTest::addRow("%s: folder that does not exist", button)
            << b << input << view << "missing/out.txt" << none << QByteArray() << missing
            << QByteArray();
        QTest::addRow("%s: read-only folder keeps the old file", button)
            << b << input << view << "locked/out.txt" << int(FolderFault::ReadOnly)
            << QByteArray("old\r\n") << cannotOpen << QByteArray("old\r\n");
        QTest::addRow("%s: full disk keeps the old file", button)
            << b << large << largeView << "small/out.txt" << int(FolderFault::Full)
            << QByteArray("old\r\n")
            << QStringLiteral("Cannot write file %1: No space left on device.")
            << QByteArray("old\r\n");
    }
}

void TestCommands::exports() {
    QFETCH(QString, button);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, view);
    QFETCH(QString, name);
    QFETCH(int, fault);
    QFETCH(QByteArray, before);
    QFETCH(QString, error);
    QFETCH(QByteArray, after);

    if (!input.isNull()) {
        import(input);
        click("SpeedButton2");
    }
    const QString file = name.isNull() ? path(QStringLiteral("out.txt")) : path(name);
    const QString folder = QFileInfo(file).path();
    if (fault != int(FolderFault::None))
        QVERIFY(QDir(m_dir->path()).mkdir(QFileInfo(folder).fileName()));
    std::optional<SmallDisk> disk;
    if (fault == int(FolderFault::Full)) {
        disk.emplace(folder);
        if (!disk->mounted())
            QSKIP(qPrintable(QStringLiteral("no small disk for this test: ") + disk->failure()));
    }
    if (!before.isNull())
        writeFile(file, before);
    const auto unlock = qScopeGuard([&] {
        if (fault == int(FolderFault::ReadOnly))
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (fault == int(FolderFault::ReadOnly)) {
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::ExeOther));
    }
    const QString summary = panel(6);
    QStringList expectedEntries = folderEntries(folder);
    if (!after.isNull() && !expectedEntries.contains(QFileInfo(file).fileName())) {
        expectedEntries << QFileInfo(file).fileName();
        expectedEntries.sort();
    }

    {
        std::optional<AsNobody> user;
        if (fault == int(FolderFault::ReadOnly)) {
            user.emplace();
            if (canCreateIn(folder))
                QSKIP("permission bits are not enforced here, not even for \"nobody\"");
        }
        if (name.isNull())
            DialogHook::setNextCancel();
        else
            DialogHook::setNextFileName(file);
        click(qPrintable(button));
    }

    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    if (!error.isEmpty()) {
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, error.arg(file));
        QCOMPARE(messages[0].icon, QMessageBox::Critical);
    } else {
        QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
    }
    QCOMPARE(QFileInfo::exists(file), !after.isNull());
    if (!after.isNull())
        QCOMPARE(readFile(file), after);
    // A written file is reported with its count; nothing else is.
    const bool written = error.isEmpty() && !name.isNull() && !view.isEmpty();
    QCOMPARE(panel(6), written          ? QStringLiteral("已导出 %1 条").arg(lineCount(after))
                       : view.isEmpty() ? QStringLiteral("没有可导出的邮址")
                                        : summary);
    // Nothing else appears: no temporary file is left behind.
    QCOMPARE(folderEntries(folder), expectedEntries);

    // The view is as it was and a good export still writes it.
    QCOMPARE(exported(qPrintable(button)), view);
    QVERIFY(DialogHook::takeMessages().isEmpty());
}

// A device or a FIFO is written into, never replaced.
void TestCommands::exportsToDevices_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("view");
    QTest::addColumn<bool>("fifo"); // else /dev/null
    for (const auto& [button, fixture] : {std::pair{"SpeedButton3", "correct-meets.txt"},
                                          std::pair{"SpeedButton4", "correct-fails.txt"}}) {
        QTest::addRow("%s: /dev/null", button)
            << QString::fromLatin1(button) << batchFixture(fixture) << false;
        QTest::addRow("%s: FIFO", button)
            << QString::fromLatin1(button) << batchFixture(fixture) << true;
    }
}

void TestCommands::exportsToDevices() {
    QFETCH(QString, button);
    QFETCH(QByteArray, view);
    QFETCH(bool, fifo);
    import(batchFixture("input.txt"));
    click("SpeedButton2");

    const QString target = fifo ? path(QStringLiteral("pipe")) : QStringLiteral("/dev/null");
    const QByteArray encoded = QFile::encodeName(target);
    if (fifo)
        QVERIFY(::mkfifo(encoded.constData(), 0600) == 0);
    struct stat st {};
    QVERIFY(::stat(encoded.constData(), &st) == 0);
    const struct stat old = st;
    const QStringList entries = folderEntries(m_dir->path());

    // The export opens the FIFO for writing and waits for this reader.
    QProcess reader;
    if (fifo) {
        reader.setStandardOutputFile(path(QStringLiteral("from-pipe")));
        reader.start(QStringLiteral("cat"), {target});
        QVERIFY(reader.waitForStarted());
    }
    DialogHook::setNextFileName(target);
    click(qPrintable(button));
    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
    if (fifo) {
        QVERIFY(reader.waitForFinished(10000));
        QCOMPARE(reader.exitCode(), 0);
        QCOMPARE(readFile(path(QStringLiteral("from-pipe"))), view);
    }

    QVERIFY(::stat(encoded.constData(), &st) == 0);
    QCOMPARE(st.st_mode, old.st_mode);
    QCOMPARE(st.st_ino, old.st_ino);
    QCOMPARE(st.st_rdev, old.st_rdev);
    QVERIFY(fifo ? S_ISFIFO(st.st_mode) : S_ISCHR(st.st_mode));
    QStringList expected = entries;
    if (fifo) {
        expected << QStringLiteral("from-pipe");
        expected.sort();
    }
    QCOMPARE(folderEntries(m_dir->path()), expected);
}

// Memory running out ends the command where it was: the entries so far stay
// and are shown, the counts stay empty, the error box says so, and the next
// run works.
void TestCommands::outOfMemoryKeepsWhatWasDone_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("correct") << "SpeedButton2";
    QTest::newRow("filter") << "SpeedButton5";
}

void TestCommands::outOfMemoryKeepsWhatWasDone() {
    QFETCH(QString, command);
    constexpr int lines = kLongLines;
    const QByteArray bytes = longLinesWithoutAt();
    import(bytes);
    // Long domains that are not common ones: either way every entry goes to
    // ListView2, whose buffer passes 1.5 MB after some 5,000 entries. The room the views would make
    // up front is refused too, as when memory is short; nothing else in the run asks for as much.
    test::failAllAllocationsOfAtLeast(1500 * 1024);
    click(qPrintable(command));
    test::disarmAllocationFailure();
    QVERIFY(test::allocationFailureHappened());

    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, QStringLiteral("Out of memory."));
    QCOMPARE(panel(1), QString::number(lines));
    QCOMPARE(panel(3), QString());
    QCOMPARE(panel(5), QString());
    const QStringList shown = shownEntries("ListView2");
    QVERIFY2(shown.size() > 0 && shown.size() < lines, qPrintable(QString::number(shown.size())));
    QVERIFY(shownEntries("ListView1").isEmpty());
    // What was shown is what the export writes: the entries so far, whole.
    const QByteArray partial = exported("SpeedButton4");
    QCOMPARE(partial, repeated("@" + bytes.left(bytes.indexOf('\n') + 1), int(shown.size())));

    click(qPrintable(command));
    QCOMPARE(panel(5), QString::number(lines));
    QCOMPARE(shownEntries("ListView2").size(), lines);
}

// The room the views make before a command is only a hint: when it is
// refused, they grow as they go and the command ends as usual.
void TestCommands::roomRefusedUpFrontIsNoError() {
    QFETCH(QString, command);
    constexpr int lines = kLongLines;
    import(longLocalPartLines());
    test::failNextAllocationOfAtLeast(3 << 20); // the views ask for about 4 MB each
    click(qPrintable(command));
    test::disarmAllocationFailure();
    QVERIFY(test::allocationFailureHappened());
    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
    QCOMPARE(panel(5), QString::number(lines));
    QCOMPARE(shownEntries("ListView2").size(), lines);
}

// The import reads into a list of its own and only then replaces the old
// one, so memory running out while it reads leaves every line, view and
// panel as it was, and closes the file all the same.
void TestCommands::outOfMemoryInImportKeepsTheList() {
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    QStringList panels;
    for (int i = 0; i < 7; ++i)
        panels << panel(i);
    const QStringList meets = shownEntries("ListView1");
    const QStringList fails = shownEntries("ListView2");

    // A million short lines: the list's index outgrows its first guess and
    // grows to 5.6 MB halfway through the file; nothing else the import
    // needs is half that size.
    constexpr int lines = 1'000'000;
    const QString big = path(QStringLiteral("big.txt"));
    writeFile(big, repeated("a\n", lines));
    const int descriptors = openDescriptors();
    test::failNextAllocationOfAtLeast(3 << 20);
    DialogHook::setNextFileName(big);
    click("SpeedButton1");
    test::disarmAllocationFailure();
    QVERIFY(test::allocationFailureHappened());

    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, QStringLiteral("Out of memory."));
    QCOMPARE(openDescriptors(), descriptors);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(panel(i), panels[i]);
    QCOMPARE(shownEntries("ListView1"), meets);
    QCOMPARE(shownEntries("ListView2"), fails);
    // The old lines are still there.
    QCOMPARE(exported("SpeedButton3"), batchFixture("correct-meets.txt"));
    click("SpeedButton2");
    QCOMPARE(shownEntries("ListView1"), meets);
    QCOMPARE(shownEntries("ListView2"), fails);

    // And the same file imports once there is memory.
    DialogHook::setNextFileName(big);
    click("SpeedButton1");
    QCOMPARE(panel(1), QString::number(lines));
    QVERIFY(DialogHook::takeMessages().isEmpty());
}

// A view's entry that is its line unchanged reads the line instead of
// keeping a copy: after 校正分离 only the corrected entries keep bytes of
// their own, after 筛选主流 none does, and both read as they should.
void TestCommands::entriesThatAreTheirLineKeepNoBytes() {
    import("a@qq.com\r\nB@QQ.COM\r\nx@y.zz\r\n");
    const auto ownBytes = [this](const char* view) {
        const auto* model =
            qobject_cast<const ResultModel*>(control<ResultListView>(view)->model());
        return model ? model->entries().ownBytes() : ~std::uint64_t{0};
    };
    click("SpeedButton2");
    QCOMPARE(shownEntries("ListView1"), (QStringList{"a@qq.com", "b@qq.com"}));
    QCOMPARE(shownEntries("ListView2"), QStringList{"x@y.zz"});
    QCOMPARE(ownBytes("ListView1"), std::uint64_t{8});
    QCOMPARE(ownBytes("ListView2"), std::uint64_t{0});
    click("SpeedButton5");
    QCOMPARE(shownEntries("ListView1"), (QStringList{"a@qq.com", "B@QQ.COM"}));
    QCOMPARE(shownEntries("ListView2"), QStringList{"x@y.zz"});
    QCOMPARE(ownBytes("ListView1"), std::uint64_t{0});
    QCOMPARE(ownBytes("ListView2"), std::uint64_t{0});
}

QTEST_MAIN(TestCommands)
#include "TestCommands.moc"
