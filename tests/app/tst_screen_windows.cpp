/*
 * Opens, moves and closes the application's windows through the harness, and checks their
 * geometry, the saved settings and the number of quit requests. The harness counts those requests,
 * so a test can go on after the application would have ended. Its canComeBack flag, set before the
 * start, stands for a tray icon or hot key that could bring the windows back. Closing is followed
 * with a QPointer, which turns null only when the window is really destroyed, not just hidden.
 */
#include <QtTest>

#include "ScreenHarness.h"
#include "Settings.h"
#include "common/Navigation.h"
#include "WindowPlacement.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

// The real windows: where the main window opens, what the welcome window never keeps, and when
// closing the last window ends the application.
class TestScreenWindows : public QObject
{
    Q_OBJECT

private:
    // The available area leaves out task bars and panels, so "centred" means centred in the space
    // windows can use.
    static QRect screenArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    void mainWindowOpensCentredAtItsDefaultSizeTheFirstTime()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QCOMPARE(main->objectName(), QStringLiteral("main"));
        QCOMPARE(main->title(), QStringLiteral("Quillomere"));
        QCOMPARE(main->size(), QSize(1240, 820));
        // Comparing centres instead of corners keeps the check independent of the screen's size.
        QCOMPARE(main->geometry().center(), screenArea().center());
        // The minimum is the content's: the menu bar comes on top of its 540.
        QQuickItem *menuBar = ScreenHarness::item(main, QStringLiteral("menuBar"));
        // A bar of zero height would let the next check pass with a plain 540 and prove nothing.
        QVERIFY(menuBar && menuBar->height() > 0);
        // The bar's height depends on style and font, so it is measured: a bar 30 high gives a
        // minimum of 570.
        QCOMPARE(main->minimumSize(), QSize(760, 540 + qRound(menuBar->height())));
        main->resize(main->minimumSize());
        // At the smallest window size the content must still get its full 760 by 540, with the
        // menu bar taking nothing from it.
        QTRY_COMPARE(ScreenHarness::item(main, QStringLiteral("rootView"))->size(), QSizeF(760, 540));
        QVERIFY(!main->icon().isNull());
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    void mainWindowReopensWhereTheUserLeftIt()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        const QRect moved(120, 90, 900, 640);
        main->setGeometry(moved);
        // The window system may apply the move late. Closing before it has arrived could save the
        // old place.
        QTRY_COMPARE(main->geometry(), moved);
        QPointer<QQuickWindow> closing = main;
        main->close();
        QTRY_VERIFY(!closing);
        QVERIFY(!harness.windows()->window(AppWindows::mainId));
        // The saved text is x, y, width, height, and it must be there as soon as the window is
        // gone.
        QCOMPARE(Settings::instance()->string(AppWindows::geometryKey), QStringLiteral("120,90,900,640"));

        main = harness.openMain();
        QVERIFY(main);
        QCOMPARE(main->geometry(), moved);
    }

    void savedPlaceOffEveryScreenOpensCentred()
    {
        ScreenHarness harness;
        // Written before the start so the first window already finds it. The rectangle ends at x =
        // -8000, far from any usual screen. Its 1000 by 700 size is dropped along with the
        // position, and the default size is used.
        Settings::instance()->setValue(AppWindows::geometryKey, QStringLiteral("-9000,-9000,1000,700"));
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QCOMPARE(main->size(), QSize(1240, 820));
        QCOMPARE(main->geometry().center(), screenArea().center());
    }

    void welcomeWindowNeverKeepsItsPlace()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *welcome = harness.open(AppWindows::welcomeId);
        QVERIFY(welcome);
        QCOMPARE(welcome->title(), QStringLiteral("Welcome to Quillomere"));
        // Remembered before the move, so the reopened window can be compared with the place it
        // chose by itself.
        const QRect first = welcome->geometry();
        welcome->setPosition(10, 10);
        QPointer<QQuickWindow> closing = welcome;
        welcome->close();
        QTRY_VERIFY(!closing);

        welcome = harness.open(AppWindows::welcomeId);
        QVERIFY(welcome);
        QCOMPARE(welcome->geometry(), first);
    }

    void leavingTheWelcomeWindowCompletesOnboardingAndShowsTheMainWindow()
    {
        {
            ScreenHarness harness;
            // Nothing but a window can bring the application back: the main window must come first.
            harness.canComeBack = false;
            QVERIFY(harness.start());
            // With onboarding not completed, launching opens the welcome window alone.
            harness.windows()->openLaunchWindows();
            QQuickWindow *welcome = harness.windows()->window(AppWindows::welcomeId);
            QVERIFY(welcome);
            QVERIFY(!harness.windows()->window(AppWindows::mainId));

            QPointer<QQuickWindow> closing = welcome;
            welcome->close();
            QTRY_VERIFY(!closing);
            QVERIFY(Settings::instance()->boolean(SettingsKey::hasCompletedOnboarding));
            QVERIFY(harness.windows()->window(AppWindows::mainId));
            // With canComeBack false, a moment without any window would count as a quit. Zero
            // shows the main window was there before the welcome window counted as the last one
            // closed.
            QCOMPARE(harness.quitRequests, 0);
        }

        // The next launch opens the main window only.
        ScreenHarness next;
        // Set by hand for the second harness, so this half does not rely on what the first one
        // stored.
        Settings::instance()->setValue(SettingsKey::hasCompletedOnboarding, true);
        QVERIFY(next.start());
        next.windows()->openLaunchWindows();
        QVERIFY(next.windows()->window(AppWindows::mainId));
        QVERIFY(!next.windows()->window(AppWindows::welcomeId));
    }

    void closingTheLastWindowQuitsUnlessSomethingCanBringItBack_data()
    {
        QTest::addColumn<bool>("canComeBack");
        QTest::addColumn<int>("quits");
        // The second value is the expected number of quit requests, not a flag.
        QTest::newRow("no tray, no hot key: quits") << false << 1;
        QTest::newRow("tray or hot key: stays") << true << 0;
    }

    void closingTheLastWindowQuitsUnlessSomethingCanBringItBack()
    {
        QFETCH(bool, canComeBack);
        QFETCH(int, quits);
        ScreenHarness harness;
        harness.canComeBack = canComeBack;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QQuickWindow *settings = harness.open(AppWindows::settingsId);
        QVERIFY(main && settings);

        // Another window is still open: nothing happens.
        QPointer<QQuickWindow> closing = settings;
        settings->close();
        QTRY_VERIFY(!closing);
        // This has to hold in the row without tray or hot key too, as the main window is still
        // open.
        QCOMPARE(harness.quitRequests, 0);

        closing = main;
        main->close();
        QTRY_VERIFY(!closing);
        // Compared without waiting: the decision must have been made by the time the window is
        // destroyed.
        QCOMPARE(harness.quitRequests, quits);
    }

    // Ctrl+Q ends the application whatever holds the keyboard: a sheet open over the list (which
    // keeps the window's other shortcuts from firing), or the settings window while the main
    // window, with its own copy of the shortcut, is open too.
    void ctrlQQuitsFromAnySheetOrWindow_data()
    {
        QTest::addColumn<bool>("sheetOpen");
        QTest::addColumn<QString>("keyboardIn");
        QTest::newRow("main window") << false << AppWindows::mainId;
        QTest::newRow("main window, new idea sheet open") << true << AppWindows::mainId;
        QTest::newRow("settings window, main window open") << false << AppWindows::settingsId;
    }

    void ctrlQQuitsFromAnySheetOrWindow()
    {
        QFETCH(bool, sheetOpen);
        QFETCH(QString, keyboardIn);
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        if (sheetOpen) {
            // The sheet belongs to the ideas screen, so that section is opened first with Ctrl+2,
            // and only then does Ctrl+Shift+N bring up the sheet.
            QTest::keyClick(main, Qt::Key_2, Qt::ControlModifier);
            QVERIFY(harness.waitForItem(main, QStringLiteral("ideasScreen")));
            QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
            QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("newIdeaSheetHost")));
        }
        // In the settings row the main window stays open behind, so two windows hold the shortcut
        // at once.
        QQuickWindow *target = keyboardIn == AppWindows::mainId ? main : harness.open(keyboardIn);
        QVERIFY(target);
        target->requestActivate();
        // Shortcuts are matched against the window with focus, and activation arrives later, so
        // the key must wait for it.
        QTRY_COMPARE(QGuiApplication::focusWindow(), target);

        QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
        // Exactly one request is expected. If both windows answered the same key press, the count
        // would be 2.
        QTRY_COMPARE(harness.quitRequests, 1);
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // The host going takes its windows with it quietly: their closing handlers do not run, so
    // nothing is reported closed and the quit rule is not asked.
    void theHostGoingTakesItsWindowsQuietly()
    {
        // Declared outside the block because the lambda refers to it and it is read after the
        // harness has gone.
        int closedReports = 0;
        QPointer<QQuickWindow> main;
        {
            ScreenHarness harness;
            harness.canComeBack = false;
            QVERIFY(harness.start());
            main = harness.openMain();
            QVERIFY(main && harness.open(AppWindows::settingsId));
            connect(harness.windows(), &AppWindows::windowClosed, this, [&closedReports] { ++closedReports; });
        }
        // Checked at once, without an event loop turn: leaving the block must already have
        // destroyed the window.
        QVERIFY(!main);
        QCOMPARE(closedReports, 0);
    }

    void fronting()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        // Fronting reports failure when no window is open and does not create one, unlike
        // showMainWindow() below.
        QVERIFY(!harness.windows()->frontWindow(QStringLiteral("main")));
        // The state opens the main window when none exists.
        harness.state()->navigation()->showMainWindow();
        QVERIFY(harness.windows()->window(AppWindows::mainId));
        QQuickWindow *main = harness.windows()->window(AppWindows::mainId);
        QVERIFY(QTest::qWaitForWindowExposed(main, 30000));
        // A second request fronts the same window instead of making another.
        harness.state()->navigation()->showMainWindow();
        QCOMPARE(harness.windows()->window(AppWindows::mainId), main);
        // A shortened name is accepted as well: "ma" is enough while the main window is open.
        QVERIFY(harness.windows()->frontWindow(QStringLiteral("ma")));
    }
};

QTEST_MAIN(TestScreenWindows)
#include "tst_screen_windows.moc"
