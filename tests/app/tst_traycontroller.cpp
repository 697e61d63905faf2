/*
 * Tests the tray controller with the desktop replaced by callbacks, so the presence of a tray is a
 * flag and quitting is a counter. The controller tests change the setting or the flag, trigger
 * menu actions or emit the icon's signal, and read the effect from the controller and the fixture.
 * The icon picture and the window placement are checked without a controller, as plain results for
 * given numbers. Fixture, flag and counter are renewed before each test, so no state of theirs
 * carries over.
 */
#include <QtTest>

#include "AppFixture.h"
#include "MenuBarWindow.h"
#include "Settings.h"
#include "TrayController.h"
#include "WatchedDomain.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

// The tray icon: when it is there, its picture, its context menu, and where the tray window opens.
// The desktop's tray is a test seam here; a real one is tried under Xvfb (tray_sni_xvfb).
class TestTrayController : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> app;
    // Read by the callback each time it is asked, so a test can take the tray away or bring it
    // back while a controller is alive.
    bool trayThere = true;
    int quits = 0;

    // The callbacks capture this object and not its values. The short retry interval lets a tray
    // that appears late be found within the time a test waits.
    TrayController::Environment environment()
    {
        TrayController::Environment env;
        env.trayAvailable = [this] { return trayThere; };
        env.quit = [this] { ++quits; };
        env.retryInterval = std::chrono::milliseconds(50);
        return env;
    }

    // Whether any pixel within one pixel of (x, y), in device-independent pixels, is at least
    // half opaque.
    static bool inkNear(const QImage &image, qreal x, qreal y)
    {
        // Positions are scaled to physical pixels before rounding. At ratio 1.5, x = 8 tries 7, 8
        // and 9, which become 10.5, 12 and 13.5 and round to 11, 12 and 14.
        const qreal ratio = image.devicePixelRatio();
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint p(qRound((x + dx) * ratio), qRound((y + dy) * ratio));
                // Points outside the image are skipped first, since pixel() is valid only inside
                // it.
                if (image.rect().contains(p) && qAlpha(image.pixel(p)) >= 128)
                    return true;
            }
        }
        return false;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row.
    void init()
    {
        app = std::make_unique<AppFixture>();
        QVERIFY(app->start());
        trayThere = true;
        quits = 0;
    }
    // The controllers are locals of the tests, so they are gone before the state they point to is
    // destroyed here.
    void cleanup() { app.reset(); }

    void presentWhileTheSettingIsOnAndATrayExists_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("present");
        QTest::newRow("on, tray") << true << true << true;
        QTest::newRow("on, no tray") << true << false << false;
        QTest::newRow("off, tray") << false << true << false;
        QTest::newRow("off, no tray") << false << false << false;
    }
    void presentWhileTheSettingIsOnAndATrayExists()
    {
        QFETCH(bool, setting);
        QFETCH(bool, tray);
        QFETCH(bool, present);
        // Set before the controller is made, so this checks what it decides on construction.
        Settings::instance()->setValue(SettingsKey::showInMenuBar, setting);
        trayThere = tray;
        TrayController controller(app->state.get(), environment());
        QCOMPARE(controller.isPresent(), present);
        // A missing icon and a hidden one both count as not visible.
        QCOMPARE(controller.trayIcon() && controller.trayIcon()->isVisible(), present);
    }

    void settingTakesEffectAtOnce()
    {
        TrayController controller(app->state.get(), environment());
        QSignalSpy changed(&controller, &TrayController::presentChanged);
        QVERIFY(controller.isPresent()); // the setting is on by default

        Settings::instance()->setValue(SettingsKey::showInMenuBar, false);
        QVERIFY(!controller.isPresent());
        // Switching off hides the icon but keeps the object, which this call depends on.
        QVERIFY(!controller.trayIcon()->isVisible());
        Settings::instance()->setValue(SettingsKey::showInMenuBar, true);
        QVERIFY(controller.isPresent());
        // One change for off and one for on; the first state, set on construction, came before the
        // spy.
        QCOMPARE(changed.size(), 2);

        // A tray that comes later (a panel started after us) is found by asking again.
        trayThere = false;
        // Called by hand because changing the flag sends no signal. After the flag goes back to
        // true nothing is called: the controller's own retry has to find the tray while
        // QTRY_VERIFY runs the event loop.
        controller.update();
        QVERIFY(!controller.isPresent());
        trayThere = true;
        QTRY_VERIFY(controller.isPresent());
    }

    void menuCommands()
    {
        auto *held = app->context().insert(new WatchedDomain(QStringLiteral("held.com")));
        Q_UNUSED(held);
        QVERIFY(app->context().save());
        // Keeps the lookup of held.com unanswered, so that the check is still in flight when the
        // test looks for it; releaseAll() lets it finish.
        app->lookups.hold(QStringLiteral("held.com"));
        TrayController controller(app->state.get(), environment());
        QMenu *menu = controller.menu();
        QVERIFY(menu);
        QStringList texts;
        const auto actions = menu->actions();
        for (QAction *action : actions)
            texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(texts, (QStringList{"Open Quillomere", "Quick Capture", "Check everything now", "-", "Quit"}));

        // Actions are found by object name, so these names must stay even if the texts change.
        menu->findChild<QAction *>(QStringLiteral("trayOpen"))->trigger();
        QCOMPARE(app->windows.calls.value(0), QStringLiteral("front:main"));

        QSignalSpy quickCapture(app->state.get(), &AppState::quickCapturePanelRequested);
        menu->findChild<QAction *>(QStringLiteral("trayQuickCapture"))->trigger();
        QCOMPARE(quickCapture.size(), 1);

        menu->findChild<QAction *>(QStringLiteral("trayCheckEverything"))->trigger();
        QTRY_VERIFY(app->state->monitor()->inFlight().contains(QStringLiteral("held.com")));
        app->lookups.releaseAll();

        menu->findChild<QAction *>(QStringLiteral("trayQuit"))->trigger();
        // The callback only counts, so the test process goes on running.
        QCOMPARE(quits, 1);
    }

    void clickAsksForTheWindow()
    {
        TrayController controller(app->state.get(), environment());
        QSignalSpy requested(&controller, &TrayController::windowRequested);
        // The signals are emitted by hand in place of real clicks. Of the two reasons only Trigger
        // may ask for the window, which gives a count of 1.
        emit controller.trayIcon()->activated(QSystemTrayIcon::Trigger);
        emit controller.trayIcon()->activated(QSystemTrayIcon::Context);
        QCOMPARE(requested.size(), 1);
    }

    void iconPicture_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("dark");
        QTest::newRow("1x light") << 1.0 << false;
        QTest::newRow("2x light") << 2.0 << false;
        QTest::newRow("1.5x dark") << 1.5 << true;
        QTest::newRow("2x dark") << 2.0 << true;
    }
    void iconPicture()
    {
        QFETCH(qreal, ratio);
        QFETCH(bool, dark);
        const QImage image = TrayController::iconImage(ratio, dark);
        // The side is 18 units times the ratio, rounded up: 27 pixels at 1.5 and 36 at 2.
        QCOMPARE(image.size(), QSize(qCeil(18 * ratio), qCeil(18 * ratio)));
        QCOMPARE(image.devicePixelRatio(), ratio);
        // The tops of the bars lean right: ink at the first bar's top right and bottom left,
        // none left of it halfway down.
        QVERIFY(inkNear(image, 8, 3));
        QVERIFY(inkNear(image, 5, 15));
        QVERIFY(!inkNear(image, 2, 9));
        // Stricter than the line above, which would let faint ink below half opacity pass.
        QCOMPARE(qAlpha(image.pixel(qRound(2 * ratio), qRound(9 * ratio))), 0);
        // The second bar stands to the right of the first.
        QVERIFY(inkNear(image, 12.5, 6));
        // A point inside the first bar, where the ink must be solid: white, lightness 255, for
        // dark, and black, 0, otherwise.
        const QColor ink = image.pixelColor(int(6 * ratio), int(9 * ratio));
        QCOMPARE(ink.alpha(), 255);
        QCOMPARE(ink.lightness(), dark ? 255 : 0);
    }

    void windowPlacement_data()
    {
        const QRect screen(0, 0, 1920, 1080);
        const QSize size(380, 400);
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("expected");
        // Without an icon the window sits 6 pixels in from the top right corner: x = 1920 - 6 -
        // 380 = 1534.
        QTest::newRow("no icon: top right") << QRect() << screen << size << QPoint(1920 - 6 - 380, 6);
        // The screen's own origin counts: x = 2814, and y = 100 + 6 = 106.
        QTest::newRow("no icon, second screen") << QRect() << QRect(1920, 100, 1280, 1024) << size
                                                << QPoint(1920 + 1280 - 6 - 380, 106);
        // Centred under the icon with a gap of 6. QRect::center() halves 1000 + 1023 and rounds
        // down to 1011, so x = 1011 - 190 = 821 and y = 24 + 6 = 30.
        QTest::newRow("icon in a top panel") << QRect(1000, 0, 24, 24) << screen << size << QPoint(1011 - 190, 30);
        // Too low to open downwards, so the window goes above the icon: y = 1050 - 6 - 400 = 644.
        QTest::newRow("icon in a bottom panel") << QRect(1000, 1050, 24, 24) << screen << size
                                                << QPoint(1011 - 190, 1050 - 6 - 400);
        // Centring would give x = 1909 - 190 = 1719, and 1719 + 380 = 2099 runs past 1920, so the
        // window is pushed back to 1534.
        QTest::newRow("icon at the right edge") << QRect(1900, 0, 20, 20) << screen << size
                                                << QPoint(1920 - 6 - 380, 26);
        // Centring would give 9 - 190 = -181, so x is held at the margin of 6.
        QTest::newRow("icon at the left edge") << QRect(0, 1060, 20, 20) << screen << size
                                               << QPoint(6, 1060 - 6 - 400);
    }
    void windowPlacement()
    {
        QFETCH(QRect, icon);
        QFETCH(QRect, screen);
        QFETCH(QSize, size);
        QFETCH(QPoint, expected);
        QCOMPARE(MenuBarWindow::placement(icon, size, screen), expected);
    }
};

QTEST_MAIN(TestTrayController)
#include "tst_traycontroller.moc"
