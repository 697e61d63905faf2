/*
 * Drives the watchlist screen through its real window, with key presses and mouse clicks on items
 * found by object name, and checks the result in the navigation state and the store. Each test
 * builds its own ScreenHarness, which must be started before a window is opened or data is seeded.
 * Domains enter either through the add sheet, as a user would add them, or through seed(), which
 * writes them straight to the store and leaves the screen to pick them up. Changes that arrive
 * through the event loop are awaited with QTRY macros or waitForItem. Each test ends by failing on
 * any warning the harness collected.
 */
#include <QtTest>

#include <QQmlProperty>

#include "CheckEntry.h"
#include "DomainEvent.h"
#include "ModelContext.h"
#include "common/Navigation.h"
#include "ScreenHarness.h"
#include "WatchedDomain.h"

#include <QQuickItem>
#include <QQuickWindow>

// The watchlist in the real main window over a real store: a walk by keys and clicks through
// adding, opening and removing a domain, and pictures of its states in light and dark.
class TestScreenWatchlist : public QObject
{
    Q_OBJECT

private:
    // Fetches from the context on each call, so a count taken after a removal reflects the store
    // and not an earlier list.
    static QList<WatchedDomain *> watched(ScreenHarness &harness) { return harness.context().fetch<WatchedDomain>(); }

    static QQuickItem *screen(QQuickWindow *main) { return ScreenHarness::item(main, QStringLiteral("watchlistScreen")); }

    // Keys go to the window and from there to whichever item has focus, so the text field must
    // already hold it. toLatin1() gives 0 for a character outside Latin-1, so text is limited to
    // that range.
    static void type(QQuickWindow *window, const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    // Menus are looked up as plain objects because a Qt Quick menu is a popup, not a QQuickItem,
    // and an item lookup would not fit it.
    static QObject *menu(QQuickWindow *main, const QString &name) { return ScreenHarness::object(main, name); }

    // A watched domain as a few checks leave it.
    static WatchedDomain *seed(ScreenHarness &harness, const QString &domain, const QString &stage, std::optional<int> estimateDays,
                               const QString &registrar = {}, const QString &error = {})
    {
        // Dates hang on the harness's fixed time and not on the real clock, so day counts and
        // pictures come out the same on any day.
        const QDateTime now = ScreenHarness::fixedNow();
        auto *item = new WatchedDomain(domain);
        item->setStageRaw(stage);
        item->setAddedAt(now.addDays(-40));
        // Without an estimate the field stays unset, which is not the same as 0: zero days means
        // an estimate of right now, and a negative number puts it in the past, as -2 does for
        // sunny.dev.
        if (estimateDays)
            item->setEstimatedAvailableAt(now.addDays(*estimateDays));
        // The registrar decides whether the domain has been checked at all. Left empty, there is
        // no lookup, no DNS data, no last check and no history, as for a domain just added.
        if (!registrar.isEmpty()) {
            DomainLookup lookup;
            lookup.domain = domain;
            lookup.availability = Availability::registered;
            lookup.registrar = registrar;
            lookup.createdAt = now.addDays(-3 * 365);
            lookup.expiresAt = now.addDays(-20);
            lookup.updatedAt = now.addDays(-18);
            lookup.statuses = {QStringLiteral("clientTransferProhibited"), QStringLiteral("redemptionPeriod")};
            item->setLookup(lookup);
            item->setLastCheckedAt(now.addSecs(-2 * 3600));
            item->setDnsResolves(true);
            item->setDnsAddresses({QStringLiteral("192.0.2.10"), QStringLiteral("2001:db8::10")});
            item->setDnsNameservers({QStringLiteral("ns1.example.net"), QStringLiteral("ns2.example.net")});
            QList<CheckEntry> history;
            // Six successful daily checks, oldest first: i = 0 is six days ago and i = 5 is
            // yesterday. The first three find the domain expired and the last three in redemption,
            // so the history holds one change of stage.
            for (int i = 0; i < 6; ++i)
                history.append(CheckEntry{now.addDays(i - 6), Availability::registered,
                                          i < 3 ? LifecycleStage::expired : LifecycleStage::redemption, true});
            // The newest entry is a failed check at the same moment as the last-checked time set
            // above. It keeps the redemption stage but has no values for its last two fields, so
            // the history also covers an error.
            history.append(CheckEntry{now.addSecs(-2 * 3600), Availability::error, LifecycleStage::redemption,
                                      std::nullopt, std::nullopt});
            item->setHistory(history);
        }
        // Independent of the registrar, so a domain can carry an error with no lookup behind it,
        // as cloudy.app does in the gallery.
        if (!error.isEmpty())
            item->setLastError(error);
        harness.context().insert(item);
        // Saved at once, so several seeds in a row are several separate saves and the screen may
        // update between them.
        harness.context().save();
        return item;
    }

private slots:
    void walk()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        // Held before the domain is added. If the lookup were answered, the card could leave its
        // "Checking…" state before the checks below have looked at it.
        harness.fixture.lookups.hold(QStringLiteral("acme.com"));
        // The 90 day estimate matters: it sorts this domain ahead of acme.com, which has none, and
        // so fixes the card numbers used below.
        seed(harness, QStringLiteral("meadow.io"), QStringLiteral("active"), 90);
        Navigation *navigation = harness.state()->navigation();
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);

        QTest::keyClick(main, Qt::Key_3, Qt::ControlModifier);
        QVERIFY(harness.waitForItem(main, QStringLiteral("watchlistScreen")));

        // The add button, a pasted web address, Return.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("addWatchButton")));
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("addWatchSheet")));
        QQuickItem *watchButton = harness.waitForItem(main, QStringLiteral("watchButton"));
        // With nothing typed yet the button has to be disabled. The pointer is kept to see the
        // same button enabled once the address is in.
        QVERIFY(watchButton && !watchButton->isEnabled());
        type(main, QStringLiteral("acme"));
        QTest::keyClick(main, Qt::Key_Return); // a bare label: nothing happens
        QVERIFY(ScreenHarness::isOpen(main, QStringLiteral("addWatchSheet")));
        QTest::keyClick(main, Qt::Key_A, Qt::ControlModifier);
        type(main, QStringLiteral("https://www.Acme.com/x"));
        QVERIFY(watchButton->isEnabled());
        QTest::keyClick(main, Qt::Key_Return);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("addWatchSheet")));
        ScreenHarness::settle();
        QCOMPARE(watched(harness).size(), 2);
        QVERIFY(navigation->findWatched(QStringLiteral("acme.com")));

        // Never checked yet: first under "Possible Drop" (no estimate goes last, so second).
        QQuickItem *card = harness.waitForItem(main, QStringLiteral("watchCard-1"));
        QVERIFY(card);
        QCOMPARE(card->property("domain").toString(), QStringLiteral("acme.com"));
        QCOMPARE(card->property("statusText").toString(), QStringLiteral("Checking\u2026"));
        QTRY_VERIFY(card->property("inFlight").toBool());

        // The card opens the detail; Escape goes back; the card again.
        ScreenHarness::click(card);
        // The path holds the domain name itself, so one entry means one open detail and an empty
        // path means the list.
        QTRY_COMPARE(navigation->watchPath(), QStringList{QStringLiteral("acme.com")});
        QVERIFY(harness.waitForItem(main, QStringLiteral("watchDetailPage")));
        // The detail hides the list's toolbar but keeps the activity button, so the two must not
        // share one visibility.
        QVERIFY(!ScreenHarness::item(main, QStringLiteral("watchToolbar"))->isVisible());
        QVERIFY(ScreenHarness::item(main, QStringLiteral("activityButton"))->isVisible());
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(navigation->watchPath().isEmpty());
        QTRY_VERIFY(ScreenHarness::item(main, QStringLiteral("watchToolbar"))->isVisible());
        // The page change has to come to rest first, or the click could land on a card that is
        // still moving. The card is then looked up again instead of reusing the earlier pointer.
        ScreenHarness::settle();
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("watchCard-1")));
        QTRY_COMPARE(navigation->watchPath(), QStringList{QStringLiteral("acme.com")});

        // The menu's "Stop Watching" asks first; Escape keeps the domain.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("detailMenuButton")));
        QTRY_VERIFY(menu(main, QStringLiteral("detailActionsMenu"))->property("opened").toBool());
        // Each item carries its picture.
        {
            QObject *actions = menu(main, QStringLiteral("detailActionsMenu"));
            QStringList pictures;
            // Entries without text, such as separators, are skipped, so the list compared below
            // holds just the real actions, in menu order.
            for (int i = 0; i < actions->property("count").toInt(); ++i) {
                QQuickItem *entry = nullptr;
                // Called by name through the meta-object, so the test needs no C++ menu type. The
                // entry starts as null, and a failed call leaves it so and is skipped below.
                QMetaObject::invokeMethod(actions, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
                if (entry && !entry->property("text").toString().isEmpty()) {
                    // The icon is a grouped property. QObject::property() cannot follow the dotted
                    // name, while QQmlProperty can.
                    const QString source = QQmlProperty::read(entry, QStringLiteral("icon.source")).toString();
                    // Takes the part after the last slash and cuts it at the question mark, so a
                    // source ending in "/sym-safari?x=1" gives "sym-safari". Parameters that vary,
                    // such as a colour, would then not matter.
                    pictures.append(source.section(u'/', -1).section(u'?', 0, 0));
                }
            }
            QCOMPARE(pictures, QStringList({QStringLiteral("sym-doc.on.doc"), QStringLiteral("sym-safari"),
                                            QStringLiteral("sym-eye.slash")}));
        }
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("detailStopWatchingItem")));
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("stopWatchingConfirmation")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("stopWatchingConfirmation")));
        ScreenHarness::settle();
        // Cancelling must leave both things alone: the domain is still watched and its detail is
        // still the open page.
        QVERIFY(navigation->findWatched(QStringLiteral("acme.com")));
        QCOMPARE(navigation->watchPath(), QStringList{QStringLiteral("acme.com")});

        // Confirmed: the domain goes and the list is back.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("detailMenuButton")));
        QTRY_VERIFY(menu(main, QStringLiteral("detailActionsMenu"))->property("opened").toBool());
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("detailStopWatchingItem")));
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("confirmStopWatchingButton")));
        QTRY_VERIFY(navigation->watchPath().isEmpty());
        // Checked without waiting, so the domain has to be gone by the time the path is seen
        // empty.
        QVERIFY(!navigation->findWatched(QStringLiteral("acme.com")));
        QTRY_VERIFY(ScreenHarness::item(main, QStringLiteral("watchlistPage"))->isVisible());
        ScreenHarness::settle();

        // The card's own "Stop Watching" acts at once.
        card = harness.waitForItem(main, QStringLiteral("watchCard-0"));
        // With acme.com removed, meadow.io is the only domain left and has the first card.
        QCOMPARE(card->property("domain").toString(), QStringLiteral("meadow.io"));
        ScreenHarness::click(card, Qt::RightButton);
        QTRY_VERIFY(menu(main, QStringLiteral("watchCardMenu"))->property("opened").toBool());
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("stopWatchingItem")));
        // No confirmation is clicked here. If this menu item asked first, the list would never
        // empty and the wait would time out.
        QTRY_VERIFY(watched(harness).isEmpty());
        QVERIFY(harness.waitForItem(main, QStringLiteral("radarEmptyState")));

        // The collected warnings are joined into the failure message, so a failing run shows their
        // text.
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // A domain in the path that is not watched shows "Not watched".
    void pathToAnUnwatchedDomain()
    {
        // Both steps go through the navigation state, because no click can lead to a domain that
        // has no card. The path is set without any watched domain behind it, and the page must
        // cope without a warning.
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        harness.state()->navigation()->selectSection(SidebarSection::watchlist);
        harness.state()->navigation()->setWatchPath({QStringLiteral("gone.com")});
        QVERIFY(harness.waitForItem(main, QStringLiteral("notWatchedState")));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // Qt Test runs this before gallery() because of the _data suffix. The rows supply the
    // "appearance" column fetched there, and gallery() runs once per row with a fresh harness.
    void gallery_data()
    {
        ScreenHarness::addAppearanceRows();
    }
    void gallery()
    {
        QFETCH(QString, appearance);
        ScreenHarness harness;
        // Set before the start, so the window is built in this appearance and does not have to
        // change over to it.
        harness.setAppearance(appearance);
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        main->resize(1280, 860);
        Navigation *navigation = harness.state()->navigation();
        // A store that cannot be read says so, not that nothing is watched.
        QVERIFY(harness.context().store().exec(QStringLiteral("ALTER TABLE watched_domain RENAME TO watched_gone")));
        // The section is opened only after the table has been renamed, so the screen's first read
        // already fails.
        navigation->selectSection(SidebarSection::watchlist);
        QVERIFY(harness.waitForItem(main, QStringLiteral("unreadableEmptyState")));
        QVERIFY(harness.grab(main, QStringLiteral("watchlist-unreadable")));
        QVERIFY(harness.context().store().exec(QStringLiteral("ALTER TABLE watched_gone RENAME TO watched_domain")));
        QObject *watchModel = harness.waitForItem(main, QStringLiteral("watchList"))->property("model").value<QObject *>();
        QVERIFY(watchModel);
        // The rename went to the store as raw SQL, not through the context's objects, so the model
        // is told to read again.
        QVERIFY(QMetaObject::invokeMethod(watchModel, "refresh"));
        QVERIFY(harness.waitForItem(main, QStringLiteral("radarEmptyState")));
        QVERIFY(harness.grab(main, QStringLiteral("watchlist-empty")));

        // A card per stage, one that names no stage, one whose last check failed.
        seed(harness, QStringLiteral("sunny.dev"), QStringLiteral("released"), -2, QStringLiteral("Gandi SAS"));
        seed(harness, QStringLiteral("harbor.com"), QStringLiteral("redemption"), 9, QStringLiteral("NameCheap, Inc."));
        seed(harness, QStringLiteral("quietfield.net"), QStringLiteral("pendingDelete"), 0, QStringLiteral("Tucows Domains Inc."));
        seed(harness, QStringLiteral("brightpath.io"), QStringLiteral("expired"), 38, QStringLiteral("GoDaddy.com, LLC"));
        seed(harness, QStringLiteral("northwind.co"), QStringLiteral("active"), 14, QStringLiteral("Example Registrar, Inc."));
        // "lapsing" is the stage text that names no stage. With no estimate and no registrar
        // either, this card has the least to show.
        seed(harness, QStringLiteral("lapsed.org"), QStringLiteral("lapsing"), std::nullopt);
        seed(harness, QStringLiteral("cloudy.app"), QStringLiteral("active"), 200, {},
             QStringLiteral("The registry did not answer in time"));
        // Seven domains are seeded, so index 6 is the last card. Once it exists the picture can
        // show them all.
        QVERIFY(harness.waitForItem(main, QStringLiteral("watchCard-6")));
        QVERIFY(harness.grab(main, QStringLiteral("watchlist")));

        // The filter menu with a filter chosen (and so "Reset").
        QObject *screenItem = screen(main);
        // The test sets the filter and the query on the model directly, which spares it the clicks
        // and typing and lets it put them back the same way.
        QObject *model = screenItem->property("model").value<QObject *>();
        model->setProperty("filter", 3);
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("watchFilterMenu")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("resetFilterItem")));
        QVERIFY(harness.grab(main, QStringLiteral("watchlist-filter-menu")));
        QTest::keyClick(main, Qt::Key_Escape);
        model->setProperty("filter", 0);

        // Nothing matches the search.
        model->setProperty("query", QStringLiteral("zzz"));
        QVERIFY(harness.waitForItem(main, QStringLiteral("noMatchEmptyState")));
        QVERIFY(harness.grab(main, QStringLiteral("watchlist-no-match")));
        // Cleared because "zzz" matches nothing, and the next step needs a first card to exist.
        model->setProperty("query", QString());

        // Compact cards in a narrow window.
        main->resize(880, 860);
        QVERIFY(harness.waitForItem(main, QStringLiteral("watchCard-0")));
        // A hidden progress display is the sign that the cards have gone compact. It is awaited
        // because the layout follows the resize with a delay.
        QTRY_VERIFY(!ScreenHarness::item(main, QStringLiteral("lifecycleProgress"))->isVisible());
        QVERIFY(harness.grab(main, QStringLiteral("watchlist-compact")));

        // The detail, stacked and wide, with events.
        for (int i = 0; i < 3; ++i) {
            // The three events run from oldest to newest: i = 0 and i = 1 are changes of stage, i
            // = 2 announces the coming drop. Only the middle one has a longer text, so the picture
            // shows entries with and without it.
            auto *event = new DomainEvent(QStringLiteral("harbor.com"), i == 2 ? EventKind::approaching : EventKind::stageChange,
                                          EventSource::watch,
                                          i == 0 ? QStringLiteral("harbor.com entered its grace period")
                                          : i == 1 ? QStringLiteral("harbor.com entered redemption")
                                                   : QStringLiteral("harbor.com may drop in 9 days"),
                                          i == 1 ? QStringLiteral("The registrar has deleted the domain. The previous owner can still restore it for a fee.")
                                                 : QString(),
                                          false);
            // Gives five, four and three days before the fixed time, so the events have distinct
            // dates and a definite order.
            event->setDate(ScreenHarness::fixedNow().addDays(i - 5));
            harness.context().insert(event);
        }
        harness.context().save();
        navigation->setWatchPath({QStringLiteral("harbor.com")});
        QVERIFY(harness.waitForItem(main, QStringLiteral("watchDetailPage")));
        QVERIFY(harness.grab(main, QStringLiteral("watch-detail-stacked")));
        // The window was 880 wide for the stacked picture. The same detail stays open, so the two
        // pictures differ only by the space available.
        main->resize(1400, 980);
        QVERIFY(harness.grab(main, QStringLiteral("watch-detail")));

        // The confirmation.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("detailMenuButton")));
        QTRY_VERIFY(menu(main, QStringLiteral("detailActionsMenu"))->property("opened").toBool());
        QVERIFY(harness.grab(main, QStringLiteral("watch-detail-menu")));
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("detailStopWatchingItem")));
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("stopWatchingConfirmation")));
        QVERIFY(harness.grab(main, QStringLiteral("watch-confirmation")));
        QTest::keyClick(main, Qt::Key_Escape);
        // The sheet must be gone before the path changes, or it would cover the next detail in its
        // picture.
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("stopWatchingConfirmation")));

        // A released domain's detail, and the add sheet.
        navigation->setWatchPath({QStringLiteral("sunny.dev")});
        QTRY_VERIFY(harness.waitForItem(main, QStringLiteral("saveIdeaButton")));
        QVERIFY(harness.grab(main, QStringLiteral("watch-detail-released")));
        // Back to the list first, since the add button is reached from there.
        navigation->setWatchPath({});
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("addWatchButton")));
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("addWatchSheet")));
        type(main, QStringLiteral("acme.com"));
        QVERIFY(harness.grab(main, QStringLiteral("watch-add-sheet")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("addWatchSheet")));
        // The sheet was left with Escape after typing a valid domain, so the count must still be
        // the seven seeded ones.
        QCOMPARE(watched(harness).size(), 7);

        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }
};

// Generates main() with the application object that the windows need. The .moc include after it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestScreenWatchlist)
#include "tst_screen_watchlist.moc"
