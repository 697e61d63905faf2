#include "FakeTcpServer.h"
#include "ProbeNetwork.h"
#include "Wait.h"

#include <QTest>

using namespace std::chrono_literals;

// The probe's own HEAD exchange, against a raw TCP server whose answer is given byte for byte.
class TestWebInspectorHead : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void redirectFollowedOnANewConnection();
    void redirectLoopEnds();
    void silentServerTimesOut();
    void cancellingEndsTheRequestAtOnce_data();
    void cancellingEndsTheRequestAtOnce();
};

namespace {

ProbeNetwork::HeadOptions options()
{
    ProbeNetwork::HeadOptions options;
    options.userAgent = "Quillomere/1.0 (domain monitor)";
    // Both limits lie well below the 10000 ms that exchange() waits, so a request that hangs ends
    // by its own time-out and gives a Response to check.
    options.limits.idleTimeout = 1000ms;
    options.limits.wholeTimeout = 3000ms;
    return options;
}

// The default needs the leading colons: the parameter has the same name and hides the function.
ProbeNetwork::Response exchange(const QUrl &address, const ProbeNetwork::HeadOptions &options = ::options())
{
    auto response = Wait::forTask(ProbeNetwork::head(address, options), 10000);
    // QVERIFY returns without a value and so can't be used here; qFatal ends the whole test
    // program instead.
    if (!response)
        qFatal("the request did not end");
    return *response;
}

QUrl addressOf(const FakeTcpServer &server, const QString &path = QStringLiteral("/"))
{
    // The path is put in last, so a "%1" inside it would stay as it is.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(path));
}

} // namespace

void TestWebInspectorHead::answers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status"); // 0: the request fails
    // True leaves the connection open after the answer, so no end of stream can end the request.
    QTest::addColumn<bool>("keepsOpen");

    QTest::newRow("plain 200") << QByteArray("HTTP/1.1 200 OK\r\nServer: x\r\n\r\n") << 200 << false;
    QTest::newRow("HTTP/1.0") << QByteArray("HTTP/1.0 404 Not Found\r\n\r\n") << 404 << false;
    QTest::newRow("bare line feeds") << QByteArray("HTTP/1.1 204 No Content\nServer: x\n\n") << 204 << false;
    QTest::newRow("interim answers skipped")
        << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>\r\n\r\n"
                      "HTTP/1.1 503 Service Unavailable\r\n\r\n")
        << 503 << false;
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << 0 << false;
    QTest::newRow("no status code") << QByteArray("HTTP/1.1 OK\r\n\r\n") << 0 << false;
    QTest::newRow("closed without an answer") << QByteArray() << 0 << false;
    // The status line is complete and says 200, but without the empty line that ends a head the
    // request still fails.
    QTest::newRow("closed inside the head") << QByteArray("HTTP/1.1 200 OK\r\nServer: x\r\n") << 0 << false;
    // Kept open, so only the length of the head can end it before the time-out.
    QTest::newRow("overlong head") << QByteArray("HTTP/1.1 200 OK\r\n") + QByteArray(300 * 1024, 'h') << 0 << true;
}

void TestWebInspectorHead::answers()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(bool, keepsOpen);
    FakeTcpServer server;
    QVERIFY(server.listen());
    FakeTcpReply reply = FakeTcpReply::text(answer);
    if (keepsOpen)
        reply.withKeepOpen();
    server.setReply(reply);

    const ProbeNetwork::Response response = exchange(addressOf(server));

    // Exactly one request line, for failures too: nothing is retried or sent again as GET.
    QCOMPARE(server.queries(), QStringList{"HEAD / HTTP/1.1"});
    QCOMPARE(response.received, status != 0);
    if (status) {
        QCOMPARE(response.statusCode, status);
        QCOMPARE(response.finalUrl, addressOf(server));
        QVERIFY(response.error.isEmpty());
    } else {
        QVERIFY(!response.error.isEmpty());
        // For the overlong head this shows that its size ended the request and not the idle limit.
        QVERIFY(!response.timedOut);
    }
}

void TestWebInspectorHead::redirectFollowedOnANewConnection()
{
    FakeTcpServer server;
    QVERIFY(server.listen());
    // The lowercase header name and the address without a host are both intended: the target is
    // resolved against the first address.
    server.setReply("HEAD / HTTP/1.1", FakeTcpReply::text("HTTP/1.1 301 Moved\r\nlocation: /next?a=1\r\n\r\n"));
    server.setReply("HEAD /next?a=1 HTTP/1.1", FakeTcpReply::text("HTTP/1.1 200 OK\r\n\r\n"));

    const ProbeNetwork::Response response = exchange(addressOf(server));

    QVERIFY(response.received);
    QCOMPARE(response.statusCode, 200);
    QCOMPARE(response.finalUrl, addressOf(server, "/next?a=1"));
    QCOMPARE(server.connectionCount(), 2);
}

void TestWebInspectorHead::redirectLoopEnds()
{
    FakeTcpServer server;
    QVERIFY(server.listen());
    server.setReply(FakeTcpReply::text("HTTP/1.1 302 Found\r\nLocation: /\r\n\r\n"));
    ProbeNetwork::HeadOptions options = ::options();
    options.limits.maxRedirects = 3;

    const ProbeNetwork::Response response = exchange(addressOf(server), options);

    QVERIFY(!response.received);
    QCOMPARE(response.networkError, QNetworkReply::TooManyRedirectsError);
    // The first request and three followed redirects make 4 connections; the fourth 302 is the one
    // too many.
    QCOMPARE(server.connectionCount(), 4);
}

void TestWebInspectorHead::silentServerTimesOut()
{
    FakeTcpServer server;
    QVERIFY(server.listen());
    server.setReply(FakeTcpReply::silent());
    ProbeNetwork::HeadOptions options = ::options();
    options.limits.idleTimeout = 200ms;

    const ProbeNetwork::Response response = exchange(addressOf(server), options);

    QVERIFY(!response.received);
    QVERIFY(response.timedOut);
    QCOMPARE(response.error, ProbeNetwork::timeoutText());
}

void TestWebInspectorHead::cancellingEndsTheRequestAtOnce_data()
{
    QTest::addColumn<bool>("beforeTheStart");
    QTest::newRow("while waiting for the answer") << false;
    QTest::newRow("before the start") << true;
}

// The awaiting coroutine resumes within cancel() itself, without a turn of the event loop.
void TestWebInspectorHead::cancellingEndsTheRequestAtOnce()
{
    QFETCH(bool, beforeTheStart);
    FakeTcpServer server;
    QVERIFY(server.listen());
    server.setReply(FakeTcpReply::silent());
    const CancelTokenPtr cancel = CancelToken::create();
    if (beforeTheStart)
        cancel->cancel();

    // Shared with the continuation, since a failing QVERIFY leaves this method while the coroutine
    // may still be running.
    auto response = std::make_shared<std::optional<ProbeNetwork::Response>>();
    QCoro::Task<> running = ProbeNetwork::head(addressOf(server), options(), {}, cancel)
                                .then([response](ProbeNetwork::Response answer) { *response = std::move(answer); });
    if (!beforeTheStart) {
        // Waiting for the connection puts cancel() into the wait for an answer that the silent
        // server never gives.
        QVERIFY(Wait::until([&] { return server.connectionCount() == 1; }));
        QVERIFY(!response->has_value());
        cancel->cancel();
    }

    QVERIFY(response->has_value());
    QVERIFY(!(*response)->received);
    QVERIFY(!(*response)->timedOut);
    QCOMPARE((*response)->networkError, QNetworkReply::OperationCanceledError);
    QCOMPARE((*response)->error, QStringLiteral("The request was cancelled."));
    // A token cancelled beforehand stops the request before it connects.
    QCOMPARE(server.connectionCount(), beforeTheStart ? 0 : 1);
}

QTEST_GUILESS_MAIN(TestWebInspectorHead)
#include "tst_webinspector_head.moc"
