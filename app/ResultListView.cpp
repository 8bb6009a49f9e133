#include "ResultListView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>
#include <utility>
#include <vector>

#include "Cp936.h"
#include "ListText.h"
#include "ResultModel.h"

namespace quorvel {

ResultListView::ResultListView(ResultModel* model, QWidget* parent)
    : EntryListView(parent), m_model(model) {
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void ResultListView::setContextMenu(QMenu* menu) {
    m_menu = menu;
    for (QAction* action : menu->actions()) {
        if (action->shortcut().isEmpty())
            continue;
        // Only while the view has the focus: an edit keeps its own Ctrl+C.
        action->setShortcutContext(Qt::WidgetShortcut);
        addAction(action);
    }
}

void ResultListView::copySelection() const {
    // The selection as row intervals, in order and merged: a selection of
    // ten million rows is one range, never ten million indexes.
    std::vector<std::pair<int, int>> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        rows.emplace_back(range.top(), range.bottom());
    if (rows.empty())
        return;
    std::sort(rows.begin(), rows.end());
    const EntryList& entries = m_model->entries();
    QString text;
    bool first = true;
    int next = 0; // rows before it are copied
    for (const auto& [top, bottom] : rows) {
        for (int row = std::max(top, next); row <= bottom; ++row) {
            if (!std::exchange(first, false))
                text += u'\n';
            text += m_model->text().decode(entries[static_cast<std::size_t>(row)]);
        }
        next = std::max(next, bottom + 1);
    }
    QGuiApplication::clipboard()->setText(text);
}

void ResultListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        popUpMenu(keyboardMenuPos());
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    EntryListView::keyPressEvent(event);
}

void ResultListView::contextMenuEvent(QContextMenuEvent* event) {
    // The Menu key opens the menu in keyPressEvent; a platform that also
    // sends a context menu event for it would open it twice.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        return;
    }
    popUpMenu(event->globalPos());
    event->accept();
}

void ResultListView::popUpMenu(const QPoint& globalPos) {
    if (m_menu)
        m_menu->popup(globalPos);
}

QPoint ResultListView::keyboardMenuPos() const {
    const QRect current = visualRect(currentIndex());
    const QRect shown = viewport()->rect();
    if (currentIndex().isValid() && shown.intersects(current))
        return viewport()->mapToGlobal(QPoint(std::max(current.left(), 0), current.bottom()));
    return viewport()->mapToGlobal(QPoint(0, 0));
}

bool ResultListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (!showToolTip(help->pos(), help->globalPos()))
            QToolTip::hideText();
        return true;
    }
    return EntryListView::viewportEvent(event);
}

bool ResultListView::showToolTip(const QPoint& pos, const QPoint& globalPos) {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return false;
    // The part of the cell in sight, less the margins the text keeps.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const QRect cell = visualRect(index) & viewport()->rect();
    const QString shown = index.data(Qt::DisplayRole).toString();
    QString whole = index.data(Qt::ToolTipRole).toString();
    // An entry says more than itself when it has a story to tell, or when
    // its cell cuts it short.
    if (whole == shown && fontMetrics().horizontalAdvance(shown) <= cell.width() - 2 * margin)
        return false;
    if (Qt::mightBeRichText(whole))
        whole = QStringLiteral("<p style='white-space:pre'>%1</p>").arg(whole.toHtmlEscaped());
    QToolTip::showText(globalPos, whole, viewport(), cell);
    return true;
}

} // namespace quorvel
