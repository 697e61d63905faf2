#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// A flat list shown as rows of `columns` cards, for a ListView that lays out each row itself.
// Qt 6.4's GridView makes every card anew as it scrolls into view (only ListView reuses its
// delegates), so a grid of rich cards scrolls as rows of a list instead.
//
// Row r holds the source's rows r * columns to r * columns + columns - 1 (the last row fewer).
// Its `cards` role is a list with one map per card: every role of the source by its name, and
// `index`, the card's row in the source. A change in the source keeps the rows that stay and
// rewrites only those from the first card it touches; rows are added or removed at the end.
class CardRowsModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel *source READ source WRITE setSource NOTIFY sourceChanged)
    // At least one.
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)

public:
    enum Roles { CardsRole = Qt::UserRole + 1, FirstIndexRole };

    explicit CardRowsModel(QObject *parent = nullptr);

    QAbstractItemModel *source() const { return m_source; }
    void setSource(QAbstractItemModel *source);
    int columns() const { return m_columns; }
    void setColumns(int columns);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row that shows the source's row `index`.
    Q_INVOKABLE int rowOf(int index) const { return index / m_columns; }

signals:
    void sourceChanged();
    void columnsChanged();

private:
    int rowsFor(int items) const { return (items + m_columns - 1) / m_columns; }
    int sourceCount() const;
    // The source changed from its row `firstTouched` on: rewrite the rows from there, then add
    // or remove rows at the end.
    void follow(int firstTouched);

    QPointer<QAbstractItemModel> m_source;
    QList<QMetaObject::Connection> m_connections;
    QHash<int, QByteArray> m_sourceRoles;
    int m_columns = 1;
    int m_rows = 0;
};
