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
// differ). Between the common head and tail, a stretch that only gained or lost rows has them
// inserted or removed; one row taken from one end of it to the other is moved; any other
// stretch (a new order, filter or search text) is rebound in place, row for row, and only the
// difference in length is inserted or removed at its end. So a view keeps its position and its
// delegates when one field of one row changes, and keeps its delegates (rebinding the ones it
// shows) when the whole list changes.
//
// `empty` is the page's empty state; `count` the number of rows; `store` the store the rows come
// from, set by the model's creator (QML: `store: AppState.context`). Without a store the list is
// empty and fetches nothing; it fills once the store is set.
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
    Q_PROPERTY(ModelContext *store READ context WRITE setStore NOTIFY storeChanged)

public:
    // Without a context nothing is fetched until one is set.
    LiveListModel(ModelContext *context, ModelEntities entities, QObject *parent = nullptr);

    bool isEmpty() const { return count() == 0; }
    int count() const { return rowCount(); }
    ModelContext *context() const { return m_context; }
    // Follows another store (or none) and fetches from it; nothing read from the one before stays.
    void setStore(ModelContext *store);

    // Fetches now. Subclasses call it from their constructor once they are ready.
    Q_INVOKABLE void refresh();

signals:
    void emptyChanged();
    void countChanged();
    void storeChanged();

protected:
    // Fetches the rows and applies them (with applyRows); called by refresh().
    virtual void reload() = 0;
    // A change of a parameter the rows depend on.
    void parametersChanged() { refresh(); }
    // The store changes: drop everything read from the one before (caches, derived figures).
    // The rows follow: reload() runs next, over the new store or over none, when it gives none.
    virtual void forgetStore() {}
    // Called for every saved change of the watched model classes, before the rows are fetched;
    // a subclass that derives more than rows (counts, banners) updates it here.
    virtual void contextChanged(ModelEntities) {}

    // Replaces `rows` by `next` with the narrowest row signals. `sameKey` tells whether two rows
    // stand for the same item; `==` whether a kept row's shown values changed.
    template<typename Row, typename SameKey>
    void applyRows(QList<Row> &rows, QList<Row> next, SameKey sameKey);

private:
    void follow(ModelContext *context);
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
    const int oldMiddle = oldSize - head - tail;
    const int newMiddle = newSize - head - tail;

    // With no row kept (a first load) the new list is taken over whole instead of copied row by
    // row: over thousands of rows the copies were a good part of the load.
    if (oldSize == 0) {
        if (newSize > 0) {
            beginInsertRows({}, 0, newSize - 1);
            rows = std::move(next);
            endInsertRows();
        }
        emitCountChanges(before);
        return;
    }

    // One row that moved (a saved change that re-sorts it): the middle is the same rows, that
    // one taken from one end and put at the other.
    int movedFrom = -1;
    int movedTo = -1;
    if (oldMiddle == newMiddle && oldMiddle >= 2) {
        const auto shifted = [&](int oldFirst, int newFirst) {
            for (int i = 0; i < oldMiddle - 1; ++i) {
                if (!sameKey(rows[oldFirst + i], next[newFirst + i]))
                    return false;
            }
            return true;
        };
        const int last = head + oldMiddle - 1;
        if (sameKey(rows[head], next[last]) && shifted(head + 1, head)) {
            movedFrom = head;
            movedTo = last;
        } else if (sameKey(rows[last], next[head]) && shifted(head, head + 1)) {
            movedFrom = last;
            movedTo = head;
        }
    }

    // Any other change of the middle: its rows are rebound in place, one for one, and only the
    // difference in length is removed or inserted, at its end. A new order, filter or search
    // text changes nearly every row; removing and inserting them all would make the view destroy
    // every delegate it shows and build them again, which takes several frames over a long list.
    // Rebinding keeps the delegates and gives them their new rows' values.
    const int rebound = movedFrom >= 0 ? oldMiddle : std::min(oldMiddle, newMiddle);

    if (movedFrom >= 0) {
        beginMoveRows({}, movedFrom, movedFrom, {}, movedTo > movedFrom ? movedTo + 1 : movedTo);
        rows.move(movedFrom, movedTo);
        endMoveRows();
    } else if (oldMiddle > newMiddle) {
        beginRemoveRows({}, head + rebound, head + oldMiddle - 1);
        rows.remove(head + rebound, oldMiddle - newMiddle);
        endRemoveRows();
    } else if (newMiddle > oldMiddle) {
        beginInsertRows({}, head + rebound, head + newMiddle - 1);
        rows.insert(head + rebound, newMiddle - oldMiddle, next[head + rebound]);
        for (int i = head + rebound + 1; i < head + newMiddle; ++i)
            rows[i] = next[i];
        endInsertRows();
    }

    // Now in the new numbering, every row that shows other values: the kept rows whose values
    // changed and the rebound ones, reported as runs of neighbouring rows once all are in place.
    Q_ASSERT(rows.size() == next.size());
    QList<std::pair<int, int>> runs;
    for (int i = 0; i < newSize; ++i) {
        if (rows[i] == next[i])
            continue;
        if (!runs.isEmpty() && runs.last().second == i - 1)
            runs.last().second = i;
        else
            runs.append({i, i});
    }
    rows = std::move(next);
    for (const auto &[first, last] : std::as_const(runs))
        emit dataChanged(index(first), index(last));
    emitCountChanges(before);
}
