/*
 * Drives the ideas screen through ScreenHarness and checks it from three sides: the navigation's
 * selected idea, properties of QML items found by object name, and the store read back through a
 * second connection. Each test builds its own harness, starts it, opens the main window and
 * switches to the ideas section before touching rows, panels, menus or sheets. Selecting a row
 * swaps in a panel for that idea, so the helpers look panels up again after each switch and search
 * for fields inside the one they found. The gallery test takes pictures along the way, and every
 * test ends by requiring that the harness collected no warnings.
 */
#include <QtTest>

#include "FakeLookupService.h"
#include "Idea.h"
#include "ModelContext.h"
#include "common/Navigation.h"
#include "Project.h"
#include "ScreenHarness.h"
#include "Wait.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

// The ideas screen in the real main window over a real store: a walk by keys and clicks, and
// pictures of the list, the panel, the empty states and the sheets in both appearances.
class TestScreenIdeas : public QObject
{
    Q_OBJECT

private:
    // Sends the keys to the window, not to an item, so whichever item has focus receives them;
    // callers open a sheet or click a field first. toLatin1 gives 0 for a character outside
    // Latin-1, so the text has to stay within that range.
    static void typeText(QQuickWindow *window, const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    // What the store on disk holds, through a connection of its own.
    static QStringList ideasOnDisk(const QString &storePath, QStringList *tags = nullptr)
    {
        // Appends to tags without clearing it, and puts the tags of all ideas into one flat list.
        // A caller that polls has to empty the list before each call.
        QString error;
        std::unique_ptr<ModelContext> disk = ModelContext::open(storePath, &error);
        QStringList names;
        // A store that can't be opened looks like an empty one, so a comparison with expected
        // names fails instead of crashing.
        if (!disk)
            return names;
        for (const Idea *idea : disk->fetch<Idea>()) {
            names.append(idea->name());
            if (tags)
                *tags += idea->tags();
        }
        return names;
    }

    // Each stored idea's notes by name, through a connection of its own.
    static QMap<QString, QString> notesOnDisk(const QString &storePath)
    {
        // Keyed by name, so of two ideas with the same name only the later one fetched would
        // remain. The map sorts its keys, which makes a comparison independent of the order in
        // which ideas are fetched.
        QString error;
        std::unique_ptr<ModelContext> disk = ModelContext::open(storePath, &error);
        QMap<QString, QString> notes;
        if (disk) {
            for (const Idea *idea : disk->fetch<Idea>())
                notes.insert(idea->name(), idea->notes());
        }
        return notes;
    }

    // Clicks the list's row showing this domain; false when there is none.
    static bool clickRow(QQuickWindow *window, const QString &domain)
    {
        // Rows are numbered from 0 without gaps, so the first index with no item ends the search.
        // Nothing here waits for rows to appear: callers first wait for a row, and after the click
        // they wait for the selection to change.
        for (int i = 0;; ++i) {
            QQuickItem *row = ScreenHarness::item(window, QStringLiteral("ideaRow-%1").arg(i));
            if (!row)
                return false;
            if (row->property("domain").toString() == domain) {
                ScreenHarness::click(row);
                return true;
            }
        }
    }

    // The panel that stays (one on its way out has no name), once it shows this idea.
    static QQuickItem *panelFor(QQuickWindow *window, const Idea *idea)
    {
        // Looks the panel up on every poll because a change of selection can replace the item. The
        // idea is compared by pointer, so it has to be the object from the harness's own context,
        // not one read through a separate connection.
        QQuickItem *panel = nullptr;
        Wait::until([&] {
            panel = ScreenHarness::item(window, QStringLiteral("ideaPanel"));
            return panel && panel->property("idea").value<QObject *>() == idea;
        });
        // The result of the wait is ignored and the condition is tested once more, so a timeout,
        // or a panel still showing another idea, gives null for the caller's QVERIFY to report.
        return panel && panel->property("idea").value<QObject *>() == idea ? panel : nullptr;
    }

    // Searches one panel's subtree instead of the whole window, so a field with the same name in a
    // panel that is still leaving can't be picked up. A null item passes through as null.
    static QQuickItem *childOf(QQuickItem *item, const QString &objectName)
    {
        return item ? item->findChild<QQuickItem *>(objectName) : nullptr;
    }

    // Fills the store with two collections and six ideas that differ in collections, check
    // results, favorite state and tags, then saves once after all the changes.
    static void seed(ScreenHarness &harness)
    {
        Project *launch = harness.seedCollection(QStringLiteral("Launch"), 2, 86400 * 30);
        Project *side = harness.seedCollection(QStringLiteral("Side projects"), 6, 86400 * 10);
        launch->setNotes(QStringLiteral("Names for the spring launch"));
        const QStringList names{"brightpath.com", "quietharbor.io", "northwind.dev", "lumenlabs.com", "fernway.co",
                                "oldidea.com"};
        for (int i = 0; i < names.size(); ++i) {
            // The index modulo 3 picks the collections: 0 and 3 go to Launch, 1 and 4 to both, 2
            // and 5 to none. The last argument is true only for index 5, oldidea.com.
            Idea *idea = harness.seedIdea(names.at(i), i % 3 == 0 ? QList<Project *>{launch}
                                                      : i % 3 == 1 ? QList<Project *>{launch, side}
                                                                   : QList<Project *>{},
                                          i == names.size() - 1);
            // Ages are counted from the harness's fixed time, one hour apart: index 0 was created
            // 3600 s before it and index 5 21600 s before it, so no two ideas share a creation
            // time.
            idea->setCreatedAt(ScreenHarness::fixedNow().addSecs(-3600 * (i + 1)));
            const QString domain = idea->primaryDomain();
            QMap<QString, DomainLookup> lookups;
            // Odd indexes are answered as registered and even ones as available, under the idea's
            // primary domain as key.
            lookups.insert(domain, FakeLookupService::answer(domain, i % 2 ? Availability::registered
                                                                           : Availability::available));
            // Index 2, northwind.dev, gets neither a lookup nor a check time, so the pictures
            // include an idea without a result. The others were checked between 10 minutes (index
            // 0) and 60 minutes (index 5) before the fixed time.
            if (i != 2) {
                idea->setLookups(lookups);
                idea->setLastCheckedAt(ScreenHarness::fixedNow().addSecs(-600 * (i + 1)));
            }
            // Only quietharbor.io is a favorite, and in the next line only brightpath.com gets
            // tags.
            idea->setIsFavorite(i == 1);
            idea->setTags(i == 0 ? QStringList{"brand", "short"} : QStringList{});
        }
        harness.context().save();
    }

private slots:
    // One continuous session on a store that starts empty. Each step builds on the one before: the
    // tag and the notes go to the idea made in the sheet, and the filter comes out empty because
    // that idea was never made a favorite.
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
        // The name is typed without a click first, so the open sheet has to have put the focus
        // into its field by itself.
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("newIdeaSheetHost")));
        QQuickItem *hint = harness.waitForItem(main, QStringLiteral("newIdeaHint"));
        QVERIFY(hint);
        QCOMPARE(hint->property("text").toString(), QStringLiteral("Without an extension, .com is used."));
        typeText(main, QStringLiteral("lumen"));
        // The hint follows the typing: "lumen" has no extension, so .com is added and the text
        // names lumen.com before anything is saved.
        QTRY_COMPARE(hint->property("text").toString(), QStringLiteral("Will save lumen.com"));
        QTest::keyClick(main, Qt::Key_Return);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("newIdeaSheetHost")));
        // Read once, without a retry: by the time the sheet counts as closed, the idea has to be
        // saved and selected. A save that came after the close would fail here or at the disk
        // check below.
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
        // The condition can be evaluated many times, and ideasOnDisk appends, so stored is cleared
        // on each pass; otherwise a second read would give "brand" twice and never match. The
        // extra parentheses keep the macro from taking the commas as argument separators. Polling
        // is needed because the idea in memory can change before the store does.
        QTRY_VERIFY((stored.clear(), ideasOnDisk(harness.fixture.storePath(), &stored), stored == QStringList{"brand"}));

        // Notes by keys.
        QQuickItem *notes = harness.waitForItem(main, QStringLiteral("ideaNotes"));
        QVERIFY(notes);
        ScreenHarness::click(notes);
        typeText(main, QStringLiteral("spring"));
        QTRY_COMPARE(lumen->notes(), QStringLiteral("spring"));

        // Escape closes the panel.
        QTest::keyClick(main, Qt::Key_Escape);
        // The notes field was the last thing clicked, so a single Escape has to reach the panel
        // from there and clear the selection.
        QTRY_COMPARE(navigation->selectedIdea(), nullptr);
        QTRY_VERIFY(!ScreenHarness::item(main, QStringLiteral("ideaPanel")));

        // "Favorites" from the filter menu: nothing left.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("filterMenu")));
        QQuickItem *favorites = harness.waitForItem(main, QStringLiteral("filterOption-1"));
        QVERIFY(favorites);
        // Lets the menu come to rest before its option is clicked.
        ScreenHarness::settle(150);
        ScreenHarness::click(favorites);
        QQuickItem *list = harness.waitForItem(main, QStringLiteral("ideasList"));
        QTRY_COMPARE(list->property("count").toInt(), 0);
        QQuickItem *empty = harness.waitForItem(main, QStringLiteral("ideasEmpty"));
        QVERIFY(empty);
        // The empty store and a filter without matches both show an item named ideasEmpty, so the
        // title is what tells the two states apart.
        QCOMPARE(empty->property("title").toString(), QStringLiteral("No matching ideas"));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // Notes typed for one idea stay with it when the user clicks another: the panel shows the
    // other idea's notes, the first one's are stored, and what is typed next goes to the other.
    void notesFollowTheSelectedIdea()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        // These pointers stay in use for the whole test: the selection is compared with them, and
        // their notes are read directly to see what the panel wrote.
        Idea *alpha = harness.seedIdea(QStringLiteral("alpha.com"));
        Idea *beta = harness.seedIdea(QStringLiteral("beta.com"));
        beta->setNotes(QStringLiteral("Beta's note"));
        harness.context().save();
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        Navigation *navigation = harness.state()->navigation();
        QTest::keyClick(main, Qt::Key_2, Qt::ControlModifier);
        // Row 1 exists only once both ideas are listed, which clickRow relies on because it
        // doesn't wait.
        QVERIFY(harness.waitForItem(main, QStringLiteral("ideaRow-1")));
        // Wide enough for the panel beside the list, where it covers no row.
        QQuickItem *screen = harness.waitForItem(main, QStringLiteral("ideasScreen"));
        QVERIFY(screen);
        // The window's width minus the screen's is what the rest of the window takes. If that were
        // 220, the window would become 1220 wide and leave the screen exactly 1000.
        main->resize(int(main->width() - screen->width()) + 1000, 760);
        QTRY_COMPARE(int(screen->width()), 1000);

        QVERIFY(clickRow(main, QStringLiteral("alpha.com")));
        QTRY_COMPARE(navigation->selectedIdea(), alpha);
        QQuickItem *panel = panelFor(main, alpha);
        QVERIFY(panel);
        ScreenHarness::settle(); // the panel slides in
        QQuickItem *notes = childOf(panel, QStringLiteral("ideaNotes"));
        QVERIFY(notes);
        QCOMPARE(notes->property("text").toString(), QString());
        ScreenHarness::click(notes);
        // Keys sent before the field has focus would go elsewhere, so typing waits for it.
        QTRY_VERIFY(notes->property("focused").toBool());
        typeText(main, QStringLiteral("alpha note"));
        QTRY_COMPARE(alpha->notes(), QStringLiteral("alpha note"));

        // Another idea, then back again, each by a click on its row.
        for (int round = 0; round < 2; ++round) {
            // In the first round alpha's notes field still has the focus from typing, so this
            // click switches ideas in the middle of an edit. The second round repeats the switch
            // with no typing in between.
            QVERIFY(clickRow(main, QStringLiteral("beta.com")));
            QTRY_COMPARE(navigation->selectedIdea(), beta);
            panel = panelFor(main, beta);
            QVERIFY(panel);
            notes = childOf(panel, QStringLiteral("ideaNotes"));
            QVERIFY(notes);
            // Compared without a retry: once a panel reports beta as its idea, its text must
            // already be beta's. The next line makes sure that the switch wrote nothing of beta's
            // into alpha.
            QCOMPARE(notes->property("text").toString(), beta->notes());
            QCOMPARE(alpha->notes(), QStringLiteral("alpha note"));

            QVERIFY(clickRow(main, QStringLiteral("alpha.com")));
            QTRY_COMPARE(navigation->selectedIdea(), alpha);
            panel = panelFor(main, alpha);
            QVERIFY(panel);
            notes = childOf(panel, QStringLiteral("ideaNotes"));
            QVERIFY(notes);
            QCOMPARE(notes->property("text").toString(), QStringLiteral("alpha note"));
        }

        // Keys typed after the switch go to the idea shown, and only to it.
        QVERIFY(clickRow(main, QStringLiteral("beta.com")));
        panel = panelFor(main, beta);
        QVERIFY(panel);
        ScreenHarness::settle(); // the panel slides in
        notes = childOf(panel, QStringLiteral("ideaNotes"));
        QVERIFY(notes);
        ScreenHarness::click(notes);
        QTRY_VERIFY(notes->property("focused").toBool());
        // The click puts the cursor wherever it landed in the text. Ctrl+End moves it to the end,
        // so that " more" follows "Beta's note" instead of splitting it.
        QTest::keyClick(main, Qt::Key_End, Qt::ControlModifier);
        typeText(main, QStringLiteral(" more"));
        QTRY_COMPARE(beta->notes(), QStringLiteral("Beta's note more"));
        QCOMPARE(alpha->notes(), QStringLiteral("alpha note"));
        // The field and the idea are compared separately, since either could be right while the
        // other is stale.
        QCOMPARE(notes->property("text").toString(), QStringLiteral("Beta's note more"));

        // The panels on their way out are gone once they have left.
        QQuickItem *slot = ScreenHarness::item(main, QStringLiteral("ideaPanelSlot"));
        QVERIFY(slot);
        // The slot holds the leaving panels as well as the current one, so its child count falls
        // to 1 only after the quick switches above have played out.
        QTRY_COMPARE(slot->childItems().size(), 1);
        const QMap<QString, QString> expected{{QStringLiteral("alpha.com"), QStringLiteral("alpha note")},
                                              {QStringLiteral("beta.com"), QStringLiteral("Beta's note more")}};
        QTRY_COMPARE(notesOnDisk(harness.fixture.storePath()), expected);
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // Escape in a popover of the panel closes the popover; the panel stays until the next one.
    void escapeClosesThePanelsPopoverFirst_data()
    {
        // Each row names a button in the panel and the popover it opens, so the test below runs
        // once for each of the two popovers.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("popover");
        QTest::newRow("collections") << QStringLiteral("addCollectionButton") << QStringLiteral("collectionsPopover");
        QTest::newRow("extensions") << QStringLiteral("addExtensionButton") << QStringLiteral("extensionPopup");
    }

    // Runs the same sequence for each popover: open it, press Escape, and find the panel
    // untouched; a last Escape with no popover open then closes the panel.
    void escapeClosesThePanelsPopoverFirst()
    {
        QFETCH(QString, button);
        QFETCH(QString, popover);
        ScreenHarness harness;
        QVERIFY(harness.start());
        harness.seedCollection(QStringLiteral("Launch"));
        Idea *idea = harness.seedIdea(QStringLiteral("alpha.com"));
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        Navigation *navigation = harness.state()->navigation();
        QTest::keyClick(main, Qt::Key_2, Qt::ControlModifier);
        QVERIFY(harness.waitForItem(main, QStringLiteral("ideaRow-0")));
        QVERIFY(clickRow(main, QStringLiteral("alpha.com")));
        QQuickItem *panel = panelFor(main, idea);
        QVERIFY(panel);
        ScreenHarness::settle(); // the panel slides in

        // The second round shows that a popover closed by Escape can be opened and closed again,
        // and that the first Escape left nothing behind that swallows the next one.
        for (int round = 0; round < 2; ++round) {
            QQuickItem *add = childOf(panel, button);
            QVERIFY(add);
            ScreenHarness::click(add);
            QTRY_VERIFY(ScreenHarness::isOpen(main, popover));
            ScreenHarness::settle(150);
            QTest::keyClick(main, Qt::Key_Escape);
            QTRY_VERIFY(!ScreenHarness::isOpen(main, popover));
            ScreenHarness::settle(150);
            // Both the selection and the panel item itself must be unchanged. Comparing the item's
            // pointer also catches a panel that was closed and built anew for the same idea.
            QCOMPARE(navigation->selectedIdea(), idea);
            QCOMPARE(ScreenHarness::item(main, QStringLiteral("ideaPanel")), panel);
        }

        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_COMPARE(navigation->selectedIdea(), nullptr);
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // Menu items are made by script when a menu opens. The script engine's garbage collector
    // runs whenever it likes (typing, scrolling); a menu, its items and its submenu stay usable
    // across collections for as long as the menu lives.
    void menusOutliveGarbageCollection()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        Project *brand = harness.seedCollection(QStringLiteral("Brand"));
        harness.seedIdea(QStringLiteral("lumen.com"), {brand});
        harness.seedIdea(QStringLiteral("solace.io"));
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QTest::keyClick(main, Qt::Key_2, Qt::ControlModifier);
        QQuickItem *screen = harness.waitForItem(main, QStringLiteral("ideasScreen"));
        QVERIFY(screen);
        // The engine that created the screen is the one whose collector has to run, since the
        // menus' script objects live there.
        QQmlEngine *engine = qmlEngine(screen);
        QVERIFY(engine);
        // Collects several times and lets events run in between, so that deletions put off by one
        // pass are carried out before the next.
        const auto collect = [engine] {
            for (int i = 0; i < 3; ++i) {
                engine->collectGarbage();
                ScreenHarness::settle(30);
            }
        };

        // The row menu: every item and the collections submenu, walked by keys after collections.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("ideaRow-0")), Qt::RightButton);
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("ideaRowMenu")));
        collect();
        // Down moves through the menu, Right enters a submenu where the current item has one, and
        // Left leaves it again, so collections also run while the submenu is open. The loop checks
        // nothing itself: a lost item shows up as a crash, as a warning caught at the end, or as a
        // menu that doesn't close.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(main, Qt::Key_Down);
            QTest::keyClick(main, Qt::Key_Right);
            collect();
            QTest::keyClick(main, Qt::Key_Left);
        }
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("ideaRowMenu")));

        // The filter menu: an option clicked after collections still applies.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("filterMenu")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("filterOption-1")));
        collect();
        // Looked up again instead of keeping a pointer from before the collections, which would
        // dangle if the item had been destroyed.
        QQuickItem *favorites = harness.waitForItem(main, QStringLiteral("filterOption-1"));
        QVERIFY(favorites);
        ScreenHarness::settle(150);
        ScreenHarness::click(favorites);
        QQuickItem *list = harness.waitForItem(main, QStringLiteral("ideasList"));
        // Neither seeded idea is marked as a favorite, so a count of 0 shows that the clicked
        // option really took effect.
        QTRY_COMPARE(list->property("count").toInt(), 0);
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // Supplies the rows from which gallery() fetches its appearance, so the whole series of
    // pictures is taken once per row.
    void gallery_data()
    {
        ScreenHarness::addAppearanceRows();
    }

    // Takes the pictures in one session, with the window open throughout. The order matters: the
    // empty state comes before seeding, and each menu, sheet or popover is dismissed before the
    // next one is opened.
    void gallery()
    {
        QFETCH(QString, appearance);
        ScreenHarness harness;
        // Set before start(), so the window is built with this appearance from the beginning.
        harness.setAppearance(appearance);
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        Navigation *navigation = harness.state()->navigation();
        navigation->selectSection(SidebarSection::ideas);
        QVERIFY(harness.waitForItem(main, QStringLiteral("ideasEmpty")));
        QVERIFY(harness.grab(main, QStringLiteral("ideas-empty")));

        // Seeds while the window is already open, so the screen has to pick the new ideas up by
        // itself; the wait for row 0 below depends on that.
        seed(harness);
        QQuickItem *screen = harness.waitForItem(main, QStringLiteral("ideasScreen"));
        QVERIFY(harness.waitForItem(main, QStringLiteral("ideaRow-0")));
        // Measured once and reused for the later resizes. This assumes the part beside the screen
        // keeps its width; if it changed, the width check in the loop would time out.
        const int sidebar = int(main->width() - screen->width());

        // A screen 1000 wide, then 800 wide, with and without the panel.
        for (const int width : {1000, 800}) {
            main->resize(width + sidebar, 760);
            QTRY_COMPARE(int(screen->width()), width);
            // The first pass ends with the panel open, so the selection is cleared before the
            // picture without it is taken at 800.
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
        // first() needs a non-empty list, which the two seeded collections provide.
        navigation->selectProject(harness.context().fetch<Project>().first());
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("ideas-collection")));
        QObject *model = screen->property("model").value<QObject *>();
        QVERIFY(model);
        // The query is set on the screen's model directly, not typed into a field.
        model->setProperty("query", QStringLiteral("nothing like it"));
        QVERIFY(harness.waitForItem(main, QStringLiteral("ideasEmpty")));
        QVERIFY(harness.grab(main, QStringLiteral("ideas-no-match")));
        // Clears the query again so that the list has rows; the right click on row 0 below needs
        // one.
        model->setProperty("query", QString());

        // The row menu and the filter menu.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("ideaRow-0")), Qt::RightButton);
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("ideaRowMenu")));
        QVERIFY(harness.grab(main, QStringLiteral("ideas-row-menu")));
        QTest::keyClick(main, Qt::Key_Escape);
        // The row menu has to be gone before the next click, or that click could go to the menu
        // instead of the filter button.
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("ideaRowMenu")));
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("filterMenu")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("filterOption-0")));
        QVERIFY(harness.grab(main, QStringLiteral("ideas-filter-menu")));
        QTest::keyClick(main, Qt::Key_Escape);

        // The sheets.
        navigation->selectSection(SidebarSection::ideas);
        // Fetched again after the change of section instead of trusting the earlier pointer, as
        // the screen item may have been replaced.
        screen = harness.waitForItem(main, QStringLiteral("ideasScreen"));
        // Calls the screen's function by name. A name that no longer matched would compile all the
        // same and show only as the sheet failing to open in the next line.
        QMetaObject::invokeMethod(screen, "showNewIdea");
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("newIdeaSheetHost")));
        typeText(main, QStringLiteral("lumen"));
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("ideas-new-idea")));
        // Escape drops the typed name, so the sheet leaves no extra idea in the list for the
        // pictures that follow.
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("newIdeaSheetHost")));

        // Passing no project asks for the sheet without an existing collection to edit, which is
        // the state pictured here.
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

// Generates a main() that runs the private slots as tests, with each _data slot feeding the test
// of the same name. The class is declared in a .cpp file, so its moc output has to be included
// after it.
QTEST_MAIN(TestScreenIdeas)
#include "tst_screen_ideas.moc"
