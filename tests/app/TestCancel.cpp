// Escape or 取消 during a command: whatever point the command has reached,
// the window is left as it was before the command started, down to an
// export's target file, and panel 6 says so.

#include "WindowTest.h"

#include "CommandProgress.h"
#include "ResultModel.h"

namespace quorvel::test {

namespace {

// Long enough for every command to pass at least two progress points (one
// every 2^18 lines or entries), most of it meeting the conditions.
QByteArray longList(int salt) {
    QByteArray list;
    for (int i = 0; i < 600000; ++i) {
        if (i % 50 == 0)
            list += "bad" + QByteArray::number(i) + "\r\n";
        else
            list += "u" + QByteArray::number((i + salt) % 400000) + "@example.com\r\n";
    }
    return list;
}

enum class Run { Import, Correct, Filter, Deduplicate, Export, Report };

} // namespace

class TestCancel : public WindowTest {
    Q_OBJECT

    struct State {
        QByteArray entries[2];
        std::vector<std::uint32_t> lines[2];
        QString toolTips[2];
        QStringList panels;
        int scroll[2];
        bool operator==(const State&) const = default;
    };

    [[nodiscard]] State state() const {
        State s;
        const char* views[2] = {"ListView1", "ListView2"};
        for (int v = 0; v < 2; ++v) {
            auto* view = control<ResultListView>(views[v]);
            const auto* model = qobject_cast<const ResultModel*>(view->model());
            if (!model)
                qFatal("the view's model is no ResultModel");
            for (std::size_t i = 0; i < model->entries().size(); ++i) {
                const std::string_view e = model->entries()[i];
                s.entries[v].append(e.data(), static_cast<qsizetype>(e.size()));
                s.entries[v].append('\n');
                s.lines[v].push_back(model->lineOf(i));
            }
            if (model->rowCount() > 0)
                s.toolTips[v] =
                    model->index(model->rowCount() - 1, 0).data(Qt::ToolTipRole).toString();
            s.scroll[v] = view->verticalScrollBar()->value();
        }
        s.panels = panels();
        return s;
    }

    // The list imported and corrected, as every case starts.
    void setUp() {
        import(longList(0));
        click("SpeedButton2");
    }

    void run(Run what, const QString& target) {
        switch (what) {
        case Run::Import:
            import(longList(7));
            break;
        case Run::Correct:
            click("SpeedButton2");
            break;
        case Run::Filter:
            click("SpeedButton5");
            break;
        case Run::Deduplicate:
            chooseFromMenu("ListView1", QStringLiteral("去除重复项"));
            break;
        case Run::Export:
            DialogHook::setNextFileName(target);
            click("SpeedButton3");
            break;
        case Run::Report:
            DialogHook::setNextFileName(target);
            chooseFromMenu("ListView1", QStringLiteral("导出报告…"));
            break;
        }
    }

private Q_SLOTS:
    void cancelLeavesAllAsItWas_data() {
        QTest::addColumn<Run>("what");
        QTest::addColumn<bool>("atLast");
        // An export at its first point goes to a new file, at its last over
        // an existing one.
        const std::pair<const char*, Run> runs[] = {
            {"import", Run::Import},   {"校正分离", Run::Correct},
            {"筛选主流", Run::Filter}, {"去除重复项", Run::Deduplicate},
            {"export", Run::Export},   {"导出报告", Run::Report}};
        for (const auto& [name, what] : runs) {
            QTest::addRow("%s at the first point", name) << what << false;
            QTest::addRow("%s at the last point", name) << what << true;
        }
    }

    void cancelLeavesAllAsItWas() {
        QFETCH(Run, what);
        QFETCH(bool, atLast);
        const auto noCancel = qScopeGuard([] { CommandProgress::cancelAtPoint(0); });
        const QString target = path(QStringLiteral("target.txt"));
        const QByteArray oldBytes = "old bytes\n";

        int point = 1;
        if (atLast) {
            // How many points the command passes, run to its end once.
            setUp();
            run(what, target);
            point = CommandProgress::pointsPassed();
            QVERIFY2(point >= 2, qPrintable(QString::number(point)));
            QFile::remove(target);
        }
        setUp();
        if (atLast)
            writeFile(target, oldBytes);
        const State before = state();
        // The lists the test imports aside, no file may appear or go.
        const auto written = [this] {
            return folderEntries(m_dir->path()).filter(QRegularExpression("^(?!import-)"));
        };
        const QStringList files = written();

        CommandProgress::cancelAtPoint(point);
        run(what, target);
        CommandProgress::cancelAtPoint(0);

        State after = state();
        QCOMPARE(after.panels.at(6), QStringLiteral("已取消"));
        after.panels[6] = before.panels.at(6);
        QCOMPARE(after.panels, before.panels);
        QVERIFY(after.toolTips[0] == before.toolTips[0]);
        QVERIFY(after.toolTips[1] == before.toolTips[1]);
        QVERIFY(after.lines[0] == before.lines[0]);
        QVERIFY(after.lines[1] == before.lines[1]);
        QVERIFY(after.entries[0] == before.entries[0]);
        QVERIFY(after.entries[1] == before.entries[1]);
        QCOMPARE(after.scroll[0], before.scroll[0]);
        QCOMPARE(after.scroll[1], before.scroll[1]);
        QCOMPARE(written(), files);
        if (atLast)
            QCOMPARE(readFile(target), oldBytes);
        QVERIFY(DialogHook::takeMessages().isEmpty());

        // The imported list is the old one: correcting it again gives what
        // it gave before.
        click("SpeedButton2");
        QVERIFY(state().entries[0] == before.entries[0]);
        QVERIFY(state().entries[1] == before.entries[1]);
    }
};

} // namespace quorvel::test

QTEST_MAIN(quorvel::test::TestCancel)
#include "TestCancel.moc"
