/*
 * Explains an entry by running its imported line through the kept worker again and picking the
 * story whose shown text equals the entry. The tooltip then lists that story's changes as repairs
 * or reasons, in words from ChangeName().
 */
#include "RunStory.h"

#include <QStringList>

#include <array>

#include "Cp936.h"
#include "ListText.h"

namespace quorvel {

QString ChangeName(Change change) {
    // Indexed by the enumerator's value, so the names must keep the order of Change; with too few,
    // the last slots would be null and still compile.
    static const std::array<const char16_t*, kChangeCount> kNames = {
        u"全角转半角",
        u"从整行提取",
        u"合并连续的点",
        u"去除首尾空白",
        u"转为小写",
        u"修复\"@\"",
        u"没有\"@\"，整行作为域名",
        u"域名截为255字节",
        u"删除用户名中的连续符号",
        u"从连续符号处截断域名",
        u"去除域名末尾的符号",
        u"截去后缀之后的多余字符",
        u"去除用户名开头的符号",
        u"后缀不在列表中",
        u"用户名超过20字节",
        u"域名超过30字节",
        u"域名不在常见域名列表中",
        u"用户名为空",
        u"用户名含无效字符",
        u"域名格式无效",
    };
    return QString::fromUtf16(kNames[static_cast<std::size_t>(change)]);
}

LineStory RunStory::tell(std::string_view line, std::string_view entry) const {
    // A line's entries differ, but for repeats, which tell the same story.
    const std::span<const LineStory> stories = m_worker.tellEntries(line);
    for (const LineStory& story : stories)
        if (story.shown == entry)
            return story;
    // Reached when no story matches the entry; front() requires that tellEntries() returned at
    // least one.
    return stories.front();
}

QString RunStory::toolTip(std::string_view line, std::string_view entry) const {
    const LineStory story = tell(line, entry);
    QStringList repairs, reasons;
    story.changes.forEach(
        [&](Change change) { (IsReason(change) ? reasons : repairs) << ChangeName(change); });
    // The entry and its original line are shown in every case, the parts below only when they have
    // content.
    QStringList text{m_text.decode(entry), QStringLiteral("原始：") + m_text.decode(line)};
    if (!repairs.isEmpty())
        text << QStringLiteral("修复：") + repairs.join(QStringLiteral("、"));
    if (!reasons.isEmpty())
        text << QStringLiteral("原因：") + reasons.join(QStringLiteral("、"));
    if (!story.suggestion.empty())
        text << QStringLiteral("建议：") + m_text.decode(story.suggestion);
    return text.join(u'\n');
}

} // namespace quorvel
