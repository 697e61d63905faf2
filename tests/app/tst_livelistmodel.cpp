#include <QtTest>

#include "common/LiveListModel.h"
#include "Idea.h"
#include "TempStore.h"
#include "WatchedDomain.h"

#include <QAbstractItemModelTester>

#include <functional>

namespace {
// The smallest live list: watched domains whose name starts with `prefix`, by name, with their
// stage as a derived value.
class WatchedNames : public LiveListModel
{
public:
    struct Row
    {
        qint64 id = 0;
        QString domain;
        QString stage;
        friend bool operator==(const Row &, const Row &) = default;
    };

    int reloads = 0;

    explicit WatchedNames(ModelContext *context)
        : LiveListModel(context, ModelEntity::WatchedDomain)
    {
        refresh();
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        if (role == Qt::DisplayRole)
            return m_rows.at(index.row()).domain;
        return role == Qt::UserRole ? m_rows.at(index.row()).stage : QVariant();
    }

    void setPrefix(const QString &prefix)
    {
        m_prefix = prefix;
        parametersChanged();
    }

    // Only the domains `keep` accepts, when set.
    void setKeep(std::function<bool(const QString &)> keep)
    {
        m_keep = std::move(keep);
        parametersChanged();
    }

    void setDescending(bool descending)
    {
        m_descending = descending;
        parametersChanged();
    }

    QStringList domains() const
    {
        QStringList all;
        for (const Row &row : m_rows)
            all.append(row.domain);
        return all;
    }

protected:
    void reload() override
    {
        ++reloads;
        FetchDescriptor byName;
        byName.sortBy = {SortDescriptor{"domain", m_descending ? Qt::DescendingOrder : Qt::AscendingOrder}};
        QList<Row> next;
        for (WatchedDomain *item : context()->fetch<WatchedDomain>(byName)) {
            if (item->domain().startsWith(m_prefix) && (!m_keep || m_keep(item->domain())))
                next.append(Row{item->id(), item->domain(), item->stageRaw()});
        }
        applyRows(m_rows, next, [](const Row &a, const Row &b) { return a.id == b.id; });
    }

private:
    QString m_prefix;
    std::function<bool(const QString &)> m_keep;
    bool m_descending = false;
    QList<Row> m_rows;
};
} // namespace

// The live list base: fetches again on a saved change of its classes or a parameter change,
// and turns the old rows into the new ones with the narrowest row signals.
class TestLiveListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsFollowTheStore()
    {
        TempStore store;
        QVERIFY(store.isValid());
        ModelContext &context = store.context();
        for (const char *domain : {"b.com", "d.com"})
            context.insert(new WatchedDomain(domain));
        QVERIFY(context.save());

        WatchedNames model(&context);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy empty(&model, &LiveListModel::emptyChanged);
        QCOMPARE(model.domains(), (QStringList{"b.com", "d.com"}));

        // An insertion in the middle: one row inserted there.
        auto *c = context.insert(new WatchedDomain("c.com"));
        QVERIFY(context.save());
        QCOMPARE(model.domains(), (QStringList{"b.com", "c.com", "d.com"}));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 1);
        QCOMPARE(inserted.first().at(2).toInt(), 1);

        // A field of one row: that row changes in place.
        c->setStageRaw("released");
        QVERIFY(context.save());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(model.index(1).data(Qt::UserRole).toString(), QStringLiteral("released"));

        // A removal at the front.
        context.remove(context.fetch<WatchedDomain>().value(0));
        QVERIFY(context.save());
        QCOMPARE(model.domains(), (QStringList{"c.com", "d.com"}));
        QCOMPARE(removed.size(), 1);

        // A saved change of another class fetches nothing.
        const int reloads = model.reloads;
        context.insert(new Idea("x.com", {}, {}));
        QVERIFY(context.save());
        QCOMPARE(model.reloads, reloads);

        // A parameter change fetches at once; an empty result flips `empty`.
        model.setPrefix("zzz");
        QVERIFY(model.isEmpty());
        QCOMPARE(empty.size(), 1);
        // From no rows: the whole new list arrives in one insertion.
        inserted.clear();
        model.setPrefix({});
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.domains(), (QStringList{"c.com", "d.com"}));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        QCOMPARE(inserted.first().at(2).toInt(), 1);
        QCOMPARE(empty.size(), 2);
        QCOMPARE(reset.size(), 0);
    }

    // A change of most rows (a new order, a filter, a search text) rebinds the rows in place and
    // inserts or removes only the difference in length at the end of the changed stretch, so a
    // view keeps its delegates; one row that moves is one move.
    void wholeChangesRebindRowsInPlace()
    {
        TempStore store;
        QVERIFY(store.isValid());
        ModelContext &context = store.context();
        for (const char *domain : {"a.com", "b.com", "c.com", "d.com", "e.com", "f.com"})
            context.insert(new WatchedDomain(domain));
        QVERIFY(context.save());

        WatchedNames model(&context);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        const auto clearSpies = [&] {
            for (QSignalSpy *spy : {&inserted, &removed, &moved, &changed, &reset, &layout})
                spy->clear();
        };
        const auto range = [](const QSignalSpy &spy, int at = 0) {
            const QList<QVariant> &signal = spy.at(at);
            if (signal.at(0).canConvert<QModelIndex>() && signal.at(0).toModelIndex().isValid())
                return std::pair(signal.at(0).toModelIndex().row(), signal.at(1).toModelIndex().row());
            return std::pair(signal.at(1).toInt(), signal.at(2).toInt());
        };

        // A new order: every row rebound, in one run.
        model.setDescending(true);
        QCOMPARE(model.domains(), (QStringList{"f.com", "e.com", "d.com", "c.com", "b.com", "a.com"}));
        QCOMPARE(inserted.size() + removed.size() + moved.size() + reset.size() + layout.size(), 0);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(range(changed), std::pair(0, 5));
        model.setDescending(false);
        clearSpies();

        // Narrower: the first two rows rebound, the three rows after them removed; the kept last
        // row untouched.
        model.setKeep([](const QString &domain) { return QStringLiteral("bdf").contains(domain.front()); });
        QCOMPARE(model.domains(), (QStringList{"b.com", "d.com", "f.com"}));
        QCOMPARE(removed.size(), 1);
        QCOMPARE(range(removed), std::pair(2, 4));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(range(changed), std::pair(0, 1));
        QCOMPARE(inserted.size() + moved.size() + reset.size(), 0);
        QCOMPARE(model.index(0).data().toString(), QStringLiteral("b.com"));
        clearSpies();

        // Wider again: the reverse.
        model.setKeep({});
        QCOMPARE(model.domains(), (QStringList{"a.com", "b.com", "c.com", "d.com", "e.com", "f.com"}));
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(range(inserted), std::pair(2, 4));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(range(changed), std::pair(0, 1));
        QCOMPARE(removed.size() + moved.size() + reset.size(), 0);
        clearSpies();

        // One row re-sorted by a save, to either end of the rows between: one move each, and that
        // row's new values.
        WatchedDomain *b = context.fetch<WatchedDomain>().value(1);
        QCOMPARE(b->domain(), QStringLiteral("b.com"));
        b->setDomain(QStringLiteral("e2.com"));
        QVERIFY(context.save());
        QCOMPARE(model.domains(), (QStringList{"a.com", "c.com", "d.com", "e.com", "e2.com", "f.com"}));
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.first().at(1).toInt(), 1);
        QCOMPARE(moved.first().at(4).toInt(), 5);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(range(changed), std::pair(4, 4));
        b->setDomain(QStringLiteral("b.com"));
        QVERIFY(context.save());
        QCOMPARE(model.domains(), (QStringList{"a.com", "b.com", "c.com", "d.com", "e.com", "f.com"}));
        QCOMPARE(moved.size(), 2);
        QCOMPARE(moved.at(1).at(1).toInt(), 4);
        QCOMPARE(moved.at(1).at(4).toInt(), 1);
        QCOMPARE(inserted.size() + removed.size() + reset.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLiveListModel)
#include "tst_livelistmodel.moc"
