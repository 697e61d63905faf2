/*
 * Lists domain extensions for a picker, narrowed by a typed prefix and marked when selected.
 * load() asks a replaceable asynchronous source for the supported set, and finishLoad() stores the
 * answer. Both a new set and a new query go through rebuild(), which orders, filters and resets
 * the rows only if they differ. The no-match text is derived from the query, the loaded state and
 * the rows, so each change to these compares it before and after to decide whether to signal.
 */
#include "ExtensionPickerModel.h"

#include <algorithm>
#include <memory>

namespace {
ExtensionPickerModel::Source &defaultSource()
{
    static ExtensionPickerModel::Source source;
    return source;
}
} // namespace

// The default source is copied here, so a later setDefaultSource() reaches only models constructed
// after it.
ExtensionPickerModel::ExtensionPickerModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_source(defaultSource())
{
    // The supported set is still empty, so the popular list shows before the first load.
    m_visible = filtered(orderedExtensions(m_supported), m_query);
}

ExtensionPickerModel::~ExtensionPickerModel() = default;

void ExtensionPickerModel::setDefaultSource(Source source)
{
    defaultSource() = std::move(source);
}

void ExtensionPickerModel::setSource(Source source)
{
    m_source = std::move(source);
}

const QStringList &ExtensionPickerModel::popularExtensions()
{
    static const QStringList popular{
        QStringLiteral("com"),    QStringLiteral("net"),    QStringLiteral("org"),   QStringLiteral("co"),
        QStringLiteral("io"),     QStringLiteral("ai"),     QStringLiteral("app"),   QStringLiteral("dev"),
        QStringLiteral("xyz"),    QStringLiteral("me"),     QStringLiteral("so"),    QStringLiteral("tech"),
        QStringLiteral("studio"), QStringLiteral("design"), QStringLiteral("shop"),  QStringLiteral("store"),
        QStringLiteral("online"), QStringLiteral("site"),   QStringLiteral("cloud"), QStringLiteral("agency"),
        QStringLiteral("blog"),   QStringLiteral("info"),   QStringLiteral("biz"),   QStringLiteral("pro"),
        QStringLiteral("us"),     QStringLiteral("uk"),     QStringLiteral("ca"),    QStringLiteral("de"),
        QStringLiteral("eu"),     QStringLiteral("fr"),     QStringLiteral("nl"),    QStringLiteral("au"),
        QStringLiteral("in"),
    };
    return popular;
}

QStringList ExtensionPickerModel::orderedExtensions(const QSet<QString> &supported)
{
    QStringList popular;
    for (const QString &extension : popularExtensions()) {
        // An empty set counts as "nothing known" and lets every popular extension through, rather
        // than emptying the list.
        if (supported.isEmpty() || supported.contains(extension))
            popular.append(extension);
    }
    QStringList others;
    for (const QString &extension : supported) {
        // Supported {zip, com, art} gives com, art, zip: popular ones keep their fixed order, the
        // rest follow sorted, since a QSet iterates in no set order.
        if (!popular.contains(extension))
            others.append(extension);
    }
    // Code-point order, not the locale's collation.
    std::sort(others.begin(), others.end());
    return popular + others;
}

QStringList ExtensionPickerModel::filtered(const QStringList &extensions, const QString &query)
{
    const QString lowered = query.toLower();
    qsizetype start = 0;
    qsizetype end = lowered.size();
    // Spaces and dots go from both ends only, so " .CO" becomes "co" and matches "com" and "co",
    // while a dot inside the query stays.
    const auto trimmed = [](QChar c) { return c.isSpace() || c == u'.'; };
    while (start < end && trimmed(lowered.at(start)))
        ++start;
    while (end > start && trimmed(lowered.at(end - 1)))
        --end;
    const QString prefix = lowered.mid(start, end - start);
    if (prefix.isEmpty())
        return extensions;
    QStringList result;
    for (const QString &extension : extensions) {
        if (extension.startsWith(prefix, Qt::CaseSensitive))
            result.append(extension);
    }
    return result;
}

void ExtensionPickerModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    // Taken before m_query changes, because the text quotes the query: going from one unmatched
    // query to another changes it even though the rows stay empty.
    const QString before = noMatchText();
    m_query = query;
    emit queryChanged();
    rebuild();
    if (noMatchText() != before)
        emit noMatchTextChanged();
}

void ExtensionPickerModel::setSelected(const QStringList &selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    emit selectedChanged();
    // Selection affects neither rows nor order, so one role is refreshed instead of resetting the
    // model. An empty list has no valid first and last index to report.
    if (!m_visible.isEmpty())
        emit dataChanged(index(0), index(int(m_visible.size()) - 1), {SelectedRole});
}

QString ExtensionPickerModel::noMatchText() const
{
    // Until an answer is in, a missing extension may still arrive, so no text is given.
    if (!m_loaded || !m_visible.isEmpty())
        return {};
    return QStringLiteral("No extension matches “") + m_query + QStringLiteral("”");
}

void ExtensionPickerModel::load()
{
    // Each load takes a new number. If a second load starts before the first answers, the first
    // finds m_generation one higher than its own and its result is dropped.
    const int mine = ++m_generation;
    if (m_loaded) {
        const QString before = noMatchText();
        // Only the flag is cleared; m_supported and the rows stay, so the old list remains visible
        // during a reload.
        m_loaded = false;
        emit loadedChanged();
        if (noMatchText() != before)
            emit noMatchTextChanged();
    }
    if (!m_source) {
        // Without a source the load completes at once with an empty set, which shows the popular
        // list.
        finishLoad({});
        return;
    }
    // The answer is handed to the model only while it lives: the model keeps no coroutine frame
    // of its own waiting for a source that may answer late, or after the model has gone. The
    // source is a copy kept until it answers: a coroutine lambda reads its captures from the
    // function object it was called on, which the model may replace or take with it meanwhile.
    const auto source = std::make_shared<const Source>(m_source);
    QCoro::connect((*source)(), this, [this, mine, source](QSet<QString> supported) {
        // A newer load owns the answer.
        if (m_generation == mine)
            finishLoad(std::move(supported));
    });
}

void ExtensionPickerModel::finishLoad(QSet<QString> supported)
{
    const QString before = noMatchText();
    m_supported = std::move(supported);
    m_loaded = true;
    // Rows are rebuilt before loadedChanged, so a listener reacting to it already reads the new
    // list.
    rebuild();
    emit loadedChanged();
    if (noMatchText() != before)
        emit noMatchTextChanged();
}

void ExtensionPickerModel::rebuild()
{
    const QStringList visible = filtered(orderedExtensions(m_supported), m_query);
    if (visible == m_visible)
        return;
    // Compared before m_visible is replaced; the signal waits until after endResetModel(), when
    // rowCount() gives the new value.
    const bool countChanges = visible.size() != m_visible.size();
    beginResetModel();
    m_visible = visible;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int ExtensionPickerModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_visible.size());
}

QVariant ExtensionPickerModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid, foreign and out-of-range indexes, which keeps at() below within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const QString &extension = m_visible.at(index.row());
    switch (role) {
    case ExtensionRole:
    case Qt::DisplayRole:
        return extension;
    case SelectedRole:
        return m_selected.contains(extension);
    }
    return {};
}

QHash<int, QByteArray> ExtensionPickerModel::roleNames() const
{
    return {{ExtensionRole, "extension"}, {SelectedRole, "selected"}};
}
