#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The rules of the tag editor. Tags already in a list are never rewritten, whatever their form.
namespace TagEditing {

// A typed tag as it is added: spaces and tabs trimmed from both ends, then "#" from both ends,
// then lower-cased. So "# word" keeps the space that stood after the "#".
QString normalized(const QString &draft);

// The list after committing a draft: the normalised tag appended, unless it is empty or already
// listed (exact comparison).
QStringList committed(const QStringList &tags, const QString &draft);

// Backwards delete in the entry field: with an empty draft and some tags, the list without its
// last tag; otherwise nothing (the key is left to the field, or not handled at all).
std::optional<QStringList> backspaced(const QStringList &tags, const QString &draft);

// The list without every entry equal to `tag`.
QStringList removed(const QStringList &tags, const QString &tag);

} // namespace TagEditing
