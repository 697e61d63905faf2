#include <QtTest>

#include "FakeLookupService.h"
#include "Idea.h"
#include "ModelContext.h"
#include "Navigation.h"
#include "Project.h"
#include "ScreenHarness.h"

#include <QQuickItem>
#include <QQuickWindow>

// The ideas screen in the real main window over a real store: a walk by keys and clicks, and
// pictures of the list, the panel, the empty states and the sheets in both appearances.
class TestScreenIdeas : public QObject
{
    Q_OBJECT

private:
    static void typeText(QQuickWindow *window, const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    // What the store on disk holds, through a connection of its own.
    static QStringList ideasOnDisk(const QString &storePath, QStringList *tags = nullptr)
    {
        QString error;
        std::unique_ptr<ModelContext> disk = ModelContext::open(storePath, &error);
        QStringList names;
        if (!disk)
            return names;
        for (const Idea *idea : disk->fetch<Idea>()) {
            names.append(idea->name());
            if (tags)
                *tags += idea->tags();
        }
        return names;
    }

    static void seed(ScreenHarness &harness)
    {
        Project *launch = harness.seedCollection(QStringLiteral("Launch"), 2, 86400 * 30);
        Project *side = harness.seedCollection(QStringLiteral("Side projects"), 6, 86400 * 10);
        launch->setNotes(QStringLiteral("Names for the spring launch"));
        const QStringList names{"brightpath.com", "quietharbor.io", "northwind.dev", "lumenlabs.com", "fernway.co",
                                "oldidea.com"};
        for (int i = 0; i < names.size(); ++i) {
            Idea *idea = harness.seedIdea(names.at(i), i % 3 == 0 ? QList<Project *>{launch}
                                                      : i % 3 == 1 ? QList<Project *>{launch, side}
                                                                   : QList<Project *>{},
                                          i == names.size() - 1);
            idea->setCreatedAt(ScreenHarness::fixedNow().addSecs(-3600 * (i + 1)));
            const QString domain = idea->primaryDomain();
            QMap<QString, DomainLookup> lookups;
            lookups.insert(domain, FakeLookupService::answer(domain, i % 2 ? Availability::registered
                                                                           : Availability::available));
            if (i != 2) {
                idea->setLookups(lookups);
                idea->setLastCheckedAt(ScreenHarness::fixedNow().addSecs(-600 * (i + 1)));
            }
            idea->setIsFavorite(i == 1);
            idea->setTags(i == 0 ? QStringList{"brand", "short"} : QStringList{});
        }
        harness.context().save();
    }

private slots:
    void walk()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        Navigation *navigation = harness.state()->navigation();

        QTest::keyClick(main, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(navigation->section(), SidebarSection::ideas);
        QVERIFY(harness.waitForItem(main, QStringLiteral("ideasScreen")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("ideasEmpty")));

        // Ctrl+Shift+N, "lumen", Return: saved, selected, the panel open.
        QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("newIdeaSheetHost")));
        QQuickItem *hint = harness.waitForItem(main, QStringLiteral("newIdeaHint"));
        QVERIFY(hint);
        QCOMPARE(hint->property("text").toString(), QStringLiteral("Without an extension, .com is used."));
        typeText(main, QStringLiteral("lumen"));
        QTRY_COMPARE(hint->property("text").toString(), QStringLiteral("Will save lumen.com"));
        QTest::keyClick(main, Qt::Key_Return);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("newIdeaSheetHost")));
        Idea *lumen = navigation->selectedIdea();
        QVERIFY(lumen);
        QCOMPARE(lumen->name(), QStringLiteral("lumen.com"));
        QCOMPARE(ideasOnDisk(harness.fixture.storePath()), QStringList{"lumen.com"});
        QVERIFY(harness.waitForItem(main, QStringLiteral("ideaPanel")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("ideaRow-0")));

        // A tag by keys.
        QQuickItem *tags = harness.waitForItem(main, QStringLiteral("ideaTags"));
        QVERIFY(tags);
        ScreenHarness::settle(); // the panel slides in
        ScreenHarness::click(tags);
        typeText(main, QStringLiteral("brand"));
        QTest::keyClick(main, Qt::Key_Return);
        QTRY_COMPARE(lumen->tags(), QStringList{"brand"});
        QStringList stored;
        QTRY_VERIFY((stored.clear(), ideasOnDisk(harness.fixture.storePath(), &stored), stored == QStringList{"brand"}));

        // Notes by keys.
        QQuickItem *notes = harness.waitForItem(main, QStringLiteral("ideaNotes"));
        QVERIFY(notes);
        ScreenHarness::click(notes);
        typeText(main, QStringLiteral("spring"));
        QTRY_COMPARE(lumen->notes(), QStringLiteral("spring"));

        // Escape closes the panel.
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_COMPARE(navigation->selectedIdea(), nullptr);
        QTRY_VERIFY(!ScreenHarness::item(main, QStringLiteral("ideaPanel")));

        // "Favorites" from the filter menu: nothing left.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("filterMenu")));
        QQuickItem *favorites = harness.waitForItem(main, QStringLiteral("filterOption-filter-1"));
        QVERIFY(favorites);
        ScreenHarness::settle(150);
        ScreenHarness::click(favorites);
        QQuickItem *list = harness.waitForItem(main, QStringLiteral("ideasList"));
        QTRY_COMPARE(list->property("count").toInt(), 0);
        QQuickItem *empty = harness.waitForItem(main, QStringLiteral("ideasEmpty"));
        QVERIFY(empty);
        QCOMPARE(empty->property("title").toString(), QStringLiteral("No matching ideas"));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    void gallery_data()
    {
        ScreenHarness::addAppearanceRows();
    }

    void gallery()
    {
        QFETCH(QString, appearance);
        ScreenHarness harness;
        harness.setAppearance(appearance);
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        Navigation *navigation = harness.state()->navigation();
        navigation->selectSection(SidebarSection::ideas);
        QVERIFY(harness.waitForItem(main, QStringLiteral("ideasEmpty")));
        QVERIFY(harness.grab(main, QStringLiteral("ideas-empty")));

        seed(harness);
        QQuickItem *screen = harness.waitForItem(main, QStringLiteral("ideasScreen"));
        QVERIFY(harness.waitForItem(main, QStringLiteral("ideaRow-0")));
        const int sidebar = int(main->width() - screen->width());

        // A screen 1000 wide, then 800 wide, with and without the panel.
        for (const int width : {1000, 800}) {
            main->resize(width + sidebar, 760);
            QTRY_COMPARE(int(screen->width()), width);
            navigation->setSelectedIdea(nullptr);
            ScreenHarness::settle();
            QVERIFY(harness.grab(main, QStringLiteral("ideas-%1").arg(width)));
            ScreenHarness::click(harness.waitForItem(main, QStringLiteral("ideaRow-0")));
            QVERIFY(harness.waitForItem(main, QStringLiteral("ideaPanel")));
            ScreenHarness::settle();
            QVERIFY(harness.grab(main, QStringLiteral("ideas-%1-panel").arg(width)));
        }

        // A collection with notes; then a filter that matches nothing.
        main->resize(1000 + sidebar, 760);
        navigation->setSelectedIdea(nullptr);
        navigation->selectProject(harness.context().fetch<Project>().first());
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("ideas-collection")));
        QObject *model = screen->property("model").value<QObject *>();
        QVERIFY(model);
        model->setProperty("query", QStringLiteral("nothing like it"));
        QVERIFY(harness.waitForItem(main, QStringLiteral("ideasEmpty")));
        QVERIFY(harness.grab(main, QStringLiteral("ideas-no-match")));
        model->setProperty("query", QString());

        // The row menu and the filter menu.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("ideaRow-0")), Qt::RightButton);
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("ideaRowMenu")));
        QVERIFY(harness.grab(main, QStringLiteral("ideas-row-menu")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("ideaRowMenu")));
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("filterMenu")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("filterOption-filter-0")));
        QVERIFY(harness.grab(main, QStringLiteral("ideas-filter-menu")));
        QTest::keyClick(main, Qt::Key_Escape);

        // The sheets.
        navigation->selectSection(SidebarSection::ideas);
        screen = harness.waitForItem(main, QStringLiteral("ideasScreen"));
        QMetaObject::invokeMethod(screen, "showNewIdea");
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("newIdeaSheetHost")));
        typeText(main, QStringLiteral("lumen"));
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("ideas-new-idea")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("newIdeaSheetHost")));

        navigation->requestProjectSheet(nullptr);
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("projectSheetHost")));
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("ideas-new-collection")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("projectSheetHost")));

        // The panel's collections popover.
        ScreenHarness::settle();
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("ideaRow-1")));
        QQuickItem *add = harness.waitForItem(main, QStringLiteral("addCollectionButton"));
        QVERIFY(add);
        ScreenHarness::settle(); // the panel slides in
        ScreenHarness::click(add);
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("collectionsPopover")));
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("ideas-collections-picker")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("collectionsPopover")));

        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }
};

QTEST_MAIN(TestScreenIdeas)
#include "tst_screen_ideas.moc"
