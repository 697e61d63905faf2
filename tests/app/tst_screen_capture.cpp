/*
 * Runs the real windows on a real store, with lookups scripted per domain, and acts on them by
 * keys, clicks and mouse moves. Each test starts a ScreenHarness, scripts the answers before
 * anything is submitted, opens the main window or the panel, and finds items by object name. What
 * the screen shows is compared with the models and, after a save, with the store on disk. The
 * gallery tests repeat per appearance and grab pictures once the screen has settled. Each test
 * ends by requiring that the harness collected no warnings.
 */
#include <QtTest>

#include "DomainLookupService.h"
#include "FaviconImage.h"
#include "Idea.h"
#include "ModelContext.h"
#include "common/Navigation.h"
#include "capture/QuickCaptureModel.h"
#include "QuickCapturePanel.h"
#include "ScreenHarness.h"
#include "common/Toasts.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <string>

using namespace std::chrono_literals;

// The capture screen and the Quick Capture panel driven by real keys and clicks against a real
// store with scripted lookups, and their pictures in both appearances.
class TestScreenCapture : public QObject
{
    Q_OBJECT

private:
    // Opens the store a second time, apart from the running app's context, so the count proves
    // that an idea was written and not just held in memory. A store that can't be opened gives -1,
    // which no expected count equals.
    static int ideasOnDisk(const QString &storePath)
    {
        QString error;
        std::unique_ptr<ModelContext> disk = ModelContext::open(storePath, &error);
        return disk ? disk->fetchCount<Idea>() : -1;
    }

    // Answers that give the screen something of every kind: two available rows, a failure and
    // one available alternative.
    static QString script(ScreenHarness &harness)
    {
        FakeLookupService &lookups = harness.fixture.lookups;
        lookups.setAvailability(QStringLiteral("acme.ai"), Availability::available);
        lookups.setAvailability(QStringLiteral("acme.dev"), Availability::available);
        lookups.setAvailability(QStringLiteral("acme.net"), Availability::error);
        // The alternatives are asked from the service itself, so the test follows whatever names
        // it generates instead of repeating them.
        const QStringList alternatives = DomainLookupService::suggestions(
            QStringLiteral("acme"), QStringLiteral("acme"), QStringLiteral("com"),
            {"acme.com", "acme.co", "acme.ai", "acme.io", "acme.dev", "acme.app", "acme.net", "acme.org"});
        // The first three alternatives are marked available and the first is returned as the one
        // expected on top. `mid` copes with a shorter list, but `first` needs at least one entry.
        for (const QString &domain : alternatives.mid(0, 3))
            lookups.setAvailability(domain, Availability::available);
        return alternatives.first();
    }

    // Types a text key by key as a keyboard would, letters outside ASCII included.
    static void typeText(QQuickWindow *window, const QString &text)
    {
        // Goes by UTF-16 unit, which suits letters that fit in one unit, such as "ü".
        for (const QChar c : text) {
            // A plain char is enough for ASCII. Other letters need the text passed explicitly next
            // to the key code, which Qt defines by the capital letter: "ü" is sent with the code
            // of "Ü".
            if (c.unicode() < 0x80)
                QTest::keyClick(window, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, window, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        }
    }

    // Makes the capture screen exactly `width` wide.
    static void fitScreen(QQuickWindow *main, QQuickItem *screen, int width)
    {
        // The window is wider than the screen item by whatever stands beside it, so it is resized
        // by the difference: with a window of 1200 and a screen of 960, a target of 1000 gives
        // 1240.
        main->resize(main->width() + width - int(screen->width()), main->height());
        QTRY_COMPARE(int(screen->width()), width);
        ScreenHarness::settle(350);
    }

private slots:
    // The whole way by hand: type a name, check it, hover over an alternative, save it, then clear
    // the field.
    void typeCheckAndSaveASuggestion()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        const QString suggested = script(harness);
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QQuickItem *screen = harness.waitForItem(main, QStringLiteral("captureScreen"));
        QVERIFY(screen);
        QQuickItem *field = harness.waitForItem(main, QStringLiteral("captureField"));
        // The field must have the focus on its own, without a click, since the user is expected to
        // type right away.
        QTRY_VERIFY(field->hasActiveFocus());

        // Ctrl+F brings the focus back after it went elsewhere.
        screen->forceActiveFocus();
        // Proves that the focus really left; otherwise the shortcut below would pass without doing
        // anything.
        QVERIFY(!field->hasActiveFocus());
        QTest::keyClick(main, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(field->hasActiveFocus());

        for (char c : std::string("acme"))
            QTest::keyClick(main, c);
        QTest::keyClick(main, Qt::Key_Return);
        CaptureModel *capture = harness.state()->capture();
        // Compared without waiting: the eight rows are there as soon as Return is handled, and
        // their answers come in later.
        QCOMPARE(capture->results()->count(), 8);
        QCOMPARE(capture->recent().value(0), QStringLiteral("acme"));
        // The alternatives are checked apart from the rows, so both flags have to fall before the
        // screen is complete.
        QTRY_VERIFY(!capture->isCheckingSuggestions() && !capture->isChecking());
        QVERIFY(harness.waitForItem(main, QStringLiteral("resultRow-7")));
        // acme.ai and acme.dev are the two; the available alternatives are not counted here.
        QCOMPARE(ScreenHarness::item(main, QStringLiteral("resultsPill"))->property("text").toString(),
                 QStringLiteral("2 of 8 available"));

        QQuickItem *row = harness.waitForItem(main, QStringLiteral("suggestionRow-0"));
        QVERIFY(row);
        QCOMPARE(row->property("domainName").toString(), suggested);
        // The button exists from the start but stays hidden until the pointer is over the row, so
        // the mouse has to move there before the click.
        QVERIFY(!ScreenHarness::item(main, QStringLiteral("suggestionSave"))->isVisible());
        // Mouse events take window coordinates, so the middle of the row is mapped out of the
        // row's own system.
        QTest::mouseMove(main, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        QQuickItem *save = harness.waitForItem(main, QStringLiteral("suggestionSave"));
        QVERIFY(save);
        ScreenHarness::click(save);
        // The write to disk is awaited first; the context is then asked which domain was stored.
        QTRY_COMPARE(ideasOnDisk(harness.fixture.storePath()), 1);
        QList<Idea *> ideas = harness.context().fetch<Idea>();
        QCOMPARE(ideas.size(), 1);
        QCOMPARE(ideas.first()->primaryDomain(), suggested);

        // The clear button empties the field and keeps the focus there.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("captureClear")));
        QVERIFY(capture->query().isEmpty());
        QTRY_VERIFY(field->hasActiveFocus());
        QVERIFY(harness.waitForItem(main, QStringLiteral("recentChip-0")));
        // The joined warnings become the failure message, so a broken binding shows up here even
        // when every comparison passed.
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // Checks that reached no server say so once above the rows; each such row keeps only its
    // technical reason, and a row that failed for another reason keeps its own message.
    void offlineIsSaidOnce()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        FakeLookupService &lookups = harness.fixture.lookups;
        const QStringList offline{"acme.com", "acme.co", "acme.io", "acme.app", "acme.org"};
        // Each domain gets its own reason, which lets the tooltip check below tell one row from
        // another.
        for (const QString &domain : offline)
            lookups.setOffline(domain, QStringLiteral("Host ") + domain + QStringLiteral(" not found"));
        lookups.setAvailability(QStringLiteral("acme.net"), Availability::error);
        lookups.setAvailability(QStringLiteral("acme.ai"), Availability::available);
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QQuickItem *field = harness.waitForItem(main, QStringLiteral("captureField"));
        QTRY_VERIFY(field->hasActiveFocus());
        // Found while still hidden: the note is there from the start and only its visibility
        // changes.
        QQuickItem *note = ScreenHarness::item(main, QStringLiteral("offlineNote"));
        QVERIFY(note);

        typeText(main, QStringLiteral("acme"));
        QTest::keyClick(main, Qt::Key_Return);
        CaptureModel *capture = harness.state()->capture();
        QTRY_VERIFY(!capture->isChecking());
        QVERIFY(harness.waitForItem(main, QStringLiteral("resultRow-7")));
        QTRY_VERIFY(note->isVisible());
        QCOMPARE(note->property("text").toString(), LookupText::offline);

        QQuickItem *panel = ScreenHarness::item(main, QStringLiteral("resultsPanel"));
        QVERIFY(panel);
        int saying = 0;
        // Walks every descendant of the results panel and counts the visible ones whose text has
        // the offline message, so a row repeating it would raise the number.
        for (QQuickItem *item : panel->findChildren<QQuickItem *>()) {
            if (item->isVisible() && item->property("text").toString().contains(LookupText::offline))
                ++saying;
        }
        QCOMPARE(saying, 2); // the note and its text item

        for (int row = 0; row < 8; ++row) {
            QQuickItem *rowItem = ScreenHarness::item(main, QStringLiteral("resultRow-") + QString::number(row));
            QVERIFY(rowItem);
            // The domain is read from the row, so the test does not depend on the order of the
            // rows.
            const QString domain = rowItem->property("domain").toString();
            auto *detail = rowItem->findChild<QQuickItem *>(QStringLiteral("rowDetail"));
            QVERIFY(detail);
            const QString shown = detail->property("text").toString();
            // Offline rows show the short reason and acme.net its own message. The two remaining
            // rows, acme.ai and acme.dev, did not fail and are not compared.
            if (offline.contains(domain))
                QCOMPARE(shown, QStringLiteral("No connection"));
            else if (domain == QLatin1String("acme.net"))
                QCOMPARE(shown, QStringLiteral("The registry did not answer"));
        }
        // The technical reason stays under the pointer, once the rows have come to rest.
        ScreenHarness::settle();
        for (int row = 0; row < 8; ++row) {
            QQuickItem *rowItem = ScreenHarness::item(main, QStringLiteral("resultRow-") + QString::number(row));
            const QString domain = rowItem->property("domain").toString();
            if (!offline.contains(domain))
                continue;
            auto *detail = rowItem->findChild<QQuickItem *>(QStringLiteral("rowDetail"));
            // Four pixels from the left edge, half way down: still on the text when the text is
            // short.
            QTest::mouseMove(main, detail->mapToScene(QPointF(4, detail->height() / 2)).toPoint());
            const QString reason = QStringLiteral("Host ") + domain + QStringLiteral(" not found");
            // Searches the visible items for one whose text is exactly the reason. A hidden item
            // is skipped together with all its children, so a closed tooltip does not count.
            const auto tipShown = [main, &reason] {
                // Popups sit in the window's overlay, beside the content item.
                QList<QQuickItem *> pending{main->contentItem()->parentItem() ? main->contentItem()->parentItem()
                                                                             : main->contentItem()};
                while (!pending.isEmpty()) {
                    QQuickItem *item = pending.takeLast();
                    if (!item->isVisible())
                        continue;
                    if (item->property("text").toString() == reason)
                        return true;
                    pending += item->childItems();
                }
                return false;
            };
            // A tooltip opens only after a delay, hence the repeated search with a generous limit.
            QTRY_VERIFY_WITH_TIMEOUT(tipShown(), 10000);
            // One offline row is enough; the loop only looks for the first.
            break;
        }

        // Another name, checked with the network back: the note goes.
        typeText(main, QStringLiteral("x"));
        // The offline answers were set for single domains, so the new name reaches its answers and
        // the note has no reason to stay.
        QTest::keyClick(main, Qt::Key_Return);
        QTRY_VERIFY(!capture->isChecking());
        QTRY_VERIFY(!note->isVisible());
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // No network on the capture screen, with a long name: the note once, short rows, and the
    // actions menu of a registered row wide enough for its longest item.
    void offlineGallery_data()
    {
        ScreenHarness::addAppearanceRows();
    }

    void offlineGallery()
    {
        QFETCH(QString, appearance);
        ScreenHarness harness;
        // Set before the start, so the windows come up in the wanted appearance.
        harness.setAppearance(appearance);
        QVERIFY(harness.start());
        FakeLookupService &lookups = harness.fixture.lookups;
        // 21 letters before the extension, long enough to press on the row layout.
        const QString name = QStringLiteral("lumenpathfinderstudio");
        for (const char *extension : {"co", "io", "dev", "app", "org"}) {
            const QString domain = name + u'.' + QLatin1String(extension);
            lookups.setOffline(domain, QStringLiteral("Host rdap.nic.") + QLatin1String(extension)
                                           + QStringLiteral(" not found: the name resolution failed"));
        }
        lookups.setAvailability(name + QStringLiteral(".ai"), Availability::available);
        lookups.setAvailability(name + QStringLiteral(".net"), Availability::error);
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QQuickItem *screen = harness.waitForItem(main, QStringLiteral("captureScreen"));
        fitScreen(main, screen, 1000);
        CaptureModel *capture = harness.state()->capture();
        // Submitted through the model: typing is covered elsewhere, and here only the picture
        // matters.
        capture->submit(name);
        QTRY_VERIFY(!capture->isCheckingSuggestions() && !capture->isChecking());
        QVERIFY(harness.waitForItem(main, QStringLiteral("offlineNote")));
        ScreenHarness::settle();
        QQuickItem *panel = ScreenHarness::item(main, QStringLiteral("resultsPanel"));
        QVERIFY(harness.grab(main, QStringLiteral("capture-offline")));
        // Lists the texts that do not fit their items; an empty list passes, and otherwise the
        // message names them.
        QStringList cut = ScreenHarness::cutTexts(panel);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", ")));
        // The registered row's actions: every title whole.
        QQuickItem *row = ScreenHarness::item(main, QStringLiteral("resultRow-0"));
        QVERIFY(row);
        // No answer was scripted for the .com domain, and it shows as registered, which is the
        // kind of row whose menu is wanted.
        QCOMPARE(row->property("availability").toString(), QStringLiteral("registered"));
        QQuickItem *menuButton = row->findChild<QQuickItem *>(QStringLiteral("menuButton"));
        QVERIFY(menuButton);
        ScreenHarness::click(menuButton);
        // The presence of one entry tells that the menu has opened; settling comes before the
        // picture and the measuring.
        QQuickItem *own = harness.waitForItem(main, QStringLiteral("domainAction-addToPortfolio"));
        QVERIFY(own);
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("capture-actions-menu")));
        for (const char *action : {"watch", "addToPortfolio", "copy", "openInBrowser"}) {
            QQuickItem *entry = ScreenHarness::item(main, QStringLiteral("domainAction-") + QLatin1String(action));
            QVERIFY2(entry, action);
            cut = ScreenHarness::cutTexts(entry);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", ")));
        }
        // Closes the menu so that it does not cover the narrow picture.
        QTest::keyClick(main, Qt::Key_Escape);

        // Narrow: the rows stack over the suggestions; the note wraps rather than cut.
        fitScreen(main, screen, 640);
        QVERIFY(harness.grab(main, QStringLiteral("capture-offline-640")));
        QVERIFY(ScreenHarness::cutTexts(ScreenHarness::item(main, QStringLiteral("offlineNote"))).isEmpty());
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    void quickCaptureByKeys()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        // Declared after the harness and so destroyed before it, as the panel works on the
        // harness's engine, lookups and scheduler.
        QuickCapturePanel panel(harness.windows()->engine(), &harness.fixture.lookups,
                                harness.state()->operations(), harness.fixture.scheduler);
        panel.show();
        QQuickWindow *window = panel.window();
        QVERIFY(window);
        // Real focus and key events need a window that is on screen, and a slow display may take a
        // while to get there.
        QVERIFY(QTest::qWaitForWindowExposed(window, 30000));
        QCOMPARE(window->width(), 560);
        QQuickItem *field = ScreenHarness::item(window, QStringLiteral("quickCaptureField"));
        QTRY_VERIFY(field->hasActiveFocus());

        for (char c : std::string("Acme"))
            QTest::keyClick(window, c);
        // The candidate follows each key at once; only the preview waits for the pause.
        QCOMPARE(panel.model()->candidate(), QStringLiteral("acme.com"));
        // Passes the typing pause on the fixture's scheduler; the answers still come through the
        // event loop and are awaited on the next line.
        harness.fixture.scheduler.advance(450ms);
        QTRY_VERIFY(!panel.model()->isPreviewing());
        // Chips are counted from 0, so this is the eighth and last.
        QVERIFY(harness.waitForItem(window, QStringLiteral("quickCaptureChip-7")));
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(panel.model()->saved());
        QCOMPARE(ideasOnDisk(harness.fixture.storePath()), 1);
        // The delay between a save and the close runs on the same scheduler, so the window is gone
        // right after this call.
        harness.fixture.scheduler.advance(650ms);
        QVERIFY(!window->isVisible());

        panel.show();
        // The panel shows the same window again with an empty field and no saved mark, and gives
        // the field the focus back.
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(!panel.model()->saved());
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible());
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // A name in another script is looked up and saved as its A-label and shown in its own script.
    void captureANameInAnotherScript()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QQuickItem *field = harness.waitForItem(main, QStringLiteral("captureField"));
        QTRY_VERIFY(field->hasActiveFocus());

        typeText(main, QString::fromUtf8("bücher.de"));
        QCOMPARE(field->property("text").toString(), QString::fromUtf8("bücher.de"));
        QTest::keyClick(main, Qt::Key_Return);
        CaptureModel *capture = harness.state()->capture();
        // The model holds the A-label, and the typed extension takes the first row.
        QCOMPARE(capture->results()->rows().value(0).domain, QStringLiteral("xn--bcher-kva.de"));
        QTRY_VERIFY(!capture->isCheckingSuggestions() && !capture->isChecking());
        // The heading shows the name alone, without its extension, in its own script.
        QCOMPARE(ScreenHarness::item(main, QStringLiteral("resultsLabel"))->property("text").toString(),
                 QString::fromUtf8("bücher"));
        QQuickItem *row = harness.waitForItem(main, QStringLiteral("resultRow-0"));
        QVERIFY(row);
        QCOMPARE(row->property("domain").toString(), QStringLiteral("xn--bcher-kva.de"));

        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("saveResults")));
        QTRY_COMPARE(ideasOnDisk(harness.fixture.storePath()), 1);
        const QList<Idea *> ideas = harness.context().fetch<Idea>();
        QCOMPARE(ideas.size(), 1);
        QCOMPARE(ideas.first()->primaryDomain(), QStringLiteral("xn--bcher-kva.de"));
        // The message to the user has the readable form although the idea was stored under its
        // A-label.
        QCOMPARE(harness.state()->toasts()->toast()->message, QString::fromUtf8("Saved bücher.de to Ideas"));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    void namesInOtherScriptsGallery_data()
    {
        ScreenHarness::addAppearanceRows();
    }

    // Names in other scripts where lists, pages and the capture screen show them: in their own
    // script, the A-label below the title of a page, and a look-alike by its A-label.
    void namesInOtherScriptsGallery()
    {
        QFETCH(QString, appearance);
        // Site icons stay local: every tile shows its letter.
        FaviconImage::setSource([](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
        ScreenHarness harness;
        harness.setAppearance(appearance);
        QVERIFY(harness.start());
        // Seeded by A-label, the form in which a captured name is stored, so any readable form in
        // the pictures comes from the display.
        Idea *idea = harness.seedIdea(QStringLiteral("xn--bcher-kva.de"));
        harness.seedIdea(QStringLiteral("xn--pple-43d.com"));
        harness.seedIdea(QStringLiteral("xn--wgv71a119e.jp"));
        harness.seedWatched(QStringLiteral("xn--d1acufc.xn--p1ai"), QStringLiteral("redemption"));
        harness.seedWatched(QStringLiteral("xn--80ak6aa92e.com"), QStringLiteral("released"));
        harness.seedOwned(QStringLiteral("xn--strae-oqa.de"));
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        Navigation *navigation = harness.state()->navigation();

        harness.state()->capture()->submit(QString::fromUtf8("bücher"));
        QTRY_VERIFY(!harness.state()->capture()->isCheckingSuggestions() && !harness.state()->capture()->isChecking());
        QVERIFY(harness.waitForItem(main, QStringLiteral("resultRow-0")));
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("idn-capture")));

        navigation->selectSection(SidebarSection::ideas);
        // The idea is selected after its section, so the picture shows the list together with the
        // opened idea.
        navigation->setSelectedIdea(idea);
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("idn-ideas")));

        navigation->selectSection(SidebarSection::watchlist);
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("idn-watchlist")));
        navigation->setWatchPath({QStringLiteral("xn--d1acufc.xn--p1ai")});
        QVERIFY(harness.waitForItem(main, QStringLiteral("watchDetailPage")));
        ScreenHarness::settle();
        // The page title has the readable name, so the exact A-label must stand in an item of its
        // own.
        QCOMPARE(ScreenHarness::item(main, QStringLiteral("asciiDomain"))->property("text").toString(),
                 QStringLiteral("xn--d1acufc.xn--p1ai"));
        QVERIFY(harness.grab(main, QStringLiteral("idn-watch-detail")));

        navigation->selectSection(SidebarSection::portfolio);
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("idn-portfolio")));
        // A path with one domain opens that domain's page on top of the portfolio list.
        navigation->setPortfolioPath({QStringLiteral("xn--strae-oqa.de")});
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("idn-owned-detail")));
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
        script(harness);
        CaptureModel *capture = harness.state()->capture();
        // Gives the empty screen some recent names to show as chips.
        capture->setRecent({"brightpath", "lumen studio", "acme.io", "northwind"});
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QQuickItem *screen = harness.waitForItem(main, QStringLiteral("captureScreen"));
        fitScreen(main, screen, 1000);
        QVERIFY(harness.grab(main, QStringLiteral("capture-empty")));

        // Held before the submit, so these two keep checking while the other six rows are
        // answered, and the picture has both states.
        harness.fixture.lookups.hold(QStringLiteral("acme.io"));
        harness.fixture.lookups.hold(QStringLiteral("acme.app"));
        capture->submit(QStringLiteral("acme"));
        QTRY_COMPARE(harness.fixture.lookups.waiting().size(), 2);
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("capture-checking")));

        harness.fixture.lookups.releaseAll();
        QTRY_VERIFY(!capture->isCheckingSuggestions() && !capture->isChecking());
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("capture-results-1000")));
        // The same results at a smaller width, to compare the layouts.
        fitScreen(main, screen, 800);
        QVERIFY(harness.grab(main, QStringLiteral("capture-results-800")));

        // A long name while its extensions are checked: the title and the pill whole, with room
        // to spare.
        for (const char *extension : {"com", "co", "ai", "io", "dev", "app", "net", "org"})
            harness.fixture.lookups.hold(QStringLiteral("lumenpathfinder.") + extension);
        capture->submit(QStringLiteral("lumenpathfinder"));
        // The lookups run a few at a time: those first in flight are enough to hold the pill.
        QTRY_VERIFY(!harness.fixture.lookups.waiting().isEmpty());
        ScreenHarness::settle();
        QQuickItem *label = ScreenHarness::item(main, QStringLiteral("resultsLabel"));
        QQuickItem *pill = ScreenHarness::item(main, QStringLiteral("resultsPill"));
        QVERIFY(label && pill);
        // The pill counts all eight extensions, including those that have not started.
        QCOMPARE(pill->property("text").toString(), QStringLiteral("Checking 8 extensions"));
        QVERIFY2(!label->property("truncated").toBool(), qPrintable(label->property("text").toString()));
        // Only real text items are measured, picked by class name. Each must end at least 8 pixels
        // before the pill's right edge: in a pill of 160, at 152 or earlier.
        for (QQuickItem *text : pill->findChildren<QQuickItem *>()) {
            if (text->inherits("QQuickText"))
                QVERIFY2(text->x() + text->width() <= pill->width() - 8, "the pill's text spills out of it");
        }
        QVERIFY(harness.grab(main, QStringLiteral("capture-long-checking")));
        // The comma expression releases on every poll. Lookups run a few at a time, so releasing
        // once would leave those that start later on hold.
        QTRY_VERIFY((harness.fixture.lookups.releaseAll(), !capture->isChecking()));

        QuickCapturePanel panel(harness.windows()->engine(), &harness.fixture.lookups,
                                harness.state()->operations(), harness.fixture.scheduler);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.window(), 30000));
        ScreenHarness::settle();
        QVERIFY(harness.grab(panel.window(), QStringLiteral("quick-capture-empty")));
        // The name goes to the model, which starts the preview, and the same text goes into the
        // field, so the picture matches the chips.
        panel.model()->setName(QStringLiteral("Acme"));
        QQuickItem *field = ScreenHarness::item(panel.window(), QStringLiteral("quickCaptureField"));
        field->setProperty("text", QStringLiteral("Acme"));
        // Held before the pause ends, so one chip is still checking in the picture.
        harness.fixture.lookups.hold(QStringLiteral("acme.org"));
        harness.fixture.scheduler.advance(450ms);
        QTRY_COMPARE(harness.fixture.lookups.waiting().size(), 1);
        ScreenHarness::settle();
        QVERIFY(harness.grab(panel.window(), QStringLiteral("quick-capture-chips")));
        // However many chips, they stop short of the esc key cap.
        {
            QQuickItem *chips = ScreenHarness::item(panel.window(), QStringLiteral("quickCaptureChips"));
            QQuickItem *escHint = ScreenHarness::item(panel.window(), QStringLiteral("quickCaptureEscHint"));
            QVERIFY(chips && escHint);
            // Both edges are mapped to scene coordinates, since the two items need not share a
            // parent.
            const qreal chipsEnd = chips->mapToScene(QPointF(chips->width(), 0)).x();
            const qreal escStart = escHint->mapToScene(QPointF(0, 0)).x();
            // At least 8 pixels must remain between them; the message gives both positions.
            QVERIFY2(chipsEnd + 8 <= escStart, qPrintable(QStringLiteral("%1 then %2").arg(chipsEnd).arg(escStart)));
            // The key cap keeps its natural width, so the chips did not win their room by
            // squeezing it.
            QCOMPARE(escHint->width(), escHint->implicitWidth());
        }
        // Settling does not advance the fixture's scheduler, so the 650 ms to the close never pass
        // and the saved state stays up for the picture.
        panel.model()->save();
        ScreenHarness::settle();
        QVERIFY(harness.grab(panel.window(), QStringLiteral("quick-capture-saved")));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }
};

QTEST_MAIN(TestScreenCapture)
#include "tst_screen_capture.moc"
