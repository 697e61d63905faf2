/*
 * Each test scripts one route on a local fake HTTP server, sends a single GET through
 * ProbeNetwork::send() and judges the Response that comes back. Qt Test runs init() before and
 * cleanup() after every test function and data row, so no server, connection or route carries
 * over. The shared get() turns the asynchronous request into a plain call, and limitsWithCap()
 * supplies the limits that a test then narrows to the one it is about. A refused or timed out
 * request shows up as flags, a byte count and an error text, not as a crash or a partial body.
 */
#include "FakeHttpServer.h"
#include "ProbeNetwork.h"
#include "Wait.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

// The request that icon downloads go through: a body is refused as soon as it is known or seen
// to be over the limit, and a request ends at its whole deadline however steadily data comes.
class TestFaviconStreaming : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void bodyAtTheLimit_data();
    void bodyAtTheLimit();
    void declaredLengthOverLimitRefusedBeforeTheBody();
    void endlessBodyAbortedJustPastTheLimit();
    void steadyTrickleEndsAtTheWholeDeadline();
    void silentServerEndsAtTheIdleTimeout();
    void errorStatusStillCountsAsAResponse();

private:
    ProbeNetwork::Response get(const QString &path, ProbeNetwork::Limits limits);

    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

namespace {
// Used both as the cap and as the size of the largest accepted body: 65536 bytes pass, 65537 are
// refused.
constexpr qint64 limit = 64 * 1024;
// Qt hands the body over in pieces of at most its read buffer; one piece may pass the limit.
constexpr qint64 onePiece = 64 * 1024;

// Both time-outs are long beside a local exchange, so a test about size ends by size. The deadline
// tests override them afterwards.
ProbeNetwork::Limits limitsWithCap(qint64 cap)
{
    ProbeNetwork::Limits limits;
    limits.idleTimeout = 2000ms;
    limits.wholeTimeout = 4000ms;
    limits.maxBodyBytes = cap;
    return limits;
}
} // namespace

void TestFaviconStreaming::init()
{
    m_server = std::make_unique<FakeHttpServer>();
    // A failed check here makes Qt Test skip the test function, so no test runs against a server
    // that isn't listening.
    QVERIFY(m_server->listen());
    m_manager = std::make_unique<QNetworkAccessManager>();
}

void TestFaviconStreaming::cleanup()
{
    // The manager goes first because it may still hold connections to the server; the reverse
    // order would take the server away beneath them.
    m_manager.reset();
    m_server.reset();
}

// Blocks until the request has ended. The server must already have the route, since the request is
// sent at once.
ProbeNetwork::Response TestFaviconStreaming::get(const QString &path, ProbeNetwork::Limits limits)
{
    QNetworkRequest request(m_server->url(path));
    auto response = Wait::forTask(ProbeNetwork::send(m_manager.get(), request, "GET", limits), 10000);
    // QVERIFY returns without a value on failure, so it can't be used in a function that returns a
    // Response. qFatal stops the whole program instead of dereferencing an empty optional.
    if (!response)
        qFatal("the request did not end");
    return *response;
}

void TestFaviconStreaming::bodyAtTheLimit_data()
{
    QTest::addColumn<int>("framing");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");

    // The framing travels through the table as an int and is cast back in the test, so the enum
    // needs no metatype. The three framings matter because a length is announced up front in the
    // first alone; the other two can be judged just by counting.
    const auto lengthFraming = int(FakeHttpResponse::Framing::ContentLength);
    const auto chunked = int(FakeHttpResponse::Framing::Chunked);
    const auto closeDelimited = int(FakeHttpResponse::Framing::CloseDelimited);
    QTest::newRow("length, exactly the limit") << lengthFraming << limit << true;
    QTest::newRow("length, one byte more") << lengthFraming << limit + 1 << false;
    QTest::newRow("chunked, exactly the limit") << chunked << limit << true;
    QTest::newRow("chunked, one byte more") << chunked << limit + 1 << false;
    QTest::newRow("until close, exactly the limit") << closeDelimited << limit << true;
    QTest::newRow("until close, one byte more") << closeDelimited << limit + 1 << false;
}

void TestFaviconStreaming::bodyAtTheLimit()
{
    QFETCH(int, framing);
    QFETCH(qint64, size);
    QFETCH(bool, accepted);

    // The size comes from the row, so the accepted rows also prove that all 65536 bytes arrive
    // unchanged.
    const QByteArray body(size, 'i');
    m_server->route("GET", "/icon", FakeHttpResponse::ok(body, "image/png")
                                        .withFraming(FakeHttpResponse::Framing(framing)));
    const ProbeNetwork::Response response = get("/icon", limitsWithCap(limit));
    QCOMPARE(response.received, accepted);
    QCOMPARE(response.tooLarge, !accepted);
    if (accepted) {
        QCOMPARE(response.statusCode, 200);
        QCOMPARE(response.body, body);
    } else {
        // A refused body leaves nothing behind: the bytes read before the refusal must not reach
        // the caller.
        QVERIFY(response.body.isEmpty());
        QVERIFY(!response.error.isEmpty());
    }
}

void TestFaviconStreaming::declaredLengthOverLimitRefusedBeforeTheBody()
{
    // The announced 5000000000 bytes don't fit in 32 bits, so a length cut to an int would be
    // misjudged.
    m_server->route("GET", "/huge", FakeHttpResponse::endlessBody("image/png")
                                        .withHeader("Content-Length", "5000000000"));
    const ProbeNetwork::Response response = get("/huge", limitsWithCap(limit));
    QVERIFY(!response.received);
    QVERIFY(response.tooLarge);
    // Some body bytes may arrive together with the headers, so up to one piece is tolerated rather
    // than demanding zero.
    QVERIFY2(response.bytesRead <= onePiece, qPrintable(QString::number(response.bytesRead)));
}

void TestFaviconStreaming::endlessBodyAbortedJustPastTheLimit()
{
    // The spy has to be connected before the request starts, or a stream that ends early would go
    // unnoticed.
    QSignalSpy ended(m_server.get(), &FakeHttpServer::streamEnded);
    m_server->route("GET", "/endless", FakeHttpResponse::endlessBody("image/png"));
    const ProbeNetwork::Response response = get("/endless", limitsWithCap(limit));
    QVERIFY(!response.received);
    QVERIFY(response.tooLarge);
    QVERIFY(!response.timedOut);
    // The lower bound shows that the cap was really passed, the upper one that reading stopped
    // within one piece: from 65537 to 131072 bytes.
    QVERIFY2(response.bytesRead > limit && response.bytesRead <= limit + onePiece,
             qPrintable(QString::number(response.bytesRead)));
    // The connection is closed, so the server stops sending.
    QVERIFY(Wait::until([&] { return ended.count() == 1; }));
}

void TestFaviconStreaming::steadyTrickleEndsAtTheWholeDeadline()
{
    // Data keeps coming well within the idle time-out, so only the whole deadline can end it.
    m_server->route("GET", "/slow", FakeHttpResponse::endlessBody("image/png").withTrickle(16, 20));
    ProbeNetwork::Limits limits = limitsWithCap(limit);
    limits.idleTimeout = 2000ms;
    limits.wholeTimeout = 300ms;
    const ProbeNetwork::Response response = get("/slow", limits);
    QVERIFY(!response.received);
    QVERIFY(response.timedOut);
    // Data did arrive, which tells this case from the silent server below.
    QVERIFY(response.bytesRead > 0);
    QCOMPARE(response.error, ProbeNetwork::timeoutText());
}

void TestFaviconStreaming::silentServerEndsAtTheIdleTimeout()
{
    m_server->route("GET", "/silent", FakeHttpResponse::neverAnswer());
    ProbeNetwork::Limits limits = limitsWithCap(limit);
    // With 200 ms against 5000 ms, silence reaches the idle limit long before the whole deadline.
    limits.idleTimeout = 200ms;
    limits.wholeTimeout = 5000ms;
    const ProbeNetwork::Response response = get("/silent", limits);
    QVERIFY(!response.received);
    QVERIFY(response.timedOut);
    QCOMPARE(response.error, ProbeNetwork::timeoutText());
}

void TestFaviconStreaming::errorStatusStillCountsAsAResponse()
{
    m_server->route("GET", "/missing", FakeHttpResponse::status(404, "gone"));
    const ProbeNetwork::Response response = get("/missing", limitsWithCap(limit));
    // An HTTP error is still an answer: received is true and the error text stays empty, so
    // callers must look at statusCode themselves.
    QVERIFY(response.received);
    QCOMPARE(response.statusCode, 404);
    QVERIFY(response.error.isEmpty());
}

QTEST_GUILESS_MAIN(TestFaviconStreaming)
#include "tst_favicon_streaming.moc"
