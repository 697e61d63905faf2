/*
 * Checks what a settings screen shows and stores, by driving a SettingsModel against a started
 * AppFixture and then reading the global Settings store behind it. Before each test or data row a
 * new fixture is started, and environment() gives the model that fixture's state plus a login item
 * in a temporary folder. Tests that need an updater, a hot key or a notifier put it into the
 * environment before they build the model. The notification test also needs a private session bus,
 * which main() starts before the application object exists and whose outcome it leaves in a shared
 * variable.
 */
#include <QtTest>

#include "AppFixture.h"
#include "Autostart.h"
#include "DBusNotifier.h"
#include "FakeNotificationServer.h"
#include "FixedClock.h"
#include "GlobalHotKey.h"
#include "PrivateSessionBus.h"
#include "main/SettingsModel.h"
#include "Wait.h"
#include "WatchedDomain.h"

#include <QCoroTask>
#include <QGuiApplication>

using namespace std::chrono_literals;

namespace {
// Written once by main() before the tests run, and read by the notification test, which skips
// itself unless the value is Started.
PrivateSessionBus::Status busStatus = PrivateSessionBus::Status::Missing;
}

// The login item in a folder of the test, counting what it is asked.
class CountingAutostart : public Autostart
{
public:
    using Autostart::Autostart;
    // Mutable because isEnabled() is const and still has to count.
    mutable int reads = 0;
    int writes = 0;
    bool isEnabled() const override
    {
        ++reads;
        return Autostart::isEnabled();
    }
    // Counts first, then lets the base class do the real work, so a refused write is counted as
    // well and its error text still reaches the caller.
    bool setEnabled(bool enabled, QString *error) override
    {
        ++writes;
        return Autostart::setEnabled(enabled, error);
    }
};

// An update engine whose state the test sets.
class ScriptedUpdateEngine : public UpdateEngine
{
    Q_OBJECT
public:
    // Null until report() is called, which is the state the model words as "Not checked yet".
    QDateTime last;
    void start(const QString &) override {}
    // Answers yes in both updaterRows() rows, so a refusal seen there comes from Updater and not
    // from the engine.
    bool canCheckForUpdates() const override { return true; }
    QDateTime lastUpdateCheck() const override { return last; }
    void checkForUpdates() override {}
    void report(const QDateTime &when)
    {
        // The time is stored before the signal goes out, because a directly connected receiver may
        // ask for lastUpdateCheck() while the signal is still being delivered.
        last = when;
        Q_EMIT stateChanged();
    }
};

// QtTest runs the private slots as tests and calls init() and cleanup() around each data row. A
// slot ending in _data fills the table for the slot of the same name.
class TestSettingsModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> app;
    // Lives as long as the test object, not just for one test, so files written by one test are
    // still there for the next unless they are removed.
    QTemporaryDir dir;

    // Needs the fixture from init(), since it hands out a plain pointer to its state. Each call
    // makes a new login item object on the same folder, so two environments in one test see the
    // same file. The updater, hot key and notifier are left as they are by default.
    SettingsModel::Environment environment()
    {
        SettingsModel::Environment environment;
        environment.state = app->state.get();
        environment.autostart = std::make_shared<CountingAutostart>(dir.filePath(QStringLiteral("autostart")),
                                                                    QStringLiteral("/usr/bin/quillomere"));
        return environment;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<AppFixture>();
        QVERIFY(app->start());
        // Takes away a login item left by an earlier test, so launchAtLogin() starts out false.
        // The result is not checked, as the folder need not exist yet.
        QDir(dir.filePath(QStringLiteral("autostart"))).removeRecursively();
    }

    void cleanup() { app.reset(); }

    // A fresh settings store: each control shows what the rest of the program reads.
    void defaultsAreWhatTheProgramReads_data()
    {
        // The property name is a byte array because QObject::property() takes a plain char
        // pointer. The key is kept in its own column since the two can differ, as in the row for
        // desktop notifications.
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("shown");

        QTest::newRow("appearance") << QByteArray("appearanceIndex") << "appearance" << QVariant(0);
        QTest::newRow("menu bar") << QByteArray("showInMenuBar") << "showInMenuBar" << QVariant(true);
        QTest::newRow("hot key") << QByteArray("quickCaptureHotKey") << "quickCaptureHotKey" << QVariant(true);
        QTest::newRow("interval") << QByteArray("checkIntervalHours") << "checkIntervalHours" << QVariant(6);
        QTest::newRow("approaching") << QByteArray("approachingDays") << "approachingDays" << QVariant(14);
        QTest::newRow("renewal") << QByteArray("renewalWarningDays") << "renewalWarningDays" << QVariant(30);
        QTest::newRow("ssl") << QByteArray("sslWarningDays") << "sslWarningDays" << QVariant(14);
        QTest::newRow("grace") << QByteArray("graceDays") << "graceDays" << QVariant(45);
        QTest::newRow("redemption") << QByteArray("redemptionDays") << "redemptionDays" << QVariant(30);
        QTest::newRow("pending delete") << QByteArray("pendingDeleteDays") << "pendingDeleteDays" << QVariant(5);
        // The one row whose property and stored key have different names: the model says
        // notifyDesktop, the store says notifyMacOS. Renaming the key would lose the value users
        // have already stored under it.
        QTest::newRow("desktop notifications") << QByteArray("notifyDesktop") << "notifyMacOS" << QVariant(true);
        QTest::newRow("in-app alerts") << QByteArray("notifyInApp") << "notifyInApp" << QVariant(true);
    }
    void defaultsAreWhatTheProgramReads()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, key);
        QFETCH(QVariant, shown);
        SettingsModel model(environment());
        // Read by name through the meta-object. A name the model does not have gives an invalid
        // QVariant, so a misspelt row fails at the comparison below.
        const QVariant value = model.property(property.constData());
        QCOMPARE(value, shown);
        // Appearance is shown as an index but stored as text, so index 0 has to be matched with
        // "system" by hand. The other rows compare the same value on both sides, as a Boolean or
        // as a whole number, depending on the type in the table.
        if (key == QLatin1String("appearance"))
            QCOMPARE(Settings::instance()->string(key), QStringLiteral("system"));
        else if (shown.typeId() == QMetaType::Bool)
            QCOMPARE(Settings::instance()->boolean(key), shown.toBool());
        else
            QCOMPARE(Settings::instance()->integer(key), shown.toInt());
        // The same default of 6 hours seen as a position in the list of options.
        QCOMPARE(model.intervalIndex(), SettingsModel::intervalOptions().indexOf("Every 6 hours"));
        QVERIFY(!model.launchAtLogin());
    }

    void everyKindButInfoHasASwitchThatIsOn()
    {
        SettingsModel model(environment());
        QStringList kinds;
        // Each row is a NotifyKindSetting wrapped in a QVariant. Its title has to equal the one
        // eventKindTitle() gives for the same kind, so the settings and the events use one
        // wording.
        for (const QVariant &row : SettingsModel::notifyKinds()) {
            const auto setting = row.value<NotifyKindSetting>();
            kinds.append(setting.kindRaw);
            QVERIFY2(model.notifies(setting.kindRaw), qPrintable(setting.kindRaw));
            QCOMPARE(setting.title, eventKindTitle(*eventKindFromText(setting.kindRaw)));
        }
        QStringList expected;
        for (EventKind kind : notificationKinds())
            expected.append(toText(kind));
        // Compares the lists as a whole, so a missing kind, an extra one or a changed order fails.
        QCOMPARE(kinds, expected);
        // Checked separately because the comparison above would still pass if "info" were in both
        // lists.
        QVERIFY(!kinds.contains(QStringLiteral("info")));

        // Switching one kind off has to store a real false under "notify.dropDay", the same key
        // SettingsKey::notify() builds for the rest of the program, and leave the other kinds on.
        model.setNotifies(QStringLiteral("dropDay"), false);
        QCOMPARE(Settings::instance()->value(QStringLiteral("notify.dropDay")), QVariant(false));
        QVERIFY(!Settings::instance()->boolean(SettingsKey::notify(EventKind::dropDay)));
        QVERIFY(!model.notifies(QStringLiteral("dropDay")));
        QVERIFY(model.notifies(QStringLiteral("available")));
    }

    void intervalOptionsStoreHours_data()
    {
        // Ties each position to its text and its hours. The position is what the model takes and
        // the hours are what is stored, so reordering the options changes what a given index
        // means.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("hours");

        QTest::newRow("every hour") << 0 << "Every hour" << 1;
        QTest::newRow("every 3 hours") << 1 << "Every 3 hours" << 3;
        QTest::newRow("every 6 hours") << 2 << "Every 6 hours" << 6;
        QTest::newRow("every 12 hours") << 3 << "Every 12 hours" << 12;
        QTest::newRow("once a day") << 4 << "Once a day" << 24;
    }
    void intervalOptionsStoreHours()
    {
        QFETCH(int, index);
        QFETCH(QString, option);
        QFETCH(int, hours);
        SettingsModel model(environment());
        QCOMPARE(SettingsModel::intervalOptions().at(index), option);
        // Goes in as an index and is stored as hours, then read back as an index: index 3 is
        // stored as 12, and 12 has to lead back to 3.
        model.setIntervalIndex(index);
        QCOMPARE(Settings::instance()->value(SettingsKey::checkIntervalHours).toInt(), hours);
        QCOMPARE(model.intervalIndex(), index);
    }

    void steppersKeepToTheirRanges_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("stored");

        // Most rows ask for a value just outside a limit and expect the limit itself: 91
        // approaching days become 90, and 0 becomes 1. The renewal warning reaches further, up to
        // 180, and the row asking for exactly 180 shows that the limit belongs to the range.
        QTest::newRow("approaching above") << "approachingDays" << 91 << 90;
        QTest::newRow("approaching below") << "approachingDays" << 0 << 1;
        QTest::newRow("renewal above") << "renewalWarningDays" << 181 << 180;
        QTest::newRow("renewal top") << "renewalWarningDays" << 180 << 180;
        QTest::newRow("renewal below") << "renewalWarningDays" << 0 << 1;
        QTest::newRow("ssl above") << "sslWarningDays" << 500 << 90;
        QTest::newRow("ssl below") << "sslWarningDays" << -3 << 1;
        // Zero is a valid length for the grace period and is kept, while the warning settings
        // above start at 1.
        QTest::newRow("grace zero") << "graceDays" << 0 << 0;
        QTest::newRow("grace above") << "graceDays" << 91 << 90;
        QTest::newRow("redemption above") << "redemptionDays" << 61 << 60;
        QTest::newRow("pending above") << "pendingDeleteDays" << 31 << 30;
        QTest::newRow("pending below") << "pendingDeleteDays" << -1 << 0;
    }
    void steppersKeepToTheirRanges()
    {
        QFETCH(QString, key);
        QFETCH(int, asked);
        QFETCH(int, stored);
        SettingsModel model(environment());
        // The limit is applied on writing, so the store itself has to hold the corrected number:
        // 500 for sslWarningDays is stored as 90, and days() then gives 90 too.
        model.setDays(key, asked);
        QCOMPARE(Settings::instance()->value(key).toInt(), stored);
        QCOMPARE(model.days(key), stored);
        QCOMPARE(SettingsModel::daysText(stored), QString::number(stored) + QStringLiteral(" days"));
    }

    // Hand-edited values show in range, or as the default, and stay as they are on disk.
    void badStoredValuesShowInRangeAndStayUntouched_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("shown");

        // A number outside the range is drawn to the nearest limit, so 999 shows as 180 and -4 as
        // 0. Text that is no number has no nearest limit and shows the default instead.
        QTest::newRow("renewal too large") << "renewalWarningDays" << QVariant(999) << QByteArray("renewalWarningDays")
                                           << QVariant(180);
        QTest::newRow("grace negative") << "graceDays" << QVariant(-4) << QByteArray("graceDays") << QVariant(0);
        QTest::newRow("ssl not a number") << "sslWarningDays" << QVariant("soon") << QByteArray("sslWarningDays")
                                          << QVariant(14);
        // No option stands for 5 hours, so the index falls to 2, "Every 6 hours", which is also
        // where text that is no number ends up.
        QTest::newRow("interval of no option") << "checkIntervalHours" << QVariant(5) << QByteArray("intervalIndex")
                                               << QVariant(2);
        QTest::newRow("interval not a number") << "checkIntervalHours" << QVariant("often")
                                               << QByteArray("intervalIndex") << QVariant(2);
        QTest::newRow("appearance unknown") << "appearance" << QVariant("sepia") << QByteArray("appearanceIndex")
                                            << QVariant(0);
        QTest::newRow("switch not a Boolean") << "showInMenuBar" << QVariant("maybe") << QByteArray("showInMenuBar")
                                              << QVariant(true);
        // The text "false" counts as a Boolean and switches the setting off, unlike "maybe" above,
        // which leaves the default of true.
        QTest::newRow("switch as text") << "notifyInApp" << QVariant("false") << QByteArray("notifyInApp")
                                        << QVariant(false);
    }
    void badStoredValuesShowInRangeAndStayUntouched()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QByteArray, property);
        QFETCH(QVariant, shown);
        // Stored before the model is built, as a hand-edited file would be found at start-up, and
        // past the model's own setters, which would correct the number.
        Settings::instance()->setValue(key, stored);
        SettingsModel model(environment());
        QCOMPARE(model.property(property.constData()), shown);
        // Showing a corrected value must not write it back. The two are compared as text, so it
        // does not matter in which type the store returns the value.
        QCOMPARE(Settings::instance()->value(key).toString(), stored.toString());
    }

    void checkNowFollowsTheMonitor()
    {
        // Holds the time still, so texts that depend on it do not change while the test waits.
        FixedClock clock(QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC));
        SettingsModel model(environment());
        QCOMPARE(model.lastSweepText(), QStringLiteral("Waiting for the first check"));
        QCOMPARE(model.checkButtonText(), QStringLiteral("Check Now"));
        QVERIFY(!model.checking());

        app->context().insert(new WatchedDomain(QStringLiteral("acme.com")));
        app->context().save();
        // Lookups have to be held before the check starts. Otherwise it could finish before the
        // test sees checking() turn true.
        app->lookups.holdAll();
        QSignalSpy checking(&model, &SettingsModel::checkingChanged);
        model.checkNow();
        QVERIFY(Wait::until([&] { return model.checking(); }));
        QCOMPARE(model.checkButtonText(), QStringLiteral("Checking\u2026"));
        QVERIFY(!checking.isEmpty());
        // Pressed again while checking: nothing new starts.
        const int asked = int(app->lookups.requests.size());
        model.checkNow();
        QCOMPARE(int(app->lookups.requests.size()), asked);

        app->lookups.releaseAll();
        QVERIFY(Wait::until([&] { return !model.checking(); }, 5000));
        QCOMPARE(model.checkButtonText(), QStringLiteral("Check Now"));
        // Waited for separately, so the test does not depend on the text changing at the same
        // moment as checking().
        QVERIFY(Wait::until([&] { return model.lastSweepText() != QLatin1String("Waiting for the first check"); }));
        QVERIFY(model.lastSweepText().startsWith(QLatin1String("Last full check ")));

        // A single item rechecked elsewhere counts as well.
        app->lookups.holdAll();
        // Only one domain was inserted, so the first one fetched is that domain. Its check goes
        // through the state's operations and not through checkNow(), yet the model has to report
        // it.
        WatchedDomain *item = app->context().fetch<WatchedDomain>().first();
        app->state->operations()->checkWatched(item);
        QVERIFY(Wait::until([&] { return model.checking(); }));
        app->lookups.releaseAll();
        QVERIFY(Wait::until([&] { return !model.checking(); }, 5000));
    }

    void loginItemIsWrittenAndRemoved()
    {
        SettingsModel::Environment env = environment();
        // A plain pointer is enough, as the environment shares ownership of the login item until
        // the end of the test.
        auto *autostart = static_cast<CountingAutostart *>(env.autostart.get());
        SettingsModel model(env);
        QVERIFY(!model.launchAtLogin());

        model.setLaunchAtLogin(true);
        QVERIFY(model.launchAtLogin());
        QVERIFY(QFile::exists(autostart->filePath()));
        // A second model reads the login item afresh, which shows that the first one did not
        // merely remember its own switch.
        QVERIFY(SettingsModel(env).launchAtLogin());

        model.setLaunchAtLogin(false);
        QVERIFY(!model.launchAtLogin());
        QVERIFY(!QFile::exists(autostart->filePath()));
        // Changes that succeed say nothing; a toast is for the refused case in the next test.
        QVERIFY(!app->state->toasts()->toast());
    }

    // A refused change: one toast, the switch back to the real state, the login item asked once.
    void refusedLoginItemResetsTheSwitchOnce()
    {
        // An ordinary file stands where a folder is needed, so nothing can be created below it.
        // Unlike taking away write permission, this also holds when the tests run as root.
        const QString blocked = dir.filePath(QStringLiteral("blocked"));
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        SettingsModel::Environment env = environment();
        // Kept under its own type as well as in the environment, so the test can read the count of
        // writes afterwards.
        auto counting = std::make_shared<CountingAutostart>(blocked + QStringLiteral("/autostart"),
                                                            QStringLiteral("/usr/bin/quillomere"));
        env.autostart = counting;
        SettingsModel model(env);
        // Both spies start after the model is built, so they count only what the refused change
        // causes.
        QSignalSpy toasts(app->state->toasts(), &Toasts::toastChanged);
        QSignalSpy switched(&model, &SettingsModel::launchAtLoginChanged);

        model.setLaunchAtLogin(true);
        QCOMPARE(counting->writes, 1);
        QVERIFY(!model.launchAtLogin());
        // The value is false before and after, yet the signal has to come: a control the user has
        // already flipped reads the value again only when told to.
        QCOMPARE(switched.size(), 1);
        QCOMPARE(toasts.size(), 1);
        const std::optional<Toast> toast = app->state->toasts()->toast();
        // Has to come before the lines below, which look inside the optional; QVERIFY leaves the
        // test when there is no toast.
        QVERIFY(toast);
        QVERIFY(toast->message.startsWith(QLatin1String("Couldn't update the login item: ")));
        // Longer than the prefix alone, so a reason for the failure follows it.
        QVERIFY(toast->message.size() > SettingsModel::loginItemFailurePrefix.size());
        QCOMPARE(toast->icon, QStringLiteral("error"));
        QCOMPARE(toast->tintText(), QStringLiteral("systemOrange"));
    }

    void updaterRows_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::newRow("development build") << false;
        QTest::newRow("with an update key") << true;
    }
    void updaterRows()
    {
        QFETCH(bool, withKey);
        FixedClock clock(QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC));
        // Stored before the Updater is built, so the key is there whenever the updater looks for
        // it.
        if (withKey)
            Settings::instance()->setValue(Updater::publicKeySetting, QStringLiteral("c2lnbmluZy1rZXk="));
        auto *engine = new ScriptedUpdateEngine;
        // Declared before the model, which gets only a pointer to it, so the updater is destroyed
        // after the model.
        Updater updater(engine);
        SettingsModel::Environment env = environment();
        env.updater = &updater;
        SettingsModel model(env);

        QCOMPARE(model.updatesFooter(),
                 withKey ? QString() : QStringLiteral("Automatic updates are off in development builds."));
        QCOMPARE(model.updateCheckText(), QStringLiteral("Not checked yet"));
        QCOMPARE(model.versionText(), Updater::versionText());
        if (withKey) {
            QSignalSpy text(&model, &SettingsModel::updateCheckTextChanged);
            // The clock stands at 10:00 and the reported check was at 9:55, which gives "5 minutes
            // ago". The one report has to cause exactly one change of the text.
            engine->report(QDateTime(QDate(2026, 12, 16), QTime(9, 55), Qt::UTC));
            QCOMPARE(text.size(), 1);
            QCOMPARE(model.updateCheckText(), QStringLiteral("Last checked 5 minutes ago"));
        } else {
            QVERIFY(!updater.canCheckForUpdates());
        }

        // The download switch keeps its value while automatic checks are off.
        updater.setAutomaticDownloads(true);
        updater.setAutomaticChecks(false);
        QVERIFY(updater.automaticDownloads());
    }

    void hotKeyNoteSaysWhyTheShortcutIsDead()
    {
        // The offscreen platform grants no global keys.
        GlobalHotKey hotKey;
        QVERIFY(!hotKey.isRegistered());
        SettingsModel::Environment env = environment();
        // The environment takes a function that returns the hot key, not the hot key itself, so
        // the model asks for it when it needs it.
        env.hotKey = [&hotKey] { return &hotKey; };
        SettingsModel model(env);
        QCOMPARE(SettingsModel::hotKeyTitle(), QStringLiteral("Quick Capture shortcut Ctrl+Alt+D"));
        QCOMPARE(model.hotKeyNote(), hotKey.unavailableReason());
        QVERIFY(!model.hotKeyNote().isEmpty());
        // With the shortcut switched off there is nothing to explain, so the note goes away
        // although the key is still not registered.
        model.setQuickCaptureHotKey(false);
        QVERIFY(model.hotKeyNote().isEmpty());
    }

    // Against a notification service on a private bus, with a settings tool on the path.
    void testNotificationAndItsSettingsButton()
    {
        if (busStatus != PrivateSessionBus::Status::Started)
            QSKIP("no private session bus");
        QTemporaryDir tools;
        const QString tool = tools.filePath(QStringLiteral("gnome-control-center"));
        QFile script(tool);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 0\n");
        script.close();
        // Without the right to execute, a search along PATH would pass the file over.
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // Put in front of the old PATH, so this script is found before a real tool of the same
        // name. It is done before the model is built, whenever the model does its search.
        qputenv("PATH", QFile::encodeName(tools.path()) + ':' + path);
        // A scope guard, because a failed QVERIFY or QCOMPARE returns at once and would otherwise
        // leave the changed PATH to later tests.
        auto restorePath = qScopeGuard([path] { qputenv("PATH", path); });

        DBusNotifier notifier;
        // The fake server below answers from this thread: a loaded machine may keep it from
        // answering within a short time-out, which would read as "no service".
        notifier.setCallTimeout(30s);
        SettingsModel::Environment env = environment();
        env.notifier = &notifier;
        SettingsModel model(env);
        QVERIFY(model.canOpenNotificationSettings());
        QVERIFY(!model.hasTestResult());

        // No service: the desktop's message in orange, and the way to its settings.
        // The bus may answer before the test result is awaited (a loaded machine lets the bus's
        // thread take in the reply first), and the result then arrives within the call: count
        // the results instead of waiting for a next one.
        QSignalSpy results(&model, &SettingsModel::testResultChanged);
        model.sendTestNotification();
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 30000);
        QVERIFY(!model.testSucceeded());
        QCOMPARE(model.testMessage(),
                 QStringLiteral("Notifications are turned off for Quillomere in your desktop's notification settings."));
        QVERIFY(model.offersNotificationSettings());
        // The status is asked for separately from the test notification and arrives later, hence
        // the wait.
        model.refreshNotificationStatus();
        QVERIFY(Wait::until([&] { return model.notificationStatus() == SettingsModel::NotificationStatus::Unavailable; },
                            30000));

        FakeNotificationServer server;
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-server"));
        // The object is registered before the service name, so a caller that sees the name also
        // finds the object behind it.
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        // Declared after the server and the connection, so it runs before either is destroyed and
        // the bus never offers a server that is gone.
        auto unregister = qScopeGuard([&bus] {
            bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
            bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        });

        model.sendTestNotification();
        // The spy still holds the result of the first attempt, so the second one brings the count
        // to 2.
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 30000);
        QVERIFY(model.testSucceeded());
        QCOMPARE(model.testMessage(), QStringLiteral("Sent. If nothing appeared, check Do Not Disturb."));
        QVERIFY(!model.offersNotificationSettings());
        // Only the second attempt reached the server, as the first was made before it was
        // registered.
        QCOMPARE(server.calls.size(), 1);
        model.refreshNotificationStatus();
        QVERIFY(
            Wait::until([&] { return model.notificationStatus() == SettingsModel::NotificationStatus::On; }, 30000));
    }
};

// Written out instead of using QTEST_MAIN, because the bus has to be started first. It is also
// declared first, so it outlives the application object.
int main(int argc, char **argv)
{
    // The session bus is ours before Qt first touches it.
    PrivateSessionBus bus;
    // A bus that does not start is no error here: the status is kept, and only the test that needs
    // the bus is skipped.
    busStatus = bus.start();
    QGuiApplication app(argc, argv);
    TestSettingsModel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsmodel.moc"
