#include <QtTest>

#include <xcb/xcb.h>

#include "AppDelegate.h"
#include "GlobalHotKey.h"
#include "Idea.h"
#include "ModelContext.h"
#include "capture/QuickCaptureModel.h"
#include "QuickCapturePanel.h"
#include "ScreenHarness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

using namespace std::chrono_literals;

// Quick Capture as a user meets it on an X11 desktop: the application's own hot key grab,
// Ctrl+Alt+D pressed from outside the application (xdotool, through XTEST, as a keyboard
// would), a window manager that hands the panel the keyboard, the idea typed and saved by real
// key presses into a real store. Run by CTest under a private Xvfb with openbox
// (xvfb/with-window-manager.sh); anywhere else it skips and says why.
class TestQuickCaptureHotKey : public QObject
{
    Q_OBJECT

    static inline xcb_connection_t *probe = nullptr;

    static bool xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    static bool press(const QString &keys) { return xdotool({QStringLiteral("key"), keys}); }

    static int ideasOnDisk(const QString &storePath)
    {
        QString error;
        std::unique_ptr<ModelContext> disk = ModelContext::open(storePath, &error);
        return disk ? disk->fetchCount<Idea>() : -1;
    }

    // A window manager announces itself on the root window (the EWMH check window).
    static bool windowManagerRuns()
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return false;
        static const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr);
        if (!atom)
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_property_reply_t *property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const bool found = atom->atom != XCB_ATOM_NONE && property && xcb_get_property_value_length(property) == 4;
        std::free(property);
        std::free(atom);
        return found;
    }

    // The application as launched: its state and windows, the hot key registered the way the
    // launch does it (from the setting, through the delegate), and the panel toggled by it.
    struct Running
    {
        ScreenHarness harness;
        std::unique_ptr<AppDelegate> delegate;
        std::unique_ptr<QuickCapturePanel> panel;

        bool start()
        {
            if (!harness.start())
                return false;
            delegate = std::make_unique<AppDelegate>(harness.state(), AppDelegate::Environment{});
            delegate->applyHotKeySetting();
            panel = std::make_unique<QuickCapturePanel>(harness.windows()->engine(), &harness.fixture.lookups,
                                                        harness.state()->operations(), harness.fixture.scheduler);
            QObject::connect(delegate.get(), &AppDelegate::quickCaptureToggleRequested, panel.get(),
                             &QuickCapturePanel::toggle);
            return delegate->hotKey() && delegate->hotKey()->isRegistered();
        }

        ~Running()
        {
            // The panel binds to the state's operations; the hot key is let go before the state.
            panel.reset();
            delegate.reset();
        }
    };

    // Presses the hot key and waits for the panel to be on screen with the keyboard in its field.
    static QQuickWindow *showByHotKey(QuickCapturePanel &panel)
    {
        if (!press(QStringLiteral("ctrl+alt+d")))
            return nullptr;
        const bool shown = QTest::qWaitFor(
            [&panel] {
                QQuickWindow *window = panel.window();
                QQuickItem *field = ScreenHarness::item(window, QStringLiteral("quickCaptureField"));
                return window && window->isVisible() && window->isActive() && field && field->hasActiveFocus();
            },
            5000);
        return shown ? panel.window() : nullptr;
    }

public:
    // Without an X server the xcb platform would end the program before it could say why.
    // The probe stays connected until the application is: an X server with no client left
    // resets itself, and a connection made during that reset fails.
    static void initMain()
    {
        probe = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(probe))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }

private Q_SLOTS:
    void initTestCase()
    {
        xcb_disconnect(probe);
        probe = nullptr;
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("Needs an X server (Xvfb) and the xcb platform; CTest runs it under a private Xvfb.");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("xdotool is not installed: nothing can press the hot key from outside.");
        if (!QTest::qWaitFor(windowManagerRuns, 5000))
            QSKIP("No window manager runs on this X server: nothing would hand the panel the keyboard.");
    }

    void hotKeyShowsTheCardAndATypedIdeaSaves()
    {
        Running app;
        QVERIFY(app.start());
        QQuickWindow *main = app.harness.openMain();
        QVERIFY(main);
        QTRY_VERIFY(main->isActive());

        // Pressed while another window has the keyboard: the panel comes up over it and takes it.
        QQuickWindow *window = showByHotKey(*app.panel);
        QVERIFY(window);
        QCOMPARE(window->width(), 560);
        const QRect available = window->screen()->availableGeometry();
        const QPointF corner = QuickCaptureModel::placement(available, window->size());
        QTRY_COMPARE(window->position(), corner.toPoint());

        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("Acme")}));
        QTRY_COMPARE(app.panel->model()->name(), QStringLiteral("Acme"));
        QCOMPARE(app.panel->model()->candidate(), QStringLiteral("acme.com"));
        app.harness.fixture.scheduler.advance(450ms);
        QTRY_VERIFY(!app.panel->model()->isPreviewing());
        QCOMPARE(app.panel->model()->preview()->count(), 8);
        QVERIFY(app.harness.waitForItem(window, QStringLiteral("quickCaptureChip-7")));

        QVERIFY(press(QStringLiteral("Return")));
        QTRY_VERIFY(app.panel->model()->saved());
        QCOMPARE(ideasOnDisk(app.harness.fixture.storePath()), 1);
        QCOMPARE(app.harness.context().fetch<Idea>().value(0)->primaryDomain(), QStringLiteral("acme.com"));
        QTRY_VERIFY(ScreenHarness::item(window, QStringLiteral("quickCaptureSaved"))->isVisible());
        app.harness.fixture.scheduler.advance(649ms);
        QVERIFY(window->isVisible());
        app.harness.fixture.scheduler.advance(1ms);
        QTRY_VERIFY(!window->isVisible());

        // The next showing is an empty card with the keyboard; the hot key hides it again.
        QCOMPARE(showByHotKey(*app.panel), window);
        QCOMPARE(ScreenHarness::item(window, QStringLiteral("quickCaptureField"))->property("text").toString(),
                 QString());
        QVERIFY(app.panel->model()->name().isEmpty());
        QVERIFY(!app.panel->model()->saved());
        QVERIFY(app.panel->model()->preview()->isEmpty());
        QVERIFY(press(QStringLiteral("ctrl+alt+d")));
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(ideasOnDisk(app.harness.fixture.storePath()), 1);
        QVERIFY2(app.harness.warnings.isEmpty(), qPrintable(app.harness.warnings.join(u'\n')));
    }

    // Another window taking the keyboard closes the panel and drops what was typed.
    void focusElsewhereHidesThePanel()
    {
        Running app;
        QVERIFY(app.start());
        QQuickWindow *main = app.harness.openMain();
        QVERIFY(main);
        QQuickWindow *window = showByHotKey(*app.panel);
        QVERIFY(window);
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("lumen")}));
        QTRY_COMPARE(app.panel->model()->name(), QStringLiteral("lumen"));

        QVERIFY(xdotool({QStringLiteral("windowactivate"), QString::number(main->winId())}));
        QTRY_VERIFY(main->isActive());
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(app.panel->model()->name().isEmpty());
        app.harness.fixture.scheduler.advance(1s);
        QCOMPARE(ideasOnDisk(app.harness.fixture.storePath()), 0);
    }

    // No compositor runs here, as on many X11 desktops: the card's transparent corners would
    // come out black. The window's shape cuts them off, so there the screen keeps showing what
    // lies beneath the panel.
    void cornersShowWhatLiesBeneath()
    {
        Running app;
        QVERIFY(app.start());
        QQuickWindow *main = app.harness.openMain();
        QVERIFY(main);
        QQuickWindow *window = showByHotKey(*app.panel);
        QVERIFY(window);
        const QRect area(window->position(), window->size());
        QScreen *screen = window->screen();
        ScreenHarness::settle();
        const QImage shown = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
        QVERIFY(press(QStringLiteral("ctrl+alt+d")));
        QTRY_VERIFY(!window->isVisible());
        ScreenHarness::settle();
        const QImage beneath = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();

        QVERIFY(shown != beneath);
        const int right = area.width() - 1;
        const int bottom = area.height() - 1;
        for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)}) {
            QVERIFY2(shown.pixel(corner) == beneath.pixel(corner),
                     qPrintable(QStringLiteral("corner (%1, %2): %3 over %4")
                                    .arg(corner.x())
                                    .arg(corner.y())
                                    .arg(shown.pixelColor(corner).name(), beneath.pixelColor(corner).name())));
        }
    }
};

QTEST_MAIN(TestQuickCaptureHotKey)
#include "quickcapture_hotkey.moc"
