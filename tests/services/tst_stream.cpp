/*
 * Checks the scheduling of LookupStream, which works through a list of domains with a limited
 * number of lookups in flight and hands results over in completion order. The first group of tests
 * feeds it ScriptedLookups, whose gates let a test decide when a lookup ends; the last three use
 * DomainLookupService against fake servers to see the same rules in real requests and in the
 * cache. Results wait in the stream until takeAvailable or next collects them. Lookups start from
 * the event loop, not in the constructor, so a test must let events run before it expects any.
 */
#include <QtTest>

#include "DomainLookupService.h"
#include "FixedClock.h"
#include "LookupStream.h"
#include "NetworkUtil.h"
#include "Wait.h"
#include "tst_lookup_fixture.h"

#include <map>

namespace {

// Lookups that finish when the test says so, and report cancellation as an error result. The
// state is shared with the lookups themselves, so one still suspended when a test ends touches
// nothing freed.
class ScriptedLookups
{
public:
    // Shared by the test, the lookup function and each running coroutine; the last owner frees it.
    struct State
    {
        QStringList started;
        QStringList cancelled;
        // One gate per domain name, not per lookup, so duplicates of a domain wait on the same
        // latch and one release lets them all through.
        std::map<QString, std::shared_ptr<Latch>> gates;

        // Creates the latch on first use from either side, which is why finish() may be called
        // before the lookup has started: the lookup then finds its gate already open.
        std::shared_ptr<Latch> gate(const QString &domain)
        {
            auto &latch = gates[domain];
            if (!latch)
                latch = std::make_shared<Latch>();
            return latch;
        }
    };

    // Has to be declared before the two references below, because members are initialised in order
    // of declaration and both bind to fields of this object.
    const std::shared_ptr<State> state = std::make_shared<State>();
    const QStringList &startedDomains = state->started;
    const QStringList &cancelledDomains = state->cancelled;

    LookupStream::Lookup function()
    {
        // Captures the shared state and not this, so the function stays usable after the
        // ScriptedLookups object is gone.
        return [state = state](QString domain, CancelTokenPtr cancel) { return run(state, domain, cancel); };
    }

    void finish(const QString &domain) { state->gate(domain)->release(); }

private:
    // A static coroutine with parameters taken by value: they are copied into its frame and
    // outlive both the lambda that called it and the caller's variables.
    static QCoro::Task<DomainLookup> run(std::shared_ptr<State> state, QString domain, CancelTokenPtr cancel)
    {
        state->started.append(domain);
        const std::shared_ptr<Latch> gate = state->gate(domain);
        // True when the gate was released, false when the token was cancelled first. This one
        // result separates an available domain from a cancelled lookup.
        const bool opened = co_await gate->wait(cancel);
        DomainLookup result;
        result.domain = domain;
        if (opened) {
            result.availability = Availability::available;
        } else {
            state->cancelled.append(domain);
            result.availability = Availability::error;
        }
        co_return result;
    }
};

QStringList domainsOf(const QList<DomainLookup> &lookups)
{
    QStringList domains;
    for (const DomainLookup &lookup : lookups)
        domains.append(lookup.domain);
    return domains;
}

// Gives d1.com, d2.com and so on up to count. numbered(7) is thus the first seven entries of
// numbered(8), which lets tests compare start order against a prefix.
QStringList numbered(int count, const QString &extension = "com")
{
    QStringList domains;
    for (int i = 1; i <= count; ++i)
        domains.append(QStringLiteral("d%1.%2").arg(i).arg(extension));
    return domains;
}

} // namespace

class TestStream : public QObject
{
    Q_OBJECT
private slots:
    void keepsTheWidthInFlight()
    {
        ScriptedLookups lookups;
        LookupStream stream(numbered(8), 6, lookups.function());
        QList<DomainLookup> delivered;
        connect(&stream, &LookupStream::resultAvailable, this, [&] { delivered += stream.takeAvailable(); });

        QVERIFY(Wait::until([&] { return stream.started() == 6; }));
        // Reaching 6 does not prove that it stays there; the extra turns give a wrongly started
        // seventh lookup time to show up.
        Wait::processEventsFor(20);
        QCOMPARE(lookups.startedDomains, numbered(6));
        QCOMPARE(stream.inFlight(), 6);

        lookups.finish("d3.com");
        QVERIFY(Wait::until([&] { return delivered.size() == 1; }));
        // The slot freed by d3.com goes to the next domain in the list, d7.com. There is no
        // further wait, so the refill must have happened by the time the result is delivered.
        QCOMPARE(lookups.startedDomains, numbered(7));
        lookups.finish("d1.com");
        QVERIFY(Wait::until([&] { return delivered.size() == 2; }));
        QCOMPARE(lookups.startedDomains, numbered(8));
        // Two have finished and two have taken their places: 8 started less 2 done leaves 6.
        QCOMPARE(stream.inFlight(), 6);

        for (const QString &domain : QStringList{"d8.com", "d2.com", "d4.com", "d5.com", "d6.com", "d7.com"})
            lookups.finish(domain);
        QVERIFY(Wait::until([&] { return stream.isFinished(); }));
        QCOMPARE(domainsOf(delivered),
                 QStringList({"d3.com", "d1.com", "d8.com", "d2.com", "d4.com", "d5.com", "d6.com", "d7.com"}));
        // The handler has already taken each result, so the stream is not merely finished but also
        // drained.
        QVERIFY(stream.atEnd());
    }

    void shortListStartsEverything()
    {
        ScriptedLookups lookups;
        LookupStream stream(numbered(3), 6, lookups.function());
        QSignalSpy finished(&stream, &LookupStream::finished);
        QVERIFY(Wait::until([&] { return stream.started() == 3; }));
        for (const QString &domain : numbered(3))
            lookups.finish(domain);
        QVERIFY(Wait::until([&] { return finished.size() == 1; }));
        // With nobody collecting during the run, all three results must still be there after the
        // finished signal.
        QCOMPARE(stream.takeAvailable().size(), 3);
        // Lets a second finished signal arrive, if there is one, before the count is checked
        // again.
        Wait::processEventsFor(20);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(lookups.startedDomains.size(), 3);
    }

    void nothingToDoFinishesAtOnce_data()
    {
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<int>("width");
        // A width below one could never start a lookup, so the stream has to finish at once;
        // otherwise its readers would wait for ever.
        QTest::newRow("width 0") << numbered(4) << 0;
        QTest::newRow("negative width") << numbered(4) << -1;
        QTest::newRow("empty list") << QStringList() << 6;
    }

    void nothingToDoFinishesAtOnce()
    {
        QFETCH(QStringList, domains);
        QFETCH(int, width);
        ScriptedLookups lookups;
        LookupStream stream(domains, width, lookups.function());
        // Two optionals are nested here: the outer one is empty if the wait timed out, the inner
        // one if the stream has ended. Both are checked, so that a hang is not mistaken for a
        // proper end.
        const auto next = Wait::forTask(stream.next());
        QVERIFY(next.has_value());
        QCOMPARE(*next, std::nullopt);
        QVERIFY(stream.isFinished());
        QVERIFY(lookups.startedDomains.isEmpty());
    }

    void readsWithNextInCompletionOrder()
    {
        ScriptedLookups lookups;
        LookupStream stream(numbered(3), 2, lookups.function());
        QVERIFY(Wait::until([&] { return stream.started() == 2; }));
        lookups.finish("d2.com");
        // With a width of 2, d3.com can start only once a slot is free. Its gate is made on
        // demand, so the call works whether or not that has happened yet.
        lookups.finish("d3.com");
        lookups.finish("d1.com");
        QStringList read;
        for (;;) {
            const auto next = Wait::forTask(stream.next());
            QVERIFY(next.has_value());
            if (!*next)
                break;
            read.append((*next)->domain);
        }
        QCOMPARE(read, QStringList({"d2.com", "d3.com", "d1.com"}));
    }

    void duplicatesAreCheckedEachTime()
    {
        ScriptedLookups lookups;
        LookupStream stream({"a.com", "a.com", "b.com"}, 1, lookups.function());
        QVERIFY(Wait::until([&] { return stream.started() == 1; }));
        // One release serves both a.com entries: the first ends, the second starts and finds the
        // gate open, then b.com starts and waits. That brings started() to 3 even at width 1.
        lookups.finish("a.com");
        QVERIFY(Wait::until([&] { return stream.started() == 3; }));
        lookups.finish("b.com");
        QVERIFY(Wait::until([&] { return stream.isFinished(); }));
        QCOMPARE(lookups.startedDomains, QStringList({"a.com", "a.com", "b.com"}));
        QCOMPARE(stream.takeAvailable().size(), 3);
    }

    void cancelledStreamStartsNothingNew()
    {
        ScriptedLookups lookups;
        LookupStream stream(numbered(10), 6, lookups.function());
        QSignalSpy finished(&stream, &LookupStream::finished);
        QVERIFY(Wait::until([&] { return stream.started() == 6; }));
        lookups.finish("d1.com");
        lookups.finish("d2.com");
        QVERIFY(Wait::until([&] { return stream.started() == 8; }));
        QCOMPARE(stream.takeAvailable().size(), 2);

        stream.cancel();
        QVERIFY(stream.isCancelled());
        // Checked without running the event loop, so cancel() itself must leave nothing to
        // collect.
        QVERIFY(!stream.hasAvailable());
        // The lookups in flight are told and end; their results are dropped, nothing starts.
        QVERIFY(Wait::until([&] { return finished.size() == 1; }));
        // Eight were started and two had finished, which leaves six to cancel; d9.com and d10.com
        // must never start.
        QCOMPARE(lookups.cancelledDomains.size(), 6);
        QCOMPARE(lookups.startedDomains, numbered(8));
        QVERIFY(!stream.hasAvailable());
        const auto next = Wait::forTask(stream.next());
        QVERIFY(next.has_value());
        QCOMPARE(*next, std::nullopt);
    }

    void droppingTheStreamCancelsItsLookups()
    {
        ScriptedLookups lookups;
        auto stream = std::make_unique<LookupStream>(numbered(8), 6, lookups.function());
        QVERIFY(Wait::until([&] { return stream->started() == 6; }));
        // Destroying the stream has to cancel just as cancel() does. The lookups end afterwards,
        // with no stream left to report to.
        stream.reset();
        QVERIFY(Wait::until([&] { return lookups.cancelledDomains.size() == 6; }));
        Wait::processEventsFor(20);
        QCOMPARE(lookups.startedDomains.size(), 6);
    }

    // The consumer may drop the stream from its finished signal, even when every lookup answered
    // at once and the stream was the worker's last owner.
    void aFinishedHandlerMayDropTheStream()
    {
        ScriptedLookups lookups;
        const QStringList domains = numbered(3);
        // All gates are open before the stream exists, so no lookup ever has to wait for the test.
        for (const QString &domain : domains)
            lookups.finish(domain);
        auto stream = std::make_unique<LookupStream>(domains, 2, lookups.function());
        bool finished = false;
        connect(stream.get(), &LookupStream::finished, this, [&] {
            finished = true;
            // Deletes the sender while its own signal is still being delivered, so the stream must
            // touch none of its members after emitting finished.
            stream.reset();
        });
        QVERIFY(Wait::until([&] { return finished; }));
        QVERIFY(!stream);
        QCOMPARE(lookups.startedDomains, domains);
    }

    void waitingReaderWakesWhenTheStreamGoes()
    {
        ScriptedLookups lookups;
        auto stream = std::make_unique<LookupStream>(numbered(2), 2, lookups.function());
        // The read is already pending when the stream is destroyed. It must resume with the end
        // marker and not stay suspended or reach into the freed stream.
        auto reading = stream->next();
        QVERIFY(Wait::until([&] { return stream->started() == 2; }));
        stream.reset();
        const auto result = Wait::forTask(std::move(reading));
        QVERIFY(result.has_value());
        QCOMPARE(*result, std::nullopt);
    }

    void cancelBeforeTheFirstTurnStartsNothing()
    {
        ScriptedLookups lookups;
        LookupStream stream(numbered(4), 6, lookups.function());
        // Comes before any event has been processed, while the first lookups are still to be
        // started.
        stream.cancel();
        QVERIFY(Wait::until([&] { return stream.isFinished(); }));
        QVERIFY(lookups.startedDomains.isEmpty());
    }

    // The same schedule seen from the registry's side.
    void networkNeverSeesMoreThanTheWidth()
    {
        LookupFixture fx;
        QVERIFY(fx.start());
        const QStringList domains = numbered(8);
        // Staggered answers so that completion order differs from list order.
        fx.rdap.route("GET", "/rdap/domain/*", [&](const FakeHttpRequest &request) {
            // Takes the number out of the path: "/rdap/domain/d3.com" gives "d3.com", then
            // "3.com", then 3. That domain answers after 60 + 30 = 90 ms, while d1.com takes 600
            // ms and so finishes last.
            const int n = request.path.section('/', -1).mid(1).section('.', 0, 0).toInt();
            return FakeHttpResponse::status(404).withDelay(n == 1 ? 600 : 60 + 10 * n);
        });
        auto &service = fx.makeService();

        auto stream = service.lookups(domains, DomainLookupService::extensionsWidth);
        QList<DomainLookup> delivered;
        // For each request reaching the server, how many results had been handed over by then.
        // This ties the start of a lookup to the completion of earlier ones.
        QList<int> deliveredWhenRequested;
        connect(&fx.rdap, &FakeHttpServer::requestReceived, this, [&](const FakeHttpRequest &request) {
            if (request.path.startsWith("/rdap/domain/"))
                deliveredWhenRequested.append(int(delivered.size()));
        });
        connect(stream.get(), &LookupStream::resultAvailable, this, [&] {
            // When the signal arrives, the result behind it is not yet counted in delivered, but
            // its slot may already be refilled, hence the extra 1. On the first signal, up to 6 +
            // 0 + 1 = 7 may have started.
            QVERIFY(stream->started() <= 6 + delivered.size() + 1);
            delivered += stream->takeAvailable();
        });
        QVERIFY(Wait::until([&] { return stream->isFinished(); }, 10000));

        QCOMPARE(delivered.size(), 8);
        QCOMPARE(fx.rdapRequests(), 8);
        QCOMPARE(fx.rdap.peakInFlight(), 6);
        // The first six requests go out before any result exists. The seventh needs one completed
        // lookup and the eighth two; the checks use >= because more results may arrive before the
        // request is seen.
        QCOMPARE(deliveredWhenRequested.mid(0, 6), QList<int>(6, 0));
        QVERIFY(deliveredWhenRequested.at(6) >= 1);
        QVERIFY(deliveredWhenRequested.at(7) >= 2);
        const QStringList order = domainsOf(delivered);
        QVERIFY(order.first() != "d1.com");
        QCOMPARE(order.last(), QStringLiteral("d1.com"));
        QCOMPARE(QSet<QString>(order.begin(), order.end()), QSet<QString>(domains.begin(), domains.end()));
    }

    // Cancelling reaches the network: requests in flight are aborted, not left to run until
    // their time-out, and no WHOIS or DNS question follows them.
    void cancelledStreamAbortsItsRequests()
    {
        LookupFixture fx;
        QVERIFY(fx.start());
        // Longer than any wait in this test, so requests that end within 3000 ms were aborted and
        // did not time out.
        fx.config.rdap.timeout = std::chrono::milliseconds(30000);
        fx.rdap.route("GET", "/rdap/domain/*", FakeHttpResponse::neverAnswer());
        // These two take precedence over the silent wildcard route, so exactly two lookups can
        // complete.
        fx.rdapAnswers("d1.com", FakeHttpResponse::status(404));
        fx.rdapAnswers("d2.com", FakeHttpResponse::status(404));
        auto &service = fx.makeService();

        auto stream = service.lookups(numbered(10), 6);
        QSignalSpy finished(stream.get(), &LookupStream::finished);
        for (int i = 0; i < 2; ++i) {
            const auto next = Wait::forTask(stream->next(), 5000);
            QVERIFY(next && *next);
            QCOMPARE((*next)->availability, Availability::available);
        }
        // The two finished lookups made room for d7.com and d8.com. Waiting for their requests
        // ensures that six are in flight when the stream is cancelled.
        QVERIFY(Wait::until([&] { return fx.rdapRequests() == 8; }));
        stream->cancel();

        QVERIFY(Wait::until([&] { return finished.size() == 1; }, 3000));
        // Looks from the server's side, since the stream could report finished while its
        // connections were still open.
        QVERIFY(Wait::until([&] { return fx.rdap.inFlight() == 0; }, 3000));
        // Gives a late request or a fallback to WHOIS or DNS time to appear before the counts are
        // checked.
        Wait::processEventsFor(100);
        QCOMPARE(stream->started(), 8);
        QCOMPARE(fx.rdapRequests(), 8);
        QCOMPARE(fx.whoisQueries(), 0);
        QCOMPARE(fx.dnsQueries(), 0);
        // Cancelled checks are errors and never reach the cache.
        QCOMPARE(service.cache().size(), 2);
    }

    void streamHonoursTheCacheAndTheForceFlag()
    {
        FixedClock clock(QDateTime(QDate(2025, 3, 10), QTime(12, 0), QTimeZone::utc()));
        LookupFixture fx;
        QVERIFY(fx.start());
        auto &service = fx.makeService();
        // Fills the cache, at the cost of the one RDAP request counted next.
        QVERIFY(Wait::forTask(service.lookup("acme.com"), 5000));
        QCOMPARE(fx.rdapRequests(), 1);

        auto cached = service.lookups({"acme.com"}, 6);
        QVERIFY(Wait::until([&] { return cached->isFinished(); }));
        QCOMPARE(cached->takeAvailable().size(), 1);
        // Still 1: the stream delivered its result from the cache without asking the registry.
        QCOMPARE(fx.rdapRequests(), 1);

        // The third argument skips the cached entry, so the same domain costs a second request.
        auto forced = service.lookups({"acme.com"}, 6, true);
        QVERIFY(Wait::until([&] { return forced->isFinished(); }));
        QCOMPARE(forced->takeAvailable().size(), 1);
        QCOMPARE(fx.rdapRequests(), 2);
    }
};

QTEST_GUILESS_MAIN(TestStream)
#include "tst_stream.moc"
