#include <QtTest>

#include "LiveListModel.h"
#include "Idea.h"
#include "TempStore.h"
#include "WatchedDomain.h"

#include <QAbstractItemModelTester>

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
        byName.sortBy = {SortDescriptor{"domain"}};
        QList<Row> next;
        for (WatchedDomain *item : context()->fetch<WatchedDomain>(byName)) {
            if (item->domain().startsWith(m_prefix))
                next.append(Row{item->id(), item->domain(), item->stageRaw()});
        }
        applyRows(m_rows, next, [](const Row &a, const Row &b) { return a.id == b.id; });
    }

private:
    QString m_prefix;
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
};

QTEST_GUILESS_MAIN(TestLiveListModel)
#include "tst_livelistmodel.moc"
