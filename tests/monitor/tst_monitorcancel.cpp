#include <QtTest>

#include "FakeLookupService.h"
#include "FakeTcpServer.h"
#include "Monitor.h"
#include "ServiceMonitorServices.h"
#include "TempSettings.h"
#include "TempStore.h"
#include "Wait.h"

#include "Idea.h"
#include "OwnedDomain.h"
#include "WatchedDomain.h"

// Cancelling a domain's checks: the monitor stops the network work still running for that
// domain, and nothing else; work started afterwards runs afresh.
class TestMonitorCancel : public QObject
{
    Q_OBJECT

private:
    struct Fixture
    {
        Fixture() : monitor(&store.context(), std::make_shared<ServiceMonitorServices>(&service), nullptr) {}

        TempSettings settings;
        TempStore store;
        FakeLookupService service;
        Monitor monitor;
    };

private Q_SLOTS:
    void cancellingADomainStopsOnlyItsLookups()
    {
        Fixture f;
        auto *idea = f.store.context().insert(new Idea(QStringLiteral("acme"), QString(), {}, QStringList{"com", "io", "dev"}));
        QVERIFY(f.store.context().save());
        f.service.holdAll();

        QCoro::Task<> running = f.monitor.checkIdea(idea);
        QVERIFY(Wait::until([&] { return f.service.waiting().size() == 3; }));
        f.monitor.cancelChecks({"acme.io"});
        QCOMPARE(f.service.cancelled, QStringList{"acme.io"});
        QCOMPARE(f.service.waiting().size(), 2);

        f.service.releaseAll();
        QVERIFY(Wait::forTask(std::move(running)));
        const QMap<QString, DomainLookup> stored = idea->lookups();
        QCOMPARE(stored.value("acme.com").availability, Availability::registered);
        QCOMPARE(stored.value("acme.dev").availability, Availability::registered);
        QCOMPARE(stored.value("acme.io").availability, Availability::error);
        QCOMPARE(f.service.cancelled, QStringList{"acme.io"});
    }

    void laterWorkRunsAfresh()
    {
        Fixture f;
        auto *item = f.store.context().insert(new WatchedDomain(QStringLiteral("acme.com")));
        QVERIFY(f.store.context().save());
        f.service.hold("acme.com");

        QCoro::Task<> running = f.monitor.checkWatched(item);
        QVERIFY(Wait::until([&] { return f.service.waiting().size() == 1; }));
        f.monitor.cancelChecks({"acme.com", "unknown.com"});
        QVERIFY(Wait::forTask(std::move(running)));
        QCOMPARE(f.service.cancelled, QStringList{"acme.com"});

        // A check started after the cancellation carries a fresh token.
        QCoro::Task<> later = f.monitor.checkWatched(item);
        QVERIFY(Wait::until([&] { return f.service.waiting().size() == 1; }));
        QVERIFY(f.service.release("acme.com"));
        QVERIFY(Wait::forTask(std::move(later)));
        QCOMPARE(item->lookup()->availability, Availability::registered);
        QCOMPARE(f.service.cancelled, QStringList{"acme.com"});
    }

    void droppingTheResultsStopsTheirLookups()
    {
        TempSettings settings;
        FakeLookupService service;
        ServiceMonitorServices services(&service);
        service.holdAll();
        auto results = services.lookups({"a.com", "b.com"}, 2, false, {});
        QVERIFY(Wait::until([&] { return service.waiting().size() == 2; }));
        results.reset();
        QVERIFY(Wait::until([&] { return service.cancelled.size() == 2; }));
    }

    // A check still waiting for a website when its monitor goes ends there and then, writing
    // nothing: no frame of it is left waiting for replies no event loop may deliver any more.
    void checksEndWithTheirMonitor()
    {
        TempSettings settings;
        TempStore store;
        FakeLookupService service;
        FakeTcpServer site;
        QVERIFY(site.listen());
        site.setReply(FakeTcpReply::silent());
        WebInspectorOptions probe;
        probe.siteAddress = [port = site.port()](const QString &scheme, const QString &) {
            return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(port));
        };
        auto monitor = std::make_unique<Monitor>(&store.context(),
                                                 std::make_shared<ServiceMonitorServices>(&service, probe), nullptr);
        auto *item = store.context().insert(new OwnedDomain(QStringLiteral("acme.com")));
        QVERIFY(store.context().save());

        QCoro::Task<> running = monitor->checkOwned(item);
        // Both requests of the website probe are connected and get no answer.
        QVERIFY(Wait::until([&] { return site.connectionCount() == 2; }));
        QVERIFY(!running.isReady());

        monitor.reset();
        QVERIFY(running.isReady());
        QVERIFY(!item->lastCheckedAt().isValid());
        QVERIFY(!item->snapshot());
        QVERIFY(!store.context().hasChanges());
    }
};

QTEST_GUILESS_MAIN(TestMonitorCancel)
#include "tst_monitorcancel.moc"
