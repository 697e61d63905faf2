/*
 * Checks that cancellation reaches exactly the lookups it is meant for. The fake lookup service
 * holds requests open, so a test can act while they are known to be in flight, and records the
 * domains whose lookups were told to stop. Work is started through the services as a batch or as a
 * single lookup, then ended by naming domains or by destroying the batch's results object. A
 * cancelled lookup still delivers an answer, with availability error.
 */
#include <QtTest>

#include "AppMonitorServices.h"
#include "FakeLookupService.h"
#include "TempSettings.h"
#include "Wait.h"

// The monitor's services over the lookup service: deleting the last entry of a domain stops
// the network work still running for it, and nothing else.
class TestAppMonitorServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cancellingADomainStopsOnlyItsLookups()
    {
        TempSettings settings;
        FakeLookupService service;
        AppMonitorServices services(&service);
        service.holdAll();

        // The width of 3 lets all three lookups be in flight together, which the wait for three
        // held requests depends on.
        std::unique_ptr<LookupResults> results = services.lookups({"a.com", "b.com", "c.com"}, 3, false);
        QVERIFY(Wait::until([&] { return service.waiting().size() == 3; }));
        services.cancelDomains({"b.com"});
        QVERIFY(Wait::until([&] { return service.cancelled == QStringList{"b.com"}; }));

        // a.com and c.com are still held, so the first result to arrive can only be the cancelled
        // b.com.
        auto first = Wait::forTask(results->next());
        QVERIFY(first && *first);
        QCOMPARE((*first)->domain, QStringLiteral("b.com"));
        QCOMPARE((*first)->availability, Availability::error);

        service.releaseAll();
        QStringList rest;
        for (int i = 0; i < 2; ++i) {
            auto next = Wait::forTask(results->next());
            QVERIFY(next && *next);
            QCOMPARE((*next)->availability, Availability::registered);
            rest.append((*next)->domain);
        }
        // Sorted so that the comparison does not depend on which of the two released lookups
        // answers first.
        rest.sort();
        QCOMPARE(rest, (QStringList{"a.com", "c.com"}));
        QCOMPARE(service.cancelled, QStringList{"b.com"});
    }

    void singleLookupAndLaterWork()
    {
        TempSettings settings;
        FakeLookupService service;
        AppMonitorServices services(&service);
        service.hold("a.com");

        QCoro::Task<DomainLookup> running = services.lookup("a.com", true);
        QVERIFY(Wait::until([&] { return service.waiting().size() == 1; }));
        // unknown.com has no running work; naming it is harmless and adds nothing to the cancelled
        // list checked at the end.
        services.cancelDomains({"a.com", "unknown.com"});
        auto cancelled = Wait::forTask(std::move(running));
        QVERIFY(cancelled);
        QCOMPARE(cancelled->availability, Availability::error);

        // Work started after the cancellation runs with a fresh token.
        QCoro::Task<DomainLookup> later = services.lookup("a.com", false);
        // The hold on a.com outlasts the cancelled request, so the later lookup waits too and has
        // to be released by name.
        QVERIFY(Wait::until([&] { return service.waiting().size() == 1; }));
        QVERIFY(service.release("a.com"));
        auto answered = Wait::forTask(std::move(later));
        QVERIFY(answered);
        QCOMPARE(answered->availability, Availability::registered);
        QCOMPARE(service.cancelled, QStringList{"a.com"});
    }

    void droppingTheResultsStopsTheirLookups()
    {
        TempSettings settings;
        FakeLookupService service;
        AppMonitorServices services(&service);
        service.holdAll();
        auto results = services.lookups({"a.com", "b.com"}, 2, false);
        QVERIFY(Wait::until([&] { return service.waiting().size() == 2; }));
        // Destroying the results object is the whole cancellation here: no domain is named and no
        // result was read.
        results.reset();
        QVERIFY(Wait::until([&] { return service.cancelled.size() == 2; }));
    }
};

QTEST_GUILESS_MAIN(TestAppMonitorServices)
#include "tst_appmonitorservices.moc"
