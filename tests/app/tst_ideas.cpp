/*
 * Checks the models behind the ideas screen against a real application, its store and scripted
 * lookups. Tests insert ideas and collections into the shared ModelContext, save, and then read
 * the result through a model's rows and texts, or drive the model and read the records back.
 * Saving is the step that carries changes to an open list, so edits are followed by save() before
 * rows are compared. The list also follows the shared Navigation, which supplies the selected
 * collection and idea, and the settings, whose default extensions decide the domains. Calling
 * start() a second time stands for a restart, after which records come from the store.
 */
#include <QtTest>

#include "AppFixture.h"
#include "Clock.h"
#include "ideas/IdeaDetailModel.h"
#include "ideas/IdeaSheetModels.h"
#include "ideas/IdeasListModel.h"
#include "Idea.h"
#include "ModelContext.h"
#include "Project.h"
#include "Settings.h"

#include <QAbstractItemModelTester>

using Filter = IdeasListModel::IdeaFilter;
using Sort = IdeasListModel::IdeaSort;

// The ideas screen's models: the list pipeline and its texts, the row menu, the layout rules, the
// detail panel's edits, and the new-idea and collection sheets.
class TestIdeas : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> app;

    ModelContext &context() { return app->context(); }
    Navigation *navigation() { return app->state->navigation(); }

    // Inserts an idea without saving it, so the caller must save before a list is expected to show
    // it. A larger secondsAgo makes an older idea, which fixes the order of newest and oldest.
    // With no lookups given, setLookups() is never called and the idea counts as never checked.
    Idea *idea(const QString &name, qint64 secondsAgo, const QMap<QString, Availability> &lookups = {},
               const QStringList &tags = {}, const QString &notes = {})
    {
        auto *made = new Idea(name, notes, tags);
        made->setCreatedAt(Clock::now().addSecs(-secondsAgo));
        QMap<QString, DomainLookup> stored;
        for (auto it = lookups.cbegin(); it != lookups.cend(); ++it)
            stored.insert(it.key(), FakeLookupService::answer(it.key(), it.value()));
        if (!stored.isEmpty())
            made->setLookups(stored);
        context().insert(made);
        return made;
    }

    // Reads the domains through the model's role in row order, so one comparison covers both which
    // ideas passed the filters and how they were sorted.
    static QStringList domains(const IdeasListModel &model)
    {
        QStringList list;
        for (int row = 0; row < model.rowCount(); ++row)
            list.append(model.index(row).data(IdeasListModel::DomainRole).toString());
        return list;
    }

    // The tester is a child of the model and dies with it. It reads the model's data itself, so
    // tests that depend on a status not having been read yet build their model directly instead.
    std::unique_ptr<IdeasListModel> listModel()
    {
        auto model = std::make_unique<IdeasListModel>(app->state.get());
        new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
        return model;
    }

    // Five active ideas and an archived one; two share a domain, so that ties show.
    void seedPipeline()
    {
        // The available domains per idea are what the most-available sort counts: delta has two,
        // echo and the newer charlie one each, bravo and the older charlie none. Delta's own .com
        // is registered, which separates that count from the available filter.
        const auto available = Availability::available;
        Idea *echo = idea("echo.com", 100, {{"echo.com", available}}, {"brand"});
        echo->setIsFavorite(true);
        idea("delta.com", 200, {{"delta.com", Availability::registered}, {"delta.io", available}, {"delta.ai", available}},
             {"Brand"}, "Great for a BAKERY");
        Idea *alpha = idea("alpha.com", 300, {{"alpha.com", available}});
        // Alpha is a favorite and available as well as archived, so it would turn up in the
        // favorites and available results if either let archived ideas through.
        alpha->setIsArchived(true);
        alpha->setIsFavorite(true);
        idea("bravo.com", 400, {}, {"sweet"});
        idea("charlie.com", 500, {{"charlie.com", available}});
        idea("charlie.com", 600);
        QVERIFY(context().save());
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<AppFixture>();
        QVERIFY(app->start());
    }

    void cleanup() { app.reset(); }

    // Filter and sort travel as plain ints and are cast back in pipeline(). An invalid QVariant as
    // the tag means no tag filter, which is different from a tag that no idea carries.
    void pipeline_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QVariant>("tag");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");

        const QVariant none;
        QTest::newRow("all, newest") << int(Filter::active) << int(Sort::newest) << none << ""
                                     << QStringList{"echo.com", "delta.com", "bravo.com", "charlie.com", "charlie.com"};
        QTest::newRow("favorites leave out the archived") << int(Filter::favorites) << int(Sort::newest) << none << ""
                                                          << QStringList{"echo.com"};
        // Delta is left out although delta.io and delta.ai are available, because its primary
        // delta.com is registered. Bravo and the older charlie have no lookup at all.
        QTest::newRow("available: primary lookup only, never checked dropped")
            << int(Filter::available) << int(Sort::newest) << none << "" << QStringList{"echo.com", "charlie.com"};
        QTest::newRow("archived") << int(Filter::archived) << int(Sort::newest) << none << "" << QStringList{"alpha.com"};
        QTest::newRow("tag is exact") << int(Filter::active) << int(Sort::newest) << QVariant("brand") << ""
                                      << QStringList{"echo.com"};
        QTest::newRow("tag keeps its case") << int(Filter::active) << int(Sort::newest) << QVariant("Brand") << ""
                                            << QStringList{"delta.com"};
        QTest::newRow("a tag nobody carries") << int(Filter::active) << int(Sort::newest) << QVariant("ghost") << ""
                                              << QStringList{};
        // Both sides are compared without regard to case: the query becomes bakery and still finds
        // BAKERY in delta's notes. Spaces and tabs at the ends are cut, unlike the line break in a
        // later row.
        QTest::newRow("search in notes, trimmed and lower-cased")
            << int(Filter::active) << int(Sort::newest) << none << "  BAKERY\t" << QStringList{"delta.com"};
        QTest::newRow("search in tags") << int(Filter::active) << int(Sort::newest) << none << "SWEET "
                                        << QStringList{"bravo.com"};
        QTest::newRow("search in the domain") << int(Filter::active) << int(Sort::newest) << none << "ech"
                                              << QStringList{"echo.com"};
        QTest::newRow("a line break is not trimmed") << int(Filter::active) << int(Sort::newest) << none << "ech\n"
                                                     << QStringList{};
        QTest::newRow("oldest") << int(Filter::active) << int(Sort::oldest) << none << ""
                                << QStringList{"charlie.com", "charlie.com", "bravo.com", "delta.com", "echo.com"};
        QTest::newRow("name, ties newest first") << int(Filter::active) << int(Sort::name) << none << ""
                                                 << QStringList{"bravo.com", "charlie.com", "charlie.com", "delta.com",
                                                                "echo.com"};
        // By count the order is delta 2, echo 1, charlie 1, bravo 0, charlie 0. Within the ones,
        // echo is 100 seconds old and charlie 500; within the zeros, bravo is 400 and the other
        // charlie 600.
        QTest::newRow("most available, ties newest first")
            << int(Filter::active) << int(Sort::available) << none << ""
            << QStringList{"delta.com", "echo.com", "charlie.com", "bravo.com", "charlie.com"};
    }

    void pipeline()
    {
        QFETCH(int, filter);
        QFETCH(int, sort);
        QFETCH(QVariant, tag);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        seedPipeline();
        auto model = listModel();
        model->setFilter(Filter(filter));
        model->setSort(Sort(sort));
        model->setTagValue(tag);
        model->setQuery(query);
        QCOMPARE(domains(*model), expected);
        // With seeded ideas in scope an empty result means that the filters matched nothing, so
        // the kind is noMatch and not nothingYet.
        QCOMPARE(model->emptyKind(), expected.isEmpty() ? EmptyKind::noMatch : EmptyKind::notEmpty);
        // The count counts the active ideas of the scope, whatever the filters.
        QCOMPARE(model->subtitle(), QStringLiteral("5 names"));
        if (sort == int(Sort::name)) {
            // Equal domains keep the newest first.
            const int first = domains(*model).indexOf("charlie.com");
            QVERIFY(model->ideaAt(first)->createdAt() > model->ideaAt(first + 1)->createdAt());
        }
    }

    // After a restart the stored lookups are still in the store when the list first shows: the
    // statuses, the available filter and the most-available sort read them all the same.
    void statusesFromAReopenedStore_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("statuses");

        QTest::newRow("all, newest") << int(Filter::active) << int(Sort::newest)
                                     << QStringList{"echo.com", "delta.com", "bravo.com", "charlie.com", "charlie.com"}
                                     << QStringList{"available", "registered", "checking", "available", "checking"};
        QTest::newRow("available") << int(Filter::available) << int(Sort::newest)
                                   << QStringList{"echo.com", "charlie.com"} << QStringList{"available", "available"};
        // Delta leads this sort while its status reads registered: the sort counts every available
        // domain of the idea, the status tells of the primary one alone. Ideas without lookups
        // read checking.
        QTest::newRow("most available")
            << int(Filter::active) << int(Sort::available)
            << QStringList{"delta.com", "echo.com", "charlie.com", "bravo.com", "charlie.com"}
            << QStringList{"registered", "available", "available", "checking", "checking"};
    }

    void statusesFromAReopenedStore()
    {
        QFETCH(int, filter);
        QFETCH(int, sort);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, statuses);
        seedPipeline();
        // Starts the application again on the saved ideas. Pointers to the ideas made before this
        // call are not used afterwards; the rows are compared by domain and status only.
        QVERIFY(app->start());
        // No model tester: it would read every row's status before the filter and sort do.
        IdeasListModel model(app->state.get());
        model.setSort(Sort(sort));
        model.setFilter(Filter(filter));
        QCOMPARE(domains(model), expected);
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.append(model.index(row).data(IdeasListModel::AvailabilityRole).toString());
        QCOMPARE(shown, statuses);
    }

    // Enough ideas that the statuses are read by several connections at once, straight from the
    // store: the sort, the filter and every status are what the stored lookups say, the lookups
    // written in a form only the general reader reads too, and they follow a change of the
    // default extensions.
    void manyStatusesFromAReopenedStore()
    {
        constexpr int count = 700;
        const QString odd = QStringLiteral("Caf\u00e9 Registrar"); // not ASCII: the general reader's form
        for (int i = 0; i < count; ++i) {
            auto *made = new Idea(QStringLiteral("n%1.com").arg(i), QString(), {});
            // Each idea is a second older than the one before, so n0.com is the newest and the
            // order by number is also the order newest first. The expected lists below are built
            // on that.
            made->setCreatedAt(Clock::now().addSecs(-1 - i));
            // Every fiftieth idea, 49, 99 and so on up to 699, stays without lookups and must read
            // checking. The others cycle through zero to three available domains.
            if (i % 50 != 49) {
                // The first i % 4 domains are available, the others taken.
                const QStringList domains = QStringList{made->primaryDomain()} + made->otherDomains();
                // The primary domain comes first in the list, so it is available exactly when i %
                // 4 is above zero. For i = 6 the remainder is 2: the primary and the first other
                // domain are available, the rest registered.
                QMap<QString, DomainLookup> stored;
                for (int d = 0; d < domains.size(); ++d) {
                    DomainLookup lookup = FakeLookupService::answer(
                        domains.at(d), d < i % 4 ? Availability::available : Availability::registered);
                    if (i % 7 == 3)
                        lookup.registrar = odd;
                    stored.insert(domains.at(d), lookup);
                }
                made->setLookups(stored);
            }
            context().insert(made);
        }
        QVERIFY(context().save());
        QVERIFY(app->start());

        // Newest first among equals, as the list keeps them.
        QStringList byAvailable, available;
        // Groups by available count from three down to zero, each group newest first.
        // Never-checked ideas count as zero whatever their remainder: n49.com has 49 % 4 = 1 but
        // is expected between n48.com and n52.com.
        for (int k = 3; k >= 0; --k) {
            for (int i = 0; i < count; ++i) {
                if ((i % 50 == 49 ? 0 : i % 4) == k)
                    byAvailable.append(QStringLiteral("n%1.com").arg(i));
            }
        }
        // The available filter looks at the primary domain, so any remainder above zero passes,
        // and the never-checked ideas are left out.
        for (int i = 0; i < count; ++i) {
            if (i % 50 != 49 && i % 4 > 0)
                available.append(QStringLiteral("n%1.com").arg(i));
        }

        IdeasListModel model(app->state.get());
        model.setSort(Sort::available);
        QCOMPARE(domains(model), byAvailable);
        for (int row = 0; row < model.rowCount(); ++row) {
            // Recovers the idea's number from its domain, since the row number no longer tells it
            // after sorting: n123.com loses its first letter, and the part before the dot gives
            // 123.
            const int i = byAvailable.at(row).mid(1).section(u'.', 0, 0).toInt();
            const QString expected = i % 50 == 49 ? QStringLiteral("checking")
                                   : i % 4 > 0    ? QStringLiteral("available")
                                                  : QStringLiteral("registered");
            QCOMPARE(model.index(row).data(IdeasListModel::AvailabilityRole).toString(), expected);
        }
        model.setSort(Sort::newest);
        model.setFilter(Filter::available);
        QCOMPARE(domains(model), available);
        // The records themselves were left in the store, and read whole when asked for.
        Idea *withOdd = model.ideaAt(int(available.indexOf(QStringLiteral("n3.com"))));
        QVERIFY(withOdd);
        QCOMPARE(withOdd->primaryLookup().registrar, std::optional<QString>(odd));

        // With .com alone every idea has one domain: its primary one. The list takes the new
        // domains with the next save.
        Settings::instance()->setValue(SettingsKey::defaultExtensions, "com");
        // Marking a favorite gives the save a change to write. It cannot disturb the checks that
        // follow, as neither the active filter nor the available sort depends on it.
        model.ideaAt(0)->setIsFavorite(true);
        QVERIFY(app->context().save());
        model.setFilter(Filter::active);
        model.setSort(Sort::available);
        // With only the primary domain left, counts shrink to one or zero. The ideas that had one,
        // two or three available domains now tie at one and fall back to newest first, which is
        // the order of the available list; the first row after them must count zero.
        QCOMPARE(domains(model).mid(0, available.size()), available);
        QCOMPARE(model.ideaAt(0)->availableCount(), 1);
        QCOMPARE(model.ideaAt(int(available.size()))->availableCount(), 0);
    }

    // A status never read (the row was not on screen) is read as the idea is when it shows.
    void aRowReadsItsStatusWhenShown()
    {
        Idea *bravo = idea("bravo.com", 20);
        QVERIFY(context().save());
        // Built directly and not through listModel(), whose tester would read the status before
        // the lookups change. The status is first asked for after the second save, so it must be
        // the new one and not the state at the time the model was made.
        IdeasListModel model(app->state.get());
        bravo->setLookups({{"bravo.com", FakeLookupService::answer("bravo.com", Availability::available)}});
        QVERIFY(context().save());
        QCOMPARE(model.index(0).data(IdeasListModel::AvailabilityRole).toString(), QStringLiteral("available"));
        model.setFilter(Filter::available);
        QCOMPARE(domains(model), QStringList{"bravo.com"});
    }

    // A name in another script is found, sorted and lettered by the name shown, and found by
    // the A-label it is stored as too.
    void searchAndSortByTheShownName_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("shown name") << QString::fromUtf8(" BÜCHER") << QStringList{"xn--bcher-kva.de"};
        QTest::newRow("A-label") << "xn--bc" << QStringList{"xn--bcher-kva.de"};
        QTest::newRow("ASCII part of both") << "cher" << QStringList{"xn--bcher-kva.de"};
        QTest::newRow("by name") << "" << QStringList{"alpha.com", "xn--bcher-kva.de", "zulu.com"};
    }
    void searchAndSortByTheShownName()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        idea("zulu.com", 100);
        idea("xn--bcher-kva.de", 200);
        idea("alpha.com", 300);
        QVERIFY(context().save());
        auto model = listModel();
        model->setSort(Sort::name);
        model->setQuery(query);
        QCOMPARE(domains(*model), expected);
        // Each data row expects the bücher idea, so the index is always found. The label comes
        // without the extension and in its own script.
        const int row = int(expected.indexOf("xn--bcher-kva.de"));
        QCOMPARE(model->index(row).data(IdeasListModel::LabelRole).toString(), QString::fromUtf8("bücher"));
    }

    // Tags differing only in case stay separate entries. A reset drops the tag but leaves the
    // search alone: with echo still typed, only echo.com comes back and not all five active ideas.
    void tagsResetAndActiveFilters()
    {
        seedPipeline();
        auto model = listModel();
        QCOMPARE(model->allTags(), (QStringList{"Brand", "brand", "sweet"}));
        model->setQuery("echo");
        QVERIFY(!model->filtersActive()); // the search alone does not count
        model->setTag(QStringLiteral("ghost"));
        QVERIFY(model->filtersActive());
        QVERIFY(model->isEmpty());
        model->setSort(Sort::oldest);
        model->resetFilters();
        QVERIFY(!model->filtersActive());
        QCOMPARE(model->query(), QStringLiteral("echo"));
        QCOMPARE(domains(*model), QStringList{"echo.com"});
    }

    // Follows one open list while the selected collection changes under it; no call tells the
    // model to refresh. The collection's notes follow the count after a middle dot, and when the
    // notes are empty the dot goes as well. One name is singular, zero and two are plural.
    void scopeSubtitleAndEmptyStates()
    {
        auto *launch = context().insert(new Project("Launch", "Names for the spring launch", 2));
        auto *empty = context().insert(new Project("Empty", "", 3));
        Idea *kept = idea("lumen.com", 10);
        kept->setCollections({launch});
        idea("other.com", 20);
        QVERIFY(context().save());
        auto model = listModel();
        QCOMPARE(model->title(), QStringLiteral("Ideas"));
        QCOMPARE(model->subtitle(), QStringLiteral("2 names"));

        navigation()->setSection(SidebarSection::ideas);
        navigation()->setSelectedProject(launch);
        QCOMPARE(model->title(), QStringLiteral("Launch"));
        QCOMPARE(domains(*model), QStringList{"lumen.com"});
        QCOMPARE(model->subtitle(), QStringLiteral("1 name \u00B7 Names for the spring launch"));

        navigation()->setSelectedProject(empty);
        QCOMPARE(model->emptyKind(), EmptyKind::nothingYet);
        QCOMPARE(model->subtitle(), QStringLiteral("0 names"));

        navigation()->setSelectedProject(launch);
        kept->setIsArchived(true);
        QVERIFY(context().save());
        // The collection still holds its archived idea, so the list is empty because nothing
        // matches and not because nothing was added. The count covers active ideas only and falls
        // to zero all the same.
        QCOMPARE(model->emptyKind(), EmptyKind::noMatch);
        QCOMPARE(model->subtitle(), QStringLiteral("0 names \u00B7 Names for the spring launch"));
    }

    // The limits belong to the wider side: at a list width of 640 the collections column still
    // shows and at 639.5 it is gone, and the checked column likewise at 540 and 539.9. At a screen
    // width of 900 the panel stands beside the list, at 899 it does not. The panel is 330 wide
    // until the screen gets narrow, then 300 at 340 and 280 at 300.
    void layoutRules_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("listWidth");
        QTest::addColumn<bool>("collections");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("beside");
        QTest::addColumn<qreal>("panelWidth");

        QTest::newRow("the first measure") << 1000.0 << 1000.0 << true << true << true << 330.0;
        QTest::newRow("640 shows both") << 900.0 << 640.0 << true << true << true << 330.0;
        QTest::newRow("639.5 only checked") << 899.0 << 639.5 << false << true << false << 330.0;
        QTest::newRow("540 shows checked") << 600.0 << 540.0 << false << true << false << 330.0;
        QTest::newRow("below 540 neither") << 340.0 << 539.9 << false << false << false << 300.0;
        QTest::newRow("narrow panel") << 300.0 << 300.0 << false << false << false << 280.0;
    }

    void layoutRules()
    {
        // The two widths are set separately because the list can be narrower than the screen, as
        // in the row with 900 and 640.
        QFETCH(qreal, width);
        QFETCH(qreal, listWidth);
        auto model = listModel();
        model->setWidth(width);
        model->setListWidth(listWidth);
        QTEST(model->showsCollections(), "collections");
        QTEST(model->showsChecked(), "checked");
        QTEST(model->panelBeside(), "beside");
        QTEST(model->panelWidth(), "panelWidth");
    }

    void rowCellsAndDividers()
    {
        auto *beta = context().insert(new Project("Beta", "", 0));
        auto *alpha = context().insert(new Project("alpha", "", 1));
        auto *gamma = context().insert(new Project("Gamma", "", 2));
        Idea *three = idea("three.com", 10);
        // Assigned out of order on purpose. The row sorts names without regard to case, so alpha
        // comes before Beta, where a plain comparison would put the capitals first. The first name
        // is shown, and the other two become +2.
        three->setCollections({beta, alpha, gamma});
        Idea *none = idea("none.com", 20);
        idea("last.com", 30);
        QVERIFY(context().save());
        auto model = listModel();
        const QModelIndex first = model->index(0);
        QCOMPARE(first.data(IdeasListModel::CollectionNameRole).toString(), QStringLiteral("alpha"));
        QCOMPARE(first.data(IdeasListModel::CollectionMoreRole).toString(), QStringLiteral("+2"));
        QCOMPARE(first.data(IdeasListModel::CollectionsHelpRole).toString(), QStringLiteral("alpha, Beta, Gamma"));
        QCOMPARE(first.data(IdeasListModel::FirstCollectionRole).value<Project *>(), alpha);
        // An idea in no collection gives an empty name and a null project, not a missing row value
        // that a delegate would have to guard against separately.
        const QModelIndex second = model->index(1);
        QCOMPARE(second.data(IdeasListModel::CollectionNameRole).toString(), QString());
        QCOMPARE(second.data(IdeasListModel::FirstCollectionRole).value<Project *>(), nullptr);
        // Never checked: checking, and "Not yet".
        QCOMPARE(second.data(IdeasListModel::AvailabilityRole).toString(), QStringLiteral("checking"));
        QCOMPARE(model->checkedText(QDateTime()), QStringLiteral("Not yet"));
        QVERIFY(three != none);

        // No divider after the last row, none next to the selected row.
        const auto dividers = [&model] {
            QList<bool> list;
            for (int row = 0; row < model->rowCount(); ++row)
                list.append(model->index(row).data(IdeasListModel::DividerBelowRole).toBool());
            return list;
        };
        QCOMPARE(dividers(), (QList<bool>{true, true, false}));
        // Selecting the middle row removes two dividers: its own and the one of the row above,
        // which would touch it. The last row has none anyway, so all three are false.
        navigation()->setSelectedIdea(none);
        QCOMPARE(dividers(), (QList<bool>{false, false, false}));
        QVERIFY(model->index(1).data(IdeasListModel::SelectedRole).toBool());
    }

    void aSavedIdeaRedoesItsOwnRow()
    {
        // Saved as a bare label without an extension. Its domain is made from the first default
        // extension, so it shows as bare.com now and as bare.io once the defaults start with io,
        // while names with a typed extension keep theirs.
        Idea *bare = idea("bare", 10);
        Idea *bravo = idea("bravo.com", 20);
        Idea *charlie = idea("charlie.com", 30);
        QVERIFY(context().save());
        auto model = listModel();
        QCOMPARE(domains(*model), (QStringList{"bare.com", "bravo.com", "charlie.com"}));
        // The row is on screen: its delegate has read its status.
        QCOMPARE(model->index(1).data(IdeasListModel::AvailabilityRole).toString(), QStringLiteral("checking"));
        QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

        // Saved in place: the row shows the new lookups and tags, and the filters use them.
        bravo->setLookups({{"bravo.com", FakeLookupService::answer("bravo.com", Availability::available)}});
        bravo->setTags({"fresh"});
        QVERIFY(context().save());
        QCOMPARE(inserted.size(), 0);
        // One signal for row 1 alone: a save that leaves the order unchanged must not insert rows
        // or rewrite the neighbors.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(model->index(1).data(IdeasListModel::AvailabilityRole).toString(), QStringLiteral("available"));
        QCOMPARE(model->allTags(), QStringList{"fresh"});
        model->setFilter(Filter::available);
        QCOMPARE(domains(*model), QStringList{"bravo.com"});
        model->setFilter(Filter::active);

        // A saved date moves the row where the store's order puts it.
        charlie->setCreatedAt(Clock::now());
        QVERIFY(context().save());
        QCOMPARE(domains(*model), (QStringList{"charlie.com", "bare.com", "bravo.com"}));

        // Other default extensions: the next save shows every row's domain as they make it.
        Settings::instance()->setValue(SettingsKey::defaultExtensions, "io, com");
        // The idea changed and saved here is bravo, yet bare's row must follow the new defaults
        // too. Redoing only the saved idea's row would leave bare.com on screen.
        bravo->setIsFavorite(true);
        QVERIFY(context().save());
        QCOMPARE(domains(*model), (QStringList{"charlie.com", "bare.io", "bravo.com"}));
        QVERIFY(bare->primaryDomain() == QStringLiteral("bare.io"));
    }

    // The next ideas screen's list takes what the last one read only while nothing changed: a
    // saved idea, a new idea or collection and unsaved changes are read afresh.
    void aNewListSeesWhatChangedSinceTheLastOne()
    {
        Idea *bravo = idea("bravo.com", 20);
        idea("charlie.com", 30);
        QVERIFY(context().save());
        // Reads ahead before any list exists. The two lists after it are temporaries, each
        // destroyed at the end of its own comparison, so the second is a new list and not the
        // first one still open.
        IdeasListModel::readAhead(&context());
        QCOMPARE(domains(*listModel()), (QStringList{"bravo.com", "charlie.com"}));
        QCOMPARE(domains(*listModel()), (QStringList{"bravo.com", "charlie.com"}));

        // Changed while no list is open.
        bravo->setLookups({{"bravo.com", FakeLookupService::answer("bravo.com", Availability::available)}});
        QVERIFY(context().save());
        {
            // The block ends this list before the next change is made. Kept alive, it could follow
            // the save as an open list does, and the test would no longer show what a new one
            // reads.
            auto model = listModel();
            QCOMPARE(model->index(0).data(IdeasListModel::AvailabilityRole).toString(), QStringLiteral("available"));
        }
        idea("alpha.com", 10);
        QVERIFY(context().save());
        QCOMPARE(domains(*listModel()), (QStringList{"alpha.com", "bravo.com", "charlie.com"}));
        auto *project = new Project(QStringLiteral("Launch"), QString(), 0);
        context().insert(project);
        bravo->setCollections({project});
        QVERIFY(context().save());
        {
            auto model = listModel();
            // Row 1, because alpha.com was added as the newest idea and pushed bravo.com down by
            // one.
            QCOMPARE(model->index(1).data(IdeasListModel::CollectionNameRole).toString(), QStringLiteral("Launch"));
        }
        // Not yet saved when the next list opens: that list saves and reads it.
        bravo->setTags({"fresh"});
        QCOMPARE(listModel()->allTags(), QStringList{"fresh"});
    }

    void rowMenu()
    {
        // A guarded pointer, since the delete action at the end may destroy the idea. The last
        // check accepts both a cleared pointer and an idea that is only marked deleted.
        QPointer<Idea> plain = idea("plain.com", 10);
        QVERIFY(context().save());
        auto model = listModel();
        // Asks for the entries again on each call, because titles and entries depend on the idea's
        // present state and on whether any collection exists. Without collections the menu leaves
        // that entry out.
        const auto titles = [&model] {
            QStringList list;
            for (const QVariant &value : model->menuEntries(0)) {
                const auto entry = value.value<IdeaMenuEntry>();
                list.append(entry.kind == QLatin1String("divider") ? QStringLiteral("-") : entry.title);
            }
            return list;
        };
        QCOMPARE(titles(), (QStringList{"Favorite", "Archive", "Check Availability", "Open in Capture", "-", "Delete"}));

        auto *launch = context().insert(new Project("Launch", "", 0));
        QVERIFY(context().save());
        // Favorite runs before archive because both address row 0 of the active list, which leaves
        // archived ideas out. The filter then switches to archived so that row 0 is the same idea
        // again.
        model->runAction(0, "favorite");
        model->runAction(0, "archive");
        QVERIFY(plain->isFavorite());
        QVERIFY(plain->isArchived());
        model->setFilter(Filter::archived);
        QCOMPARE(titles(),
                 (QStringList{"Unfavorite", "Collections", "Unarchive", "Check Availability", "Open in Capture", "-",
                              "Delete"}));
        // Entry 1 is Collections, as the titles just compared show. This is a copy taken before
        // the toggle, so the check after toggleCollection() fetches the menu anew.
        const auto collections = model->menuEntries(0).at(1).value<IdeaMenuEntry>();
        QCOMPARE(collections.toggles.size(), 1);
        QVERIFY(!collections.toggles.first().value<IdeaMenuToggle>().checked);
        model->toggleCollection(0, launch);
        QCOMPARE(plain->collections(), QList<Project *>{launch});
        QVERIFY(model->menuEntries(0).at(1).value<IdeaMenuEntry>().toggles.first().value<IdeaMenuToggle>().checked);

        // "Open in Capture": the capture section, checking the domain.
        model->runAction(0, "openInCapture");
        QCOMPARE(navigation()->section(), SidebarSection::capture);
        QCOMPARE(app->state->capture()->query(), QStringLiteral("plain.com"));

        // "Delete": at once.
        model->runAction(0, "delete");
        QVERIFY(plain.isNull() || plain->isDeleted());
    }

    void tapSelectsAndChecks()
    {
        Idea *lumen = idea("lumen.com", 10);
        QVERIFY(context().save());
        auto model = listModel();
        // Holding the lookup keeps the check running long enough to see the row's checking state.
        // The second tap only takes the selection away: after the release the number of requests
        // must be the same as before that tap.
        app->lookups.hold("lumen.com");
        model->tap(0);
        QCOMPARE(navigation()->selectedIdea(), lumen);
        QTRY_VERIFY(app->lookups.requests.contains("lumen.com"));
        QVERIFY(model->index(0).data(IdeasListModel::CheckingRole).toBool());
        const qsizetype asked = app->lookups.requests.size();
        model->tap(0);
        QCOMPARE(navigation()->selectedIdea(), nullptr);
        app->lookups.releaseAll();
        QTRY_VERIFY(!model->index(0).data(IdeasListModel::CheckingRole).toBool());
        QCOMPARE(app->lookups.requests.size(), asked);
    }

    // Typed text is reduced to a domain or refused. An extension that cannot be used, such as x1,
    // is dropped and the first default takes its place, so acme.x1 becomes acme.io. When no usable
    // label is left, the field returns to the stored domain and no check starts.
    void commitDomain_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("checks");

        QTest::newRow("spaces and capitals") << "Acme .io " << "acme.io" << "acme.io" << true;
        QTest::newRow("a bare label takes the first default") << "acme" << "acme.io" << "acme.io" << true;
        QTest::newRow("a digit in the extension") << "acme.x1" << "acme.io" << "acme.io" << true;
        QTest::newRow("hyphens only put the domain back") << "---" << "acme.com" << "acme.com" << false;
        QTest::newRow("an empty field puts the domain back") << "" << "acme.com" << "acme.com" << false;
        // Stored as its A-label, shown in the field in its own script.
        QTest::newRow("letters outside ASCII") << QString::fromUtf8("Bücher") << "xn--bcher-kva.io"
                                               << QString::fromUtf8("bücher.io") << true;
        QTest::newRow("emoji puts the domain back") << QString::fromUtf8("\U0001F600.de") << "acme.com" << "acme.com"
                                                     << false;
        QTest::newRow("the same domain starts no check") << " ACME.com" << "acme.com" << "acme.com" << false;
    }

    void commitDomain()
    {
        QFETCH(QString, typed);
        // Puts io first so that a filled-in extension differs from the idea's own .com; with com
        // first, typing acme would give the same domain and start no check.
        Settings::instance()->setValue(SettingsKey::defaultExtensions, "io, com");
        Idea *acme = idea("acme.com", 10);
        QVERIFY(context().save());
        IdeaDetailModel detail(app->state.get());
        detail.setIdea(acme);
        QCOMPARE(detail.domainText(), QStringLiteral("acme.com"));
        detail.setDomainText(typed);
        detail.commitDomain();
        QTEST(acme->name(), "name");
        QTEST(detail.domainText(), "field");
        // Either sign counts as a started check: the monitor is still busy with the idea, or a
        // lookup has already been asked for. Rows that expect no check need both to be absent.
        QTEST(app->state->monitor()->isChecking(acme) || !app->lookups.requests.isEmpty(), "checks");
    }

    // An idea follows the default extensions until a toggle makes its list differ, and it follows
    // them again as soon as the list equals the defaults, order included. An extension switched on
    // goes to the end of the list.
    void toggleExtensionSequences()
    {
        Settings::instance()->setValue(SettingsKey::defaultExtensions, "com, io, ai");
        Idea *acme = idea("acme.com", 10);
        QVERIFY(context().save());
        IdeaDetailModel detail(app->state.get());
        detail.setIdea(acme);
        QCOMPARE(detail.otherExtensions(), (QStringList{"io", "ai"}));

        detail.toggleExtension("com"); // the primary extension: nothing
        QVERIFY(!acme->usesCustomExtensions());
        detail.toggleExtension("ai");
        QVERIFY(acme->usesCustomExtensions());
        QCOMPARE(acme->customExtensions(), QStringList{"io"});
        detail.toggleExtension("ai"); // equal to the defaults again: follows them
        QVERIFY(!acme->usesCustomExtensions());
        QVERIFY(acme->customExtensions().isEmpty());
        // Starts from io and ai. Switching io off leaves ai, and switching it on again gives ai,
        // io: the same extensions as the defaults in another order, which is enough to keep the
        // list custom.
        detail.toggleExtension("io");
        detail.toggleExtension("io"); // order differs from the defaults
        QVERIFY(acme->usesCustomExtensions());
        QCOMPARE(acme->customExtensions(), (QStringList{"ai", "io"}));
        QCOMPARE(detail.otherLookups().size(), 2);

        // After a rename to acme.io, com is one of the others.
        detail.setDomainText("acme.io");
        detail.commitDomain();
        // The custom list was ai and io before the rename. With io now the primary extension only
        // ai remains, and com does not come back because a custom list does not draw on the
        // defaults.
        QCOMPARE(detail.otherExtensions(), (QStringList{"ai"}));
    }

    void anExtensionAddedDuringACheckIsCheckedAfterIt()
    {
        Settings::instance()->setValue(SettingsKey::defaultExtensions, "com");
        Idea *acme = idea("acme.com", 10);
        QVERIFY(context().save());
        // The held lookup pins the first check in the middle, so the extension is certain to be
        // added while the monitor is busy with this idea.
        app->lookups.hold("acme.com");
        Monitor *monitor = app->state->monitor();
        QCoro::Task<> running = monitor->checkIdea(acme);
        QTRY_VERIFY(app->lookups.waiting().contains("acme.com"));

        IdeaDetailModel detail(app->state.get());
        detail.setIdea(acme);
        detail.toggleExtension("dev");
        QVERIFY(!app->lookups.requests.contains("acme.dev")); // the monitor is busy with the idea
        app->lookups.release("acme.com");
        app->lookups.releaseAll();
        // Once that check ends, the idea is checked again with its new extension.
        QTRY_VERIFY(app->lookups.requests.contains("acme.dev"));
        // The comma expression releases before each poll of the condition, so lookups that the
        // second check asks for between two polls are answered as well.
        QTRY_VERIFY((app->lookups.releaseAll(), !monitor->isChecking(acme)));
        // No availability was scripted for acme.dev; registered is the answer the scripted lookups
        // give by default.
        QCOMPARE(acme->lookups().value("acme.dev").availability, Availability::registered);
    }

    void detailCaptionAndClose()
    {
        auto *zeta = context().insert(new Project("Zeta", "", 0));
        auto *beta = context().insert(new Project("beta", "", 0));
        Idea *acme = idea("acme.com", 0);
        // A fixed date keeps the caption's text independent of the day the test runs.
        acme->setCreatedAt(QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC));
        QVERIFY(context().save());
        IdeaDetailModel detail(app->state.get());
        detail.setIdea(acme);
        QCOMPARE(detail.caption(), QStringLiteral("Added Mar 4"));
        detail.setCollectionList({QVariant::fromValue(zeta), QVariant::fromValue(beta)});
        QCOMPARE(acme->collections(), (QList<Project *>{zeta, beta})); // stored as given
        // The caption names the first collection by name without regard to case, beta before Zeta,
        // although the idea stores them as given with Zeta first.
        QCOMPARE(detail.caption(), QStringLiteral("beta \u00B7 Added Mar 4"));

        detail.close(); // nothing selected: nothing happens
        navigation()->setSelectedIdea(acme);
        detail.close();
        QCOMPARE(navigation()->selectedIdea(), nullptr);
    }

    void newIdeaHint_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("canAdd");

        QTest::newRow("empty") << "" << "Without an extension, .com is used." << false;
        QTest::newRow("a label") << "lumen" << "Will save lumen.com" << true;
        QTest::newRow("a full domain") << "lumen.studio" << "Will save lumen.studio" << true;
        QTest::newRow("a web address") << "HTTPS://www.Lumen.io/about" << "Will save lumen.io" << true;
        QTest::newRow("a digit in the extension") << "acme.x1" << "Will save acme.com" << true;
        QTest::newRow("hyphens only") << "---" << "Without an extension, .com is used." << false;
        QTest::newRow("punctuation only") << "!?." << "Without an extension, .com is used." << false;
        QTest::newRow("letters outside ASCII") << QString::fromUtf8("café") << QString::fromUtf8("Will save café.com")
                                               << true;
        QTest::newRow("emoji") << QString::fromUtf8("\U0001F600.de") << "Without an extension, .com is used." << false;
    }

    void newIdeaHint()
    {
        QFETCH(QString, typed);
        NewIdeaSheetModel sheet(app->state.get());
        sheet.setName(typed);
        QTEST(sheet.hint(), "hint");
        QTEST(sheet.canAdd(), "canAdd");
        QFETCH(bool, canAdd);
        if (!canAdd) {
            // Text that cannot be added must also be refused when add() is called directly, and
            // leave no idea behind in the context.
            QVERIFY(!sheet.add());
            QCOMPARE(context().fetchCount<Idea>(), 0);
        }
    }

    void newIdeaSavesSelectsAndKeepsADuplicateAsItWas()
    {
        auto *launch = context().insert(new Project("Launch", "", 0));
        QVERIFY(context().save());
        NewIdeaSheetModel sheet(app->state.get());
        sheet.setCollections({launch});
        sheet.setName("lumen");
        QVERIFY(sheet.add());
        Idea *saved = navigation()->selectedIdea();
        QVERIFY(saved);
        QCOMPARE(saved->name(), QStringLiteral("lumen.com"));
        QCOMPARE(saved->collections(), QList<Project *>{launch});

        // The second sheet has no collections chosen and types the same domain in capitals. add()
        // still succeeds, but it selects the idea already there, leaves its collection in place
        // and creates nothing.
        NewIdeaSheetModel again(app->state.get());
        again.setName("LUMEN.com");
        // Cleared so that the comparison after add() proves the second sheet made the selection
        // and does not merely find the first one's.
        navigation()->setSelectedIdea(nullptr);
        QVERIFY(again.add());
        QCOMPARE(navigation()->selectedIdea(), saved);
        QCOMPARE(saved->collections(), QList<Project *>{launch});
        QCOMPARE(context().fetchCount<Idea>(), 1);
    }

    void newCollectionWalksThePalette()
    {
        for (int i = 0; i < 13; ++i)
            context().insert(new Project(QStringLiteral("P%1").arg(i), "", i));
        QVERIFY(context().save());
        ProjectSheetModel sheet(app->state.get());
        // Thirteen collections use the color indices 0 to 12, and the twelve swatches start over
        // after index 11. The next index is therefore 13 - 12 = 1.
        QCOMPARE(sheet.colorIndex(), 1);
        QVERIFY(sheet.isSwatchSelected(1));
        QVERIFY(!sheet.canSave());
        sheet.setName("   ");
        QVERIFY(!sheet.canSave());
        QVERIFY(!sheet.save());

        sheet.setName("  Launch \n");
        sheet.setNotes(" \n ");
        // A custom color and a swatch are kept side by side: the swatch chosen in between stays as
        // index 4, and the custom color picked last is stored next to it as uppercase hex without
        // a number sign.
        sheet.pickCustomColor(QColor(0x12, 0xab, 0xef));
        sheet.selectSwatch(4);
        sheet.pickCustomColor(QColor(0x12, 0xab, 0xef));
        QVERIFY(sheet.save());
        Project *made = navigation()->selectedProject();
        QVERIFY(made);
        QCOMPARE(navigation()->section(), SidebarSection::ideas);
        QCOMPARE(made->name(), QStringLiteral("Launch"));
        QCOMPARE(made->notes(), QString());
        QCOMPARE(made->colorIndex(), 4);
        QCOMPARE(made->colorHex(), std::optional<QString>("12ABEF"));
    }

    void editingKeepsWhatItCannotShow()
    {
        auto *odd = context().insert(new Project("Odd", "notes", 17));
        odd->setColorHex(QStringLiteral("nothex"));
        auto *custom = context().insert(new Project("Custom", "", 3));
        custom->setColorHex(QStringLiteral("12ABEF"));
        QVERIFY(context().save());
        // Set to another section so that a jump to the ideas would show. Saving a new collection
        // moves there and selects it; saving an edited one leaves the user in place.
        navigation()->setSection(SidebarSection::watchlist);

        ProjectSheetModel sheet(app->state.get());
        sheet.setProject(odd);
        QCOMPARE(sheet.title(), QStringLiteral("Edit Collection"));
        // Index 17 lies outside the twelve swatches, so none is marked. Saving must still keep 17
        // and not replace it with a swatch the user never chose.
        for (int i = 0; i < 12; ++i)
            QVERIFY(!sheet.isSwatchSelected(i));
        QVERIFY(!sheet.usesCustomColor());
        QVERIFY(sheet.save());
        QCOMPARE(odd->colorIndex(), 17);
        QCOMPARE(odd->colorHex(), std::nullopt); // the unusable value goes
        QCOMPARE(navigation()->section(), SidebarSection::watchlist);

        ProjectSheetModel other(app->state.get());
        other.setProject(custom);
        QVERIFY(other.usesCustomColor());
        QVERIFY(other.save());
        QCOMPARE(custom->colorHex(), std::optional<QString>("12ABEF"));
    }

    void aRefusedSaveKeepsTheSheetOpen()
    {
        navigation()->setSection(SidebarSection::watchlist);
        QVERIFY(app->refuseWrites("INSERT", "project"));
        ProjectSheetModel sheet(app->state.get());
        sheet.setName("Launch");
        // A failed save returns false with the reason in errorText(), and neither the section nor
        // the selected collection changes.
        QVERIFY(!sheet.save());
        QVERIFY(sheet.errorText().startsWith("Couldn't save: "));
        QVERIFY(sheet.errorText().contains("disk is full"));
        QCOMPARE(navigation()->section(), SidebarSection::watchlist);
        QCOMPARE(navigation()->selectedProject(), nullptr);
        // Nothing of it is left to reach the store later.
        QVERIFY(context().save());
        QCOMPARE(context().fetchCount<Project>(), 0);
    }

    void collectionsPickerToggles()
    {
        auto *a = context().insert(new Project("a", "", 0));
        auto *b = context().insert(new Project("b", "", 0));
        QVERIFY(context().save());
        CollectionChoiceModel choices(&context());
        new QAbstractItemModelTester(&choices, QAbstractItemModelTester::FailureReportingMode::QtTest, &choices);
        QCOMPARE(choices.rowCount(), 2);
        using List = QList<Project *>;
        // Adding appends at the end, and removing takes out every occurrence: a, b, a without a
        // becomes b. The expected list b, a shows toggled() working on the list it is handed, in
        // that list's order and not the picker's.
        QCOMPARE(CollectionChoiceModel::toggled(List{}, a), List{a});
        QCOMPARE(CollectionChoiceModel::toggled(List{a, b, a}, a), (List{b, a}));
        QCOMPARE(CollectionChoiceModel::toggled(List{b}, a), (List{b, a}));
    }
};

QTEST_MAIN(TestIdeas)
#include "tst_ideas.moc"
