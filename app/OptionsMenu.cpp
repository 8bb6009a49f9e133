/*
 * Builds a menu whose check marks are the only store of the choices: options() and encoding() read
 * them back, and setChoices() sets them. A click changes the mark first and then leaves as one of
 * the menu's own signals, carrying the state just read. Restoring the defaults is only announced;
 * the menu changes none of its marks for it.
 */
#include "OptionsMenu.h"

#include <QActionGroup>
#include <QSignalBlocker>

namespace quorvel {

OptionsMenu::OptionsMenu(QWidget* parent) : QMenu(parent) {
    setObjectName(QStringLiteral("OptionsMenu"));
    // A QMenu doesn't show its actions' tooltips unless told to.
    setToolTipsVisible(true);
    m_foldWidth = addOption("FoldWidthAction", QStringLiteral("全角转半角"),
                            QStringLiteral("＠．１Ａ 等全角字符和“。”先转为半角，再校正"));
    m_extract = addOption("ExtractAction", QStringLiteral("从整行提取地址"),
                          QStringLiteral("从“张三 <a@qq.com>”这样的行中取出地址；"
                                         "一行有几个地址就分成几条"));
    m_joinDots = addOption("JoinDotsAction", QStringLiteral("合并连续的点"),
                           QStringLiteral("连续的“..”合并为一个“.”，而不是截去一段"));
    m_strict = addOption("StrictAction", QStringLiteral("严格检查格式"),
                         QStringLiteral("格式不能投递的地址也归入不符"));
    addSeparator();

    // The encoding: a heading that cannot be chosen, then the choices.
    QAction* heading = addAction(QStringLiteral("导入编码："));
    heading->setObjectName(QStringLiteral("EncodingHeading"));
    heading->setEnabled(false);
    // The group must exist before the first addEncoding(), which puts its action into it. The
    // heading stays outside, so it is never among the group's actions.
    m_encodings = new QActionGroup(this);
    m_encodings->setExclusive(true);
    addEncoding("EncodingAuto", QStringLiteral("自动"), EncodingChoice::Auto,
                QStringLiteral("按字节顺序标记或内容自动识别"));
    addEncoding("EncodingGbk", QStringLiteral("GBK"), EncodingChoice::Gbk,
                QStringLiteral("按 GBK（CP936）读取"));
    addEncoding("EncodingUtf8", QStringLiteral("UTF-8"), EncodingChoice::Utf8,
                QStringLiteral("按 UTF-8 读取"));
    addEncoding("EncodingUtf16", QStringLiteral("UTF-16"), EncodingChoice::Utf16,
                QStringLiteral("按 UTF-16 读取；无字节顺序标记时按小端"));
    addEncoding("EncodingMixed", QStringLiteral("混合"), EncodingChoice::Mixed,
                QStringLiteral("是 UTF-8 的行按 UTF-8，其余各行按 GBK 转换"));
    // The first action added is Auto, so encoding() has a checked action from the start.
    m_encodings->actions().front()->setChecked(true);
    connect(m_encodings, &QActionGroup::triggered, this,
            [this](QAction*) { Q_EMIT encodingChanged(encoding()); });
    addSeparator();

    QAction* restore = addAction(QStringLiteral("恢复默认设置"));
    restore->setObjectName(QStringLiteral("RestoreDefaultsAction"));
    restore->setToolTip(QStringLiteral("选项、编码、域名后缀、常见域名列表和栏宽都恢复为初始设置"));
    connect(restore, &QAction::triggered, this, &OptionsMenu::restoreDefaults);
}

QAction* OptionsMenu::addOption(const char* name, const QString& text, const QString& tip) {
    QAction* action = addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    action->setToolTip(tip);
    // Uses triggered, not toggled: setChecked() from code doesn't emit it, and after a click
    // options() already includes the new state.
    connect(action, &QAction::triggered, this, [this] { Q_EMIT optionsChanged(options()); });
    return action;
}

QAction* OptionsMenu::addEncoding(const char* name, const QString& text, EncodingChoice encoding,
                                  const QString& tip) {
    QAction* action = addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    action->setToolTip(tip);
    // The choice travels as an int, Utf8 as 2 for instance; encoding() and setChoices() cast it
    // back.
    action->setData(static_cast<int>(encoding));
    m_encodings->addAction(action);
    return action;
}

ListOptions OptionsMenu::options() const {
    // Filled by position, so the order must follow the fields of ListOptions; as all are bool, a
    // swap would still compile.
    return {m_foldWidth->isChecked(), m_extract->isChecked(), m_joinDots->isChecked(),
            m_strict->isChecked()};
}

EncodingChoice OptionsMenu::encoding() const {
    const QAction* checked = m_encodings->checkedAction();
    return checked ? static_cast<EncodingChoice>(checked->data().toInt()) : EncodingChoice::Auto;
}

void OptionsMenu::setChoices(const ListOptions& options, EncodingChoice encoding) {
    // Silences this menu's signals only; the actions still emit theirs, which the group needs to
    // keep its choice exclusive.
    const QSignalBlocker blocker(this);
    m_foldWidth->setChecked(options.foldWidth);
    m_extract->setChecked(options.extract);
    m_joinDots->setChecked(options.joinDots);
    m_strict->setChecked(options.strict);
    // Auto is the fallback: a value that matches no action, such as 9, checks the first one.
    QAction* chosen = m_encodings->actions().front();
    for (QAction* action : m_encodings->actions())
        if (static_cast<EncodingChoice>(action->data().toInt()) == encoding)
            chosen = action;
    chosen->setChecked(true);
}

} // namespace quorvel
