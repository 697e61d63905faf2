/*
 * The list functions take the current tags as const and return the list to use, so the caller has
 * to store the result. committed() puts the draft through normalized() before comparing or
 * appending, while removed() matches the given tag exactly as it stands.
 */
#include "TagEditing.h"

namespace TagEditing {

namespace {
QString trimmed(const QString &text, const auto &isTrimmed)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text.at(start)))
        ++start;
    while (end > start && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}
} // namespace

QString normalized(const QString &draft)
{
    // Only what a user types around a word; the "#" goes after, so "# word" keeps its space.
    const QString spaced = trimmed(draft, [](QChar c) { return c == u' ' || c == u'\t'; });
    // " ##Qt# " is "##Qt#" by now and comes out as "qt"; a draft of "#" signs alone comes out
    // empty.
    return trimmed(spaced, [](QChar c) { return c == u'#'; }).toLower();
}

QStringList committed(const QStringList &tags, const QString &draft)
{
    const QString tag = normalized(draft);
    if (tag.isEmpty() || tags.contains(tag))
        return tags;
    return tags + QStringList{tag};
}

std::optional<QStringList> backspaced(const QStringList &tags, const QString &draft)
{
    if (!draft.isEmpty() || tags.isEmpty())
        return std::nullopt;
    QStringList result = tags;
    result.removeLast();
    return result;
}

QStringList removed(const QStringList &tags, const QString &tag)
{
    QStringList result = tags;
    result.removeAll(tag);
    return result;
}

} // namespace TagEditing
