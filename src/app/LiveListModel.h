#pragma once

#include "ModelContext.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The base of every list a screen shows from the store. A subclass says which model classes its
// rows come from and how to fetch them; the base fetches again when the context reports a
// saved change of one of those classes, or when a subclass's parameter changes
// (parametersChanged()), and never while a view paints: data() only reads the rows held.
//
// Rows are replaced by the narrowest change that turns the old list into the new one: rows
// with the same keys in the same place are updated in place (dataChanged for those that
// differ), and the differing stretch between the common head and tail is removed and inserted.
// So a view keeps its position and its delegates when one field of one row changes.
//
// `empty` is the page's empty state; `count` the number of rows.
//
// A subclass keeps its rows as plain values (with `==` over what the row shows), fetches them
// in reload() and hands them to applyRows() with a key test, calls refresh() at the end of its
// constructor, and calls parametersChanged() from each setter of a Q_PROPERTY it filters or
// sorts by:
//
//     void reload() override
//     {
//         QList<Row> next;
//         for (WatchedDomain *item : context()->fetch<WatchedDomain>(m_descriptor))
//             next.append(Row{item->id(), item->domain(), item->stageRaw()});
//         applyRows(m_rows, next, [](const Row &a, const Row &b) { return a.id == b.id; });
//     }
class LiveListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool empty READ isEmpty NOTIFY emptyChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    LiveListModel(ModelContext *context, ModelEntities entities, QObject *parent = nullptr);

    bool isEmpty() const { return count() == 0; }
    int count() const { return rowCount(); }
    ModelContext *context() const { return m_context; }

    // Fetches now. Subclasses call it from their constructor once they are ready.
    Q_INVOKABLE void refresh();

signals:
    void emptyChanged();
    void countChanged();

protected:
    // Fetches the rows and applies them (with applyRows); called by refresh().
    virtual void reload() = 0;
    // A change of a parameter the rows depend on.
    void parametersChanged() { refresh(); }
    // Called for every saved change of the watched model classes, before the rows are fetched;
    // a subclass that derives more than rows (counts, banners) updates it here.
    virtual void contextChanged(ModelEntities) {}

    // Replaces `rows` by `next` with the narrowest row signals. `sameKey` tells whether two rows
    // stand for the same item; `==` whether a kept row's shown values changed.
    template<typename Row, typename SameKey>
    void applyRows(QList<Row> &rows, QList<Row> next, SameKey sameKey);

private:
    void emitCountChanges(int before);

    QPointer<ModelContext> m_context;
    ModelEntities m_entities;
    bool m_reloading = false;
};

template<typename Row, typename SameKey>
void LiveListModel::applyRows(QList<Row> &rows, QList<Row> next, SameKey sameKey)
{
    const int before = int(rows.size());
    const int oldSize = int(rows.size());
    const int newSize = int(next.size());
    int head = 0;
    while (head < oldSize && head < newSize && sameKey(rows[head], next[head]))
        ++head;
    int tail = 0;
    while (tail < oldSize - head && tail < newSize - head
           && sameKey(rows[oldSize - 1 - tail], next[newSize - 1 - tail]))
        ++tail;

    // Kept rows: head and tail, updated in place.
    QList<int> changedRows;
    for (int i = 0; i < head; ++i) {
        if (!(rows[i] == next[i]))
            changedRows.append(i);
    }
    const int oldMiddleEnd = oldSize - tail;
    const int newMiddleEnd = newSize - tail;
    for (int i = 0; i < tail; ++i) {
        if (!(rows[oldMiddleEnd + i] == next[newMiddleEnd + i]))
            changedRows.append(newMiddleEnd + i);
    }

    if (oldMiddleEnd > head) {
        beginRemoveRows({}, head, oldMiddleEnd - 1);
        rows.remove(head, oldMiddleEnd - head);
        endRemoveRows();
    }
    // With no row kept (a first load) the new list is taken over whole instead of copied row by
    // row: over thousands of rows the copies were a good part of the load.
    const bool nothingKept = rows.isEmpty();
    if (newMiddleEnd > head) {
        beginInsertRows({}, head, newMiddleEnd - 1);
        if (nothingKept) {
            rows = std::move(next);
        } else {
            for (int i = head; i < newMiddleEnd; ++i)
                rows.insert(i, next[i]);
        }
        endInsertRows();
    }
    if (!nothingKept || newMiddleEnd <= head)
        rows = std::move(next);
    for (int row : std::as_const(changedRows))
        emit dataChanged(index(row), index(row));
    emitCountChanges(before);
}
