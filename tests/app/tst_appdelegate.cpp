/*
 * Checks how AppDelegate brings the application up and then keeps it in step with its settings. A
 * test builds the delegate over the fixture's state, with a fake notifier and with factories that
 * log what they make, and calls finishLaunching(). From then on, writes to Settings or signals
 * from the fakes must take effect without further calls. The last two tests cover the filter that
 * ends text editing, first as plain geometry and then with real clicks in a QML window.
 */
#include <QtTest>

#include "AppDelegate.h"
#include "AppFixture.h"
#include "EditingEndFilter.h"
#include "GlobalHotKey.h"
#include "ModelContext.h"
#include "Notifier.h"
#include "Settings.h"
#include "Theme.h"
#include "WatchedDomain.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
// Sends nothing. The tests use it for the inherited notificationClicked signal, which they emit to
// act out a click.
class FakeNotifier : public Notifier
{
public:
    void post(const QString &, const QString &, const QString &, EventSource) override {}
    QCoro::Task<TestResult> sendTest() override { co_return TestResult{}; }
    void openSettings() override {}
};
} // namespace

// The launch sequence, the hot key and appearance kept in step with the settings, and the
// click that ends text editing.
class TestAppDelegate : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> app;
    // A member, so it outlives the delegates, which are local to the tests and are given its
    // address.
    FakeNotifier notifier;
    int hotKeysMade = 0;
    QStringList log;

    AppDelegate::Environment environment()
    {
        AppDelegate::Environment environment;
        environment.notifier = &notifier;
        // Counting each call lets a test tell a hot key that was kept from one that was made anew.
        environment.makeHotKey = [this] {
            ++hotKeysMade;
            log.append("hot key");
            return std::make_unique<GlobalHotKey>();
        };
        environment.makeUpdater = [this] {
            log.append("updater");
            return std::make_unique<Updater>();
        };
        return environment;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<AppFixture>();
        QVERIFY(app->start());
        hotKeysMade = 0;
        log.clear();
    }

    void cleanup() { app.reset(); }

    void launchSequence()
    {
        // Written before launch, so that launching has an appearance to change to. With the system
        // default there would be no appearanceChanged signal and no fourth log entry.
        Settings::instance()->setValue(SettingsKey::appearance, "dark");
        AppDelegate delegate(app->state.get(), environment());
        // Connected before finishLaunching(), so that the signals fall into the same log as the
        // factories and the log shows the order of the whole launch.
        connect(app->state->monitor(), &Monitor::isStartedChanged, this, [this] { log.append("monitor"); });
        connect(&delegate, &AppDelegate::appearanceChanged, this, [this] { log.append("appearance"); });

        delegate.finishLaunching();
        QCOMPARE(log, (QStringList{"monitor", "updater", "hot key", "appearance"}));
        QVERIFY(app->state->monitor()->isStarted());
        QVERIFY(delegate.updater());
        // An updater made without an engine never offers a check.
        QVERIFY(!delegate.updater()->canCheckForUpdates());
        QVERIFY(delegate.hotKey());
        QCOMPARE(delegate.appearance(), AppDelegate::Appearance::dark);
        QVERIFY(delegate.editingEndFilter());

        // Clicked notifications are routed.
        app->context().insert(new WatchedDomain("watched.com"));
        app->context().save();
        emit notifier.notificationClicked("watched.com", EventSource::watch);
        QCOMPARE(app->state->navigation()->section(), SidebarSection::watchlist);
        QCOMPARE(app->state->navigation()->watchPath(), QStringList{"watched.com"});
        // The call list is not cleared in this test, so the count covers everything since the
        // fixture was made and not the click alone.
        QCOMPARE(app->windows.calls.count("front:main"), 2);
    }

    void hotKeyFollowsTheSetting()
    {
        AppDelegate delegate(app->state.get(), environment());
        // Written before launch, so the factory must not be called at all, rather than called and
        // its result dropped.
        Settings::instance()->setValue(SettingsKey::quickCaptureHotKey, false);
        delegate.finishLaunching();
        QCOMPARE(delegate.hotKey(), nullptr);
        QCOMPARE(hotKeysMade, 0);

        // Nothing is called on the delegate here; the write to Settings alone has to bring the hot
        // key about.
        Settings::instance()->setValue(SettingsKey::quickCaptureHotKey, true);
        GlobalHotKey *first = delegate.hotKey();
        QVERIFY(first);
        QCOMPARE(hotKeysMade, 1);

        // An unrelated change keeps the registration.
        Settings::instance()->setValue(SettingsKey::graceDays, 40);
        QCOMPARE(delegate.hotKey(), first);
        // The count backs up the pointer comparison, because a new object could be given the
        // address of the old one.
        QCOMPARE(hotKeysMade, 1);

        // Off releases it; on again makes a fresh one.
        Settings::instance()->setValue(SettingsKey::quickCaptureHotKey, false);
        QCOMPARE(delegate.hotKey(), nullptr);
        Settings::instance()->remove(SettingsKey::quickCaptureHotKey); // back to the default: on
        QVERIFY(delegate.hotKey());
        // One was made when the setting was first turned on and one when it was removed; turning
        // it off makes none.
        QCOMPARE(hotKeysMade, 2);
    }

    void hotKeyTogglesQuickCapture()
    {
        AppDelegate delegate(app->state.get(), environment());
        delegate.finishLaunching();
        QSignalSpy toggles(&delegate, &AppDelegate::quickCaptureToggleRequested);
        emit delegate.hotKey()->activated();
        emit delegate.hotKey()->activated();
        // Each press is passed on as one request, with no merging of quick repeats.
        QCOMPARE(toggles.size(), 2);
    }

    void appearance_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<AppDelegate::Appearance>("appearance");
        QTest::newRow("light") << QVariant("light") << AppDelegate::Appearance::light;
        QTest::newRow("dark") << QVariant("dark") << AppDelegate::Appearance::dark;
        QTest::newRow("system") << QVariant("system") << AppDelegate::Appearance::followSystem;
        // The match is case-sensitive, so "Dark" counts as unrecognised and follows the system.
        QTest::newRow("unrecognised") << QVariant("Dark") << AppDelegate::Appearance::followSystem;
        QTest::newRow("empty") << QVariant("") << AppDelegate::Appearance::followSystem;
        // An invalid QVariant stands for a missing key; the test then removes the setting instead
        // of writing it.
        QTest::newRow("absent") << QVariant() << AppDelegate::Appearance::followSystem;
    }
    void appearance()
    {
        QFETCH(QVariant, setting);
        QFETCH(AppDelegate::Appearance, appearance);

        AppDelegate delegate(app->state.get(), environment());
        delegate.finishLaunching();
        // Every row starts from followSystem, so the rows that resolve to it again must report no
        // change.
        QCOMPARE(delegate.appearance(), AppDelegate::Appearance::followSystem);
        QSignalSpy changes(&delegate, &AppDelegate::appearanceChanged);
        if (setting.isValid())
            Settings::instance()->setValue(SettingsKey::appearance, setting);
        else
            Settings::instance()->remove(SettingsKey::appearance);
        QCOMPARE(delegate.appearance(), appearance);
        QCOMPARE(changes.size(), appearance == AppDelegate::Appearance::followSystem ? 0 : 1);
        // When following the system, the expected result depends on the machine running the test,
        // so it is read from the Theme and not fixed.
        const bool dark = appearance == AppDelegate::Appearance::dark
            || (appearance == AppDelegate::Appearance::followSystem && Theme::instance()->systemDark());
        QCOMPARE(Theme::instance()->isDark(), dark);
        // Applying the same again changes nothing.
        delegate.applyAppearance();
        // Still the same count: the signal reports a change of appearance, not each time it is
        // applied.
        QCOMPARE(changes.size(), appearance == AppDelegate::Appearance::followSystem ? 0 : 1);
    }

    void pressOutside_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("outside");
        QTest::newRow("inside") << QPointF(50, 10) << false;
        QTest::newRow("minimum corner") << QPointF(0, 0) << false;
        // The field is the rectangle (0, 0, 100, 20). Its left and top edges belong to it, its
        // right and bottom edges do not, so x = 100 is outside while x = 0 is inside.
        // QRectF::contains() would count all four edges as inside.
        QTest::newRow("right edge") << QPointF(100, 10) << true;
        QTest::newRow("bottom edge") << QPointF(50, 20) << true;
        QTest::newRow("left of it") << QPointF(-0.5, 10) << true;
        QTest::newRow("below it") << QPointF(50, 40) << true;
    }
    void pressOutside()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, outside);
        QCOMPARE(EditingEndFilter::isOutside(QRectF(0, 0, 100, 20), point), outside);
    }

    void clickOutsideEndsEditing()
    {
        AppDelegate delegate(app->state.get(), environment());
        delegate.finishLaunching();

        QQmlEngine engine;
        QQmlComponent component(&engine);
        // In window coordinates the field covers x 10 to 110 and y 10 to 30, the scroll view x 10
        // to 130 and y 100 to 200, and the button x 200 to 260 and y 10 to 40. The click points
        // below depend on these numbers.
        component.setData(R"(
            import QtQuick
            Item {
                width: 300; height: 300
                TextInput { objectName: "field"; x: 10; y: 10; width: 100; height: 20 }
                Flickable {
                    objectName: "scroll"; x: 10; y: 100; width: 120; height: 100
                    contentHeight: 300
                    TextEdit { objectName: "area"; width: 80; height: 300 }
                }
                MouseArea { objectName: "button"; x: 200; y: 10; width: 60; height: 30
                            property int clicks: 0; onClicked: clicks++ }
            })",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(300, 300);
        // This sets only the visual parent; `root` still owns the item.
        qobject_cast<QQuickItem *>(root.get())->setParentItem(window.contentItem());
        window.show();
        window.requestActivate();
        // Items hold active focus only in an active window, so the focus checks below would fail
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        auto *field = root->findChild<QQuickItem *>("field");
        auto *area = root->findChild<QQuickItem *>("area");
        auto *button = root->findChild<QQuickItem *>("button");
        // A text field is its own editing area, text inside a Flickable takes the whole Flickable,
        // and an item that edits no text has none.
        QCOMPARE(EditingEndFilter::editingArea(field), field);
        QCOMPARE(EditingEndFilter::editingArea(area), root->findChild<QQuickItem *>("scroll"));
        QCOMPARE(EditingEndFilter::editingArea(button), nullptr);

        // A click inside the field keeps editing.
        field->forceActiveFocus();
        QCOMPARE(window.activeFocusItem(), field);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(50, 20));
        QCOMPARE(window.activeFocusItem(), field);

        // A click on the button ends editing and still presses the button.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(230, 25));
        QVERIFY(window.activeFocusItem() != field);
        // The press that ends editing is not swallowed, so one click does both.
        QCOMPARE(button->property("clicks").toInt(), 1);

        // In a scroll view, a click anywhere inside the view keeps the text area editing.
        area->forceActiveFocus();
        QCOMPARE(window.activeFocusItem(), area);
        // The text area is 80 wide and ends at x = 90, so x = 120 misses the text but still lies
        // inside the scroll view, which ends at 130.
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(120, 150));
        QCOMPARE(window.activeFocusItem(), area);
        // This point lies outside every item. A right click there leaves editing alone, and the
        // left click at the same point ends it.
        QTest::mouseClick(&window, Qt::RightButton, {}, QPoint(280, 280));
        QCOMPARE(window.activeFocusItem(), area);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(280, 280));
        QVERIFY(window.activeFocusItem() != area);
    }
};

QTEST_MAIN(TestAppDelegate)
#include "tst_appdelegate.moc"
