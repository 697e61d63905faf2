#include <QtTest>

#include "common/CardRowsModel.h"

#include <QAbstractItemModelTester>
#include <QStringListModel>

// The rows of cards follow a flat list: which cards each row holds, and which rows a change
// rewrites, adds or removes (a view keeps the delegates of the rows that stay).
class TestCardRowsModel : public QObject
{
    Q_OBJECT

    static QStringList names(int count)
    {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list.append(QStringLiteral("d%1").arg(i));
        return list;
    }

    // The domains and source rows of row `row`'s cards.
    static QStringList cardsOf(const CardRowsModel &rows, int row)
    {
        QStringList out;
        const QVariantList cards = rows.data(rows.index(row), CardRowsModel::CardsRole).toList();
        for (const QVariant &card : cards) {
            const QVariantMap map = card.toMap();
            out.append(map.value(QStringLiteral("display")).toString() + u'@' + map.value(QStringLiteral("index")).toString());
        }
        return out;
    }

    // The rows a dataChanged spy saw rewritten, in order.
    static QList<int> rewritten(const QSignalSpy &spy)
    {
        QList<int> out;
        for (const QList<QVariant> &args : spy) {
            for (int row = args.at(0).toModelIndex().row(); row <= args.at(1).toModelIndex().row(); ++row)
                out.append(row);
        }
        return out;
    }

private slots:
    void rowsHoldTheirCards()
    {
        QStringListModel source(names(7));
        CardRowsModel rows;
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        rows.setColumns(3);
        rows.setSource(&source);
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(cardsOf(rows, 0), (QStringList{"d0@0", "d1@1", "d2@2"}));
        QCOMPARE(cardsOf(rows, 2), QStringList{"d6@6"});
        QCOMPARE(rows.data(rows.index(2), CardRowsModel::FirstIndexRole).toInt(), 6);
        QCOMPARE(rows.rowOf(5), 1);

        rows.setColumns(0); // at least one
        QCOMPARE(rows.columns(), 1);
        QCOMPARE(rows.rowCount(), 7);

        source.setStringList({});
        QCOMPARE(rows.rowCount(), 0);
        rows.setSource(nullptr);
        QCOMPARE(rows.rowCount(), 0);

        // A source destroyed under the rows takes its rows with it.
        auto *gone = new QStringListModel(names(4));
        rows.setSource(gone);
        QCOMPARE(rows.rowCount(), 4);
        delete gone;
        QCOMPARE(rows.rowCount(), 0);
        QCOMPARE(rows.source(), nullptr);
    }

    // Which rows each change rewrites, adds and removes; never a reset, so the view keeps its
    // rows' delegates.
    void changesTouchOnlyTheRowsTheyReach()
    {
        QStringListModel source(names(7));
        CardRowsModel rows;
        rows.setColumns(3);
        rows.setSource(&source);
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);

        // One card's values: its row alone.
        source.setData(source.index(4), QStringLiteral("x4"));
        QCOMPARE(rewritten(changed), QList<int>{1});
        QCOMPARE(cardsOf(rows, 1), (QStringList{"d3@3", "x4@4", "d5@5"}));
        changed.clear();

        // A card inserted in the second row shifts the cards after it; the last row fills up.
        source.insertRows(5, 1);
        source.setData(source.index(5), QStringLiteral("n"));
        QCOMPARE(rewritten(changed).first(), 1);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(cardsOf(rows, 1), (QStringList{"d3@3", "x4@4", "n@5"}));
        QCOMPARE(cardsOf(rows, 2), (QStringList{"d5@6", "d6@7"}));
        changed.clear();

        // Two more cards need a fourth row, added at the end.
        source.insertRows(8, 2);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 3);
        QCOMPARE(rows.rowCount(), 4);

        // Removing from the front rewrites every row and drops the rows left over.
        changed.clear();
        source.removeRows(0, 7);
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 1);
        QCOMPARE(removed.first().at(2).toInt(), 3);
        QCOMPARE(rewritten(changed), QList<int>{0});
        QCOMPARE(cardsOf(rows, 0), (QStringList{"d6@0", "@1", "@2"}));

        // A source reset and a new width of row rewrite in place.
        changed.clear();
        source.setStringList(names(5));
        QCOMPARE(rows.rowCount(), 2);
        rows.setColumns(2);
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(cardsOf(rows, 2), QStringList{"d4@4"});
        QCOMPARE(reset.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestCardRowsModel)
#include "tst_cardrowsmodel.moc"
