/*
 * Runs DBusNotifier against a fake notification server on a session bus: posts travel as method
 * calls that the server records, and its signals come back as clicks and closes. The usual path is
 * to post, wait for the recorded call to learn the id, emit a signal with that id and look at what
 * notificationClicked carried. Where a signal must have no effect, a click on a later marker
 * notification shows that it has been handled. The server lives in the test's own thread, so waits
 * have to keep the event loop running.
 */
#include <QtTest>

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QImage>

#include "DBusNotifier.h"
#include "FakeNotificationServer.h"
#include "PrivateSessionBus.h"

using namespace std::chrono_literals;

namespace {
// Serves as the interface name too, when a test builds a signal by hand.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
}

class TestDBusNotifier : public QObject
{
    Q_OBJECT

    QDBusConnection fakeBus() { return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-server")); }

    // The bus connection gets a plain pointer to the server and doesn't own it, so cleanup()
    // unregisters the server before releasing it.
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<DBusNotifier> m_notifier;

    // A failing QVERIFY leaves only this function; init() then still builds the notifier, but the
    // test is already marked as failed.
    void registerServer()
    {
        // connectToBus() returns the existing connection when the name is in use, so
        // unregisterServer() reaches the same connection that owns the service name.
        QDBusConnection bus = fakeBus();
        QVERIFY(bus.isConnected());
        // The object goes up before the name is claimed, so whoever sees the service finds the
        // object there. Exporting the signals is what carries a Q_EMIT on the server out to the
        // bus.
        QVERIFY(bus.registerObject(kPath, m_server.get(), QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(bus.registerService(kService));
    }

    // The "no service" row of sendTest() calls this itself and cleanup() calls it again; the
    // second time there is nothing left to remove.
    void unregisterServer()
    {
        QDBusConnection bus = fakeBus();
        bus.unregisterService(kService);
        bus.unregisterObject(kPath);
    }

    // Posts and waits until the server has answered, so that the notifier knows the id.
    uint postAndWait(const QString &domain, EventSource source, const QString &body = QStringLiteral("Body"))
    {
        // Waiting for growth rather than for a fixed number lets a test post several times. On a
        // timeout the result is 0, which the protocol never hands out as an id, so callers can
        // check it with QVERIFY.
        const qsizetype before = m_server->calls.size();
        m_notifier->post(QStringLiteral("Title"), body, domain, source);
        if (!QTest::qWaitFor([&] { return m_server->calls.size() > before; }, 5000))
            return 0;
        return m_server->calls.constLast().id;
    }

private Q_SLOTS:
    void init()
    {
        // The server comes first so that the notifier finds its service on the bus from the start.
        m_server = std::make_unique<FakeNotificationServer>();
        registerServer();
        m_notifier = std::make_unique<DBusNotifier>();
        // Tests with a silent server have to sit a call out; 300 ms keeps that short.
        m_notifier->setCallTimeout(300ms);
    }

    void cleanup()
    {
        // The reverse of init(): the notifier goes while its service still exists, and the server
        // is destroyed only once the bus no longer points to it.
        m_notifier.reset();
        unregisterServer();
        m_server.reset();
    }

    void postReachesTheServer_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << "It's no longer registered." << "It's no longer registered.";
        QTest::newRow("markup") << "Registrar <b>Evil</b> & Co" << "Registrar &lt;b&gt;Evil&lt;/b&gt; &amp; Co";
        // An ampersand is escaped even where it already begins an entity, so "&amp;" goes out as
        // "&amp;amp;" and the reader sees the text as it was written.
        QTest::newRow("entity stays literal") << "Tom &amp; Jerry" << "Tom &amp;amp; Jerry";
        QTest::newRow("empty") << "" << "";
    }
    void postReachesTheServer()
    {
        QFETCH(QString, body);
        QFETCH(QString, sent);
        m_notifier->post(QStringLiteral("example.com <is> available"), body, QStringLiteral("example.com"),
                         EventSource::watch);
        QTRY_COMPARE(m_server->calls.size(), 1);
        const auto &call = m_server->calls.first();
        QCOMPARE(call.appName, QStringLiteral("Quillomere"));
        // Zero asks for a new notification instead of replacing an earlier one.
        QCOMPARE(call.replacesId, 0u);
        // The summary is plain text by the protocol; only the body may be read as markup.
        QCOMPARE(call.summary, QStringLiteral("example.com <is> available"));
        QCOMPARE(call.body, sent);
        // Actions are a flat list of key and label pairs, so the count is even and keys sit at
        // even positions. A missing "default" fails the next check as well: indexOf() gives -1,
        // and -1 % 2 is -1, not 0.
        QCOMPARE(call.actions.size() % 2, 0);
        QVERIFY(call.actions.indexOf(QStringLiteral("default")) % 2 == 0);
        // With -1 the server decides how long the notification stays.
        QCOMPARE(call.timeout, -1);
    }

    void clickRoutesDomainAndSource()
    {
        QSignalSpy clicked(m_notifier.get(), &Notifier::notificationClicked);
        const uint watchId = postAndWait(QStringLiteral("example.com"), EventSource::watch);
        const uint ownedId = postAndWait(QStringLiteral("mine.net"), EventSource::portfolio);
        QVERIFY(watchId && ownedId);

        // The later post is clicked first, so routing by order instead of by id would name the
        // wrong domain. The signal crosses the bus, which is why the count has to be waited for.
        Q_EMIT m_server->ActionInvoked(ownedId, QStringLiteral("default"));
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("mine.net"));
        QCOMPARE(clicked.at(0).at(1).value<EventSource>(), EventSource::portfolio);

        Q_EMIT m_server->ActionInvoked(watchId, QStringLiteral("default"));
        QTRY_COMPARE(clicked.size(), 2);
        QCOMPARE(clicked.at(1).at(0).toString(), QStringLiteral("example.com"));
        QCOMPARE(clicked.at(1).at(1).value<EventSource>(), EventSource::watch);
    }

    void twoPostsForOneDomainAreTwoNotifications()
    {
        QSignalSpy clicked(m_notifier.get(), &Notifier::notificationClicked);
        const uint first = postAndWait(QStringLiteral("example.com"), EventSource::watch);
        const uint second = postAndWait(QStringLiteral("example.com"), EventSource::watch);
        QCOMPARE(m_server->calls.size(), 2);
        QVERIFY(first != second);
        // Even with the same domain and source, the second post must not replace the first.
        QCOMPARE(m_server->calls.at(1).replacesId, 0u);

        Q_EMIT m_server->ActionInvoked(first, QStringLiteral("default"));
        Q_EMIT m_server->ActionInvoked(second, QStringLiteral("default"));
        QTRY_COMPARE(clicked.size(), 2);
    }

    // Both ways in lead to the domain: the default action and the "Open" button.
    void bothActionsRoute_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("default") << "default";
        QTest::newRow("Open button") << "open";
    }
    void bothActionsRoute()
    {
        QFETCH(QString, action);
        QSignalSpy clicked(m_notifier.get(), &Notifier::notificationClicked);
        const uint id = postAndWait(QStringLiteral("mine.net"), EventSource::portfolio);
        QVERIFY(id);
        const QStringList actions = m_server->calls.constLast().actions;
        // Key, label, key, label: both keys carry the label "Open", but only "default" and "open"
        // are keys.
        QCOMPARE(actions, (QStringList{"default", "Open", "open", "Open"}));
        Q_EMIT m_server->ActionInvoked(id, action);
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("mine.net"));
        QCOMPARE(clicked.at(0).at(1).value<EventSource>(), EventSource::portfolio);
    }

    // The server may report a click or a close before the reply that tells the notification's
    // id has been handled: the click still routes, and so do later ones; after a close nothing
    // routes any more.
    void signalsAheadOfTheId_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<int>("clicks");
        // Two clicks are expected here: the one sent ahead of the reply and the later one on the
        // same id. In the "closed" row the close comes ahead of the reply, so the later click must
        // find nothing to route to.
        QTest::newRow("clicked") << "click" << 2;
        QTest::newRow("closed") << "close" << 0;
    }
    void signalsAheadOfTheId()
    {
        QFETCH(QString, signal);
        QFETCH(int, clicks);
        QSignalSpy clicked(m_notifier.get(), &Notifier::notificationClicked);
        m_server->beforeReply = signal;
        const uint id = postAndWait(QStringLiteral("early.com"), EventSource::watch);
        QVERIFY(id);
        // Otherwise the marker's own post would be preceded by a signal too and upset the count.
        m_server->beforeReply.clear();

        // A later click on the same id, and a marker whose click shows everything before it was handled.
        Q_EMIT m_server->ActionInvoked(id, QStringLiteral("default"));
        const uint marker = postAndWait(QStringLiteral("marker.org"), EventSource::idea);
        Q_EMIT m_server->ActionInvoked(marker, QStringLiteral("default"));
        // The extra one is the marker's click. It comes last, so any click for early.com has been
        // counted by then.
        QTRY_COMPARE(clicked.size(), clicks + 1);
        for (int i = 0; i < clicks; ++i)
            QCOMPARE(clicked.at(i).at(0).toString(), QStringLiteral("early.com"));
        QCOMPARE(clicked.constLast().at(0).toString(), QStringLiteral("marker.org"));
    }

    // The icon: by name when the icon theme has it (installed), by its pixels when not (a build
    // run from its tree). The desktop entry goes along either way.
    void iconByNameOrPixels_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed in hicolor") << true;
        QTest::newRow("run from the build tree") << false;
    }
    void iconByNameOrPixels()
    {
        QFETCH(bool, installed);
        // Both data directories are replaced by temporary ones, so a copy of the icon installed on
        // the machine can't turn up in the "build tree" row.
        QTemporaryDir data;
        QTemporaryDir systemData;
        if (installed) {
            QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("icons/hicolor/scalable/apps"))));
            QFile icon(data.filePath(QStringLiteral("icons/hicolor/scalable/apps/quillomere.svg")));
            QVERIFY(icon.open(QIODevice::WriteOnly));
            icon.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>");
        }
        const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
        const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(systemData.path()));
        // A failing check returns early, as does the installed case below, and the guard puts the
        // environment back on each of these ways out. A variable that was unset comes back empty,
        // which the XDG rules treat alike.
        auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", savedHome);
            qputenv("XDG_DATA_DIRS", savedDirs);
        });
        QCOMPARE(DBusNotifier::iconIsInstalled(), installed);

        // Width and height differ so that swapping them would show.
        QImage pixels(4, 3, QImage::Format_ARGB32);
        pixels.fill(QColor(255, 0, 0));
        m_notifier->setFallbackIcon(pixels);
        QVERIFY(postAndWait(QStringLiteral("example.com"), EventSource::watch));
        const auto &call = m_server->calls.constLast();
        QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("quillomere"));
        if (installed) {
            QCOMPARE(call.appIcon, QStringLiteral("quillomere"));
            // The pixels are sent only in place of a name, never along with it.
            QVERIFY(!call.hints.contains(QStringLiteral("image-data")));
            return;
        }
        QCOMPARE(call.appIcon, QString());
        QVERIFY(call.hints.contains(QStringLiteral("image-data")));
        // A structure inside a variant arrives undecoded, so its fields have to be read one by one
        // in the order of the signature: width, height, stride, alpha, bits per sample, channels,
        // bytes.
        const QDBusArgument image = call.hints.value(QStringLiteral("image-data")).value<QDBusArgument>();
        QCOMPARE(image.currentSignature(), QStringLiteral("(iiibiiay)"));
        int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
        bool alpha = false;
        QByteArray bytes;
        image.beginStructure();
        image >> width >> height >> stride >> alpha >> bits >> channels >> bytes;
        image.endStructure();
        QCOMPARE(width, 4);
        QCOMPARE(height, 3);
        // Four pixels of four bytes make a row of 16 with no padding, and three rows make the 48
        // bytes checked below.
        QCOMPARE(stride, 16);
        QVERIFY(alpha);
        QCOMPARE(bits, 8);
        QCOMPARE(channels, 4);
        QCOMPARE(bytes.size(), 48);
        // The length is given because the expected bytes contain a zero, which would end a plain C
        // string after the first byte.
        QCOMPARE(bytes.left(4), QByteArray("\xff\x00\x00\xff", 4)); // red, opaque, in RGBA order
    }

    void clicksThatRouteNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("another action") << "other-action";
        QTest::newRow("unknown id") << "unknown-id";
        QTest::newRow("closed notification") << "closed";
        QTest::newRow("test notification") << "test-notification";
        QTest::newRow("sender is not the service") << "impostor";
    }
    void clicksThatRouteNothing()
    {
        QFETCH(QString, what);
        QSignalSpy clicked(m_notifier.get(), &Notifier::notificationClicked);
        const uint id = postAndWait(QStringLiteral("example.com"), EventSource::watch);
        QVERIFY(id);

        if (what == QLatin1String("other-action")) {
            // "Open" with a capital is the label of a button, not its key, so it must not count as
            // a click.
            Q_EMIT m_server->ActionInvoked(id, QStringLiteral("Open"));
        } else if (what == QLatin1String("unknown-id")) {
            Q_EMIT m_server->ActionInvoked(id + 1000, QStringLiteral("default"));
        } else if (what == QLatin1String("closed")) {
            // The id was valid until this close; the click that follows must find it forgotten.
            Q_EMIT m_server->NotificationClosed(id, 2);
            Q_EMIT m_server->ActionInvoked(id, QStringLiteral("default"));
        } else if (what == QLatin1String("test-notification")) {
            QVERIFY(QCoro::waitFor(m_notifier->sendTest()).succeeded);
            const auto &test = m_server->calls.constLast();
            // Without actions, and without a domain or source in the hints, a click on the test
            // notification has nowhere to lead.
            QVERIFY(test.actions.isEmpty());
            QVERIFY(!test.hints.contains(QStringLiteral("domain")) && !test.hints.contains(QStringLiteral("source")));
            Q_EMIT m_server->ActionInvoked(test.id, QStringLiteral("default"));
        } else if (what == QLatin1String("impostor")) {
            // Path, interface, signal name and id all match a real click; the sender is the one
            // thing that differs, since this connection doesn't own the service name.
            QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("impostor"));
            QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
            signal << id << QStringLiteral("default");
            QVERIFY(impostor.send(signal));
            // Make sure the bus has routed it before the real click below.
            QVERIFY(impostor.interface()->isServiceRegistered(kService).value());
        }

        // Signals of one sender arrive in order: once this click is seen, the one
        // above has been handled too.
        const uint marker = postAndWait(QStringLiteral("marker.org"), EventSource::idea);
        Q_EMIT m_server->ActionInvoked(marker, QStringLiteral("default"));
        // Had the case above routed, its click would have arrived first, and the entry checked
        // below would name example.com instead of the marker.
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("marker.org"));
        QCOMPARE(clicked.at(0).at(1).value<EventSource>(), EventSource::idea);
    }

    void sendTest_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("message");

        QTest::newRow("service answers") << "ok" << true << "Sent. If nothing appeared, check Do Not Disturb.";
        // No service and a silent service give the user the same message; only an explicit refusal
        // passes on the server's own words.
        QTest::newRow("no service")
            << "none" << false
            << "Notifications are turned off for Quillomere in your desktop's notification settings.";
        QTest::newRow("service does not answer")
            << "silent" << false
            << "Notifications are turned off for Quillomere in your desktop's notification settings.";
        QTest::newRow("notification refused")
            << "refuse" << false << "The desktop refused the notification: Too many notifications";
    }
    void sendTest()
    {
        QFETCH(QString, server);
        QFETCH(bool, succeeded);
        QFETCH(QString, message);
        if (server == QLatin1String("none"))
            unregisterServer();
        // Set before the first question to the notifier, since isAvailable() depends on the
        // server's answer as well.
        m_server->silent = server == QLatin1String("silent");
        if (server == QLatin1String("refuse"))
            m_server->refusal = QStringLiteral("Too many notifications");

        // Notifications count as on exactly while a service answers, refusing or not.
        const bool answers = server == QLatin1String("ok") || server == QLatin1String("refuse");
        // waitFor() runs the event loop until the task is done; a wait that blocked the thread
        // would keep the server from ever answering.
        QCOMPARE(QCoro::waitFor(m_notifier->isAvailable()), answers);

        const Notifier::TestResult result = QCoro::waitFor(m_notifier->sendTest());
        QCOMPARE(result.succeeded, succeeded);
        QCOMPARE(result.message, message);
        // Each kind of failure points to the system settings, a refusal included.
        QCOMPARE(result.needsSystemSettings, !succeeded);
        if (succeeded) {
            QCOMPARE(m_server->calls.size(), 1);
            QCOMPARE(m_server->calls.at(0).summary, QStringLiteral("Quillomere notifications are on"));
            QCOMPARE(m_server->calls.at(0).body, QStringLiteral("You'll hear from us when something changes."));
        } else {
            QVERIFY(m_server->calls.isEmpty());
        }
    }

    void withoutASessionBus()
    {
        // No connection was ever opened under this name, so the object is a disconnected one. The
        // server from init() is still on the bus and would record a call if the notifier went to
        // the session bus after all.
        DBusNotifier notifier(QDBusConnection(QStringLiteral("not connected")));
        notifier.post(QStringLiteral("Title"), QStringLiteral("Body"), QStringLiteral("example.com"), EventSource::watch);
        QVERIFY(!QCoro::waitFor(notifier.isAvailable()));
        const Notifier::TestResult result = QCoro::waitFor(notifier.sendTest());
        QVERIFY(!result.succeeded);
        QVERIFY(result.needsSystemSettings);
        QVERIFY(m_server->calls.isEmpty());
    }

    void sendTestOutlivesTheNotifier()
    {
        m_server->silent = true;
        // The silent server leaves the task suspended in its call when the notifier is destroyed.
        // It must still finish, as a failure, without relying on the destroyed object.
        auto task = m_notifier->sendTest();
        m_notifier.reset();
        QCOMPARE(QCoro::waitFor(std::move(task)).succeeded, false);
    }

    // A server that never reports notifications closed must not grow the notifier's memory
    // without end: the oldest are forgotten, the newest still route their clicks.
    void rememberedNotificationsAreBounded()
    {
        QSignalSpy clicked(m_notifier.get(), &Notifier::notificationClicked);
        // Two more than the limit, so the first two posts, d0 and d1, have to be forgotten.
        const int posts = int(DBusNotifier::maxRemembered) + 2;
        // One at a time: the bus limits the replies a connection may have pending.
        for (int i = 0; i < posts; ++i)
            QVERIFY(postAndWait(QStringLiteral("d%1.example").arg(i), EventSource::watch));
        QTRY_COMPARE(m_notifier->rememberedCount(), DBusNotifier::maxRemembered);

        // The forgotten click is sent first: if it still routed, it would be the entry checked
        // below, ahead of the newest one.
        Q_EMIT m_server->ActionInvoked(m_server->calls.constFirst().id, QStringLiteral("default"));
        Q_EMIT m_server->ActionInvoked(m_server->calls.constLast().id, QStringLiteral("default"));
        QTRY_COMPARE(clicked.size(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("d%1.example").arg(posts - 1));

        // A close must free its place, which takes the count from the limit to one below it.
        Q_EMIT m_server->NotificationClosed(m_server->calls.constLast().id, 2);
        QTRY_COMPARE(m_notifier->rememberedCount(), DBusNotifier::maxRemembered - 1);
    }
};

// A QCoreApplication is enough, since QImage works without a GUI application.
int main(int argc, char **argv)
{
    return runOnPrivateBus<QCoreApplication, TestDBusNotifier>(argc, argv);
}

#include "tst_dbusnotifier.moc"
