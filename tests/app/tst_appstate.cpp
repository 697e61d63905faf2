/*
 * Exercises the application state from start-up to shutdown on a temporary store, along with the
 * rules by which navigation properties change and notify. Start-up opens the store, registers
 * default settings, moves ideas from their single project to the list of collections, and
 * publishes the shared instance. The navigation tests then set properties and count signals, since
 * a screen bound to them relies on hearing about real changes and not about repeated values. The
 * choice of renderer is tested apart from all this, as a function of plain facts.
 */
#include <QtTest>

#include "AppFixture.h"
#include "Idea.h"
#include "Launch.h"
#include "ModelContext.h"
#include "Project.h"
#include "Settings.h"

#include <QFile>

// Start-up, the observed properties and their change rules, and the section-change step.
class TestAppState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUpOnAnEmptyStore()
    {
        // The fixture is usable before start(): settings can be written and the store path is
        // known, which lets a test prepare what start-up will find.
        AppFixture app;
        Settings::instance()->setValue(SettingsKey::recentSearches, QStringList{"acme", "beta"});
        // Start-up registers the defaults itself.
        Settings::instance()->replaceDefaults({});

        QVERIFY2(app.start(), qPrintable(app.fatalError));
        QCOMPARE(AppState::shared(), app.state.get());
        QCOMPARE(app.state->capture()->recent(), (QStringList{"acme", "beta"}));
        QCOMPARE(Settings::instance()->string(SettingsKey::defaultExtensions),
                 QStringLiteral("com, co, ai, io, dev, app, net, org"));
        QVERIFY(app.state->monitor());
        // Start-up creates the monitor and gives it the same context as the application, but
        // leaves it to be started separately.
        QVERIFY(!app.state->monitor()->isStarted());
        QCOMPARE(app.state->monitor()->context(), app.state->context());
        // Nothing to move: nothing written.
        QCOMPARE(app.storeChanges(), 0);
        QVERIFY(!app.context().hasChanges());

        QCOMPARE(app.state->navigation()->section(), SidebarSection::capture);
        QCOMPARE(app.state->navigation()->selectedProject(), nullptr);
        QCOMPARE(app.state->navigation()->selectedIdea(), nullptr);
        QVERIFY(!app.state->navigation()->projectSheet());
        QVERIFY(app.state->navigation()->watchPath().isEmpty());
        QVERIFY(app.state->navigation()->portfolioPath().isEmpty());
        QVERIFY(!app.state->toasts()->toast());
        QCOMPARE(app.state->navigation()->focusCaptureToken(), 0);
        QVERIFY(app.state->navigation()->pendingImport().isEmpty());
        QVERIFY(!app.state->navigation()->showActivity());

        // Stopping must also withdraw the shared instance, or code asking for it later would reach
        // a destroyed object.
        app.stop();
        QCOMPARE(AppState::shared(), nullptr);
    }

    void unopenableStoreStops()
    {
        AppFixture app;
        // A directory where the store file should be.
        QVERIFY(QDir().mkpath(app.storePath()));
        QVERIFY(!app.start());
        QVERIFY(app.fatalError.startsWith(QStringLiteral("Unable to open the Quillomere store: ")));
        // The prefix alone is not enough; some reason for the failure has to follow it.
        QVERIFY(app.fatalError.size() > AppState::storeFailurePrefix.size());
        // A failed start publishes no shared instance.
        QCOMPARE(AppState::shared(), nullptr);
    }

    void legacyCollectionsMoveOnce()
    {
        // Three ideas cover the cases of the move: acme.com has a project and no collections,
        // beta.com has the same project in both places, and gamma.com has neither. The first must
        // gain the collection, and the second must not get it twice.
        AppFixture app;
        qint64 withoutList = 0;
        qint64 withList = 0;
        qint64 collectionId = 0;
        {
            QString error;
            // The store is filled through a context of its own, in a scope that ends before
            // start-up opens the same file. Just the ids leave the scope, since they are what
            // identifies the objects in the next context.
            auto context = ModelContext::open(app.storePath(), &error);
            QVERIFY2(context, qPrintable(error));
            auto *collection = context->insert(new Project("Launch", "", 0));
            auto *first = context->insert(new Idea("acme.com", "", {}));
            first->setProject(collection);
            auto *second = context->insert(new Idea("beta.com", "", {}));
            second->setProject(collection);
            second->setCollections({collection});
            context->insert(new Idea("gamma.com", "", {}));
            QVERIFY(context->save());
            withoutList = first->id();
            withList = second->id();
            collectionId = collection->id();
        }

        QVERIFY(app.start());
        QVERIFY(app.storeChanges() > 0);
        Project *collection = app.context().projectById(collectionId);
        QCOMPARE(app.context().ideaById(withoutList)->collections(), QList<Project *>{collection});
        QCOMPARE(app.context().ideaById(withList)->collections(), QList<Project *>{collection});
        // The old link is cleared once the collection is in the list. That is what makes the move
        // happen once: a later start finds no idea with a project set.
        QCOMPARE(app.context().ideaById(withoutList)->project(), nullptr);
        QCOMPARE(app.context().ideaById(withList)->project(), nullptr);
        QVERIFY(!app.context().hasChanges());

        // The next start finds nothing to move and writes nothing.
        QVERIFY(app.start());
        QCOMPARE(app.storeChanges(), 0);
        // Looked up again because the restart opened the store anew; the pointer from the first
        // start must not be used any more.
        collection = app.context().projectById(collectionId);
        QCOMPARE(app.context().ideaById(withoutList)->collections(), QList<Project *>{collection});
        QCOMPARE(app.context().ideaById(withList)->collections(), QList<Project *>{collection});
    }

    void sidebarSections()
    {
        // The order matters beyond this list: the sidebar shows its rows in it, and the texts,
        // titles and tints below are compared position by position.
        QCOMPARE(allSidebarSections(), (QList<SidebarSection>{SidebarSection::capture, SidebarSection::ideas,
                                                              SidebarSection::watchlist, SidebarSection::portfolio}));
        QStringList texts, titles, tints;
        for (SidebarSection section : allSidebarSections()) {
            texts.append(toText(section));
            titles.append(sidebarSectionTitle(section));
            tints.append(sidebarSectionTint(section));
            // Text and section must convert both ways without loss.
            QCOMPARE(sidebarSectionFromText(toText(section)), section);
        }
        QCOMPARE(texts, (QStringList{"capture", "ideas", "watchlist", "portfolio"}));
        QCOMPARE(titles, (QStringList{"Capture", "Ideas", "Watchlist", "Portfolio"}));
        QCOMPARE(tints, (QStringList{"appAccent", "ideasTint", "watchlistTint", "portfolioTint"}));
        // Parsing is exact: capitals, surrounding spaces and empty text give no section instead of
        // a near match.
        QCOMPARE(sidebarSectionFromText("Ideas"), std::nullopt);
        QCOMPARE(sidebarSectionFromText(" ideas"), std::nullopt);
        QCOMPARE(sidebarSectionFromText(""), std::nullopt);
    }

    // What is kept depends on the section being entered, not on the one being left: ideas keeps
    // the selected project, watchlist its path, portfolio its path, and capture none of them. The
    // last two rows enter the section that is already current.
    void sectionChange_data()
    {
        QTest::addColumn<SidebarSection>("from");
        QTest::addColumn<SidebarSection>("to");
        QTest::addColumn<bool>("keepsProject");
        QTest::addColumn<bool>("keepsWatchPath");
        QTest::addColumn<bool>("keepsPortfolioPath");

        QTest::newRow("capture to ideas") << SidebarSection::capture << SidebarSection::ideas << true << false << false;
        QTest::newRow("ideas to watchlist") << SidebarSection::ideas << SidebarSection::watchlist << false << true << false;
        QTest::newRow("watchlist to portfolio")
            << SidebarSection::watchlist << SidebarSection::portfolio << false << false << true;
        QTest::newRow("portfolio to capture")
            << SidebarSection::portfolio << SidebarSection::capture << false << false << false;
        // Choosing the current section again is not a no-op. The watch path survives, but the
        // selected project and the portfolio path are still cleared, although the section itself
        // does not change.
        QTest::newRow("watchlist again") << SidebarSection::watchlist << SidebarSection::watchlist << false << true << false;
        QTest::newRow("ideas again") << SidebarSection::ideas << SidebarSection::ideas << true << false << false;
    }
    void sectionChange()
    {
        QFETCH(SidebarSection, from);
        QFETCH(SidebarSection, to);
        QFETCH(bool, keepsProject);
        QFETCH(bool, keepsWatchPath);
        QFETCH(bool, keepsPortfolioPath);

        AppFixture app;
        QVERIFY(app.start());
        Navigation &state = *app.state->navigation();
        auto *collection = app.context().insert(new Project("Launch", "", 0));
        auto *idea = app.context().insert(new Idea("acme.com", "", {}));
        app.context().save();

        // Paths and selections as a screen could leave them, whatever the section.
        state.setSection(from);
        // Set after the starting section, because changing the section would clear some of these
        // values again.
        state.setSelectedProject(collection);
        state.setSelectedIdea(idea);
        state.setWatchPath({"example.com"});
        state.setPortfolioPath({"example.net"});

        // The spies are created after the preparation, so they count just what the second section
        // change emits. For "ideas to watchlist" that is one signal each for section, project and
        // portfolio path, and none for the watch path.
        QSignalSpy section(&state, &Navigation::sectionChanged);
        QSignalSpy project(&state, &Navigation::selectedProjectChanged);
        QSignalSpy watch(&state, &Navigation::watchPathChanged);
        QSignalSpy portfolio(&state, &Navigation::portfolioPathChanged);
        state.setSection(to);

        QCOMPARE(state.section(), to);
        // Entering the current section emits no section signal, even when it clears other
        // properties.
        QCOMPARE(section.size(), from == to ? 0 : 1);
        QCOMPARE(state.selectedProject(), keepsProject ? collection : nullptr);
        QCOMPARE(project.size(), keepsProject ? 0 : 1);
        QCOMPARE(state.watchPath(), keepsWatchPath ? QStringList{"example.com"} : QStringList{});
        QCOMPARE(watch.size(), keepsWatchPath ? 0 : 1);
        QCOMPARE(state.portfolioPath(), keepsPortfolioPath ? QStringList{"example.net"} : QStringList{});
        QCOMPARE(portfolio.size(), keepsPortfolioPath ? 0 : 1);
        // The selected idea is not the section's business.
        QCOMPARE(state.selectedIdea(), idea);
    }

    void observedPropertiesNotifyOnlyOnChange()
    {
        AppFixture app;
        QVERIFY(app.start());
        Navigation &state = *app.state->navigation();
        auto *collection = app.context().insert(new Project("Launch", "", 0));
        auto *idea = app.context().insert(new Idea("acme.com", "", {}));
        app.context().save();

        QSignalSpy watch(&state, &Navigation::watchPathChanged);
        state.setWatchPath({"a.com", "b.com"});
        // Builds an equal list from different parts, to show that paths are compared by value.
        state.setWatchPath(QStringList{"a.com"} + QStringList{"b.com"});
        QCOMPARE(watch.size(), 1);
        // The same domains in another order are a different path, so this notifies.
        state.setWatchPath({"b.com", "a.com"});
        QCOMPARE(watch.size(), 2);

        QSignalSpy portfolio(&state, &Navigation::portfolioPathChanged);
        // The path is empty from the start, so emptying it is no change.
        state.setPortfolioPath({});
        QCOMPARE(portfolio.size(), 0);

        QSignalSpy project(&state, &Navigation::selectedProjectChanged);
        state.setSelectedProject(collection);
        state.setSelectedProject(collection);
        QCOMPARE(project.size(), 1);

        QSignalSpy selectedIdea(&state, &Navigation::selectedIdeaChanged);
        state.setSelectedIdea(idea);
        state.setSelectedIdea(idea);
        state.setSelectedIdea(nullptr);
        // One signal for selecting the idea and one for clearing it; the repeated selection adds
        // none.
        QCOMPARE(selectedIdea.size(), 2);

        QSignalSpy token(&state, &Navigation::focusCaptureTokenChanged);
        state.setFocusCaptureToken(0);
        QCOMPARE(token.size(), 0);
        // Requesting focus raises the token by one each time instead of setting a flag. Two
        // requests in a row therefore give 0, 1, 2 and two signals, so the second request is not
        // lost.
        state.requestCaptureFocus();
        state.requestCaptureFocus();
        QCOMPARE(state.focusCaptureToken(), 2);
        QCOMPARE(token.size(), 2);

        QSignalSpy import(&state, &Navigation::pendingImportChanged);
        state.setPendingImport(QUrl::fromLocalFile("/tmp/list.csv"));
        state.setPendingImport(QUrl::fromLocalFile("/tmp/list.csv"));
        // An empty URL clears the pending import. With the repeated file ignored, that makes two
        // signals: set and cleared.
        state.setPendingImport({});
        QCOMPARE(import.size(), 2);

        QSignalSpy activity(&state, &Navigation::showActivityChanged);
        state.setShowActivity(false);
        state.setShowActivity(true);
        state.setShowActivity(true);
        QCOMPARE(activity.size(), 1);
    }

    // The facts have an order of precedence. A renderer named by the user wins over everything and
    // software is not forced; otherwise software is chosen when Mesa is told to use it or when
    // there is no render node. So a listed renderD128 gives false on its own, but true once Mesa
    // is set to software.
    void sceneGraphChoice_data()
    {
        QTest::addColumn<bool>("backendNamed");
        QTest::addColumn<bool>("mesaAlwaysSoftware");
        QTest::addColumn<QStringList>("renderNodes");
        QTest::addColumn<bool>("software");
        const QStringList gpu{QStringLiteral("renderD128")};
        QTest::newRow("a GPU") << false << false << gpu << false;
        QTest::newRow("no GPU render node") << false << false << QStringList{} << true;
        QTest::newRow("Mesa told to draw in software") << false << true << gpu << true;
        QTest::newRow("the user named a renderer, no GPU") << true << false << QStringList{} << false;
        QTest::newRow("the user named a renderer, Mesa in software") << true << true << gpu << false;
    }

    // Without a GPU the first frame waits most of a second on Mesa's shader compiler: the
    // application draws with Qt Quick's software renderer there instead.
    void sceneGraphChoice()
    {
        QFETCH(bool, backendNamed);
        QFETCH(bool, mesaAlwaysSoftware);
        QFETCH(QStringList, renderNodes);
        QFETCH(bool, software);
        Launch::GraphicsFacts facts;
        facts.backendNamed = backendNamed;
        facts.mesaAlwaysSoftware = mesaAlwaysSoftware;
        facts.renderNodes = renderNodes;
        QCOMPARE(Launch::wantsSoftwareScene(facts), software);
    }

    // The project sheet departs from the rule that equal values stay silent: setting or dismissing
    // it notifies even when nothing differs. An id tells one request from another.
    void everySheetRequestNotifies()
    {
        AppFixture app;
        QVERIFY(app.start());
        Navigation &state = *app.state->navigation();
        auto *collection = app.context().insert(new Project("Launch", "", 0));

        QSignalSpy sheet(&state, &Navigation::projectSheetChanged);
        state.requestProjectSheet();
        // Copied, because the stored request is replaced further down and its id is still needed
        // for comparison.
        const ProjectSheetRequest first = *state.projectSheet();
        QCOMPARE(first.project.data(), nullptr);
        // The same request set again emits a second signal and keeps its id.
        state.setProjectSheet(first);
        QCOMPARE(sheet.size(), 2);
        QCOMPARE(state.projectSheet()->id, first.id);

        state.requestProjectSheet(collection);
        QCOMPARE(sheet.size(), 3);
        // A new request gets a new id, so it can be told from the earlier one even without looking
        // at the project.
        QVERIFY(state.projectSheet()->id != first.id);
        QCOMPARE(state.projectSheet()->project.data(), collection);
        // The same request must also survive the trip through a QVariant, the form in which the
        // value is exposed generically.
        QCOMPARE(state.projectSheetValue().value<ProjectSheetRequest>().projectObject(), collection);

        // Both dismissals notify, the second with no sheet open: three signals so far and two more
        // make five.
        state.dismissProjectSheet();
        state.dismissProjectSheet();
        QCOMPARE(sheet.size(), 5);
        QVERIFY(state.projectSheetValue().isNull());
    }
};

QTEST_MAIN(TestAppState)
#include "tst_appstate.moc"
