#pragma once

#include "common/LiveListModel.h"
#include "Project.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The store's collections as list rows in one stored order: what the sidebar's collection rows
// and the collections picker share. A row keeps what either shows of its collection, so that a
// change of any of it rebinds the row. A subclass numbers its own roles from FirstOwnRole on and
// answers them in ownData().
class ProjectListModel : public LiveListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum ProjectRoles {
        ProjectRole = Qt::UserRole + 1,
        NameRole,
        FirstOwnRole,
    };
    Q_ENUM(ProjectRoles)

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE Project *projectAt(int row) const;

protected:
    struct Row
    {
        QPointer<Project> project;
        qint64 id = 0;
        QString name;
        int activeIdeas = 0;
        qint64 colorIndex = 0;
        QVariant colorHex;

        friend bool operator==(const Row &a, const Row &b)
        {
            return a.id == b.id && a.name == b.name && a.activeIdeas == b.activeIdeas && a.colorIndex == b.colorIndex
                && a.colorHex == b.colorHex;
        }
    };

    // Rows sorted by the stored field `order`, ascending, fetched again on every saved change of
    // `entities`. The subclass calls refresh() once it is ready.
    ProjectListModel(ModelContext *context, ModelEntities entities, const QByteArray &order, QObject *parent);

    virtual QVariant ownData(const Row &row, int role) const;
    virtual QHash<int, QByteArray> ownRoleNames() const;

    void reload() override;
    // Tells the views that `role` changed for every row.
    void allRowsChanged(int role);

private:
    QByteArray m_order;
    QList<Row> m_rows;
};
