/*
 * Sends key clicks, mouse clicks and pointer moves to the real windows, then checks the items on
 * screen together with the store, the toast and the navigation behind them. Each test starts its
 * own harness, fills the store before the window opens where it needs rows, and waits for a state
 * to arrive before it sends the next input, because input goes to whatever holds the keyboard or
 * lies at that point. Lookups are held back where an answer landing on its own would disturb what
 * is being checked. The row helpers share one naming scheme, so the words typed into a search
 * match the seeded rows. Tests end by requiring that the harness gathered no warnings.
 */
#include <QtTest>

#include "AppState.h"
#include "capture/CaptureModel.h"
#include "FakeLookupService.h"
#include "FaviconImage.h"
#include "Idea.h"
#include "ModelContext.h"
#include "common/Navigation.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "capture/QuickCaptureModel.h"
#include "QuickCapturePanel.h"
#include "ScreenHarness.h"
#include "common/Toasts.h"
#include "WatchedDomain.h"

#include <QQuickItem>
#include <QQuickWindow>

// The main window as a person's hands meet it: Return in the sheets, words typed into the
// searches while rows change, shortcuts while other things hold the keyboard or the pointer,
// result rows changing under the pointer, and popovers near the window's edges.
class TestScreenHands : public QObject
{
    Q_OBJECT

private:
    static void type(QQuickWindow *window, const QString &text)
    {
        // The keys go to the window and not to an item, so the caller must first make sure that
        // the right field has the keyboard. Only Latin-1 text can be typed: toLatin1() turns other
        // characters into a null character.
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    // A tool tip (or any popup that holds no keyboard) shows in the window.
    static bool toolTipShows(QQuickWindow *window)
    {
        // The popup overlay may be a child of the content item or its sibling. Starting from the
        // parent, when there is one, covers the second case.
        QQuickItem *root = window->contentItem()->parentItem() ? window->contentItem()->parentItem() : window->contentItem();
        for (QQuickItem *child : root->childItems()) {
            // The overlay's class has no public header, so it is recognised by its exact class
            // name.
            if (qstrcmp(child->metaObject()->className(), "QQuickOverlay") != 0)
                continue;
            for (QQuickItem *popup : child->childItems()) {
                if (popup->isVisible() && !popup->hasActiveFocus())
                    return true;
            }
        }
        return false;
    }

    static QString toastMessage(ScreenHarness &harness)
    {
        // No toast gives an empty string, which is also what the collection row of
        // returnInSheetsSubmitsOnce expects.
        const std::optional<Toast> toast = harness.state()->toasts()->toast();
        return toast ? toast->message : QString();
    }

    // Reads one text property of every stored object of a type through a pointer to its getter, as
    // in names<Idea>(harness, &Idea::name). The list is sorted, so comparisons do not depend on
    // fetch order, and duplicates stay in it, so a row stored twice is noticed.
    template<typename T>
    static QStringList names(ScreenHarness &harness, QString (T::*name)() const)
    {
        QStringList list;
        for (const T *object : harness.context().fetch<T>())
            list.append((object->*name)());
        list.sort();
        return list;
    }


    // Thousands of rows of one kind ("ideas", "watchlist" or "portfolio"), named prefix0.com,
    // prefix1.com, ..., stored in one save.
    static void seedMany(ScreenHarness &harness, const QString &kind, int count)
    {
        // Dates are counted from the harness's fixed time and not from the clock, so the rows are
        // the same on every run.
        const QDateTime now = ScreenHarness::fixedNow();
        for (int i = 0; i < count; ++i) {
            const QString domain = prefixOf(kind) + QString::number(i) + QStringLiteral(".com");
            if (kind == QLatin1String("ideas")) {
                auto *idea = new Idea(domain, QString(), {});
                // Each idea is a minute older than the one before: idea0 carries the fixed time
                // itself and idea12 lies twelve minutes back.
                idea->setCreatedAt(now.addSecs(-60 * i));
                harness.context().insert(idea);
            } else if (kind == QLatin1String("watchlist")) {
                auto *watched = new WatchedDomain(domain);
                watched->setStageRaw(QStringLiteral("active"));
                watched->setAddedAt(now.addSecs(-60 * i));
                // The dates spread over 10 to 309 days ahead and then repeat: row 299 gets 309
                // days, row 300 gets 10 again.
                watched->setEstimatedAvailableAt(now.addDays(10 + i % 300));
                harness.context().insert(watched);
            } else {
                // Any kind other than the two named above ends up here. Renewals run from 5 to 704
                // days ahead, and row 700 starts again at 5.
                auto *owned = new OwnedDomain(domain);
                owned->setRenewalDate(now.addDays(5 + i % 700));
                harness.context().insert(owned);
            }
        }
        harness.context().save();
    }

    static QString prefixOf(const QString &kind)
    {
        // seedMany, landChange and the search test all build on this prefix. Changing it in one
        // place only would leave the typed word matching no row.
        return kind == QLatin1String("ideas") ? QStringLiteral("idea")
             : kind == QLatin1String("watchlist") ? QStringLiteral("watch") : QStringLiteral("owned");
    }

    // What a background check landing does to the list: one row's facts change, and now and
    // then a new row arrives; then the store saves.
    static void landChange(ScreenHarness &harness, const QString &kind, int step)
    {
        const QDateTime now = ScreenHarness::fixedNow();
        // Step 1 of the watchlist gives "watch" + "1" + "90001", so watch190001.com. The number
        // lies far above the seeded ones, which end at 2999 at most, so a new row never repeats an
        // existing name.
        const QString fresh = prefixOf(kind) + QStringLiteral("1") + QString::number(90000 + step) + QStringLiteral(".com");
        if (kind == QLatin1String("ideas")) {
            const QList<Idea *> all = harness.context().fetch<Idea>();
            // The factor 37 spreads the changes over the list: steps 0, 1 and 2 touch rows 0, 37
            // and 74. The list must not be empty, since its size is the divisor.
            all.at((step * 37) % all.size())->setLastCheckedAt(now.addSecs(step));
            // Only odd steps add a row. A typed word of six or seven keys therefore brings three
            // new rows, at steps 1, 3 and 5.
            if (step % 2)
                harness.context().insert(new Idea(fresh, QString(), {}));
        } else if (kind == QLatin1String("watchlist")) {
            const QList<WatchedDomain *> all = harness.context().fetch<WatchedDomain>();
            all.at((step * 37) % all.size())->setLastCheckedAt(now.addSecs(step));
            if (step % 2)
                harness.context().insert(new WatchedDomain(fresh));
        } else {
            const QList<OwnedDomain *> all = harness.context().fetch<OwnedDomain>();
            all.at((step * 37) % all.size())->setLastCheckedAt(now.addSecs(step));
            if (step % 2)
                harness.context().insert(new OwnedDomain(fresh));
        }
        harness.context().save();
    }

    static void addKinds()
    {
        // The values streamed into a row must follow the order of these columns. The tests fetch
        // by column name and take only what they need; the key travels as an int and is cast back
        // to Qt::Key there.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("sectionKey");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QString>("headerName");
        QTest::addColumn<QString>("searchName");
        QTest::newRow("ideas") << "ideas" << int(Qt::Key_2) << "ideasList" << "ideasHeader" << "ideasSearch";
        QTest::newRow("watchlist") << "watchlist" << int(Qt::Key_3) << "watchList" << "watchlistHeader" << "watchSearch";
        QTest::newRow("portfolio") << "portfolio" << int(Qt::Key_4) << "portfolioGrid" << "portfolioHeader"
                                   << "portfolioSearch";
    }

    static QRectF sceneRect(const QQuickItem *item)
    {
        // Scene coordinates are the window's own, so rectangles of items with different parents
        // can be compared with each other and with the window.
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    // The popup's surface lies inside the window, and its content inside the surface.
    static bool popupInside(QQuickWindow *window, const QString &popupName, QString *why)
    {
        // Returns a verdict with an explanation instead of using QVERIFY, because the Qt Test
        // macros leave a function with a plain return and do not fit one that returns a value.
        QObject *popup = ScreenHarness::object(window, popupName);
        auto *background = popup ? popup->property("background").value<QQuickItem *>() : nullptr;
        auto *content = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
        // A name that matches no popup ends here as well, since both pointers are then null.
        if (!background || !content) {
            *why = popupName + QStringLiteral(": no popup");
            return false;
        }
        const QRectF windowRect(0, 0, window->width(), window->height());
        const QRectF surface = sceneRect(background);
        const QRectF inner = sceneRect(content);
        // The measurements are written before the verdict is known, so a caller that fails can
        // print the actual rectangles.
        QDebug(why) << popupName << "surface" << surface << "content" << inner << "window" << windowRect;
        // The surface has to lie fully inside the window, while the content gets half a pixel of
        // slack for rounding: with the surface ending at 400, content ending at 400.4 passes and
        // at 401 fails. The height test rules out a popup that fits only because it has collapsed.
        return surface.height() > 0 && windowRect.contains(surface) && surface.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner);
    }

    // Makes the window just tall enough that the item's bottom edge is `room` above the window's.
    static void bringNearBottom(QQuickWindow *window, QQuickItem *item, int room)
    {
        // An item whose bottom lies at 512.6 with a room of 40 gives a height of 512 + 40 = 552.
        // The cast drops the fraction, so the gap can be up to a pixel smaller than asked.
        const int height = int(sceneRect(item).bottom()) + room;
        window->resize(window->width(), height);
        // The resize may take effect later, and popups are placed by the real height, so it is
        // waited for. A failure here is recorded but leaves only this helper; the calling test
        // goes on.
        QTRY_COMPARE(window->height(), height);
        ScreenHarness::settle(300);
    }

private slots:
    // Site icons stay local: every tile shows its letter.
    void initTestCase()
    {
        // The source is set on the class and not on a harness, so doing it once, before the first
        // test, covers the whole run.
        FaviconImage::setSource([](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
    }

    // Return in a sheet runs its default action once, and a second Return while the sheet closes
    // does nothing: one row in the store and the toast of a new row.
    void returnInSheetsSubmitsOnce_data()
    {
        // "sheet" is the popup's object name and also selects how the test opens it. An empty
        // "toast" means that none may be showing at the end.
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("toast");
        QTest::newRow("new idea") << "newIdeaSheetHost" << "lumen" << "Saved lumen.com to Ideas";
        QTest::newRow("collection") << "projectSheetHost" << "Brandables" << "";
        QTest::newRow("watch") << "addWatchSheet" << "sunny.dev" << "Watching sunny.dev";
        QTest::newRow("owned") << "addOwnedSheet" << "shop.co.uk" << "Added shop.co.uk to Portfolio";
    }

    void returnInSheetsSubmitsOnce()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, typed);
        QFETCH(QString, toast);
        ScreenHarness harness;
        QVERIFY(harness.start());
        // The new row's first check waits: what is asserted is the row and the toast, and an owned
        // domain's check would go on to its health probes.
        harness.fixture.lookups.holdAll();
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);

        // The sheets are opened in the ways the app offers: a shortcut for a new idea, a button
        // for watched and owned domains. The collection sheet is requested through the navigation,
        // with no project given, and has to end in a new one.
        if (sheet == QLatin1String("newIdeaSheetHost")) {
            QTest::keyClick(main, Qt::Key_2, Qt::ControlModifier);
            QVERIFY(harness.waitForItem(main, QStringLiteral("ideasScreen")));
            QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (sheet == QLatin1String("projectSheetHost")) {
            harness.state()->navigation()->requestProjectSheet(nullptr);
        } else if (sheet == QLatin1String("addWatchSheet")) {
            QTest::keyClick(main, Qt::Key_3, Qt::ControlModifier);
            ScreenHarness::click(harness.waitForItem(main, QStringLiteral("addWatchButton")));
        } else {
            QTest::keyClick(main, Qt::Key_4, Qt::ControlModifier);
            ScreenHarness::click(harness.waitForItem(main, QStringLiteral("addOwnedButton")));
        }
        QTRY_VERIFY(ScreenHarness::isOpen(main, sheet));
        // Gives the sheet time to take the keyboard; keys typed earlier could go to the screen
        // behind it.
        ScreenHarness::settle(150);
        type(main, typed);
        // The two Returns follow each other without a wait, so the second arrives before the test
        // has seen the sheet close.
        QTest::keyClick(main, Qt::Key_Return);
        QTest::keyClick(main, Qt::Key_Return);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, sheet));
        // A second row or toast caused by the extra Return would have time to appear here, before
        // the counts are taken.
        ScreenHarness::settle();

        // The whole list is compared, so both a missing and a doubled row fail. The idea is the
        // one case where the stored name differs from the typed one: "lumen" becomes "lumen.com".
        if (sheet == QLatin1String("newIdeaSheetHost"))
            QCOMPARE(names<Idea>(harness, &Idea::name), QStringList{"lumen.com"});
        else if (sheet == QLatin1String("projectSheetHost"))
            QCOMPARE(names<Project>(harness, &Project::name), QStringList{typed});
        else if (sheet == QLatin1String("addWatchSheet"))
            QCOMPARE(names<WatchedDomain>(harness, &WatchedDomain::domain), QStringList{typed});
        else
            QCOMPARE(names<OwnedDomain>(harness, &OwnedDomain::domain), QStringList{typed});
        QCOMPARE(toastMessage(harness), toast);
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // A result row that was checking shows its quick action and its "…" once the answer lands.
    void resultRowShowsActionsAfterChecking()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        FakeLookupService &lookups = harness.fixture.lookups;
        // The answer is prepared first and then held back, so the row stays in its checking state
        // until releaseAll().
        lookups.setAvailability(QStringLiteral("acme.com"), Availability::available);
        lookups.holdAll();
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QQuickItem *field = harness.waitForItem(main, QStringLiteral("captureField"));
        // The test never clicks the field: it must have the keyboard as soon as the window opens,
        // or the typing below goes elsewhere.
        QTRY_VERIFY(field->hasActiveFocus());
        type(main, QStringLiteral("acme.com"));
        QTest::keyClick(main, Qt::Key_Return);

        QQuickItem *row = harness.waitForItem(main, QStringLiteral("resultRow-0"));
        QVERIFY(row);
        QCOMPARE(row->property("domain").toString(), QStringLiteral("acme.com"));
        // A plain comparison is enough, because the held lookup cannot land and change the state
        // in between.
        QCOMPARE(row->property("availability").toString(), QStringLiteral("checking"));
        // Looks the child up anew on each call. The row itself is fetched only once, so it must be
        // updated in place when the answer lands and not be replaced by another item.
        auto child = [row](const char *name) { return row->findChild<QQuickItem *>(QLatin1String(name)); };
        // Both items have to exist even while hidden; the lines below use them without a null
        // check.
        QVERIFY(child("quickAction") && child("menuButton"));
        QVERIFY(!child("quickAction")->isVisible());
        QVERIFY(!child("menuButton")->isVisible());

        lookups.releaseAll();
        QTRY_COMPARE(row->property("availability").toString(), QStringLiteral("available"));
        QTRY_VERIFY(child("quickAction")->isVisible());
        QCOMPARE(child("quickAction")->property("text").toString(), QStringLiteral("Save Idea"));
        QVERIFY(child("menuButton")->isVisible());
        // A button can be visible and still have no width, which would leave nothing to click.
        QVERIFY(child("quickAction")->width() > 0);

        // The row's own "Save Idea" saves it.
        ScreenHarness::settle();
        ScreenHarness::click(child("quickAction"));
        QTRY_COMPARE(names<Idea>(harness, &Idea::primaryDomain), QStringList{"acme.com"});
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // "I Own This Domain" from the idea panel's menu keeps what the idea's check knew, and the
    // menu closes.
    void ownIdeaFromPanelKeepsItsLookup()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        harness.fixture.lookups.holdAll(); // the portfolio's own check never lands
        const QDateTime now = ScreenHarness::fixedNow();
        Idea *idea = harness.seedIdea(QStringLiteral("brightpath.com"));
        // The registrar and the two dates set here, 800 days back and 95 days ahead, are the
        // values looked for in the owned domain at the end.
        DomainLookup lookup = FakeLookupService::answer(QStringLiteral("brightpath.com"), Availability::registered);
        lookup.registrar = QStringLiteral("Example Registrar, Inc.");
        lookup.createdAt = now.addDays(-800);
        lookup.expiresAt = now.addDays(95);
        idea->setLookups({{QStringLiteral("brightpath.com"), lookup}});
        idea->setLastCheckedAt(now.addSecs(-600));
        // The idea was changed after it was seeded, so it is saved again before the window opens
        // and reads it.
        harness.context().save();

        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QTest::keyClick(main, Qt::Key_2, Qt::ControlModifier);
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("ideaRow-0")));
        QQuickItem *actions = harness.waitForItem(main, QStringLiteral("ideaActionsButton"));
        QVERIFY(actions);
        ScreenHarness::settle(); // the panel slides in
        ScreenHarness::click(actions);
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("ideaActionsMenu")));
        QQuickItem *own = harness.waitForItem(main, QStringLiteral("domainAction-addToPortfolio"));
        QVERIFY(own);
        ScreenHarness::settle(150);
        ScreenHarness::click(own);

        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("ideaActionsMenu")));
        // The portfolio's own lookup is still held, so the registrar and dates found here can only
        // have come from the idea's stored lookup.
        const QList<OwnedDomain *> owned = harness.context().fetch<OwnedDomain>();
        QCOMPARE(owned.size(), 1);
        QCOMPARE(owned.first()->domain(), QStringLiteral("brightpath.com"));
        QCOMPARE(owned.first()->registrar(), QStringLiteral("Example Registrar, Inc."));
        QCOMPARE(owned.first()->registeredAt(), lookup.createdAt);
        QCOMPARE(owned.first()->renewalDate(), lookup.expiresAt);
        QCOMPARE(toastMessage(harness), QStringLiteral("Added brightpath.com to Portfolio"));

        // Opened again, the menu offers what is left for an owned domain and closes again.
        ScreenHarness::click(actions);
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("ideaActionsMenu")));
        // Either form is accepted: the entry may be gone from the menu, or still be there but
        // disabled.
        QVERIFY(!ScreenHarness::item(main, QStringLiteral("domainAction-addToPortfolio"))
                || !ScreenHarness::item(main, QStringLiteral("domainAction-addToPortfolio"))->isEnabled());
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("ideaActionsMenu")));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // A word typed key by key, with no pause, into the search of a list of thousands while
    // checks land and rows change under it, stays whole in the field and in the filter.
    void searchKeepsTheWholeWordWhileRowsChange_data()
    {
        addKinds();
    }

    void searchKeepsTheWholeWordWhileRowsChange()
    {
        QFETCH(QString, kind);
        QFETCH(int, sectionKey);
        QFETCH(QString, searchName);
        ScreenHarness harness;
        QVERIFY(harness.start());
        // Filled before the window opens, so the only changes while typing are those made by
        // landChange.
        seedMany(harness, kind, kind == QLatin1String("ideas") ? 3000 : 1000);
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QTest::keyClick(main, Qt::Key(sectionKey), Qt::ControlModifier);
        QQuickItem *search = harness.waitForItem(main, searchName, 10000);
        QVERIFY(search);
        ScreenHarness::settle();
        ScreenHarness::click(search);
        // The click has to have given the field the keyboard before the first key, or the start of
        // the word would be lost for a reason this test is not about.
        QTRY_VERIFY(search->property("focused").toBool());

        // For ideas this is "idea12", six keys; for the watchlist "watch12", seven.
        const QString word = prefixOf(kind) + QStringLiteral("12");
        for (int i = 0; i < word.size(); ++i) {
            QTest::keyClick(main, word.at(i).toLatin1());
            landChange(harness, kind, i);
            // Lets the saved change reach the list before the next key is sent. This is the moment
            // when rebuilt rows could take the keyboard away or reset the field.
            QCoreApplication::processEvents();
        }
        ScreenHarness::settle();
        QCOMPARE(search->property("text").toString(), word);
        QVERIFY(search->property("focused").toBool());

        // And the next key still lands in the field.
        QTest::keyClick(main, Qt::Key_3);
        // The field now has to read "idea123" in the ideas row: the key is added at the end of the
        // word and does not replace it.
        QCOMPARE(search->property("text").toString(), word + QLatin1Char('3'));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // A list of a thousand opens at its top: title, search field and figures in view.
    void listsOpenAtTheTop_data()
    {
        addKinds();
    }

    void listsOpenAtTheTop()
    {
        QFETCH(QString, kind);
        QFETCH(int, sectionKey);
        QFETCH(QString, listName);
        QFETCH(QString, headerName);
        ScreenHarness harness;
        QVERIFY(harness.start());
        seedMany(harness, kind, 1000);
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QTest::keyClick(main, Qt::Key(sectionKey), Qt::ControlModifier);
        QQuickItem *list = harness.waitForItem(main, listName, 10000);
        QVERIFY(list);
        QQuickItem *header = harness.waitForItem(main, headerName, 10000);
        QVERIFY(header);
        ScreenHarness::settle();
        // Measured after settling, so a list that first shows its top and then jumps as rows are
        // laid out is caught.
        QVERIFY(list->property("atYBeginning").toBool());
        // A list that opened scrolled would have its header pushed above its own top edge: with
        // the list at 50 and scrolled by 120, the header would lie at -70.
        QVERIFY2(sceneRect(header).top() >= sceneRect(list).top(),
                 qPrintable(QStringLiteral("header at %1, list from %2").arg(sceneRect(header).top()).arg(sceneRect(list).top())));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // The portfolio's cards, a thousand of them: scrolled far and back, each card shown carries
    // its own domain (rows scrolled in take the cards of rows scrolled out); the arrow keys walk
    // the cards, the grid follows the card that has the keyboard, and Return opens it.
    void cardsKeepTheirDomainsAndWalkByKeys()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        seedMany(harness, QStringLiteral("portfolio"), 1000);
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QTest::keyClick(main, Qt::Key_4, Qt::ControlModifier);
        auto *grid = qobject_cast<QQuickItem *>(harness.waitForItem(main, QStringLiteral("portfolioGrid"), 10000));
        QVERIFY(grid);
        // The grid's model is a model of rows, each holding several cards. Its "source" is the
        // flat list behind it, which supplies the domains in display order.
        QObject *rows = grid->property("model").value<QObject *>();
        QObject *model = rows ? rows->property("source").value<QObject *>() : nullptr;
        QVERIFY(model);
        QStringList domains;
        QVERIFY(QMetaObject::invokeMethod(model, "visibleDomains", Q_RETURN_ARG(QStringList, domains)));
        QCOMPARE(domains.size(), 1000);
        const int columns = rows->property("columns").toInt();
        // The Right and Left steps further down need a neighbour in the same row, so a single
        // column would make them meaningless.
        QVERIFY(columns >= 2);
        ScreenHarness::settle();

        // Every card of every row on screen names the domain of its place in the list.
        const auto checkShownCards = [&](const char *when) {
            // Returns an empty string when the cards are right and a message for the first wrong
            // one otherwise, so the caller can tell at which stage of the scrolling it happened.
            const QRectF view = sceneRect(grid);
            int checked = 0;
            // Goes through the row numbers of the whole list, but rows without an item, or with
            // one kept outside the visible area, are skipped.
            for (int row = 0; row * columns < domains.size(); ++row) {
                QQuickItem *rowItem = nullptr;
                QMetaObject::invokeMethod(grid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, rowItem), Q_ARG(int, row));
                if (!rowItem || !sceneRect(rowItem).intersects(view))
                    continue;
                // The second condition handles a last row that is not full: 1000 domains in 3
                // columns leave only index 999 in row 333.
                for (int column = 0; column < columns && row * columns + column < domains.size(); ++column) {
                    QVariant card;
                    // cardAt is a function written in QML, so its argument and its result travel
                    // as QVariant.
                    QMetaObject::invokeMethod(rowItem, "cardAt", Q_RETURN_ARG(QVariant, card), Q_ARG(QVariant, column));
                    auto *cardItem = card.value<QQuickItem *>();
                    const int index = row * columns + column;
                    if (!cardItem)
                        return QStringLiteral("%1: no card %2").arg(QLatin1String(when)).arg(index);
                    // The domain and the object name are both compared, since a reused card could
                    // update one and keep the other from its former place.
                    if (cardItem->property("domain").toString() != domains.at(index)
                        || cardItem->objectName() != QStringLiteral("ownedCard-%1").arg(index))
                        return QStringLiteral("%1: card %2 (%3) shows %4").arg(QLatin1String(when)).arg(index)
                            .arg(cardItem->objectName(), cardItem->property("domain").toString());
                    ++checked;
                }
            }
            // At least one full row must have been checked. Without this, a grid showing nothing
            // would count as correct.
            return checked >= columns ? QString() : QStringLiteral("%1: only %2 cards").arg(QLatin1String(when)).arg(checked);
        };
        QString why = checkShownCards("opened");
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // Scrolls 40 * 170 = 6800 pixels in small steps with a pause after each, so that rows
        // leave and enter gradually and their cards are reused, which a single jump might not
        // bring about.
        for (int step = 0; step < 40; ++step) {
            grid->setProperty("contentY", grid->property("contentY").toReal() + 170);
            QTest::qWait(5);
        }
        ScreenHarness::settle();
        // Makes sure that the grid has really moved; otherwise the next check would look at the
        // opening rows again.
        QVERIFY(grid->property("contentY").toReal() > 2000);
        why = checkShownCards("scrolled down");
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The top is not simply 0: the view's origin can shift while rows are created, and the top
        // margin lies above it. With an origin of 0 and a margin of 20, the top is at -20.
        grid->setProperty("contentY", grid->property("originY").toReal() - grid->property("topMargin").toReal());
        ScreenHarness::settle();
        why = checkShownCards("back at the top");
        QVERIFY2(why.isEmpty(), qPrintable(why));

        // The keyboard: right, then down past the window's bottom edge.
        QQuickItem *first = harness.waitForItem(main, QStringLiteral("ownedCard-0"));
        first->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(first->hasActiveFocus());
        QTest::keyClick(main, Qt::Key_Right);
        // The window may have no focused item for a moment. That reads as an empty name, and the
        // comparison is tried again.
        QTRY_COMPARE(main->activeFocusItem() ? main->activeFocusItem()->objectName() : QString(), QStringLiteral("ownedCard-1"));
        for (int i = 0; i < 12; ++i)
            QTest::keyClick(main, Qt::Key_Down);
        // Right led to card 1, and each Down adds one row of cards. With 3 columns the target is 1
        // + 12 * 3 = 37.
        const int target = 1 + 12 * columns;
        QTRY_COMPARE(main->activeFocusItem() ? main->activeFocusItem()->objectName() : QString(),
                     QStringLiteral("ownedCard-%1").arg(target));
        ScreenHarness::settle();
        QQuickItem *focused = main->activeFocusItem();
        // The focused card has to be in view as a whole; a card cut off by the grid's edge fails.
        QVERIFY2(sceneRect(grid).contains(sceneRect(focused)),
                 qPrintable(QStringLiteral("card at %1, grid to %2").arg(sceneRect(focused).bottom()).arg(sceneRect(grid).bottom())));
        // The target stands in the second column, so Left stays in the same row: from 37 to 36
        // with 3 columns.
        QTest::keyClick(main, Qt::Key_Left);
        QTRY_COMPARE(main->activeFocusItem() ? main->activeFocusItem()->objectName() : QString(),
                     QStringLiteral("ownedCard-%1").arg(target - 1));
        // Up and Down in the search field stay there, whichever card had the keyboard before.
        QObject *search = ScreenHarness::object(main, QStringLiteral("portfolioSearch"));
        QVERIFY(search);
        QMetaObject::invokeMethod(search, "focusField");
        QTRY_VERIFY(search->property("focused").toBool());
        QTest::keyClick(main, Qt::Key_Down);
        QTest::keyClick(main, Qt::Key_Up);
        QVERIFY(search->property("focused").toBool());

        QQuickItem *card = harness.waitForItem(main, QStringLiteral("ownedCard-%1").arg(target - 1));
        // The keyboard was in the search field, so it is handed back to the card before Return is
        // sent.
        card->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(card->hasActiveFocus());
        QTest::keyClick(main, Qt::Key_Return);
        QVERIFY(harness.waitForItem(main, QStringLiteral("ownedDetailPage")));
        // Ties the card's index to the list read at the start: the page opened must be for the
        // domain at that place.
        QCOMPARE(harness.state()->navigation()->portfolioPath(), QStringList{domains.at(target - 1)});
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // Ctrl+F reaches the Capture field while the pointer rests on the bell and its tool tip shows.
    void findWhileToolTipShows()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        // The watchlist carries the bell (the ideas screen has none).
        QTest::keyClick(main, Qt::Key_3, Qt::ControlModifier);
        QVERIFY(harness.waitForItem(main, QStringLiteral("watchlistPage")));
        QQuickItem *bell = harness.waitForItem(main, QStringLiteral("activityButton"));
        QVERIFY(bell);
        // The pointer is only moved, not pressed, since a click would open the activity popover
        // instead of the tip.
        QTest::mouseMove(main, sceneRect(bell).center().toPoint());
        // Tool tips appear after a hover delay, so this waits longer than the usual limit.
        QTRY_VERIFY_WITH_TIMEOUT(toolTipShows(main), 10000);

        QTest::keyClick(main, Qt::Key_F, Qt::ControlModifier);
        QQuickItem *field = harness.waitForItem(main, QStringLiteral("captureField"));
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        type(main, QStringLiteral("acme"));
        // Reads the model and not the field, which shows that the typed text went all the way
        // through.
        QCOMPARE(harness.state()->capture()->query(), QStringLiteral("acme"));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // Ctrl+N while the Quick Capture panel has the keyboard starts a new card in it.
    void newIdeaInQuickCapture()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        // The panel uses the harness's engine, lookups, operations and scheduler. It is declared
        // after the harness and is therefore destroyed before it, an order that has to be kept.
        QuickCapturePanel panel(harness.windows()->engine(), &harness.fixture.lookups,
                                harness.state()->operations(), harness.fixture.scheduler);
        // The test makes this connection itself, so that a request for the panel raised by the app
        // state reaches this instance.
        QObject::connect(harness.state(), &AppState::quickCapturePanelRequested, &panel, &QuickCapturePanel::show);
        panel.show();
        QQuickWindow *window = panel.window();
        QVERIFY(window);
        // The window has to be on screen before it can take the keyboard.
        QVERIFY(QTest::qWaitForWindowExposed(window, 30000));
        QQuickItem *field = ScreenHarness::item(window, QStringLiteral("quickCaptureField"));
        QTRY_VERIFY(field->hasActiveFocus());
        type(window, QStringLiteral("lumen"));
        QCOMPARE(panel.model()->name(), QStringLiteral("lumen"));
        // Only a change of this number is checked later, so the test does not depend on where the
        // counting starts.
        const int card = panel.model()->card();

        QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(panel.model()->card() != card);
        // The new card has to appear in the same open panel, with both the field and the model
        // emptied.
        QVERIFY(panel.isShown());
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(panel.model()->name(), QString());
        // No click comes in between: the field must take the keyboard back by itself before the
        // next word is typed.
        QTRY_VERIFY(field->hasActiveFocus());
        type(window, QStringLiteral("north"));
        QCOMPARE(panel.model()->name(), QStringLiteral("north"));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // The popovers opened near the window's bottom edge with many rows stay inside the window,
    // their rows on their surface; a picture of each.
    void popoversStayInside_data()
    {
        ScreenHarness::addAppearanceRows();
    }

    void popoversStayInside()
    {
        QFETCH(QString, appearance);
        ScreenHarness harness;
        harness.setAppearance(appearance);
        QVERIFY(harness.start());
        // The numbers are padded to two digits, giving "Collection 01" to "Collection 30", so that
        // sorting by name keeps their order.
        for (int i = 0; i < 30; ++i)
            harness.seedCollection(QStringLiteral("Collection %1").arg(i + 1, 2, 10, QLatin1Char('0')), i % 12, 3600 * i);
        Idea *idea = harness.seedIdea(QStringLiteral("brightpath.com"));
        idea->setLookups({{QStringLiteral("brightpath.com"),
                           FakeLookupService::answer(QStringLiteral("brightpath.com"), Availability::available)}});
        harness.seedOwned(QStringLiteral("shop.co.uk"), 40);
        // The last argument is false for alerts 0 to 5 and true for the other 54, so the feed
        // holds both sorts.
        for (int i = 0; i < 60; ++i)
            harness.seedAlert(QStringLiteral("alert%1.com").arg(i), QStringLiteral("available"),
                              QStringLiteral("watch"), QStringLiteral("alert%1.com is available").arg(i),
                              QStringLiteral("Register it before someone else does."), 600 * (i + 1), i > 5);
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        // bringNearBottom changes the window's height, so the opening size is kept for the
        // calendar and the feed further down.
        const QSize startSize = main->size();
        QString why;

        // The collections picker, then the extension picker, of the idea panel.
        QTest::keyClick(main, Qt::Key_2, Qt::ControlModifier);
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("ideaRow-0")));
        QQuickItem *addCollection = harness.waitForItem(main, QStringLiteral("addCollectionButton"));
        QVERIFY(addCollection);
        ScreenHarness::settle(); // the panel slides in
        // Done before the click, so the popover has only 40 pixels below its button and must find
        // its room elsewhere.
        bringNearBottom(main, addCollection, 40);
        ScreenHarness::click(addCollection);
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("collectionsPopover")));
        ScreenHarness::settle();
        QVERIFY2(popupInside(main, QStringLiteral("collectionsPopover"), &why), qPrintable(why));
        QVERIFY(harness.grab(main, QStringLiteral("hands-collections-picker-bottom")));
        // The last collection can be reached and chosen.
        QQuickItem *last = ScreenHarness::item(main, QStringLiteral("collectionOption-29"));
        // Options are counted from 0, so 29 is the last of the 30 collections.
        QVERIFY(last);
        auto *scroller = ScreenHarness::object(main, QStringLiteral("collectionsPopover"))->property("contentItem").value<QQuickItem *>();
        // The content must be taller than the area showing it. This proves that the list scrolls,
        // and that the popover fits without leaving rows out.
        QVERIFY(scroller && scroller->property("contentHeight").toReal() > scroller->height());
        QMetaObject::invokeMethod(ScreenHarness::object(main, QStringLiteral("collectionsPopover")), "close");
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("collectionsPopover")));

        QQuickItem *addExtension = harness.waitForItem(main, QStringLiteral("addExtensionButton"));
        QVERIFY(addExtension);
        // The height is worked out again for this button, starting from the size the previous step
        // left behind.
        bringNearBottom(main, addExtension, 40);
        ScreenHarness::click(addExtension);
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("extensionPopup")));
        ScreenHarness::settle();
        QVERIFY2(popupInside(main, QStringLiteral("extensionPopup"), &why), qPrintable(why));
        QQuickItem *extensions = harness.waitForItem(main, QStringLiteral("extensionList"));
        QVERIFY(extensions);
        // A popup could also stay inside the window by squeezing its list to almost nothing, which
        // popupInside would accept. This demands a usable height.
        QVERIFY2(extensions->height() >= 150, qPrintable(QString::number(extensions->height())));
        QVERIFY(harness.grab(main, QStringLiteral("hands-extension-picker-bottom")));
        QMetaObject::invokeMethod(ScreenHarness::object(main, QStringLiteral("extensionPopup")), "close");
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("extensionPopup")));

        // The renewal date's calendar on the owned domain's page.
        main->resize(startSize);
        QTest::keyClick(main, Qt::Key_4, Qt::ControlModifier);
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("ownedCard-0")));
        QQuickItem *dateButton = harness.waitForItem(main, QStringLiteral("renewalPicker-date"));
        QVERIFY(dateButton);
        // The button's position is read for the resize, so the page has to come to rest first.
        ScreenHarness::settle();
        bringNearBottom(main, dateButton, 30);
        ScreenHarness::click(dateButton);
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("renewalPicker-popup")));
        ScreenHarness::settle();
        QVERIFY2(popupInside(main, QStringLiteral("renewalPicker-popup"), &why), qPrintable(why));
        QVERIFY(harness.grab(main, QStringLiteral("hands-date-picker-bottom")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("renewalPicker-popup")));

        // The activity feed with many alerts, in a tall window and in a short one.
        for (const int height : {startSize.height(), 420}) {
            main->resize(startSize.width(), height);
            // The feed has to be opened at the final height, since the popover is measured against
            // the window right afterwards.
            QTRY_COMPARE(main->height(), height);
            ScreenHarness::settle(300);
            ScreenHarness::click(harness.waitForItem(main, QStringLiteral("activityButton")));
            QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("activityPopover")));
            ScreenHarness::settle();
            QVERIFY2(popupInside(main, QStringLiteral("activityPopover"), &why), qPrintable(why));
            QQuickItem *feed = harness.waitForItem(main, QStringLiteral("activityList"));
            QVERIFY(feed);
            QObject *popover = ScreenHarness::object(main, QStringLiteral("activityPopover"));
            const QRectF surface = sceneRect(popover->property("background").value<QQuickItem *>());
            // popupInside looks at the popover's content item only. The list is compared
            // separately, because it could run past the bottom edge from within that item.
            QVERIFY2(sceneRect(feed).bottom() <= surface.bottom() + 0.5,
                     qPrintable(QStringLiteral("list to %1, surface to %2").arg(sceneRect(feed).bottom()).arg(surface.bottom())));
            // The height is part of the name, so the picture of the short window does not replace
            // that of the tall one.
            QVERIFY(harness.grab(main, QStringLiteral("hands-activity-%1").arg(height)));
            QTest::keyClick(main, Qt::Key_Escape);
            // The popover must be gone before the next round resizes the window and clicks the
            // bell again.
            QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("activityPopover")));
        }
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }
};

// Supplies main() for this test program. The include after it is needed because a class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestScreenHands)
#include "tst_screen_hands.moc"
