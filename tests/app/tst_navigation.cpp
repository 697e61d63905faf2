/*
 * Runs navigation against a real fixture and checks where each request ends up: the selected
 * section, the watch and portfolio paths, the selected project and the window calls. Requests come
 * in at three levels, and each is checked here: the navigation object itself, an activity event,
 * and the raw data of a clicked notification. Qt Test calls init and cleanup around every test
 * function and every data row, so no row sees the state of another. The _data functions run before
 * init, so they may only build tables and must not touch the fixture.
 */
#include <QtTest>

#include "AppDelegate.h"
#include "AppFixture.h"
#include "DomainEvent.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "WatchedDomain.h"

// Fronting the main window, and where a clicked notification or activity row leads.
class TestNavigation : public QObject
{
    Q_OBJECT

private:
    // Owns everything a test uses, including the object that state points to.
    std::unique_ptr<AppFixture> app;
    // Borrowed from app and valid only between init and cleanup, so it has to be fetched again for
    // each new fixture.
    Navigation *state = nullptr;
    // Identifiers passed to the stored open action. The window calls alone can't show whether a
    // window was opened or merely fronted.
    QStringList opened;

    ModelContext &context() { return app->context(); }

private Q_SLOTS:
    // Each test starts with one watched and one owned domain, on separate names, so a lookup in
    // the wrong table finds nothing. If the fixture fails to start, QVERIFY leaves init early and
    // Qt Test skips the test function.
    void init()
    {
        app = std::make_unique<AppFixture>();
        QVERIFY(app->start());
        state = app->state->navigation();
        opened.clear();
        state->openWindowAction = [this](const QString &identifier) { opened.append(identifier); };
        context().insert(new WatchedDomain("watched.com"));
        context().insert(new OwnedDomain("owned.com"));
        context().save();
    }

    void cleanup() { app.reset(); }

    void showMainWindow()
    {
        // The window calls are the same in all three cases, since fronting is tried before
        // activating each time. What tells the cases apart is the list of opened identifiers.
        app->windows.hasMainWindow = true;
        state->showMainWindow();
        QCOMPARE(app->windows.calls, (QStringList{"front:main", "activate"}));
        QVERIFY(opened.isEmpty());

        // No main window: it is opened through the stored action.
        app->windows.hasMainWindow = false;
        app->windows.calls.clear();
        state->showMainWindow();
        QCOMPARE(app->windows.calls, (QStringList{"front:main", "activate"}));
        QCOMPARE(opened, QStringList{"main"});

        // No action stored yet: the application is only activated.
        state->openWindowAction = nullptr;
        app->windows.calls.clear();
        state->showMainWindow();
        QCOMPARE(app->windows.calls, (QStringList{"front:main", "activate"}));
        // The list was not cleared after the previous case, so a single "main" means that nothing
        // more was opened.
        QCOMPARE(opened, QStringList{"main"});
    }

    void findWatchedAndOwned()
    {
        QVERIFY(state->findWatched("watched.com"));
        // Lookup is case-sensitive, so a name must be passed in exactly the stored spelling.
        QCOMPARE(state->findWatched("WATCHED.com"), nullptr);
        QCOMPARE(state->findWatched("owned.com"), nullptr);
        QVERIFY(state->findOwned("owned.com"));
        QCOMPARE(state->findOwned("watched.com"), nullptr);
        QCOMPARE(state->findOwned(""), nullptr);
    }

    // The routing table of an activity row (no window is fronted first).
    void openFromNotification_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("source");
        QTest::addColumn<SidebarSection>("section");
        QTest::addColumn<QStringList>("watchPath");
        QTest::addColumn<QStringList>("portfolioPath");
        QTest::addColumn<bool>("projectKept");
        QTest::addColumn<bool>("windowShown");

        // Before each row: ideas section narrowed to a collection, a watchlist detail open below.
        QTest::newRow("watch, still watched")
            << "watched.com" << "watch" << SidebarSection::watchlist << QStringList{"watched.com"} << QStringList{}
            << false << true;
        // The domain is in neither table, so the request changes nothing: section, watch path and
        // project all keep their prepared values.
        QTest::newRow("watch, no longer watched")
            << "gone.com" << "watch" << SidebarSection::ideas << QStringList{"example.com"} << QStringList{} << true
            << false;
        QTest::newRow("portfolio, still owned")
            << "owned.com" << "portfolio" << SidebarSection::portfolio << QStringList{} << QStringList{"owned.com"}
            << false << true;
        // The source decides which table is searched. The domain exists as a watched one, but a
        // portfolio request does not fall back to it.
        QTest::newRow("portfolio, domain only watched")
            << "watched.com" << "portfolio" << SidebarSection::ideas << QStringList{"example.com"} << QStringList{}
            << true << false;
        // Not the same as an ignored request: section and project stay, but the leftover watch
        // path is emptied, which returns the section to its top level.
        QTest::newRow("idea") << "acme.com" << "idea" << SidebarSection::ideas << QStringList{} << QStringList{}
                              << true << false;
        QTest::newRow("system") << "acme.com" << "system" << SidebarSection::ideas << QStringList{"example.com"}
                                << QStringList{} << true << false;
        // Sources match case-sensitively, so "Watch" is treated as unknown although the domain is
        // watched.
        QTest::newRow("unknown source") << "watched.com" << "Watch" << SidebarSection::ideas
                                        << QStringList{"example.com"} << QStringList{} << true << false;
    }
    void openFromNotification()
    {
        QFETCH(QString, domain);
        QFETCH(QString, source);
        QFETCH(SidebarSection, section);
        QFETCH(QStringList, watchPath);
        QFETCH(QStringList, portfolioPath);
        QFETCH(bool, projectKept);
        QFETCH(bool, windowShown);

        auto *collection = context().insert(new Project("Launch", "", 0));
        context().save();
        state->setSection(SidebarSection::ideas);
        state->setSelectedProject(collection);
        // A path left from earlier navigation, as a screen could leave it.
        state->setWatchPath({"example.com"});

        // The test itself never asks for the main window, so a "front:main" call can only come
        // from the routing. The table expects it just for the rows that open a detail.
        state->openFromNotification(domain, source);
        QCOMPARE(state->section(), section);
        QCOMPARE(state->watchPath(), watchPath);
        QCOMPARE(state->portfolioPath(), portfolioPath);
        QCOMPARE(state->selectedProject(), projectKept ? collection : nullptr);
        QCOMPARE(app->windows.calls.contains("front:main"), windowShown);
    }

    // The screens' detail pages: pushing and popping touch only the section's own path, a pop
    // always notifies, and a section without details has no path to change.
    void pushAndPopDetails_data()
    {
        // The paths are those expected after one push of "b.com". In the watchlist row the path
        // goes from a.com to a.com, b.com, while the portfolio path keeps x.com.
        QTest::addColumn<SidebarSection>("section");
        QTest::addColumn<QStringList>("watchPath");
        QTest::addColumn<QStringList>("portfolioPath");
        QTest::newRow("watchlist") << SidebarSection::watchlist << QStringList{"a.com", "b.com"} << QStringList{"x.com"};
        QTest::newRow("portfolio") << SidebarSection::portfolio << QStringList{"w.com"} << QStringList{"x.com", "b.com"};
        QTest::newRow("ideas") << SidebarSection::ideas << QStringList{"w.com"} << QStringList{"x.com"};
        QTest::newRow("capture") << SidebarSection::capture << QStringList{"w.com"} << QStringList{"x.com"};
    }
    void pushAndPopDetails()
    {
        QFETCH(SidebarSection, section);
        QFETCH(QStringList, watchPath);
        QFETCH(QStringList, portfolioPath);
        state->setWatchPath({section == SidebarSection::watchlist ? "a.com" : "w.com"});
        state->setPortfolioPath({"x.com"});
        // The spies are created after the paths are seeded, so the setup does not add to their
        // counts.
        QSignalSpy watchChanges(state, &Navigation::watchPathChanged);
        QSignalSpy portfolioChanges(state, &Navigation::portfolioPathChanged);

        state->pushPath(section, "b.com");
        QCOMPARE(state->watchPath(), watchPath);
        QCOMPARE(state->portfolioPath(), portfolioPath);
        // One more pop than there are entries: a seeded path holds two after the push, so the
        // third pop meets an empty path and must leave it empty.
        state->popPath(section);
        state->popPath(section);
        state->popPath(section);
        const bool hasPath = section == SidebarSection::watchlist || section == SidebarSection::portfolio;
        QCOMPARE(state->watchPath(), section == SidebarSection::watchlist ? QStringList() : watchPath);
        QCOMPARE(state->portfolioPath(), section == SidebarSection::portfolio ? QStringList() : portfolioPath);
        // Three signals in total over the one push and three pops, and none for a path that
        // belongs to another section.
        QCOMPARE(watchChanges.count(), section == SidebarSection::watchlist ? 3 : 0);
        QCOMPARE(portfolioChanges.count(), section == SidebarSection::portfolio ? 3 : 0);
        QCOMPARE(hasPath, watchChanges.count() + portfolioChanges.count() > 0);
    }

    void openingReplacesTheOpenDetail()
    {
        context().insert(new WatchedDomain("example.net"));
        context().save();
        state->setSection(SidebarSection::watchlist);
        state->setWatchPath({"example.com"});
        // The section is already showing a detail, and the new one must take its place. Appending
        // would give example.com, example.net and leave the old page underneath.
        state->openFromNotification("example.net", EventSource::watch);
        QCOMPARE(state->watchPath(), QStringList{"example.net"});
    }

    // A clicked system notification: the main window first, then the same routing.
    void routeNotificationResponse_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<SidebarSection>("section");
        // Counts how often the main window is fronted: 0 when the data has no usable domain, 1
        // when only the click itself fronts it, 2 when the routing then opens a detail and fronts
        // it again.
        QTest::addColumn<int>("fronted");

        QTest::newRow("watch") << QVariantMap{{"domain", "watched.com"}, {"source", "watch"}}
                               << SidebarSection::watchlist << 2;
        QTest::newRow("portfolio") << QVariantMap{{"domain", "owned.com"}, {"source", "portfolio"}}
                                   << SidebarSection::portfolio << 2;
        // Capture is the section a fresh fixture starts in, so here and in the rows below it means
        // that the click led nowhere.
        QTest::newRow("watch, domain removed") << QVariantMap{{"domain", "gone.com"}, {"source", "watch"}}
                                               << SidebarSection::capture << 1;
        QTest::newRow("idea") << QVariantMap{{"domain", "acme.com"}, {"source", "idea"}} << SidebarSection::ideas << 1;
        QTest::newRow("system") << QVariantMap{{"domain", "acme.com"}, {"source", "system"}}
                                << SidebarSection::capture << 1;
        QTest::newRow("no source") << QVariantMap{{"domain", "watched.com"}} << SidebarSection::capture << 1;
        // A missing or non-text source still brings the window forward but selects no section.
        // Without a text domain, as in the last two rows, not even that happens.
        QTest::newRow("source not text") << QVariantMap{{"domain", "watched.com"}, {"source", 3}}
                                         << SidebarSection::capture << 1;
        QTest::newRow("no domain") << QVariantMap{{"source", "watch"}} << SidebarSection::capture << 0;
        QTest::newRow("domain not text") << QVariantMap{{"domain", 42}, {"source", "idea"}} << SidebarSection::capture
                                         << 0;
    }
    void routeNotificationResponse()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(SidebarSection, section);
        QFETCH(int, fronted);

        // Local to the test, so it is gone before cleanup destroys the state it was given.
        AppDelegate delegate(app->state.get(), {});
        app->windows.hasMainWindow = true;
        delegate.routeNotificationResponse(userInfo);
        QCOMPARE(state->section(), section);
        QCOMPARE(app->windows.calls.count("front:main"), fronted);
    }

    void openEventMarksItReadAtOnce()
    {
        auto *event = context().insert(
            new DomainEvent("owned.com", EventKind::renewal, EventSource::portfolio, "Renewal", "", true));
        context().save();
        state->setShowActivity(true);

        state->openEvent(event);
        QVERIFY(event->isRead());
        // The read mark must already be saved when openEvent returns, not left pending for some
        // later save.
        QVERIFY(!context().hasChanges());
        QString error;
        // A second context on the same store file reads what was really written. Asking the first
        // context would only show the object in memory.
        auto disk = ModelContext::open(app->storePath(), &error);
        QVERIFY(disk->eventById(event->id())->isRead());
        QVERIFY(!state->showActivity());
        QCOMPARE(state->section(), SidebarSection::portfolio);
        QCOMPARE(state->portfolioPath(), QStringList{"owned.com"});
    }

    void openEventOfAnUnknownSource()
    {
        auto *event = context().insert(new DomainEvent("owned.com", EventKind::info, EventSource::portfolio, "", "", true));
        // Overwrites the valid source given to the constructor with text that matches no known
        // one. The domain is owned, so the source alone is what stops the routing.
        event->setSourceRaw("elsewhere");
        context().save();
        state->openEvent(event);
        // Marking as read does not depend on the routing: the event counts as read even though no
        // section changes and no window call is made.
        QVERIFY(event->isRead());
        QCOMPARE(state->section(), SidebarSection::capture);
        QVERIFY(app->windows.calls.isEmpty());
    }
};

// The class is declared in a .cpp file, so the moc include after this line has to stay. It
// supplies the meta-object code through which Qt Test finds the private slots.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
