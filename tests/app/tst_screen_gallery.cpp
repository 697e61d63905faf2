/*
 * Walks one main window through a fixed series of screens, once per appearance row, and saves a
 * picture at the stops. The stops share a single harness, store and window, so their order
 * matters: the feed is cleared only after its full picture is taken, and a popover or menu is
 * closed, with the closing waited for, before the next click. Checks along the way make sure that
 * the expected screen is really up before it is grabbed. The welcome and settings windows come
 * last, because the About dialog is left open over the main window.
 */
#include <QtTest>

#include "common/Navigation.h"
#include "ScreenHarness.h"
#include "common/Toasts.h"

#include <QQuickItem>
#include <QQuickWindow>

// Pictures of the main window, the activity feed (full and empty), a menu and the About dialog,
// in the light and the dark appearance: <build>/screen-gallery/<name>-<appearance>.png.
class TestScreenGallery : public QObject
{
    Q_OBJECT

private:
    // A store with something in every list: collections, ideas, watched domains (two released,
    // so the banner shows), owned domains (one renewing soon) and alerts, read and unread.
    static void seed(ScreenHarness &harness)
    {
        // These two pointers are kept because the ideas below are filed under them: quietharbor
        // goes into both, while oldidea gets an empty list and belongs to none.
        Project *launch = harness.seedCollection(QStringLiteral("Launch"), 2, 86400 * 30);
        Project *side = harness.seedCollection(QStringLiteral("Side projects"), 6, 86400 * 10);
        harness.seedCollection(QStringLiteral("Someday"), 9, 3600);
        harness.seedIdea(QStringLiteral("brightpath"), {launch});
        harness.seedIdea(QStringLiteral("quietharbor"), {launch, side});
        harness.seedIdea(QStringLiteral("northwind"), {side});
        harness.seedIdea(QStringLiteral("oldidea"), {}, true);
        harness.seedWatched(QStringLiteral("sunny.dev"), QStringLiteral("released"));
        harness.seedWatched(QStringLiteral("meadow.io"), QStringLiteral("released"));
        harness.seedWatched(QStringLiteral("harbor.com"), QStringLiteral("redemption"));
        harness.seedOwned(QStringLiteral("mybrand.com"), 12);
        harness.seedOwned(QStringLiteral("mybrand.net"), 300);
        // The alerts' time values grow from 240 through 3 * 3600 = 10800 and 86400 + 600 = 87000
        // to 9 * 86400 = 777600, so no two alerts share one.
        harness.seedAlert(QStringLiteral("sunny.dev"), QStringLiteral("available"), QStringLiteral("watch"),
                          QStringLiteral("sunny.dev is available"), QStringLiteral("It can be registered now."), 240);
        harness.seedAlert(QStringLiteral("mybrand.com"), QStringLiteral("renewal"), QStringLiteral("portfolio"),
                          QStringLiteral("mybrand.com renews in 12 days"),
                          QStringLiteral("Auto-renew is off. Renew it at your registrar before the 28th, or it "
                                         "enters its grace period and may cost more to bring back."),
                          3 * 3600);
        harness.seedAlert(QStringLiteral("harbor.com"), QStringLiteral("stageChange"), QStringLiteral("watch"),
                          QStringLiteral("harbor.com entered redemption"), QString(), 86400 + 600, true);
        harness.seedAlert(QStringLiteral("mybrand.net"), QStringLiteral("ssl"), QStringLiteral("portfolio"),
                          QStringLiteral("mybrand.net certificate expires soon"),
                          QStringLiteral("The certificate expires in 9 days."), 3 * 86400, true);
        // Neither the kind nor the source of this alert is used by the others. It puts the feed's
        // fallback look into the picture; no assertion covers the icon, so it has to be checked by
        // eye.
        harness.seedAlert(QStringLiteral("example.org"), QStringLiteral("somethingNew"), QStringLiteral("elsewhere"),
                          QStringLiteral("A kind this version does not know"), QStringLiteral("Shown with the info icon."),
                          9 * 86400, true);
    }

private slots:
    void gallery_data()
    {
        // The rows supply the "appearance" column that gallery() fetches by that name.
        ScreenHarness::addAppearanceRows();
    }

    void gallery()
    {
        QFETCH(QString, appearance);
        ScreenHarness harness;
        // The appearance is set before start(), and the store is filled before the window opens,
        // so the first picture already shows both.
        harness.setAppearance(appearance);
        QVERIFY(harness.start());
        seed(harness);
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        Navigation *navigation = harness.state()->navigation();

        // The watchlist with a toast made by the application itself.
        navigation->selectSection(SidebarSection::watchlist);
        // The toast is raised directly on the app state, without a copy action, so the picture
        // does not depend on a clipboard.
        harness.state()->toasts()->showToast(QStringLiteral("Copied sunny.dev"), QStringLiteral("copy"),
                                             ToastTint::controlAccent);
        QVERIFY(harness.waitForItem(main, QStringLiteral("toastView")));
        QVERIFY(harness.grab(main, QStringLiteral("main")));

        // A collection selected.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("collectionRow-1")));
        QVERIFY(harness.grab(main, QStringLiteral("main-collection")));

        // The feed.
        navigation->selectSection(SidebarSection::watchlist);
        // The bell sits on the watchlist, which is why the section is selected again after the
        // collection was shown.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("activityButton")));
        QQuickItem *feed = harness.waitForItem(main, QStringLiteral("activityView"));
        QVERIFY(feed);
        QVERIFY(harness.grab(main, QStringLiteral("main-feed")));
        QVERIFY(harness.grab(feed, QStringLiteral("feed"), 12));

        // Cleared: the empty feed.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("clearButton")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("activityEmpty")));
        // The pointer found before the clearing is used again here, so the feed view must survive
        // being emptied and swap only its contents.
        QVERIFY(harness.grab(feed, QStringLiteral("feed-empty"), 12));
        QTest::keyClick(main, Qt::Key_Escape);
        // Escape only starts the closing. A click sent while the popover is still up could be
        // taken by it and never reach the menu bar.
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("activityPopover")));

        // The Go menu, opened by a click on its title in the menu bar.
        QObject *goMenu = ScreenHarness::object(main, QStringLiteral("goMenu"));
        QQuickItem *menuBar = ScreenHarness::item(main, QStringLiteral("menuBar"));
        QVERIFY(goMenu && menuBar);
        QQuickItem *goTitle = nullptr;
        // The menu bar's titles are reached by position: 1 is Go here, and 0 is File further down.
        // Reordering the menus means changing both numbers.
        QVERIFY(QMetaObject::invokeMethod(menuBar, "itemAt", Q_RETURN_ARG(QQuickItem *, goTitle), Q_ARG(int, 1)));
        ScreenHarness::click(goTitle);
        // A popup's "opened" turns true only when its enter transition has finished, so the
        // picture is not taken halfway through an animation.
        QTRY_VERIFY(goMenu->property("opened").toBool());
        QVERIFY(harness.grab(main, QStringLiteral("main-menu")));
        QMetaObject::invokeMethod(goMenu, "close");
        QTRY_VERIFY(!goMenu->property("opened").toBool());

        // File → Export by keys: every title whole.
        QObject *fileMenu = ScreenHarness::object(main, QStringLiteral("fileMenu"));
        QObject *exportMenu = ScreenHarness::object(main, QStringLiteral("exportMenu"));
        QVERIFY(fileMenu && exportMenu);
        QQuickItem *fileTitle = nullptr;
        QVERIFY(QMetaObject::invokeMethod(menuBar, "itemAt", Q_RETURN_ARG(QQuickItem *, fileTitle), Q_ARG(int, 0)));
        ScreenHarness::click(fileTitle);
        QTRY_VERIFY(fileMenu->property("opened").toBool());
        // Three Downs bring the highlight to Export and Right opens its submenu. The count follows
        // the order of the File menu, so an entry added above Export changes it.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(main, Qt::Key_Down);
        QTest::keyClick(main, Qt::Key_Right);
        QTRY_VERIFY(exportMenu->property("opened").toBool());
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("main-export-menu")));
        // Collects the non-empty texts of the submenu in titles, and those that did not fit in
        // cut.
        QStringList titles;
        QStringList cut;
        for (int i = 0; i < exportMenu->property("count").toInt(); ++i) {
            QQuickItem *entry = nullptr;
            QMetaObject::invokeMethod(exportMenu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
            // An entry that could not be fetched is null and contributes an empty list. The search
            // is recursive, so texts nested inside an entry's content are found too.
            for (QQuickItem *text : entry ? entry->findChildren<QQuickItem *>() : QList<QQuickItem *>()) {
                // The class is compared by name because QQuickText has no public header to cast
                // to.
                if (!text->inherits("QQuickText") || text->property("text").toString().isEmpty())
                    continue;
                titles.append(text->property("text").toString());
                if (text->property("truncated").toBool())
                    cut.append(text->property("text").toString());
            }
        }
        QVERIFY(titles.contains(QStringLiteral("Everything as Excel Workbook\u2026")));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", ")));
        QMetaObject::invokeMethod(exportMenu, "close");
        QMetaObject::invokeMethod(fileMenu, "close");
        QTRY_VERIFY(!fileMenu->property("opened").toBool());

        // A collection's context menu, its last item destructive.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("collectionRow-0")), Qt::RightButton);
        QObject *collectionMenu = ScreenHarness::object(main, QStringLiteral("collectionMenu"));
        QVERIFY(collectionMenu);
        QTRY_VERIFY(collectionMenu->property("opened").toBool());
        QVERIFY(harness.grab(main, QStringLiteral("main-collection-menu")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!collectionMenu->property("opened").toBool());

        // About.
        harness.state()->commands()->showAboutPanel();
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("aboutDialog")));
        QVERIFY(harness.grab(main, QStringLiteral("about")));

        // The windows that host the tour and the settings.
        QVERIFY(harness.grab(harness.open(AppWindows::welcomeId), QStringLiteral("welcome")));
        QVERIFY(harness.grab(harness.open(AppWindows::settingsId), QStringLiteral("settings")));

        // Checked once at the end, so a warning gathered at an earlier stop fails the whole row
        // and is printed with the rest.
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }
};

QTEST_MAIN(TestScreenGallery)
#include "tst_screen_gallery.moc"
