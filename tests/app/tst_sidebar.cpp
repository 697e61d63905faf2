/*
 * Checks the sidebar of a started application: counts and their colours, the banner, the
 * collection rows and the selection. The tests change objects through the fixture's ModelContext
 * and save, then read the figures through the roles of the sidebar's two list models, as a view
 * would. Selecting goes through the sidebar or through Navigation, and the tests compare what
 * Navigation holds with the rows that are highlighted. Each test has its own fixture, and a model
 * tester watches both lists throughout.
 */
#include <QtTest>

#include "AppFixture.h"
#include "Clock.h"
#include "Idea.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "WatchedDomain.h"

#include <QAbstractItemModelTester>

namespace {
// The number of a section is also its row in the list, so reordering the enum without the rows
// would read the wrong count.
QString countText(SidebarModel *sidebar, SidebarSection section)
{
    QAbstractItemModel *rows = sidebar->sections();
    return rows->index(int(section), 0).data(SidebarSectionListModel::CountTextRole).toString();
}

// The tone is a colour name as text, such as "secondary", "green" or "orange", and is read from
// the same row as the count.
QString countTone(SidebarModel *sidebar, SidebarSection section)
{
    QAbstractItemModel *rows = sidebar->sections();
    return rows->index(int(section), 0).data(SidebarSectionListModel::CountToneRole).toString();
}

// Works for both lists, so the caller passes the role that belongs to the list: sections and
// collections each have their own SelectedRole.
bool selected(QAbstractItemModel *rows, int row, int role)
{
    return rows->index(row, 0).data(role).toBool();
}
} // namespace

// The sidebar's counts, banner, collection rows and selection, from the live store.
class TestSidebar : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> app;
    // Both pointers are taken from the fixture's state in init() and dangle once cleanup() has
    // destroyed it, so they are fetched again for each test.
    SidebarModel *sidebar = nullptr;
    Navigation *navigation = nullptr;

    ModelContext &context() { return app->context(); }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<AppFixture>();
        QVERIFY(app->start());
        sidebar = app->state->sidebar();
        navigation = app->state->navigation();
        // The testers check each change the models announce, for example that rows are really
        // inserted as signalled, and report a breach as a failure of the running test. The sidebar
        // is their parent, so they go away with it.
        new QAbstractItemModelTester(sidebar->sections(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     sidebar);
        new QAbstractItemModelTester(sidebar->collections(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     sidebar);
    }

    void cleanup() { app.reset(); }

    void counts_data()
    {
        QTest::addColumn<int>("activeIdeas");
        QTest::addColumn<int>("archivedIdeas");
        QTest::addColumn<int>("watched");
        QTest::addColumn<int>("released");
        QTest::addColumn<int>("owned");
        QTest::addColumn<int>("needingAttention");
        QTest::addColumn<QStringList>("counts"); // ideas, watchlist, portfolio
        QTest::addColumn<QStringList>("tones");
        QTest::addColumn<QString>("banner");

        const QString s = "secondary";
        // An empty count is expected where there is nothing to show, not "0". Collections differ
        // here and do show a zero.
        QTest::newRow("nothing stored") << 0 << 0 << 0 << 0 << 0 << 0 << QStringList{"", "", ""}
                                        << QStringList{s, s, s} << "";
        QTest::newRow("only archived ideas") << 0 << 1 << 0 << 0 << 0 << 0 << QStringList{"", "", ""}
                                             << QStringList{s, s, s} << "";
        // Archived ideas are left out: 3 active and 2 archived give "3", and a store with archived
        // ideas alone gives no count.
        QTest::newRow("active and archived ideas") << 3 << 2 << 0 << 0 << 0 << 0 << QStringList{"3", "", ""}
                                                   << QStringList{s, s, s} << "";
        // Released domains replace the total instead of adding to it, so 5 watched with 2 released
        // read "2 free", and the tone turns green.
        QTest::newRow("5 watched, 2 released") << 0 << 0 << 5 << 2 << 0 << 0 << QStringList{"", "2 free", ""}
                                               << QStringList{s, "green", s} << "2 watched domains are available";
        // With a single released domain the banner gives its name. It is w0.com because counts()
        // releases the domains with the lowest numbers first.
        QTest::newRow("5 watched, 1 released") << 0 << 0 << 5 << 1 << 0 << 0 << QStringList{"", "1 free", ""}
                                               << QStringList{s, "green", s} << "w0.com is available";
        QTest::newRow("5 watched, none released") << 0 << 0 << 5 << 0 << 0 << 0 << QStringList{"", "5", ""}
                                                  << QStringList{s, s, s} << "";
        // As with the watchlist, the domains needing attention take the place of the total: 3
        // owned with 1 due soon read "1 !" in orange.
        QTest::newRow("3 owned, 1 with an issue") << 0 << 0 << 0 << 0 << 3 << 1 << QStringList{"", "", "1 !"}
                                                  << QStringList{s, s, "orange"} << "";
        QTest::newRow("3 owned, none with an issue") << 0 << 0 << 0 << 0 << 3 << 0 << QStringList{"", "", "3"}
                                                     << QStringList{s, s, s} << "";
    }

    void counts()
    {
        QFETCH(int, activeIdeas);
        QFETCH(int, archivedIdeas);
        QFETCH(int, watched);
        QFETCH(int, released);
        QFETCH(int, owned);
        QFETCH(int, needingAttention);
        QFETCH(QStringList, counts);
        QFETCH(QStringList, tones);
        QFETCH(QString, banner);

        // The first ideas stay active and the rest are archived. With 3 and 2, idea0 to idea2 are
        // active and idea3 and idea4 are archived.
        for (int i = 0; i < activeIdeas + archivedIdeas; ++i) {
            auto *idea = context().insert(new Idea(QString("idea%1.com").arg(i), {}, {}));
            idea->setIsArchived(i >= activeIdeas);
        }
        for (int i = 0; i < watched; ++i) {
            auto *item = context().insert(new WatchedDomain(QString("w%1.com").arg(i)));
            // The same split by position: with 5 watched and 2 released, w0 and w1 are released
            // and the others active.
            item->setStageRaw(i < released ? "released" : "active");
        }
        for (int i = 0; i < owned; ++i) {
            auto *item = context().insert(new OwnedDomain(QString("o%1.com").arg(i)));
            // Renewing in five days is inside the default warning window; in a year it is not.
            item->setRenewalDate(Clock::now().addDays(i < needingAttention ? 5 : 365));
        }
        QVERIFY(context().save());

        // Holds for every row of the table, as the capture section shows no count whatever is
        // stored.
        QCOMPARE(countText(sidebar, SidebarSection::capture), QString());
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // arguments of the macro.
        QCOMPARE((QStringList{countText(sidebar, SidebarSection::ideas), countText(sidebar, SidebarSection::watchlist),
                              countText(sidebar, SidebarSection::portfolio)}),
                 counts);
        QCOMPARE((QStringList{countTone(sidebar, SidebarSection::ideas), countTone(sidebar, SidebarSection::watchlist),
                              countTone(sidebar, SidebarSection::portfolio)}),
                 tones);
        QCOMPARE(sidebar->bannerText(), banner);
        QCOMPARE(sidebar->hasBanner(), !banner.isEmpty());
    }

    // A stage change saved by anyone re-derives the count and the banner.
    void countsFollowTheStore()
    {
        auto *item = context().insert(new WatchedDomain("acme.com"));
        QVERIFY(context().save());
        QCOMPARE(countText(sidebar, SidebarSection::watchlist), QStringLiteral("1"));
        // The spies start after the first save, so they count only what the change of stage
        // causes.
        QSignalSpy figures(sidebar, &SidebarModel::figuresChanged);
        QSignalSpy rows(sidebar->sections(), &QAbstractItemModel::dataChanged);

        item->setStageRaw("released");
        QVERIFY(context().save());
        QCOMPARE(countText(sidebar, SidebarSection::watchlist), QStringLiteral("1 free"));
        QCOMPARE(sidebar->bannerText(), QStringLiteral("acme.com is available"));
        // One save gives one signal, however many figures it changes; here both the count and the
        // banner do.
        QCOMPARE(figures.size(), 1);
        QCOMPARE(rows.size(), 1); // only the watchlist row

        // A stage text that names no stage counts as not released.
        item->setStageRaw("Released");
        QVERIFY(context().save());
        QCOMPARE(countText(sidebar, SidebarSection::watchlist), QStringLiteral("1"));
        QVERIFY(!sidebar->hasBanner());
    }

    void collectionsOldestFirstWithActiveCounts()
    {
        // The newer collection is created and inserted first, and its name also sorts first. Only
        // ordering by creation date puts "Older" on top.
        auto *newer = new Project("Newer", {}, 1);
        newer->setCreatedAt(QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::UTC));
        auto *older = new Project("Older", {}, 2);
        older->setCreatedAt(QDateTime(QDate(2025, 5, 1), QTime(9, 0), Qt::UTC));
        context().insert(newer);
        context().insert(older);
        auto *active = new Idea("acme.com", {}, {});
        auto *archived = new Idea("beta.com", {}, {});
        archived->setIsArchived(true);
        // Both ideas belong to the older collection, but one is archived, so its count is 1 and
        // not 2.
        active->setCollections({older});
        archived->setCollections({older});
        context().insert(active);
        context().insert(archived);
        QVERIFY(context().save());

        QAbstractItemModel *rows = sidebar->collections();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->index(0, 0).data(CollectionListModel::NameRole).toString(), QStringLiteral("Older"));
        QCOMPARE(rows->index(0, 0).data(CollectionListModel::CountTextRole).toString(), QStringLiteral("1"));
        QCOMPARE(rows->index(1, 0).data(CollectionListModel::NameRole).toString(), QStringLiteral("Newer"));
        // An empty collection still shows its count.
        QCOMPARE(rows->index(1, 0).data(CollectionListModel::CountTextRole).toString(), QStringLiteral("0"));

        // Archiving the active idea changes one row in place.
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        // A reset would make a view rebuild all its rows, so the change has to arrive through
        // dataChanged alone. How many of those signals come is left open.
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        active->setIsArchived(true);
        QVERIFY(context().save());
        QCOMPARE(rows->index(0, 0).data(CollectionListModel::CountTextRole).toString(), QStringLiteral("0"));
        QCOMPARE(reset.size(), 0);
        QVERIFY(changed.size() >= 1);
    }

    void selection()
    {
        auto *collection = context().insert(new Project("Brands", {}, 0));
        QVERIFY(context().save());
        QAbstractItemModel *sections = sidebar->sections();
        QAbstractItemModel *collections = sidebar->collections();
        const int ideasRow = int(SidebarSection::ideas);
        const int watchRow = int(SidebarSection::watchlist);

        // A collection clicked while the watchlist shows: ideas narrowed to it, only it highlighted.
        sidebar->selectSection(SidebarSection::watchlist);
        QVERIFY(selected(sections, watchRow, SidebarSectionListModel::SelectedRole));
        sidebar->selectCollection(collection);
        QCOMPARE(navigation->section(), SidebarSection::ideas);
        QCOMPARE(navigation->selectedProject(), collection);
        // The section is now ideas, yet its row stays unmarked, because the highlight belongs to
        // the collection. A row that only compared the section would light up both.
        QVERIFY(!selected(sections, ideasRow, SidebarSectionListModel::SelectedRole));
        QVERIFY(!selected(sections, watchRow, SidebarSectionListModel::SelectedRole));
        QVERIFY(selected(collections, 0, CollectionListModel::SelectedRole));

        // The Ideas row always shows every idea.
        sidebar->selectSection(SidebarSection::ideas);
        // Choosing Ideas also clears the collection, otherwise the list would stay narrowed to it.
        QCOMPARE(navigation->selectedProject(), nullptr);
        QVERIFY(selected(sections, ideasRow, SidebarSectionListModel::SelectedRole));
        QVERIFY(!selected(collections, 0, CollectionListModel::SelectedRole));
    }

    void deletingTheSelectedCollectionSelectsIdeas()
    {
        auto *collection = context().insert(new Project("Brands", {}, 0));
        QVERIFY(context().save());
        sidebar->selectCollection(collection);

        // The collection is selected at this point, so deleting it also has to move the selection.
        // Afterwards the test looks only at the lists and at Navigation, not at the deleted
        // object.
        sidebar->deleteCollection(collection);
        QCOMPARE(sidebar->collections()->rowCount(), 0);
        QCOMPARE(navigation->section(), SidebarSection::ideas);
        QCOMPARE(navigation->selectedProject(), nullptr);
        QVERIFY(selected(sidebar->sections(), int(SidebarSection::ideas), SidebarSectionListModel::SelectedRole));
    }

    // Whoever deletes the selected collection or idea, the selection lets go of it.
    void selectionNeverPointsAtADeletedObject()
    {
        auto *collection = context().insert(new Project("Brands", {}, 0));
        auto *idea = context().insert(new Idea("acme.com", {}, {}));
        QVERIFY(context().save());
        navigation->selectProject(collection);
        navigation->setSelectedIdea(idea);

        // Removed through the context and not through the sidebar, so Navigation has to notice the
        // deletion by itself. Both objects go in one save, and each selection has to become null.
        context().remove(collection);
        context().remove(idea);
        QVERIFY(context().save());
        QCOMPARE(navigation->selectedProject(), nullptr);
        QCOMPARE(navigation->selectedIdea(), nullptr);
    }

    // "Edit Collection…" twice asks twice; the banner opens the watchlist in front.
    void actions()
    {
        auto *collection = context().insert(new Project("Brands", {}, 0));
        QVERIFY(context().save());
        QSignalSpy sheets(navigation, &Navigation::projectSheetChanged);
        sidebar->editCollection(collection);
        // The id is copied, because the sheet it belongs to is gone after the dismissal.
        const QUuid first = navigation->projectSheet()->id;
        navigation->dismissProjectSheet();
        sidebar->editCollection(collection);
        // Opening, dismissing and opening again give one signal each, three in all.
        QCOMPARE(sheets.size(), 3);
        // The same collection gets a new id each time, so a second request can be told from the
        // first.
        QVERIFY(navigation->projectSheet()->id != first);
        QCOMPARE(navigation->projectSheet()->project.data(), collection);
        sidebar->newCollection();
        // A sheet without a project is how a new collection is asked for, as opposed to editing an
        // existing one.
        QCOMPARE(navigation->projectSheet()->project.data(), nullptr);

        // Selected only so that opening the banner has something to clear.
        navigation->selectProject(collection);
        // Drops window calls recorded so far, so the comparison below sees only those of
        // openBanner().
        app->windows.calls.clear();
        sidebar->openBanner();
        QCOMPARE(navigation->section(), SidebarSection::watchlist);
        QCOMPARE(navigation->selectedProject(), nullptr);
        // The order counts: the main window is brought to the front before the application is
        // activated.
        QCOMPARE(app->windows.calls, (QStringList{"front:main", "activate"}));
    }
};

// The standard main is enough here, as nothing has to be set up before the application object.
QTEST_MAIN(TestSidebar)
#include "tst_sidebar.moc"
