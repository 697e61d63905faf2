#include <QtTest>

#include "DueItems.h"
#include "MonitorFixture.h"
#include "Wait.h"

#include <climits>

// Finding the due items through the store's indexes gives exactly the items the due rules pick
// when every item is judged, for a grid of last checks, estimates, stages, intervals and zones;
// and a sweep still checks an item that falls due while the sweep runs.
class TestDueFinding : public QObject
{
    Q_OBJECT

private:
    // Every item of a kind judged by the rule: what a sweep used to check.
    template<typename T, typename Rule>
    static QSet<qint64> judgedOneByOne(ModelContext &context, Rule &&isDue)
    {
        QSet<qint64> ids;
        for (const T *item : context.fetch<T>())
            if (isDue(item))
                ids.insert(item->id());
        return ids;
    }

    static QSet<qint64> asSet(const QList<qint64> &ids)
    {
        const QSet<qint64> set(ids.cbegin(), ids.cend());
        if (set.size() != ids.size())
            qWarning("an id was given twice");
        return set.size() == ids.size() ? set : QSet<qint64>{};
    }

private slots:
    void indexedFindingMatchesTheRules_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("hours");
        const QDateTime afternoon(QDate(2026, 3, 7), QTime(15, 0), Qt::UTC);
        const QDateTime nearMidnight(QDate(2026, 3, 7), QTime(23, 50), Qt::UTC);
        for (const char *zone : {"UTC", "Pacific/Auckland", "America/Los_Angeles"}) {
            for (int hours : {0, 1, 6, 48, INT_MAX}) {
                QTest::addRow("%s, %d h, afternoon", zone, hours) << QString::fromLatin1(zone) << afternoon << hours;
                QTest::addRow("%s, %d h, near midnight", zone, hours) << QString::fromLatin1(zone) << nearMidnight << hours;
            }
        }
        // Across the change to summer time in Los Angeles.
        QTest::addRow("America/Los_Angeles, 6 h, summer time")
            << QStringLiteral("America/Los_Angeles") << QDateTime(QDate(2026, 3, 7), QTime(9, 30), Qt::UTC) << 6;
    }

    void indexedFindingMatchesTheRules()
    {
        QFETCH(QString, zone);
        QFETCH(QDateTime, now);
        QFETCH(int, hours);
        MonitorFixture f(now);
        FixedClock zoned(now, QTimeZone(zone.toLatin1()));
        f.set(SettingsKey::checkIntervalHours, hours);
        ModelContext &context = f.context();

        // Last checks from never to just now, on both sides of every wait.
        QList<std::optional<qint64>> agoMinutes{std::nullopt};
        for (qint64 minutes : {0, 1, 59, 61, 5 * 60, 7 * 60, 23 * 60, 25 * 60, 47 * 60, 49 * 60, 400 * 24 * 60})
            agoMinutes.append(minutes);
        agoMinutes.append(-30); // a clock that went back: checked "in the future"
        const QList<std::optional<qint64>> estimateHours{std::nullopt, -100, -1, 1, 20, 30, 47, 49, 60, 71, 73, 90, 200};
        const QStringList stages{QStringLiteral("pendingDelete"), QStringLiteral("released"),
                                 QStringLiteral("redemption")};
        int n = 0;
        for (const std::optional<qint64> &ago : agoMinutes) {
            const QDateTime checked = ago ? now.addSecs(-*ago * 60) : QDateTime();
            for (const std::optional<qint64> &estimate : estimateHours) {
                for (const QString &stage : stages) {
                    auto *item = context.insert(new WatchedDomain(QStringLiteral("w%1.com").arg(n++)));
                    item->setLastCheckedAt(checked);
                    item->setStageRaw(stage);
                    if (estimate)
                        item->setEstimatedAvailableAt(now.addSecs(*estimate * 3600));
                }
            }
            auto *owned = context.insert(new OwnedDomain(QStringLiteral("o%1.com").arg(n++)));
            owned->setLastCheckedAt(checked);
            for (bool archived : {false, true}) {
                auto *idea = context.insert(new Idea(QStringLiteral("idea%1").arg(n++), QString(), {}));
                idea->setLastCheckedAt(checked);
                idea->setIsArchived(archived);
            }
        }
        QVERIFY(context.save());

        const qint64 interval = DueItems::intervalSeconds();
        const QSet<qint64> watched = judgedOneByOne<WatchedDomain>(
            context, [&](const WatchedDomain *item) { return DueItems::isWatchedDue(item, interval, now); });
        const QSet<qint64> owned = judgedOneByOne<OwnedDomain>(
            context, [&](const OwnedDomain *item) { return DueItems::isOwnedDue(item, interval, now); });
        const QSet<qint64> ideas = judgedOneByOne<Idea>(
            context, [&](const Idea *idea) { return DueItems::isIdeaDue(idea, interval, now); });
        // The grid is not trivial: some due, some not, of every kind.
        QVERIFY(!watched.isEmpty() && watched.size() < context.fetchCount<WatchedDomain>());
        QVERIFY(!owned.isEmpty() && owned.size() < context.fetchCount<OwnedDomain>());
        QVERIFY(!ideas.isEmpty() && ideas.size() < context.fetchCount<Idea>());

        QCOMPARE(asSet(DueItems::dueWatched(context, interval, now, DueItems::maxWatchedId(context))), watched);
        QCOMPARE(asSet(DueItems::dueOwned(context, interval, now, DueItems::maxOwnedId(context))), owned);
        QCOMPARE(asSet(DueItems::dueIdeas(context, interval, now, DueItems::maxIdeaId(context))), ideas);

        // Ids above the limit are left for the next pass.
        const qint64 limit = DueItems::maxWatchedId(context) / 2;
        QSet<qint64> below;
        for (qint64 id : watched)
            if (id <= limit)
                below.insert(id);
        QCOMPARE(asSet(DueItems::dueWatched(context, interval, now, limit)), below);
    }

    // Pending edits count: the finding saves them first, as every fetch does.
    void pendingEditsAreSeen()
    {
        MonitorFixture f;
        const QDateTime now = f.clock.now();
        WatchedDomain *item = f.addWatched(QStringLiteral("a.com"));
        const qint64 interval = DueItems::intervalSeconds();
        QCOMPARE(DueItems::dueWatched(f.context(), interval, now, item->id()), QList<qint64>{item->id()});
        item->setLastCheckedAt(now);
        QVERIFY(DueItems::dueWatched(f.context(), interval, now, item->id()).isEmpty());
        item->setLastCheckedAt(now.addDays(-1));
        QCOMPARE(DueItems::dueWatched(f.context(), interval, now, item->id()), QList<qint64>{item->id()});
    }

    // An item that falls due while an earlier check of the same pass runs is checked in that pass,
    // as when every item was judged at its turn.
    void itemFallingDueDuringThePassIsChecked()
    {
        MonitorFixture f;
        const QDateTime start = f.clock.now();
        f.set(SettingsKey::checkIntervalHours, 6);
        WatchedDomain *due = f.addWatched(QStringLiteral("due.com"));
        due->setLastCheckedAt(start.addSecs(-7 * 3600));
        WatchedDomain *soon = f.addWatched(QStringLiteral("soon.com"));
        soon->setLastCheckedAt(start.addSecs(-6 * 3600 + 60));
        OwnedDomain *owned = f.addOwned(QStringLiteral("owned.com"));
        owned->setLastCheckedAt(start.addSecs(-6 * 3600 + 120));
        QVERIFY(f.context().save());

        f.services->hold(QStringLiteral("due.com"));
        QCoro::Task<> running = f.monitor->sweep(false);
        QVERIFY(Wait::until([&] { return f.services->pendingRequests() > 0; }));
        f.clock.advance(5 * 60);
        f.services->release(QStringLiteral("due.com"));
        QVERIFY(f.run(std::move(running)));

        QCOMPARE(f.services->requestLog,
                 (QStringList{QStringLiteral("due.com"), QStringLiteral("soon.com"), QStringLiteral("owned.com")}));
    }

    // A sweep with nothing due checks nothing and still ends with its time.
    void nothingDue()
    {
        MonitorFixture f;
        WatchedDomain *item = f.addWatched(QStringLiteral("a.com"));
        item->setLastCheckedAt(f.clock.now());
        Idea *idea = f.addIdea(QStringLiteral("idea"), QStringList{QStringLiteral("com")});
        idea->setLastCheckedAt(f.clock.now());
        QVERIFY(f.context().save());
        QVERIFY(f.run(f.monitor->sweep(false)));
        QVERIFY(f.services->requestLog.isEmpty());
        QCOMPARE(f.monitor->lastSweep(), f.clock.now());
    }
};

QTEST_GUILESS_MAIN(TestDueFinding)
#include "tst_duefinding.moc"
