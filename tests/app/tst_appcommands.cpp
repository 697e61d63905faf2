/*
 * Runs the menu commands of AppCommands on a fresh application state and observes them from
 * outside. Import and export end in a recording DataTransfer, update checks in a fake engine, and
 * window requests in the fixture's call list or a replaced openWindowAction. Menu entries arrive
 * as MenuCommand values, and the tests hand an entry's own index back to the matching run method.
 */
#include <QtTest>

#include "AppFixture.h"
#include "Project.h"
#include "Settings.h"
#include "Updater.h"
#include "Wait.h"

namespace {
// Records what the menu commands ask of import and export.
class RecordingTransfer : public DataTransfer
{
public:
    // The requests in the order they came, such as "export:Ideas:csv", so one comparison checks
    // dataset, format and order together.
    QStringList calls;
    void exportDataset(ExportDataset dataset, bool asWorkbook) override
    {
        calls.append(QStringLiteral("export:") + exportDatasetDisplayName(dataset) + (asWorkbook ? ":xlsx" : ":csv"));
    }
    void exportAllWorkbook() override { calls.append(QStringLiteral("exportAll")); }
    void presentImportPanel() override { calls.append(QStringLiteral("import")); }
};

// An update engine whose availability the test sets by hand and which counts the checks that reach
// it.
class FakeUpdateEngine : public UpdateEngine
{
public:
    bool can = false;
    int checks = 0;
    void start(const QString &) override {}
    bool canCheckForUpdates() const override { return can; }
    QDateTime lastUpdateCheck() const override { return {}; }
    void checkForUpdates() override { ++checks; }
    // The value is stored before the signal goes out, because a listener may ask
    // canCheckForUpdates() while it handles the signal and must get the new answer.
    void setCan(bool value)
    {
        can = value;
        emit stateChanged();
    }
};
} // namespace

// The menu commands, run through AppCommands as the menus run them.
class TestAppCommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> app;
    AppCommands *commands = nullptr;
    Navigation *navigation = nullptr;
    // Lives as long as the test object and so outlasts each fixture whose commands point to it.
    // init() therefore has to empty the calls left by the test before.
    RecordingTransfer transfer;

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<AppFixture>();
        QVERIFY(app->start());
        commands = app->state->commands();
        navigation = app->state->navigation();
        transfer.calls.clear();
        commands->setDataTransfer(&transfer);
    }

    void cleanup()
    {
        // Lets running domain checks end before the state they belong to is destroyed.
        Wait::until([this] { return app->state->monitor()->inFlight().isEmpty(); });
        app.reset();
    }

    void exportMenu()
    {
        const QVariantList items = commands->exportItems();
        QStringList titles;
        QList<MenuCommandKind> kinds;
        for (const QVariant &item : items) {
            const MenuCommand command = item.value<MenuCommand>();
            titles.append(command.isDivider() ? QStringLiteral("—") : command.title);
            kinds.append(command.kind);
            // No export entry may carry a shortcut, the divider included.
            QVERIFY(command.shortcut.isEmpty());
            if (!command.isDivider())
                commands->runExportItem(command.index);
        }
        // Three datasets in two formats make six entries; with the divider and the workbook entry
        // the menu has eight items.
        QCOMPARE(kinds, (QList<MenuCommandKind>(6, MenuCommandKind::entry)
                         << MenuCommandKind::divider << MenuCommandKind::everything));
        QCOMPARE(titles, (QStringList{QString::fromUtf8("Ideas as CSV…"), QString::fromUtf8("Ideas as Excel…"),
                                      QString::fromUtf8("Watchlist as CSV…"), QString::fromUtf8("Watchlist as Excel…"),
                                      QString::fromUtf8("Portfolio as CSV…"), QString::fromUtf8("Portfolio as Excel…"),
                                      QString::fromUtf8("—"), QString::fromUtf8("Everything as Excel Workbook…")}));
        // Eight items give seven calls, since the loop above does not run the divider.
        QCOMPARE(transfer.calls,
                 (QStringList{"export:Ideas:csv", "export:Ideas:xlsx", "export:Watchlist:csv", "export:Watchlist:xlsx",
                              "export:Portfolio:csv", "export:Portfolio:xlsx", "exportAll"}));
    }

    void importAndNewIdea()
    {
        QSignalSpy quickCapture(app->state.get(), &AppState::quickCapturePanelRequested);
        commands->presentImportPanel();
        commands->newIdea();
        commands->newIdea();
        QCOMPARE(transfer.calls, QStringList{"import"});
        // Shown again each time, never toggled.
        QCOMPARE(quickCapture.size(), 2);
    }

    void goItems_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<SidebarSection>("section");
        QTest::newRow("Capture") << 0 << "Capture" << "Ctrl+1" << SidebarSection::capture;
        QTest::newRow("Ideas") << 1 << "Ideas" << "Ctrl+2" << SidebarSection::ideas;
        QTest::newRow("Watchlist") << 2 << "Watchlist" << "Ctrl+3" << SidebarSection::watchlist;
        QTest::newRow("Portfolio") << 3 << "Portfolio" << "Ctrl+4" << SidebarSection::portfolio;
    }
    // Every Go item ends a collection filter, also Ideas, and fronts or opens the main window.
    void goItems()
    {
        QFETCH(int, index);
        QFETCH(QString, title);
        QFETCH(QString, shortcut);
        QFETCH(SidebarSection, section);
        // `index` is the position in the list, while runGoItem() below gets the index that the
        // entry itself carries.
        const MenuCommand item = commands->goItems().at(index).value<MenuCommand>();
        QCOMPARE(item.title, title);
        QCOMPARE(item.shortcut, shortcut);

        auto *collection = app->context().insert(new Project("Brands", {}, 0));
        QVERIFY(app->context().save());
        // Sets a collection filter first, so that the null selectedProject() afterwards shows that
        // the command ended it.
        navigation->selectProject(collection);
        QStringList opened;
        navigation->openWindowAction = [&opened](const QString &identifier) { opened.append(identifier); };
        // Drops the calls made during set-up, so the exact comparison below sees only those of the
        // Go item.
        app->windows.calls.clear();

        commands->runGoItem(item.index);
        QCOMPARE(navigation->section(), section);
        QCOMPARE(navigation->selectedProject(), nullptr);
        // The window controller is asked to front the main window before the application is
        // activated. In this fixture the open action is called as well, as the next line checks.
        QCOMPARE(app->windows.calls, (QStringList{"front:main", "activate"}));
        QCOMPARE(opened, QStringList{"main"});
    }

    void captureADomain()
    {
        // Starts away from Capture, so that the section change can be seen.
        navigation->setSection(SidebarSection::portfolio);
        const qint64 token = navigation->focusCaptureToken();
        commands->captureADomain();
        QCOMPARE(navigation->section(), SidebarSection::capture);
        // The request is a counter going up by one, so a second request would show even when
        // Capture is already the section.
        QCOMPARE(navigation->focusCaptureToken(), token + 1);
    }

    void welcomeAndAbout()
    {
        QStringList opened;
        navigation->openWindowAction = [&opened](const QString &identifier) { opened.append(identifier); };
        commands->showWelcome();
        QCOMPARE(opened, QStringList{"welcome"});

        QSignalSpy about(commands, &AppCommands::aboutPanelRequested);
        app->windows.calls.clear();
        commands->showAboutPanel();
        QCOMPARE(about.size(), 1);
        // Showing the About panel activates the application but fronts no window.
        QCOMPARE(app->windows.calls, QStringList{"activate"});
        QVERIFY(commands->aboutCredits().startsWith("A modern domain management"));
        QVERIFY(commands->versionText().startsWith("Version "));
    }

    void checkForUpdatesFollowsTheUpdater()
    {
        QVERIFY(!commands->canCheckForUpdates());
        commands->checkForUpdates(); // without an updater: nothing

        Settings::instance()->setValue(Updater::publicKeySetting, "key");
        auto *engine = new FakeUpdateEngine;
        Updater updater(engine);
        // Made before the updater is attached. The count of 1 further down thus also proves that
        // attaching an updater that cannot check yet emits nothing, as the answer stays false.
        QSignalSpy can(commands, &AppCommands::canCheckForUpdatesChanged);
        commands->setUpdater(&updater);
        QVERIFY(!commands->canCheckForUpdates());
        commands->checkForUpdates();
        // The command itself holds back while checks are unavailable, so a call that gets past a
        // disabled menu item does not reach the engine.
        QCOMPARE(engine->checks, 0);

        // The item follows the updater while the menu is shown.
        engine->setCan(true);
        QVERIFY(commands->canCheckForUpdates());
        QCOMPARE(can.size(), 1);
        commands->checkForUpdates();
        QCOMPARE(engine->checks, 1);
        engine->setCan(false);
        QVERIFY(!commands->canCheckForUpdates());
        QCOMPARE(can.size(), 2);
        // The updater is local to this test, while the commands live until cleanup(). It is
        // detached here so that they do not keep a pointer to a destroyed object.
        commands->setUpdater(nullptr);
    }

    void refreshEverythingChecksEveryEntry()
    {
        app->state->operations()->watch("acme.com");
        // watch() starts a check of its own. Unless it ends before the list is cleared, its late
        // request could satisfy the last line without refreshEverything() having done anything.
        QVERIFY(Wait::until([this] { return app->state->monitor()->inFlight().isEmpty(); }));
        app->lookups.requests.clear();
        commands->refreshEverything();
        QVERIFY(Wait::until([this] { return app->lookups.requests.contains("acme.com"); }));
    }
};

QTEST_MAIN(TestAppCommands)
#include "tst_appcommands.moc"
