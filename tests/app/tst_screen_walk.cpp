/*
 * Walks the main window through its sections, menus, sheets and toasts, and compares what it shows
 * with the Navigation object of the application state. A test seeds what it needs, opens the
 * window, then sends keys or clicks to items found by objectName. Navigation is mostly compared
 * straight after the input, while items that are built, animated or removed are waited for. Ctrl+1
 * to Ctrl+4 stand for capture, ideas, watchlist and portfolio, and the sidebar rows count the same
 * sections from 0.
 */
#include <QtTest>

#include "DomainEvent.h"
#include "ModelContext.h"
#include "common/Navigation.h"
#include "Project.h"
#include "ScreenHarness.h"
#include "common/Toasts.h"

#include <QQuickItem>
#include <QQuickWindow>

// The main window driven by real keys and clicks against a real store.
class TestScreenWalk : public QObject
{
    Q_OBJECT

private:
    // What the store on disk says about the alert, through a connection of its own.
    static bool readOnDisk(const QString &storePath, qint64 id)
    {
        // Opens the store anew on each call, so the answer comes from what has been written and
        // not from the objects the harness holds in memory. False also covers a store that does
        // not open and an id that is not found.
        QString error;
        std::unique_ptr<ModelContext> disk = ModelContext::open(storePath, &error);
        if (!disk)
            return false;
        // The event is used only while the context it came from is alive; the context goes away
        // when the function returns.
        DomainEvent *event = disk->eventById(id);
        return event && event->isRead();
    }

private slots:
    void sectionsCollectionsAndTheActivityFeed()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        Project *launch = harness.seedCollection(QStringLiteral("Launch"), 2, 7200);
        harness.seedCollection(QStringLiteral("Side projects"), 5, 60);
        harness.seedIdea(QStringLiteral("brightpath"), {launch});
        harness.seedWatched(QStringLiteral("sunny.dev"), QStringLiteral("released"));
        DomainEvent *alert = harness.seedAlert(QStringLiteral("sunny.dev"), QStringLiteral("available"),
                                               QStringLiteral("watch"), QStringLiteral("sunny.dev is available"),
                                               QStringLiteral("It can be registered now."), 300);
        const qint64 alertId = alert->id();
        // Shows that the alert starts out unread on disk, so the true result at the end of the
        // test comes from the click.
        QVERIFY(!readOnDisk(harness.fixture.storePath(), alertId));
        Navigation *navigation = harness.state()->navigation();

        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QVERIFY(harness.waitForItem(main, QStringLiteral("captureScreen")));

        // Ctrl+3: the watchlist.
        QTest::keyClick(main, Qt::Key_3, Qt::ControlModifier);
        // The section changes within the key press itself; the screen for it is built afterwards
        // and has to be waited for.
        QCOMPARE(navigation->section(), SidebarSection::watchlist);
        QVERIFY(harness.waitForItem(main, QStringLiteral("watchlistScreen")));

        // A collection: the ideas host, narrowed to it, and its row highlighted.
        QQuickItem *collectionRow = harness.waitForItem(main, QStringLiteral("collectionRow-0"));
        QVERIFY(collectionRow);
        // Two collections exist, so the row's title is checked before the click to be sure it is
        // the one the idea belongs to.
        QCOMPARE(collectionRow->property("title").toString(), QStringLiteral("Launch"));
        ScreenHarness::click(collectionRow);
        QCOMPARE(navigation->section(), SidebarSection::ideas);
        QCOMPARE(navigation->selectedProject(), launch);
        QVERIFY(harness.waitForItem(main, QStringLiteral("ideasScreen")));
        QTRY_VERIFY(collectionRow->property("selected").toBool());
        // sectionRow-1 is the Ideas row. The section is ideas, yet only the collection may be
        // highlighted, or two rows would look selected.
        QVERIFY(!ScreenHarness::item(main, QStringLiteral("sectionRow-1"))->property("selected").toBool());
        // The ideas screen has no bell; capture, watchlist and portfolio do.
        QTRY_VERIFY(!ScreenHarness::item(main, QStringLiteral("activityButton"))->isVisible());
        // Capture and portfolio are covered here; the watchlist's bell is looked at in the next
        // step.
        for (const auto key : {Qt::Key_1, Qt::Key_4}) {
            QTest::keyClick(main, key, Qt::ControlModifier);
            QTRY_VERIFY(ScreenHarness::item(main, QStringLiteral("activityButton"))->isVisible());
        }

        // The bell carries the unread dot and opens the feed.
        QTest::keyClick(main, Qt::Key_3, Qt::ControlModifier);
        QVERIFY(harness.waitForItem(main, QStringLiteral("watchlistScreen")));
        QQuickItem *bell = harness.waitForItem(main, QStringLiteral("activityButton"));
        QVERIFY(bell);
        QVERIFY(ScreenHarness::item(main, QStringLiteral("unreadDot"))->isVisible());
        ScreenHarness::click(bell);
        // The flag is set by the click at once, while the popover that follows it still has to
        // open.
        QVERIFY(navigation->showActivity());
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("activityPopover")));
        QQuickItem *row = harness.waitForItem(main, QStringLiteral("eventRow-0"));
        QVERIFY(row);

        // An alert: read (on disk too), the feed closed, and its domain opened in the watchlist.
        ScreenHarness::click(row);
        QTRY_VERIFY(!navigation->showActivity());
        QCOMPARE(navigation->section(), SidebarSection::watchlist);
        // The path holds exactly one domain, so the detail was opened once and nothing was stacked
        // below it.
        QCOMPARE(navigation->watchPath(), QStringList{QStringLiteral("sunny.dev")});
        // The macro evaluates its expression again on each try, so every try opens the store
        // afresh and sees the write as soon as it is there.
        QTRY_VERIFY(readOnDisk(harness.fixture.storePath(), alertId));
        // The alert was the only one seeded, so reading it leaves nothing unread and the dot has
        // to go.
        QTRY_VERIFY(!ScreenHarness::item(main, QStringLiteral("unreadDot"))->isVisible());
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    void escapeClosesTheFeed()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        Navigation *navigation = harness.state()->navigation();
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("activityButton")));
        // Nothing was seeded, so the feed shows its empty text; waiting for it also makes sure the
        // popover is up before Escape is sent.
        QVERIFY(harness.waitForItem(main, QStringLiteral("activityEmpty")));
        QTest::keyClick(main, Qt::Key_Escape);
        // The flag and the popover are checked separately: if only the popover closed, the flag
        // would stay true and a later request to show the feed would change nothing.
        QTRY_VERIFY(!navigation->showActivity());
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("activityPopover")));
    }

    void sectionChangeRebuildsTheScreenTheSameSectionKeepsIt()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QTest::keyClick(main, Qt::Key_3, Qt::ControlModifier);
        // Held in a QPointer because this one item is followed through the test: it must survive
        // the second Ctrl+3 and be destroyed after the section has changed.
        QPointer<QQuickItem> first = harness.waitForItem(main, QStringLiteral("watchlistScreen"));
        QVERIFY(first);
        QTest::keyClick(main, Qt::Key_3, Qt::ControlModifier);
        // Gives a rebuild time to happen; compared at once, the old screen could still be there
        // although it was about to be replaced.
        ScreenHarness::settle(100);
        QCOMPARE(harness.waitForItem(main, QStringLiteral("watchlistScreen")), first.data());

        QTest::keyClick(main, Qt::Key_2, Qt::ControlModifier);
        QVERIFY(harness.waitForItem(main, QStringLiteral("ideasScreen")));
        QTest::keyClick(main, Qt::Key_3, Qt::ControlModifier);
        QQuickItem *second = harness.waitForItem(main, QStringLiteral("watchlistScreen"));
        QVERIFY(second);
        // The two pointers are not compared, as a new item may be given the address of a deleted
        // one. The QPointer turning null is the proof that the first screen is gone.
        QTRY_VERIFY(!first);
    }

    void shortcutsWorkFromEveryWindow()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QVERIFY(harness.openMain());
        QQuickWindow *settings = harness.open(AppWindows::settingsId);
        QVERIFY(settings);
        Navigation *navigation = harness.state()->navigation();

        // The keys go to the settings window although the sections belong to the main one, so the
        // shortcut has to work without the main window having the focus.
        QTest::keyClick(settings, Qt::Key_4, Qt::ControlModifier);
        QCOMPARE(navigation->section(), SidebarSection::portfolio);

        // The spy has to exist before the key is sent, because it records only signals emitted
        // after its creation. A count of exactly one also rules out that both open windows answer
        // the shortcut.
        QSignalSpy quickCapture(harness.state(), &AppState::quickCapturePanelRequested);
        QTest::keyClick(settings, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(quickCapture.count(), 1);

        // The token is read first because only its change matters: it has to rise by exactly one,
        // so handling the shortcut twice would fail. The section starts as portfolio here, which
        // makes the move to capture visible too.
        const qint64 token = navigation->focusCaptureToken();
        QTest::keyClick(settings, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(navigation->section(), SidebarSection::capture);
        QCOMPARE(navigation->focusCaptureToken(), token + 1);
    }

    void menus()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);

        // Export: the six lists, one divider, then everything.
        QObject *exportMenu = ScreenHarness::object(main, QStringLiteral("exportMenu"));
        // The menu is read as an object without being opened, so no click or wait is needed for
        // its entries.
        QVERIFY(exportMenu);
        QStringList entries;
        const int count = exportMenu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem *entry = nullptr;
            QVERIFY(QMetaObject::invokeMethod(exportMenu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i)));
            // Types defined in QML can carry a generated suffix in their class name, hence
            // contains() and not an exact comparison.
            const bool divider = QByteArray(entry->metaObject()->className()).contains("MenuSeparator");
            entries.append(divider ? QStringLiteral("-") : entry->property("text").toString());
        }
        QCOMPARE(entries, (QStringList{QStringLiteral("Ideas as CSV…"), QStringLiteral("Ideas as Excel…"),
                                       QStringLiteral("Watchlist as CSV…"), QStringLiteral("Watchlist as Excel…"),
                                       QStringLiteral("Portfolio as CSV…"), QStringLiteral("Portfolio as Excel…"),
                                       QStringLiteral("-"), QStringLiteral("Everything as Excel Workbook…")}));

        // Go: the sections with their shortcuts, then the two commands.
        QObject *goMenu = ScreenHarness::object(main, QStringLiteral("goMenu"));
        QVERIFY(goMenu);
        QStringList go;
        for (int i = 0; i < goMenu->property("count").toInt(); ++i) {
            QQuickItem *entry = nullptr;
            QVERIFY(QMetaObject::invokeMethod(goMenu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i)));
            // An entry without this property gives an invalid variant and so an empty string. No
            // blank is added then, and the divider, having no text either, becomes the empty fifth
            // entry of the expected list; "Watchlist" with its shortcut becomes "Watchlist
            // Ctrl+3".
            const QString shortcut = entry->property("shortcutText").toString();
            go.append(entry->property("text").toString() + (shortcut.isEmpty() ? QString() : u' ' + shortcut));
        }
        QCOMPARE(go, (QStringList{QStringLiteral("Capture Ctrl+1"), QStringLiteral("Ideas Ctrl+2"),
                                  QStringLiteral("Watchlist Ctrl+3"), QStringLiteral("Portfolio Ctrl+4"), QString(),
                                  QStringLiteral("Capture a Domain Ctrl+F"),
                                  QStringLiteral("Refresh Everything Ctrl+Shift+R")}));

        // A build without an update key cannot check.
        QObject *help = ScreenHarness::object(main, QStringLiteral("checkForUpdatesItem"));
        QVERIFY(help);
        QVERIFY(!help->property("enabled").toBool());
    }

    void everyControlIsReachableByTab()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        harness.seedCollection(QStringLiteral("Launch"));
        // The released domain brings up the availability banner, which is one of the controls that
        // Tab has to reach.
        harness.seedWatched(QStringLiteral("sunny.dev"), QStringLiteral("released"));
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QVERIFY(harness.waitForItem(main, QStringLiteral("availabilityBanner")));

        QStringList reached;
        // Only the names are gathered, not their order, so controls may be rearranged freely. If
        // more are added, twenty presses may no longer be enough to pass all seven names checked
        // below.
        for (int i = 0; i < 20; ++i) {
            QTest::keyClick(main, Qt::Key_Tab);
            if (QQuickItem *focus = main->activeFocusItem())
                reached.append(focus->objectName());
        }
        for (const QString &name : {QStringLiteral("sectionRow-0"), QStringLiteral("sectionRow-3"),
                                    QStringLiteral("newCollectionButton"), QStringLiteral("collectionRow-0"),
                                    QStringLiteral("availabilityBanner"), QStringLiteral("settingsRow"),
                                    QStringLiteral("activityButton")})
            QVERIFY2(reached.contains(name), qPrintable(name + QStringLiteral(" not in ") + reached.join(u' ')));

        // Return on a focused row acts like a click.
        QQuickItem *watchlist = ScreenHarness::item(main, QStringLiteral("sectionRow-2"));
        // The row, counted from 0, is focused directly, with the reason a Tab press would give, so
        // this step does not depend on how many Tabs lead to it.
        watchlist->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(main, Qt::Key_Return);
        QCOMPARE(harness.state()->navigation()->section(), SidebarSection::watchlist);
    }

    void collectionContextMenu()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        Project *launch = harness.seedCollection(QStringLiteral("Launch"));
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        Navigation *navigation = harness.state()->navigation();
        QQuickItem *row = harness.waitForItem(main, QStringLiteral("collectionRow-0"));
        QVERIFY(row);
        ScreenHarness::click(row);
        // The collection is selected first because the last step deletes it: the selection then
        // has to be cleared as well.
        QCOMPARE(navigation->selectedProject(), launch);

        // Right-clicks the collection's row and clicks the menu entry at the given position, 0 for
        // editing and 2 for deleting. The row is the one found at the start, so this cannot be
        // used once the collection is deleted.
        auto choose = [&](int entry) {
            ScreenHarness::click(row, Qt::RightButton);
            QObject *menu = ScreenHarness::object(main, QStringLiteral("collectionMenu"));
            QVERIFY(menu);
            // opened becomes true only when the menu has finished opening; a click sent during its
            // animation could miss the entry.
            QTRY_VERIFY(menu->property("opened").toBool());
            QQuickItem *item = nullptr;
            QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, entry)));
            QVERIFY(item);
            ScreenHarness::click(item);
        };

        // "Edit Collection…" twice, the sheet closed in between: it opens twice, for that collection.
        for (int round = 0; round < 2; ++round) {
            choose(0);
            QTRY_VERIFY2(ScreenHarness::isOpen(main, QStringLiteral("projectSheetHost")), "the collection sheet did not open");
            QVERIFY(navigation->projectSheet());
            // The sheet must carry the collection that was right-clicked and not start a new one.
            QCOMPARE(navigation->projectSheet()->project.data(), launch);
            QTest::keyClick(main, Qt::Key_Escape);
            // The request and the sheet both have to be gone before the next round, or the second
            // check for an open sheet could be met by the first one.
            QTRY_VERIFY(!navigation->projectSheet());
            QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("projectSheetHost")));
        }

        // "Delete Collection" on the selected one: gone, and the ideas are shown whole.
        choose(2);
        // It was the only collection, so no other row can move up and take the name
        // collectionRow-0. From here on neither launch nor row may be used.
        QTRY_VERIFY(!ScreenHarness::item(main, QStringLiteral("collectionRow-0")));
        QCOMPARE(navigation->section(), SidebarSection::ideas);
        QVERIFY(!navigation->selectedProject());
        // With no collection selected the highlight goes back to the Ideas row, the reverse of
        // what happens when a collection is clicked.
        QTRY_VERIFY(ScreenHarness::item(main, QStringLiteral("sectionRow-1"))->property("selected").toBool());
    }

    void sheetsOpenPerRequestAndEscapeDismisses()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        Navigation *navigation = harness.state()->navigation();
        // Asked for while no main window exists: presented as soon as one is.
        navigation->setPendingImport(QUrl::fromLocalFile(QStringLiteral("/tmp/names.csv")));
        // The import was stored in the navigation before this window existed, so the window has to
        // look at the stored state as it opens and not only react to later changes.
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("importSheetHost")));
        QTest::keyClick(main, Qt::Key_Escape);
        // Escape must also empty the stored import. Left in place, it would still count as waiting
        // after the sheet was dismissed.
        QTRY_VERIFY(navigation->pendingImport().isEmpty());

        // A new collection.
        navigation->requestProjectSheet(nullptr);
        // The null project passed above stands for a collection that does not exist yet; the same
        // sheet is used for editing one.
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("projectSheetHost")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!navigation->projectSheet());
    }

    void toastsSlideInAnewEvenWithTheSameText()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        Toasts *toasts = harness.state()->toasts();
        toasts->showToast(QStringLiteral("Saved sunny"), QStringLiteral("idea"), ToastTint::appAccent);
        // A plain pointer would not tell a view that was kept from one that was replaced; the
        // QPointer turns null when this very view is destroyed.
        QPointer<QQuickItem> first = harness.waitForItem(main, QStringLiteral("toastView"));
        QVERIFY(first);
        // Text, icon and tint are the same as before, so a view that only reacted to changed
        // values would stay as it is and the wait below would fail.
        toasts->showToast(QStringLiteral("Saved sunny"), QStringLiteral("idea"), ToastTint::appAccent);
        // The first leaves and is gone; a new view comes in its place.
        QTRY_VERIFY(!first);
        // Looked up after the first view is gone, because both have the same object name and the
        // search could otherwise return the old one.
        QQuickItem *second = harness.waitForItem(main, QStringLiteral("toastView"));
        QVERIFY(second);
        QCOMPARE(second->property("message").toString(), QStringLiteral("Saved sunny"));
    }
};

QTEST_MAIN(TestScreenWalk)
#include "tst_screen_walk.moc"
