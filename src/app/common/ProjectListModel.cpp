/*
 * Shows stored projects as list rows that hold copies of their values. reload() fetches the
 * projects sorted by one stored field, builds a Row for each and hands the list to applyRows().
 * data() answers the project and name roles from those rows and passes other roles to ownData(),
 * which a subclass overrides together with ownRoleNames().
 */
#include "common/ProjectListModel.h"

#include "FetchDescriptor.h"

ProjectListModel::ProjectListModel(ModelContext *context, ModelEntities entities, const QByteArray &order,
                                   QObject *parent)
    : LiveListModel(context, entities, parent)
    , m_order(order)
{
}

int ProjectListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ProjectListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case ProjectRole:
        return QVariant::fromValue(row.project.data());
    case Qt::DisplayRole:
    case NameRole:
        return row.name;
    default:
        return ownData(row, role);
    }
}

QHash<int, QByteArray> ProjectListModel::roleNames() const
{
    QHash<int, QByteArray> names = ownRoleNames();
    // Inserted after the subclass's names, so these two win if a role number is used twice.
    names.insert(ProjectRole, "project");
    names.insert(NameRole, "name");
    return names;
}

QVariant ProjectListModel::ownData(const Row &, int) const
{
    return {};
}

QHash<int, QByteArray> ProjectListModel::ownRoleNames() const
{
    return {};
}

Project *ProjectListModel::projectAt(int row) const
{
    // Also null when the row is there but its project object has been destroyed.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).project.data() : nullptr;
}

void ProjectListModel::reload()
{
    FetchDescriptor ordered;
    ordered.sortBy = {SortDescriptor{m_order, Qt::AscendingOrder}};
    QList<Row> next;
    // Without a context the new list is empty.
    const QList<Project *> projects = context() ? context()->fetch<Project>(ordered) : QList<Project *>();
    for (Project *project : projects) {
        next.append(Row{project, project->id(), project->name(), project->activeIdeaCount(), project->colorIndex(),
                        project->colorHexValue()});
    }
    // Rows are matched by id alone, so a renamed project is still the same row, with different
    // content.
    applyRows(m_rows, std::move(next), [](const Row &a, const Row &b) { return a.id == b.id; });
}


void ProjectListModel::allRowsChanged(int role)
{
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {role});
}
