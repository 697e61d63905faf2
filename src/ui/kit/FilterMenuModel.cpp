/*
 * Turns the owner's current choices into a flat list of menu rows and runs the action behind a
 * chosen row. refresh() pulls the choices from the source, entriesFor() builds the rows and
 * setEntries() swaps them in under a model reset. choose() only calls the row's action; check
 * marks change when the rows are next set.
 */
#include "FilterMenuModel.h"

namespace {

FilterMenuModel::Entry section(const QString &label)
{
    FilterMenuModel::Entry entry;
    entry.kind = FilterMenuModel::Section;
    entry.label = label;
    return entry;
}

FilterMenuModel::Entry separator()
{
    FilterMenuModel::Entry entry;
    entry.kind = FilterMenuModel::Separator;
    return entry;
}

FilterMenuModel::Entry option(const QString &label, const QVariant &value, bool checked, const QString &name,
                              std::function<void()> action)
{
    // The kind keeps its default, Option; the Reset row overrides it afterwards.
    FilterMenuModel::Entry entry;
    entry.label = label;
    entry.value = value;
    entry.checked = checked;
    entry.name = name;
    entry.action = std::move(action);
    return entry;
}

} // namespace

QList<FilterMenuModel::Entry> FilterMenuModel::entriesFor(const Choices &choices)
{
    QList<Entry> entries;
    entries.append(section(QStringLiteral("Show")));
    for (int i = 0; i < choices.filterLabels.size(); ++i) {
        // Each action holds copies of the setter and the index, so the row stays usable after
        // `choices` is gone. An empty setter makes the row do nothing. With `filter` 1, the second
        // row is checked and named "filterOption-1".
        entries.append(option(choices.filterLabels.at(i), i, choices.filter == i, QStringLiteral("filterOption-%1").arg(i),
                              [set = choices.setFilter, i] { if (set) set(i); }));
    }
    if (!choices.tags.isEmpty()) {
        entries.append(separator());
        entries.append(section(QStringLiteral("Tag")));
        // A QVariant holding nullptr reaches QML as null, whereas an empty QVariant would arrive
        // as undefined.
        entries.append(option(QStringLiteral("All Tags"), QVariant::fromValue(nullptr), !choices.tag.has_value(),
                              QStringLiteral("tagOption-all"), [set = choices.setTag] { if (set) set(std::nullopt); }));
        for (int t = 0; t < choices.tags.size(); ++t) {
            const QString tag = choices.tags.at(t);
            // An unset `tag` equals no string, so only "All Tags" is checked then. If the chosen
            // tag is missing from `tags`, no row of this section is checked, "All Tags" included.
            entries.append(option(tag, tag, choices.tag == tag, QStringLiteral("tagOption-%1").arg(t),
                                  [set = choices.setTag, tag] { if (set) set(tag); }));
        }
    }
    entries.append(separator());
    entries.append(section(QStringLiteral("Sort By")));
    for (int s = 0; s < choices.sortLabels.size(); ++s) {
        entries.append(option(choices.sortLabels.at(s), s, choices.sort == s, QStringLiteral("sortOption-%1").arg(s),
                              [set = choices.setSort, s] { if (set) set(s); }));
    }
    if (choices.filtersActive) {
        entries.append(separator());
        Entry reset = option(QStringLiteral("Reset"), {}, false, QStringLiteral("resetFilterItem"),
                             [reset = choices.resetFilters] { if (reset) reset(); });
        // Made a Command so that it is not taken for a choice with a check mark, while choose()
        // still runs it.
        reset.kind = Command;
        entries.append(reset);
    }
    return entries;
}

FilterMenuModel::FilterMenuModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

FilterMenuModel::FilterMenuModel(std::function<Choices()> source, QObject *parent)
    : QAbstractListModel(parent)
    , m_source(std::move(source))
{
}

int FilterMenuModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant FilterMenuModel::data(const QModelIndex &index, int role) const
{
    // Rejects invalid, foreign and out-of-range indexes before at(), which requires a row within
    // the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case KindRole:
        return entry.kind;
    case Qt::DisplayRole:
    case LabelRole:
        return entry.label;
    case ValueRole:
        return entry.value;
    case CheckedRole:
        return entry.checked;
    case NameRole:
        return entry.name;
    default:
        return {};
    }
}

QHash<int, QByteArray> FilterMenuModel::roleNames() const
{
    // The base class's names are not merged in, so delegates read `label`; "display" is not
    // offered by name.
    return {
        {KindRole, "kind"},
        {LabelRole, "label"},
        {ValueRole, "value"},
        {CheckedRole, "checked"},
        {NameRole, "name"},
    };
}

void FilterMenuModel::setEntries(const QList<Entry> &entries)
{
    // Compared before the rows are replaced, but signalled after the reset, so that handlers of
    // countChanged() already read the new count.
    const bool countMoves = entries.size() != m_entries.size();
    beginResetModel();
    m_entries = entries;
    endResetModel();
    if (countMoves)
        emit countChanged();
}

void FilterMenuModel::refresh()
{
    // Without a source, rows given through setEntries() stay as they are.
    if (m_source)
        setEntries(entriesFor(m_source()));
}

void FilterMenuModel::choose(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    // A copy: the action may change the owner's choices, and a refresh from there would drop the
    // entry while it runs.
    const std::function<void()> action = m_entries.at(row).action;
    const Kind kind = m_entries.at(row).kind;
    // The kind is tested as well as the action, since setEntries() accepts any entry: a section or
    // separator stays inert even if it carries an action.
    if ((kind == Option || kind == Command) && action)
        action();
}
