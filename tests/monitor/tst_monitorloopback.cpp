#include <QtTest>

#include "LoopbackServices.h"
#include "MonitorFixture.h"
#include "Wait.h"

#include <QRegularExpression>

// The monitor on the real services, against loopback fakes: the whole way from a sweep to
// stored facts and events.
class TestMonitorLoopback : public QObject
{
    Q_OBJECT

private slots:
    void sweepOverRealServices()
    {
        MonitorFixture f;
        LoopbackFakes loop;
        QVERIFY(loop.start());
        LoopbackServices services(loop.endpoints());
        Monitor monitor(&f.context(), services.services(), &f.notifier);
        WatchedDomain *watched = f.addWatched(QStringLiteral("acme.com"));
        OwnedDomain *owned = f.addOwned(QStringLiteral("portfolio.com"));
        Idea *idea = f.addIdea(QStringLiteral("free-idea"), QStringList{QStringLiteral("com"), QStringLiteral("io")});

        QVERIFY(Wait::forTask(monitor.sweep(true), 20000));

        QCOMPARE(monitor.lastSweep(), f.clock.now());
        QVERIFY(monitor.inFlight().isEmpty());

        QCOMPARE(watched->stageRaw(), QStringLiteral("active"));
        QCOMPARE(watched->lookup()->registrar, std::optional<QString>(QStringLiteral("Loopback Registrar")));
        QCOMPARE(watched->dnsNameservers(), (QStringList{QStringLiteral("ns1.loop.example"), QStringLiteral("ns2.loop.example")}));
        QCOMPARE(watched->dnsAddresses(), QStringList{QStringLiteral("192.0.2.10")});
        QCOMPARE(watched->dnsResolves(), std::optional<bool>(true));
        QVERIFY(watched->estimatedAvailableAt().isValid());

        QCOMPARE(owned->registrar(), QStringLiteral("Loopback Registrar"));
        QCOMPARE(owned->renewalDate(), QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC));
        QCOMPARE(owned->statuses(), QStringList{QStringLiteral("client transfer prohibited")});
        const std::optional<HealthSnapshot> snapshot = owned->snapshot();
        QVERIFY(snapshot);
        QCOMPARE(snapshot->checks.size(), 8);
        QCOMPARE(snapshot->dns.mx, QStringList{QStringLiteral("10 mx.portfolio.com")});
        QCOMPARE(snapshot->dns.dkimSelectors, QStringList{QStringLiteral("default")});
        QVERIFY(snapshot->http.reachable);
        QCOMPARE(snapshot->check(HealthCheck::Kind::dmarc)->state, HealthState::good);

        QCOMPARE(idea->lookups().size(), 2);
        QCOMPARE(idea->lookups().value(QStringLiteral("free-idea.io")).availability, Availability::available);
        QVERIFY(idea->lastCheckedAt().isValid());

        const QList<DomainEvent *> events = f.events();
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0]->title(), QStringLiteral("Started monitoring"));
        QCOMPARE(events[0]->detail(), QStringLiteral("Registered \u00B7 expires Jan 1, 2030"));
        QCOMPARE(events[1]->title(), QStringLiteral("Added to portfolio"));
        QVERIFY(QRegularExpression(QStringLiteral("^Health: [0-8] of [1-8] checks passing( \u00B7 [1-7] couldn't be checked)?$")).match(events[1]->detail()).hasMatch());

        // Nothing is due a moment later.
        const int requests = loop.rdapRequests() + loop.dnsRequests() + loop.websiteRequests();
        QVERIFY(Wait::forTask(monitor.sweep(false), 20000));
        QCOMPARE(loop.rdapRequests() + loop.dnsRequests() + loop.websiteRequests(), requests);
    }
};

QTEST_GUILESS_MAIN(TestMonitorLoopback)
#include "tst_monitorloopback.moc"
