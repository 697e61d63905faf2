#include <QtTest>

#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "DBusNotifier.h"
#include "MonitorFixture.h"
#include "PrivateSessionBus.h"

// Our notifications on a real notification server: dunst, on a private session bus and a
// private X server. dunstctl does what the user's shortcut or menu would: it invokes the
// action of the notification on top.
class TestNotifyDunst : public QObject
{
    Q_OBJECT

    QProcess m_dunst;
    QTemporaryDir m_config;

    static QByteArray dunstctl(const QStringList &arguments)
    {
        QProcess process;
        process.start(QStringLiteral("dunstctl"), arguments);
        if (!process.waitForFinished(10000) || process.exitCode() != 0)
            return QByteArray("failed: ") + process.readAllStandardError();
        return process.readAllStandardOutput().trimmed();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The default configuration, whatever this machine's user has set up.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        m_dunst.setProcessEnvironment(environment);
        m_dunst.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_dunst.start(QStringLiteral("dunst"), QStringList());
        QVERIFY(m_dunst.waitForStarted(10000));
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value(),
                                 10000);
    }

    void cleanupTestCase()
    {
        m_dunst.terminate();
        if (!m_dunst.waitForFinished(5000))
            m_dunst.kill();
    }

    // Every case starts with no bubble on screen, so "the one on top" is the case's own.
    void init()
    {
        dunstctl({QStringLiteral("close-all")});
        QTRY_COMPARE_WITH_TIMEOUT(dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}), QByteArray("0"),
                                  10000);
    }

    void shownAndActionRoutes_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<EventSource>("source");
        QTest::newRow("watched") << "acme.com" << EventSource::watch;
        QTest::newRow("owned") << "mine.net" << EventSource::portfolio;
        QTest::newRow("idea") << "idea.io" << EventSource::idea;
    }
    void shownAndActionRoutes()
    {
        QFETCH(QString, domain);
        QFETCH(EventSource, source);
        DBusNotifier notifier;
        QImage pixels(16, 16, QImage::Format_ARGB32);
        pixels.fill(QColor(108, 108, 224));
        notifier.setFallbackIcon(pixels);
        QSignalSpy clicked(&notifier, &Notifier::notificationClicked);

        notifier.post(domain + QStringLiteral(" changed"), QStringLiteral("Registrar <b>Example</b> & Co"), domain,
                      source);
        QTRY_COMPARE_WITH_TIMEOUT(dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}), QByteArray("1"),
                                  10000);

        QCOMPARE(dunstctl({QStringLiteral("action"), QStringLiteral("0")}), QByteArray());
        QTRY_COMPARE_WITH_TIMEOUT(clicked.size(), 1, 10000);
        QCOMPARE(clicked.at(0).at(0).toString(), domain);
        QCOMPARE(clicked.at(0).at(1).value<EventSource>(), source);
    }

    // A sweep that finds many changes shows the first three as they come and then one summary:
    // four bubbles for six expired domains, not six. The summary's action opens the feed (no
    // domain, from the system).
    void aSweepsBurstIsSummarised()
    {
        MonitorFixture fixture;
        DBusNotifier notifier;
        Monitor monitor(&fixture.context(), fixture.services, &notifier);
        QSignalSpy clicked(&notifier, &Notifier::notificationClicked);
        const int expired = 6;
        for (int i = 0; i < expired; ++i) {
            const QString domain = QStringLiteral("lapsed%1.com").arg(i);
            fixture.addOwned(domain)->setRenewalDate(fixture.clock.now().addDays(-400));
            DomainLookup lookup = FakeMonitorServices::registered(domain);
            lookup.expiresAt = fixture.clock.now().addDays(-400);
            fixture.services->setLookup(lookup);
        }
        QVERIFY(fixture.context().save());
        const int historyBefore = dunstctl({QStringLiteral("count"), QStringLiteral("history")}).toInt();
        QVERIFY(fixture.run(monitor.sweep(true)));

        const auto shown = [] {
            return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}).toInt()
                + dunstctl({QStringLiteral("count"), QStringLiteral("waiting")}).toInt();
        };
        // Posts reach the server in order: once the summary is there, all are.
        QTRY_COMPARE_WITH_TIMEOUT(shown(), 4, 10000);
        QCOMPARE(clicked.size(), 0);
        dunstctl({QStringLiteral("close-all")});
        QTRY_COMPARE_WITH_TIMEOUT(dunstctl({QStringLiteral("count"), QStringLiteral("history")}).toInt(),
                                  historyBefore + 4, 10000);
        const QByteArray history = dunstctl({QStringLiteral("history")});
        QVERIFY2(history.contains("6 domains need attention"), history.constData());
        // Every alert is in the feed.
        int alerts = 0;
        for (const DomainEvent *event : fixture.events())
            alerts += event->isAlert() && event->title().endsWith(QLatin1String(" has expired")) ? 1 : 0;
        QCOMPARE(alerts, expired);
    }
};

int main(int argc, char **argv)
{
    for (const char *tool : {"dunst", "dunstctl", "dbus-send"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "SKIP: %s is not installed\n", tool);
            return 77;
        }
    }
    return runOnPrivateBus<QCoreApplication, TestNotifyDunst>(argc, argv);
}

#include "notify_dunst.moc"
