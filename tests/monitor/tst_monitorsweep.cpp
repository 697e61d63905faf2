#include <QtTest>

#include "MonitorFixture.h"
#include "Wait.h"

#include <climits>

using namespace std::chrono_literals;
using Estimate = MonitorServices::Estimate;

// The in-flight protocol shared by the three checks, the due rules of a sweep, and the loop.
class TestMonitorSweep : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MonitorFixture> f;

    QDateTime now() const { return f->clock.now(); }
    bool sweep(bool force) { return f->run(f->monitor->sweep(force)); }

    WatchedDomain *watchedCheckedAgo(const QString &domain, qint64 seconds)
    {
        WatchedDomain *item = f->addWatched(domain);
        item->setLastCheckedAt(now().addSecs(-seconds));
        f->context().save();
        return item;
    }

    OwnedDomain *ownedCheckedAgo(const QString &domain, qint64 seconds)
    {
        OwnedDomain *item = f->addOwned(domain);
        item->setLastCheckedAt(now().addSecs(-seconds));
        f->context().save();
        return item;
    }

    Idea *ideaCheckedAgo(const QString &name, qint64 seconds)
    {
        Idea *idea = f->addIdea(name, QStringList{QStringLiteral("com")});
        idea->setLastCheckedAt(now().addSecs(-seconds));
        f->context().save();
        return idea;
    }

private slots:
    void init() { f = std::make_unique<MonitorFixture>(); }
    void cleanup() { f.reset(); }

    // A sweep that finds many changes posts the first few alerts and then one summary, while every
    // alert still reaches the activity feed. Few alerts go out one by one, as do a single check's.
    void aBurstOfAlertsBecomesOneSummary_data()
    {
        QTest::addColumn<int>("expired");
        QTest::addColumn<QStringList>("postedTitles");
        QTest::newRow("none") << 0 << QStringList{};
        QTest::newRow("three") << 3 << QStringList{"d0.com has expired", "d1.com has expired", "d2.com has expired"};
        QTest::newRow("four") << 4
                              << QStringList{"d0.com has expired", "d1.com has expired", "d2.com has expired",
                                             "4 domains need attention"};
        QTest::newRow("many") << 1000
                              << QStringList{"d0.com has expired", "d1.com has expired", "d2.com has expired",
                                             "1,000 domains need attention"};
    }

    void aBurstOfAlertsBecomesOneSummary()
    {
        QFETCH(int, expired);
        QFETCH(QStringList, postedTitles);
        for (int i = 0; i < expired; ++i) {
            const QString domain = QStringLiteral("d%1.com").arg(i);
            OwnedDomain *item = f->addOwned(domain);
            item->setRenewalDate(now().addDays(-400));
            DomainLookup lookup = FakeMonitorServices::registered(domain);
            lookup.expiresAt = now().addDays(-400);
            f->services->setLookup(lookup);
        }
        f->context().save();
        QVERIFY(sweep(true));

        QStringList titles = f->notifier.titles();
        QCOMPARE(titles, postedTitles);
        if (expired > Monitor::sweepNotificationLimit) {
            const RecordingNotifier::Post &summary = f->notifier.posts.constLast();
            QCOMPARE(summary.domain, QString());
            QCOMPARE(summary.source, EventSource::system);
            QCOMPARE(summary.body, Monitor::summaryBody);
        }
        int renewals = 0;
        for (const DomainEvent *event : f->events())
            renewals += event->title().endsWith(QLatin1String(" has expired")) && event->isAlert() ? 1 : 0;
        QCOMPARE(renewals, expired);

        // A single check after the sweep posts at once again.
        f->notifier.posts.clear();
        OwnedDomain *late = f->addOwned(QStringLiteral("late.com"));
        DomainLookup lookup = FakeMonitorServices::registered(QStringLiteral("late.com"));
        lookup.expiresAt = now().addDays(-2);
        f->services->setLookup(lookup);
        f->context().save();
        QVERIFY(f->run(f->monitor->checkOwned(late)));
        QCOMPARE(f->notifier.titles(), QStringList{QStringLiteral("late.com has expired")});
    }

    void watchedAndOwnedOfOneNameExcludeEachOther_data()
    {
        QTest::addColumn<bool>("watchedFirst");
        QTest::newRow("watched running") << true;
        QTest::newRow("owned running") << false;
    }

    void watchedAndOwnedOfOneNameExcludeEachOther()
    {
        QFETCH(bool, watchedFirst);
        const QString domain = QStringLiteral("acme.com");
        WatchedDomain *watched = f->addWatched(domain);
        OwnedDomain *owned = f->addOwned(domain);
        QSignalSpy inFlightChanges(f->monitor.get(), &Monitor::inFlightChanged);
        f->services->hold(domain);

        QCoro::Task<> running = watchedFirst ? f->monitor->checkWatched(watched) : f->monitor->checkOwned(owned);
        QCOMPARE(f->monitor->inFlightList(), QStringList{domain});
        QCOMPARE(inFlightChanges.size(), 1);
        // The other one returns at once: no request, no write.
        QVERIFY(f->run(watchedFirst ? f->monitor->checkOwned(owned) : f->monitor->checkWatched(watched)));
        QCOMPARE(f->services->lookupCount(domain), 1);
        QCOMPARE(f->services->snapshotCount(domain) + f->services->quickSnapshotCount(domain), 1);
        QVERIFY(!(watchedFirst ? owned->lastCheckedAt() : watched->lastCheckedAt()).isValid());
        QCOMPARE(inFlightChanges.size(), 1);

        f->services->release(domain);
        QVERIFY(f->run(std::move(running)));
        QVERIFY(f->monitor->inFlight().isEmpty());
        QCOMPARE(inFlightChanges.size(), 2);

        // Once the first check ended, the other one runs in full.
        QVERIFY(f->run(watchedFirst ? f->monitor->checkOwned(owned) : f->monitor->checkWatched(watched)));
        QCOMPARE(f->services->lookupCount(domain), 2);
        QVERIFY(owned->lastCheckedAt().isValid());
        QVERIFY(watched->lastCheckedAt().isValid());
    }

    void differentDomainsRunTogether()
    {
        WatchedDomain *a = f->addWatched(QStringLiteral("a.com"));
        WatchedDomain *b = f->addWatched(QStringLiteral("b.com"));
        f->services->hold(QStringLiteral("a.com"));
        f->services->hold(QStringLiteral("b.com"));
        QCoro::Task<> first = f->monitor->checkWatched(a);
        QCoro::Task<> second = f->monitor->checkWatched(b);
        QCOMPARE(f->monitor->inFlightList(), (QStringList{QStringLiteral("a.com"), QStringLiteral("b.com")}));
        f->services->release(QStringLiteral("b.com"));
        QVERIFY(f->run(std::move(second)));
        QCOMPARE(f->monitor->inFlightList(), QStringList{QStringLiteral("a.com")});
        f->services->release(QStringLiteral("a.com"));
        QVERIFY(f->run(std::move(first)));
        QVERIFY(f->monitor->inFlight().isEmpty());
    }

    void dueRules_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<qint64>("domainAgo");
        QTest::addColumn<qint64>("ideaAgo");
        QTest::addColumn<bool>("domainDue");
        QTest::addColumn<bool>("ideaDue");
        const qint64 hour = 3600, day = 86400;
        QTest::newRow("0 hours, 59 min") << 0 << 59 * 60LL << day - 60 << false << false;
        QTest::newRow("0 hours, 61 min") << 0 << 61 * 60LL << day + 60 << true << true;
        QTest::newRow("negative hours") << -5 << 61 * 60LL << day - 60 << true << false;
        QTest::newRow("1 hour, 59 min") << 1 << 59 * 60LL << day - 60 << false << false;
        QTest::newRow("1 hour, 61 min") << 1 << 61 * 60LL << day + 60 << true << true;
        QTest::newRow("6 hours, 5 h") << 6 << 5 * hour << 23 * hour << false << false;
        QTest::newRow("6 hours, 7 h") << 6 << 7 * hour << 25 * hour << true << true;
        QTest::newRow("48 hours, 47 h") << 48 << 47 * hour << 47 * hour << false << false;
        QTest::newRow("48 hours, 49 h") << 48 << 49 * hour << 49 * hour << true << true;
        QTest::newRow("huge, a year") << INT_MAX << 365 * day << 365 * day << false << false;
    }

    void dueRules()
    {
        QFETCH(int, hours);
        QFETCH(qint64, domainAgo);
        QFETCH(qint64, ideaAgo);
        QFETCH(bool, domainDue);
        QFETCH(bool, ideaDue);
        f->set(SettingsKey::checkIntervalHours, hours);
        watchedCheckedAgo(QStringLiteral("watched.com"), domainAgo);
        ownedCheckedAgo(QStringLiteral("owned.com"), domainAgo);
        ideaCheckedAgo(QStringLiteral("idea"), ideaAgo);

        QVERIFY(sweep(false));

        QCOMPARE(f->services->lookupCount(QStringLiteral("watched.com")), domainDue ? 1 : 0);
        QCOMPARE(f->services->lookupCount(QStringLiteral("owned.com")), domainDue ? 1 : 0);
        QCOMPARE(f->services->lookupCount(QStringLiteral("idea.com")), ideaDue ? 1 : 0);
    }

    // Close to its estimated release a watched domain is rechecked hourly.
    void hourlyNearTheEstimate_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("estimateDays");
        QTest::addColumn<qint64>("ago");
        QTest::addColumn<bool>("due");
        QTest::newRow("pending delete, tomorrow, 70 min") << "pendingDelete" << 1 << 70 * 60LL << true;
        QTest::newRow("pending delete, tomorrow, 50 min") << "pendingDelete" << 1 << 50 * 60LL << false;
        QTest::newRow("pending delete, in 2 days, 70 min") << "pendingDelete" << 2 << 70 * 60LL << true;
        QTest::newRow("released, tomorrow, 70 min") << "released" << 1 << 70 * 60LL << false;
        QTest::newRow("released, tomorrow, 7 h") << "released" << 1 << 7 * 3600LL << true;
        QTest::newRow("pending delete, in 3 days, 70 min") << "pendingDelete" << 3 << 70 * 60LL << false;
        QTest::newRow("redemption, past, 70 min") << "redemption" << -4 << 70 * 60LL << true;
    }

    void hourlyNearTheEstimate()
    {
        QFETCH(QString, stage);
        QFETCH(int, estimateDays);
        QFETCH(qint64, ago);
        QFETCH(bool, due);
        WatchedDomain *item = watchedCheckedAgo(QStringLiteral("acme.com"), ago);
        item->setStageRaw(stage);
        item->setEstimatedAvailableAt(now().addDays(estimateDays));
        f->context().save();

        QVERIFY(sweep(false));

        QCOMPARE(f->services->lookupCount(QStringLiteral("acme.com")), due ? 1 : 0);
    }

    void neverCheckedItemsAreDue()
    {
        f->addWatched(QStringLiteral("watched.com"));
        f->addOwned(QStringLiteral("owned.com"));
        f->addIdea(QStringLiteral("idea"), QStringList{QStringLiteral("com")});
        QVERIFY(sweep(false));
        QCOMPARE(f->services->requestLog,
                 (QStringList{QStringLiteral("watched.com"), QStringLiteral("owned.com"), QStringLiteral("idea.com")}));
    }

    void archivedIdeasNeverSwept()
    {
        Idea *idea = f->addIdea(QStringLiteral("idea"), QStringList{QStringLiteral("com")});
        idea->setIsArchived(true);
        f->context().save();
        QVERIFY(sweep(true));
        QVERIFY(f->services->streams.isEmpty());
    }

    void forcedSweepChecksEverythingButWhatIsRunning()
    {
        watchedCheckedAgo(QStringLiteral("running.com"), 60);
        watchedCheckedAgo(QStringLiteral("fresh.com"), 60);
        ownedCheckedAgo(QStringLiteral("owned.com"), 60);
        OwnedDomain *twin = ownedCheckedAgo(QStringLiteral("running.com"), 60);
        ideaCheckedAgo(QStringLiteral("idea"), 60);
        WatchedDomain *running = f->context().fetch<WatchedDomain>().constFirst();
        QCOMPARE(running->domain(), QStringLiteral("running.com"));
        f->services->hold(QStringLiteral("running.com"));
        QCoro::Task<> held = f->monitor->checkWatched(running);

        QVERIFY(sweep(true));

        QCOMPARE(f->services->lookupCount(QStringLiteral("running.com")), 1);
        QCOMPARE(f->services->lookupCount(QStringLiteral("fresh.com")), 1);
        QCOMPARE(f->services->lookupCount(QStringLiteral("owned.com")), 1);
        QCOMPARE(f->services->lookupCount(QStringLiteral("idea.com")), 1);
        QCOMPARE(twin->lastCheckedAt(), now().addSecs(-60));
        QCOMPARE(f->monitor->lastSweep(), now());

        f->services->release(QStringLiteral("running.com"));
        QVERIFY(f->run(std::move(held)));
    }

    void itemsAddedDuringTheSweepAreSeenByLaterPasses()
    {
        f->addWatched(QStringLiteral("first.com"));
        f->services->hold(QStringLiteral("first.com"));
        QCoro::Task<> running = f->monitor->sweep(false);
        QVERIFY(Wait::until([&] { return f->services->pendingRequests() > 0; }));

        f->context().insert(new OwnedDomain(QStringLiteral("late.com")));
        f->context().insert(new WatchedDomain(QStringLiteral("late-watch.com")));
        f->services->release(QStringLiteral("first.com"));
        QVERIFY(f->run(std::move(running)));

        QCOMPARE(f->services->requestLog, (QStringList{QStringLiteral("first.com"), QStringLiteral("late.com")}));
    }

    void itemsDeletedBeforeTheirTurnAreSkipped()
    {
        f->addWatched(QStringLiteral("first.com"));
        WatchedDomain *second = f->addWatched(QStringLiteral("second.com"));
        f->services->hold(QStringLiteral("first.com"));
        QCoro::Task<> running = f->monitor->sweep(false);
        QVERIFY(Wait::until([&] { return f->services->pendingRequests() > 0; }));
        f->context().remove(second);
        f->services->release(QStringLiteral("first.com"));
        QVERIFY(f->run(std::move(running)));
        QCOMPARE(f->services->requestLog, QStringList{QStringLiteral("first.com")});
    }

    void lastSweepIsSetAtTheEnd()
    {
        QSignalSpy changes(f->monitor.get(), &Monitor::lastSweepChanged);
        QVERIFY(!f->monitor->lastSweep().isValid());
        f->addWatched(QStringLiteral("acme.com"));
        f->services->hold(QStringLiteral("acme.com"));
        QCoro::Task<> running = f->monitor->sweep(false);
        QVERIFY(!f->monitor->lastSweep().isValid());
        f->services->release(QStringLiteral("acme.com"));
        QVERIFY(f->run(std::move(running)));
        QCOMPARE(f->monitor->lastSweep(), now());
        QCOMPARE(changes.size(), 1);

        // Set by every sweep, forced or not; an equal value tells nobody.
        QVERIFY(sweep(true));
        QCOMPARE(changes.size(), 1);
        f->clock.advance(5);
        QVERIFY(sweep(false));
        QCOMPARE(f->monitor->lastSweep(), now());
        QCOMPARE(changes.size(), 2);
    }

    void productionTiming()
    {
        const Monitor::Timing timing;
        QCOMPARE(timing.startDelay, 3s);
        QCOMPARE(timing.pause, 600s);
        QCOMPARE(f->monitor->timing().startDelay, 3s);
        QVERIFY(!f->monitor->isStarted());
    }

    void loopSweepsAfterTheDelayAndAgainAfterEachPause()
    {
        int sweeps = 0;
        connect(f->monitor.get(), &Monitor::lastSweepChanged, this, [&] {
            ++sweeps;
            f->clock.advance(1); // so the next sweep's time differs
        });
        f->monitor->setTiming(Monitor::Timing{50ms, 20ms});
        QSignalSpy started(f->monitor.get(), &Monitor::isStartedChanged);
        f->monitor->start();
        QVERIFY(f->monitor->isStarted());
        QCOMPARE(started.size(), 1);
        QCOMPARE(sweeps, 0); // nothing before the delay
        QVERIFY(Wait::until([&] { return sweeps >= 3; }));
    }

    void secondStartDoesNothing()
    {
        int sweeps = 0;
        connect(f->monitor.get(), &Monitor::lastSweepChanged, this, [&] {
            ++sweeps;
            f->clock.advance(1);
        });
        f->monitor->setTiming(Monitor::Timing{20ms, 10min});
        QSignalSpy started(f->monitor.get(), &Monitor::isStartedChanged);
        f->monitor->start();
        f->monitor->start();
        QCOMPARE(started.size(), 1);
        QVERIFY(Wait::until([&] { return sweeps == 1; }));
        Wait::processEventsFor(200);
        QCOMPARE(sweeps, 1);
    }

    void loopOutlivedByNothing()
    {
        f->monitor->setTiming(Monitor::Timing{10ms, 10ms});
        f->monitor->start();
        QVERIFY(Wait::until([&] { return f->monitor->lastSweep().isValid(); }));
        f->monitor.reset();
        Wait::processEventsFor(50);
    }

    // The loop ends with its monitor even mid-pause, never to wake again; the sanitizer run's
    // leak check sees anything it would leave behind.
    void loopEndsWithItsMonitorWhilePausing()
    {
        f->monitor->setTiming(Monitor::Timing{10ms, 10min});
        f->monitor->start();
        QVERIFY(Wait::until([&] { return f->monitor->lastSweep().isValid(); }));
        f->monitor.reset();
    }
};

QTEST_GUILESS_MAIN(TestMonitorSweep)
#include "tst_monitorsweep.moc"
