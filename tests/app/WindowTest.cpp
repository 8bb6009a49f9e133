#include "WindowTest.h"

namespace quorvel::test {

QStringList WindowTest::shownEntries(const char* view) const {
    const QAbstractItemModel* model = control<QAbstractItemView>(view)->model();
    QStringList entries;
    for (int row = 0; row < model->rowCount(); ++row)
        entries << model->index(row, 0).data().toString();
    return entries;
}

void WindowTest::import(const QByteArray& bytes) {
    const QString file = path(QStringLiteral("import-%1.txt").arg(++m_imports));
    writeFile(file, bytes);
    DialogHook::setNextFileName(file);
    click("SpeedButton1");
}

// What an export through button writes.
QByteArray WindowTest::exported(const char* button) {
    // An empty view opens no dialog and writes no file.
    if (control<QAbstractItemView>(qstrcmp(button, "SpeedButton3") == 0 ? "ListView1" : "ListView2")
            ->model()
            ->rowCount() == 0) {
        click(button);
        return panel(6) == QStringLiteral("没有可导出的邮址") ? QByteArray("") : QByteArray();
    }
    const QString file = path(QStringLiteral("exported-%1.txt").arg(++m_imports));
    DialogHook::setNextFileName(file);
    click(button);
    return readFile(file);
}

// After bad input or a fault the window goes on: the next import, correction
// and export work.
void WindowTest::checkWindowGoesOn() {
    import(batchFixture("input.txt"));
    click("SpeedButton2");
    QCOMPARE(exported("SpeedButton3"), batchFixture("correct-meets.txt"));
    QCOMPARE(exported("SpeedButton4"), batchFixture("correct-fails.txt"));
    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.value(0).text));
}

void WindowTest::resizeClientArea(QSize size) {
    m_form->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->size(), size, kPatience);
    QCoreApplication::processEvents();
}

void WindowTest::initTestCase() {
    // As the program does: Qt's own dialogs speak Chinese.
    m_translated = installQtTranslations();
}

void WindowTest::init() {
    // Every test starts from the window's defaults, whatever one before kept.
    QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).clear();
    DialogHook::setScripted(true);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get(), kPatience));
}

void WindowTest::cleanup() {
    const QList<DialogHook::Message> messages = DialogHook::takeMessages();
    const int unanswered = DialogHook::takeUnansweredDialogs();
    DialogHook::setScripted(false);
    test::disarmAllocationFailure();
    m_form.reset();
    m_dir.reset();
    QVERIFY2(messages.isEmpty(),
             qPrintable(QStringLiteral("an error box nobody expected: ") + messages.value(0).text));
    QCOMPARE(unanswered, 0);
}

QStringList WindowTest::panels() const {
    QStringList texts;
    for (int i = 0; i < 7; ++i)
        texts << panel(i);
    return texts;
}

void WindowTest::activate() {
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get(), kPatience));
}

QMenu* WindowTest::openMenu(const char* view) {
    auto* v = control<ResultListView>(view);
    const QPoint at = v->model()->rowCount() > 0 ? v->visualRect(v->model()->index(0, 0)).center()
                                                 : QPoint(10, 10);
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, at);
    // What the window system makes of the click; QTest sends the mouse
    // events straight to the widget, past the window that would.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, v->viewport()->mapToGlobal(at));
    QApplication::sendEvent(v->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

void WindowTest::chooseFromMenu(const char* view, const QString& text) {
    QMenu* menu = openMenu(view);
    QVERIFY(menu);
    for (QAction* action : menu->actions()) {
        if (action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), kPatience);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no menu entry ") + text));
}

// What a tooltip shows of the entry in row of view; empty when none shows.
QString WindowTest::hover(ResultListView* view, int row) {
    QToolTip::hideText(); // it goes after a moment
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(the last tooltip stays)");
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace quorvel::test
