/*
 * Seeds domain events into a temporary store and checks what the activity model shows of them and
 * writes back. Tests insert events into the fixture's context and save, then read the model
 * through its roles. Where an action must reach the store, onDisk() opens a second context on the
 * same file, so its counts come from the database and not from objects held in memory. A new
 * fixture for each test keeps the counts exact.
 */
#include <QtTest>

#include "AppFixture.h"
#include "Clock.h"
#include "DomainEvent.h"
#include "ModelContext.h"
#include "common/Presentation.h"
#include "WatchedDomain.h"

#include <QAbstractItemModelTester>

// The activity feed: the newest alerts, the unread dot, Mark All Read and Clear, and opening a row.
class TestActivity : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> app;
    // Borrowed from the state that the fixture holds. cleanup() does not clear it, so it must not
    // be used again until init() has set it.
    ActivityModel *activity = nullptr;

    ModelContext &context() { return app->context(); }

    // `count` alerts a minute apart, the newest first; the first `unread` of them unread.
    QList<DomainEvent *> addAlerts(int count, int unread)
    {
        QList<DomainEvent *> events;
        const QDateTime newest = Clock::now();
        for (int i = 0; i < count; ++i) {
            // The last argument makes the event an alert; feed() passes false there for the event
            // that must stay hidden.
            auto *event = new DomainEvent(QString("d%1.com").arg(i), EventKind::available, EventSource::watch,
                                          QString("Alert %1").arg(i), {}, true);
            // All dates count back from one instant, so event 0 is the newest and event 149 lies
            // 149 minutes earlier. Distinct dates leave only one right order for feed() to check.
            event->setDate(newest.addSecs(-60 * i));
            // With `unread` at 20, events 0 to 19 are unread and those from 20 on are read.
            event->setIsRead(i >= unread);
            // The events are only inserted here. Each caller saves afterwards, which also lets
            // feed() add one more event to the same save.
            events.append(context().insert(event));
        }
        return events;
    }

    // How many stored alerts another connection reads, and how many of them are read.
    std::pair<int, int> onDisk(bool isAlert)
    {
        QString error;
        auto second = ModelContext::open(app->storePath(), &error);
        // Passing false counts the events that are no alerts, which is how clearKeepsTheEvents()
        // finds the cleared ones.
        const Predicate alerts = Predicate::equal("isAlert", isAlert);
        return {second->fetchCount<DomainEvent>(alerts),
                second->fetchCount<DomainEvent>(alerts && Predicate::equal("isRead", true))};
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<AppFixture>();
        QVERIFY(app->start());
        activity = app->state->activity();
        // The tester watches the model's signals and indexes during every test and reports a
        // broken model contract as a test failure. Being the model's child, it goes away with the
        // model.
        new QAbstractItemModelTester(activity, QAbstractItemModelTester::FailureReportingMode::QtTest, activity);
    }

    void cleanup() { app.reset(); }

    void feed_data()
    {
        QTest::addColumn<int>("alerts");
        QTest::addColumn<int>("unread");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("hasUnread");
        QTest::addColumn<bool>("hasAny");
        QTest::newRow("no alerts") << 0 << 0 << 0 << false << false;
        QTest::newRow("all read") << 3 << 0 << 3 << false << true;
        QTest::newRow("one unread") << 3 << 1 << 3 << true << true;
        // The feed stops at 100 rows, so the 50 oldest of these alerts are stored but not listed.
        QTest::newRow("150 alerts") << 150 << 150 << 100 << true << true;
    }

    void feed()
    {
        QFETCH(int, alerts);
        QFETCH(int, unread);
        QFETCH(int, rows);
        QFETCH(bool, hasUnread);
        QFETCH(bool, hasAny);
        addAlerts(alerts, unread);
        // An event that is no alert never shows in the feed.
        context().insert(new DomainEvent("quiet.com", EventKind::info, EventSource::watch, "Checked", {}, false));
        QVERIFY(context().save());

        QCOMPARE(activity->rowCount(), rows);
        QCOMPARE(activity->isEmpty(), rows == 0);
        QCOMPARE(activity->hasUnread(), hasUnread);
        QCOMPARE(activity->hasAny(), hasAny);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = activity->index(row);
            // Newest first.
            QCOMPARE(index.data(ActivityModel::TitleRole).toString(), QString("Alert %1").arg(row));
            QCOMPARE(index.data(ActivityModel::IsReadRole).toBool(), row >= unread);
        }
    }

    void markAllReadActsOnEveryAlert()
    {
        // More alerts than the feed lists, so that an implementation that only walks its own 100
        // rows would fail here.
        addAlerts(150, 150);
        QVERIFY(context().save());
        activity->markAllRead();
        QVERIFY(!activity->hasUnread());
        QCOMPARE(activity->rowCount(), 100);
        // The test does not save after markAllRead(), so 150 read alerts on disk show that it
        // saved by itself and reached the 50 unlisted ones.
        QCOMPARE(onDisk(true), std::make_pair(150, 150));
    }

    void clearKeepsTheEvents()
    {
        addAlerts(150, 20);
        QVERIFY(context().save());
        activity->clearAll();
        QCOMPARE(activity->rowCount(), 0);
        QVERIFY(!activity->hasAny());
        QVERIFY(!activity->hasUnread());
        // Clearing takes the alert flag off and leaves the events stored. All 150 count as read,
        // although 20 were unread before, so clearing also marks them read.
        QCOMPARE(onDisk(false), std::make_pair(150, 150));
        QCOMPARE(onDisk(true), std::make_pair(0, 0));
    }

    // A refused save is no silent success: the changes stay pending and the user hears why.
    void refusedSaveIsShown_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::newRow("Mark All Read") << false;
        QTest::newRow("Clear") << true;
    }
    void refusedSaveIsShown()
    {
        QFETCH(bool, clear);
        addAlerts(2, 2);
        QVERIFY(context().save());
        // Set up once the alerts are stored. Both actions change existing rows, so refusing UPDATE
        // on this table is enough to make their save fail.
        QVERIFY(app->refuseWrites("UPDATE", "domain_event"));
        clear ? activity->clearAll() : activity->markAllRead();
        QVERIFY(app->state->toasts()->toast());
        QCOMPARE(app->state->toasts()->toast()->message, QStringLiteral("Couldn't save: disk is full"));
        QCOMPARE(app->state->toasts()->toast()->icon, QStringLiteral("error"));
        QVERIFY(context().hasChanges());
    }

    void newAlertShowsAtTheTop()
    {
        addAlerts(2, 0);
        QVERIFY(context().save());
        // Both spies are made after the first save, so they count only what the new alert causes.
        QSignalSpy inserted(activity, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(activity, &QAbstractItemModel::modelReset);
        auto *event = new DomainEvent("new.com", EventKind::dns, EventSource::portfolio, "DNS changed", {}, true);
        // The newest seeded alert is dated at the current time, so a minute later puts this one at
        // row 0.
        event->setDate(Clock::now().addSecs(60));
        context().insert(event);
        QVERIFY(context().save());
        QCOMPARE(inserted.size(), 1);
        // The row must be inserted in place. A reset would make every attached view rebuild and
        // lose its place in the list.
        QCOMPARE(reset.size(), 0);
        QCOMPARE(activity->index(0).data(ActivityModel::DomainRole).toString(), QStringLiteral("new.com"));
        QVERIFY(activity->hasUnread());
    }

    void rowPresentation_data()
    {
        QTest::addColumn<QString>("kindRaw");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("colorName");
        QTest::newRow("available") << "available" << "available" << "systemGreen";
        QTest::newRow("dropDay") << "dropDay" << "target" << "systemTeal";
        QTest::newRow("stageChange") << "stageChange" << "timer" << "systemPink";
        QTest::newRow("dns") << "dns" << "dns" << "systemBlue";
        QTest::newRow("renewal") << "renewal" << "money" << "systemOrange";
        QTest::newRow("ssl") << "ssl" << "ssl" << "systemRed";
        QTest::newRow("info") << "info" << "activity" << "secondaryText";
        // A raw kind that matches nothing is shown just like "info".
        QTest::newRow("names no kind") << "meteor" << "activity" << "secondaryText";
    }
    void rowPresentation()
    {
        QFETCH(QString, kindRaw);
        QFETCH(QString, icon);
        QFETCH(QString, colorName);
        auto *event = new DomainEvent("acme.com", EventKind::info, EventSource::watch, "T", {}, true);
        // Replaces the kind given to the constructor. Only the raw setter can store a text such as
        // "meteor" that no EventKind value stands for.
        event->setKindRaw(kindRaw);
        context().insert(event);
        QVERIFY(context().save());
        const QModelIndex row = activity->index(0);
        QCOMPARE(row.data(ActivityModel::KindIconRole).toString(), icon);
        QCOMPARE(Presentation::eventKindColorName(eventKindFromRaw(kindRaw)), colorName);
        QCOMPARE(row.data(ActivityModel::KindColorRole).value<QColor>(), Presentation::eventKindColor(kindRaw, false));
    }

    // Opening a row: read on disk, popover closed, routed by its source (unknown: as system).
    void openRoutesBySource_data()
    {
        QTest::addColumn<QString>("sourceRaw");
        QTest::addColumn<SidebarSection>("section");
        QTest::addColumn<QStringList>("watchPath");
        QTest::newRow("watch") << "watch" << SidebarSection::watchlist << QStringList{"acme.com"};
        QTest::newRow("idea") << "idea" << SidebarSection::ideas << QStringList{};
        QTest::newRow("system") << "system" << SidebarSection::capture << QStringList{};
        QTest::newRow("unknown source") << "calendar" << SidebarSection::capture << QStringList{};
        QTest::newRow("empty source") << "" << SidebarSection::capture << QStringList{};
    }
    void openRoutesBySource()
    {
        QFETCH(QString, sourceRaw);
        QFETCH(SidebarSection, section);
        QFETCH(QStringList, watchPath);
        // Inserted for every row of the table, so an empty watch path in the other rows comes from
        // the event's source and not from a missing entry.
        context().insert(new WatchedDomain("acme.com"));
        auto *event = new DomainEvent("acme.com", EventKind::available, EventSource::watch, "Free", {}, true);
        event->setSourceRaw(sourceRaw);
        context().insert(event);
        QVERIFY(context().save());
        Navigation *navigation = app->state->navigation();
        // Opened first, so that the check after open() can see it close.
        navigation->setShowActivity(true);

        activity->open(0);
        QVERIFY(!navigation->showActivity());
        QCOMPARE(navigation->section(), section);
        QCOMPARE(navigation->watchPath(), watchPath);
        // One alert, and it is read on disk: open() saves the change without help from the test.
        QCOMPARE(onDisk(true), std::make_pair(1, 1));
        // The role gives "system" for "calendar" and for the empty text, while "watch" and "idea"
        // come through unchanged.
        QCOMPARE(activity->index(0).data(ActivityModel::SourceRole).toString(),
                 sourceRaw == "watch" || sourceRaw == "idea" ? sourceRaw : QStringLiteral("system"));
    }
};

QTEST_MAIN(TestActivity)
#include "tst_activity.moc"
