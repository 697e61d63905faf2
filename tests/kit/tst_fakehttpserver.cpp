/*
 * Checks a scripted HTTP server from the client's side: Qt's network client, and in one test a
 * bare TCP socket, sends requests, and the answers are compared with what the server was told to
 * say and with its own counters and request log. request() builds a request that gives up by
 * itself, and run() waits for the reply and copies its values into a Result. The tests share no
 * server: each one listens first, because url() and port() are needed for routes and requests,
 * then registers its answers, then sends. Aborts, time-outs and dropped connections are provoked
 * on purpose and recognised by the error Qt reports.
 */
#include <QtTest>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>

#include <memory>

#include "FakeHttpServer.h"
#include "Wait.h"

namespace {

// Plain copies of what a test needs from a reply, so they can be compared after the reply object
// is gone. The defaults describe a request that got no answer, with status 0 standing for no
// status line received.
struct Result
{
    // False when the wait ran out first; the other fields then hold whatever the reply had at that
    // moment.
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    // Differs from the requested address once a redirect has been followed.
    QUrl finalUrl;
    QByteArray contentType;
};

// Takes over the reply: it is scheduled for deletion here, so a caller must not touch the pointer
// afterwards. timeoutMs limits the wait in this function, while the transfer itself is limited by
// the time-out set in request().
Result run(QNetworkReply *reply, int timeoutMs = 5000)
{
    Result r;
    // A finished reply does not emit finished() again, so waiting for the signal alone would use
    // up the whole time-out. That case is real when several replies run side by side and are
    // collected one after another.
    r.finished = reply->isFinished() || Wait::forSignal(reply, &QNetworkReply::finished, timeoutMs);
    r.error = reply->error();
    // Without a status line the attribute is an invalid variant, which toInt() turns into 0.
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is already closed, and reading a closed device yields a warning and no
    // data.
    if (reply->isOpen())
        r.body = reply->readAll();
    r.finalUrl = reply->url();
    r.contentType = reply->rawHeader("Content-Type");
    reply->deleteLater();
    return r;
}

// The transfer time-out aborts the request when no bytes move for timeoutMs, and the reply then
// finishes with OperationCanceledError. Tests that want this outcome pass a small value, such as
// 200 or 150.
QNetworkRequest request(const QUrl &url, int timeoutMs = 5000)
{
    QNetworkRequest req(url);
    req.setTransferTimeout(timeoutMs);
    return req;
}

} // namespace

// Qt Test runs the private slots as test functions in the order of declaration. A slot ending in
// _data is not a test itself; it supplies the rows for the slot of the same name, which then runs
// once per row.
class TestFakeHttpServer : public QObject
{
    Q_OBJECT
private slots:
    void routes_data();
    void routes();
    void logsWhatTheClientSent();
    void followsRedirects();
    void keepsConnectionsAlive();
    void answersPipelinedRequestsInOrder();
    void countsPeakInFlightIncludingDelays();
    void framings_data();
    void framings();
    void endlessBodyStopsWhenClientAborts_data();
    void endlessBodyStopsWhenClientAborts();
    void neverAnsweringAndDropping();
    void latencyDelaysEveryAnswer();
    void urlHostCanBeLocalhost();
};

// Every row is one request against the same route table, registered in routes(), so the rows show
// which route wins when several match. Names and types of the columns must agree with the QFETCH
// lines there.
void TestFakeHttpServer::routes_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("pathAndQuery");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("plain route") << QByteArray("GET") << "/rdap/dns.json" << 200 << QByteArray("{\"services\":[]}");
    QTest::newRow("unknown path gives 404") << QByteArray("GET") << "/nothing" << 404 << QByteArray("not found");
    QTest::newRow("other method gives 404") << QByteArray("POST") << "/rdap/dns.json" << 404 << QByteArray("not found");
    // The items stand in another order than in the registered query (name first here, type first
    // there), so the match must not depend on their order.
    QTest::newRow("query route wins") << QByteArray("GET") << "/dns-query?name=a.example&type=A" << 200 << QByteArray("A");
    // The name matches but the type is MX instead of A, so the route with the query drops out and
    // the plain /dns-query route answers.
    QTest::newRow("query route needs its items") << QByteArray("GET") << "/dns-query?name=a.example&type=MX" << 200 << QByteArray("any");
    QTest::newRow("prefix route") << QByteArray("GET") << "/domain/b%C3%BCcher.example" << 429 << QByteArray("slow down");
    QTest::newRow("exact beats prefix") << QByteArray("GET") << "/domain/exact.example" << 200 << QByteArray("exact");
    QTest::newRow("handler sees the request") << QByteArray("PUT") << "/echo?x=1" << 201 << QByteArray("PUT /echo 1");
    QTest::newRow("GET route answers HEAD without body") << QByteArray("HEAD") << "/rdap/dns.json" << 200 << QByteArray();
    // A GET on /site would give 200, so the 301 can only come from the HEAD route.
    QTest::newRow("HEAD route wins over GET") << QByteArray("HEAD") << "/site" << 301 << QByteArray();
}

// Builds a fresh server for each row, which is why the request count at the end is exactly 1.
void TestFakeHttpServer::routes()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, pathAndQuery);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    FakeHttpServer server;
    QVERIFY(server.listen());
    server.route("GET", "/rdap/dns.json", FakeHttpResponse::json("{\"services\":[]}"));
    server.route("GET", "/dns-query", FakeHttpResponse::ok("any"));
    // Registered after the plain route for the same path. A server that took the first match in
    // order of registration would answer "any" to the A query.
    server.route("GET", "/dns-query", QUrlQuery("type=A&name=a.example"), FakeHttpResponse::ok("A"));
    server.route("GET", "/domain/*", FakeHttpResponse::status(429, "slow down"));
    // Also matched by the wildcard above it, whose 429 would show up if the first match won.
    server.route("GET", "/domain/exact.example", FakeHttpResponse::ok("exact"));
    // The star stands for the method, so the PUT row reaches this handler. It rebuilds the answer
    // from the parsed request: PUT /echo?x=1 gives "PUT /echo 1", which also shows that the path
    // comes without its query.
    server.route("*", "/echo", [](const FakeHttpRequest &r) {
        return FakeHttpResponse::status(201, r.method + ' ' + r.path.toUtf8() + ' ' + r.query.queryItemValue("x").toUtf8());
    });
    server.route("GET", "/site", FakeHttpResponse::ok("page"));
    server.route("HEAD", "/site", FakeHttpResponse::redirect(server.url("/elsewhere"), 301));

    QNetworkAccessManager nam;
    // Redirects must stay visible here. If the client followed the 301 from /site, it would report
    // the answer of /elsewhere, and the server would count two requests.
    nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    const QNetworkRequest req = request(server.url(pathAndQuery));
    // A custom "HEAD" verb would make the client wait for a body; head() knows there is none.
    const Result r = run(method == "HEAD" ? nam.head(req) : nam.sendCustomRequest(req, method));
    QVERIFY(r.finished);
    QCOMPARE(r.status, status);
    QCOMPARE(r.body, body);
    QCOMPARE(server.requestCount(), 1);
}

// Sends one request with known parts and one plain one, then reads both back from the server's
// log. The request to /other has no route, yet it has to be logged like the other.
void TestFakeHttpServer::logsWhatTheClientSent()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.route("POST", "/submit", FakeHttpResponse::ok("thanks"));
    QNetworkAccessManager nam;
    // The name holds percent-encoded UTF-8 and the second item has no value, so the log can be
    // checked both for the raw bytes and for the decoded form.
    QNetworkRequest req = request(server.url("/submit?name=%C3%A9t%C3%A9.example&flag"));
    req.setRawHeader("Accept", "application/rdap+json");
    req.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
    // The body contains a CR LF of its own, so a server that read bodies line by line would cut it
    // short.
    QVERIFY(run(nam.post(req, QByteArray("payload\r\nline two"))).finished);
    run(nam.get(request(server.url("/other"))));

    QCOMPARE(server.requestCount(), 2);
    QCOMPARE(server.requestCount("/submit"), 1);
    QCOMPARE(server.requestCount("POST", "/submit"), 1);
    QCOMPARE(server.requestCount("GET", "/submit"), 0);
    // The given items need only be among those sent: the request also carries a name, and still
    // counts. The next line names an item with a different value and must find nothing.
    QCOMPARE(server.requestCount("POST", "/submit", QUrlQuery("flag")), 1);
    QCOMPARE(server.requestCount("POST", "/submit", QUrlQuery("name=other")), 0);
    const FakeHttpRequest first = server.requests().first();
    QCOMPARE(first.method, QByteArray("POST"));
    QCOMPARE(first.path, QString("/submit"));
    QCOMPARE(first.rawQuery, QByteArray("name=%C3%A9t%C3%A9.example&flag"));
    QCOMPARE(first.query.queryItemValue("name", QUrl::FullyDecoded), QString::fromUtf8("été.example"));
    // Sent as "Accept" and looked up in lower case, since header names are case-insensitive in
    // HTTP.
    QCOMPARE(first.header("accept"), QByteArray("application/rdap+json"));
    QCOMPARE(first.body, QByteArray("payload\r\nline two"));
    QCOMPARE(first.httpVersion, QByteArray("HTTP/1.1"));
    QCOMPARE(server.lastRequest().path, QString("/other"));

    server.resetCounters();
    QCOMPARE(server.requestCount(), 0);
    QCOMPARE(server.peakInFlight(), 0);
}

// No redirect policy is set, so this relies on the manager's default following a redirect from
// http to http. The final URL tells a followed redirect from an answer given directly at /old.
void TestFakeHttpServer::followsRedirects()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.route("GET", "/old", FakeHttpResponse::redirect(server.url("/new"), 301));
    server.route("GET", "/new", FakeHttpResponse::ok("moved here"));
    QNetworkAccessManager nam;
    const Result r = run(nam.get(request(server.url("/old"))));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.body, QByteArray("moved here"));
    QCOMPARE(r.finalUrl, server.url("/new"));
}

// The requests go out one at a time, so the client has no reason to open a second connection
// unless the first one was closed. The connection count therefore shows whether the server kept it
// open.
void TestFakeHttpServer::keepsConnectionsAlive()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.route("GET", "/a", FakeHttpResponse::ok("1"));
    server.route("GET", "/closing", FakeHttpResponse::ok("2").withClose());
    QNetworkAccessManager nam;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(run(nam.get(request(server.url("/a")))).body, QByteArray("1"));
    QCOMPARE(server.connectionCount(), 1);
    // This answer still travels on the first connection and ends it, so the request after it needs
    // the second one.
    QCOMPARE(run(nam.get(request(server.url("/closing")))).body, QByteArray("2"));
    QCOMPARE(run(nam.get(request(server.url("/a")))).body, QByteArray("1"));
    QCOMPARE(server.connectionCount(), 2);
    // The log holds three requests for /a (0 to 2), /closing (3) and the last /a (4), so entry 4
    // is the first one on the new connection.
    QVERIFY(server.requests().at(4).connectionId != server.requests().at(0).connectionId);
}

// Uses a bare socket because the requests must leave in a single write, without waiting for
// answers in between.
void TestFakeHttpServer::answersPipelinedRequestsInOrder()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    // The slow one comes first: its answer must still be the first on the wire.
    server.route("GET", "/slow", FakeHttpResponse::ok("slow").withDelay(100));
    server.route("GET", "/fast", FakeHttpResponse::ok("fast"));
    server.route("POST", "/post", [](const FakeHttpRequest &r) { return FakeHttpResponse::ok(r.body); });

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(2000));
    // Three requests back to back. The chunks of 3 and 2 bytes join to "abcde", and the
    // zero-length chunk ends that body, so the parser must find the start of the GET right behind
    // it. The last request asks for the connection to be closed, which ends the wait below.
    socket.write("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n"
                 "POST /post HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"
                 "GET /fast HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QVERIFY(Wait::forSignal(&socket, &QTcpSocket::disconnected, 3000));
    const QByteArray all = socket.readAll();
    // Each pattern starts with the blank line that ends the headers, so it matches a body at its
    // very beginning and not the same word elsewhere.
    const qsizetype slow = all.indexOf("\r\n\r\nslow");
    const qsizetype post = all.indexOf("\r\n\r\nabcde");
    const qsizetype fast = all.indexOf("\r\n\r\nfast");
    QVERIFY2(slow > 0 && post > slow && fast > post, all.constData());
    QCOMPARE(server.requestCount(), 3);
    // Although all three requests arrive together, requests on one connection are handled one at a
    // time and never count as parallel.
    QCOMPARE(server.peakInFlight(), 1);
}

void TestFakeHttpServer::countsPeakInFlightIncludingDelays()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    // The delay keeps the answers back long enough for the parallel requests to pile up, and a
    // delayed answer has to count as in flight for the peak to show them.
    server.route("GET", "/slow*", FakeHttpResponse::ok("done").withDelay(150));
    QNetworkAccessManager nam;
    QList<QNetworkReply *> replies;
    for (int i = 0; i < 8; ++i)
        replies.append(nam.get(request(server.url(QString("/slow%1").arg(i)))));
    // Six of the eight requests are held by the server while two still queue in the client. The
    // wait must come before the replies are collected, or this state would have passed.
    QVERIFY(Wait::until([&] { return server.inFlight() == 6; }));
    for (QNetworkReply *reply : replies)
        QCOMPARE(run(reply).body, QByteArray("done"));
    QCOMPARE(server.requestCount(), 8);
    QCOMPARE(server.peakInFlight(), 6); // QNetworkAccessManager opens at most six connections per host
    QCOMPARE(server.inFlight(), 0);
}

// The same 10000 bytes in different framings. The client must get an identical body each time,
// whatever marks its end: a length, a final chunk or the closing of the connection.
void TestFakeHttpServer::framings_data()
{
    QTest::addColumn<FakeHttpResponse>("response");
    const QByteArray body = QByteArray("0123456789").repeated(1000);
    QTest::newRow("content length") << FakeHttpResponse::ok(body);
    QTest::newRow("chunked") << FakeHttpResponse::ok(body).withFraming(FakeHttpResponse::Framing::Chunked);
    QTest::newRow("close delimited") << FakeHttpResponse::ok(body).withFraming(FakeHttpResponse::Framing::CloseDelimited);
    QTest::newRow("trickled") << FakeHttpResponse::ok(body).withTrickle(2500, 5);
    QTest::newRow("trickled chunked") << FakeHttpResponse::ok(body).withTrickle(3000, 5).withFraming(FakeHttpResponse::Framing::Chunked);
}

void TestFakeHttpServer::framings()
{
    QFETCH(FakeHttpResponse, response);
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.route("GET", "/body", response);
    QNetworkAccessManager nam;
    const Result r = run(nam.get(request(server.url("/body"))));
    QCOMPARE(r.error, QNetworkReply::NoError);
    QCOMPARE(r.body, response.body);
    QCOMPARE(r.contentType, QByteArray("text/plain"));
    // The client may have its whole body before the server has finished its bookkeeping, so this
    // is waited for and not compared at once.
    QVERIFY(Wait::until([&] { return server.inFlight() == 0; }));
}

void TestFakeHttpServer::endlessBodyStopsWhenClientAborts_data()
{
    QTest::addColumn<FakeHttpResponse::Framing>("framing");
    QTest::newRow("close delimited") << FakeHttpResponse::Framing::CloseDelimited;
    QTest::newRow("chunked") << FakeHttpResponse::Framing::Chunked;
}

// Reads an endless answer until just over 1 MiB has arrived, aborts, and then checks that the
// server notices and stops sending.
void TestFakeHttpServer::endlessBodyStopsWhenClientAborts()
{
    QFETCH(FakeHttpResponse::Framing, framing);
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.route("GET", "/favicon.ico",
                 FakeHttpResponse::endlessBody("image/png", "\x89PNG\r\n\x1a\n").withFraming(framing));
    // Set up before the request goes out, so the signal cannot be missed.
    QSignalSpy ended(&server, &FakeHttpServer::streamEnded);

    // Qt may keep draining an aborted reply's connection in its HTTP thread for a while; the
    // manager's end is sure to close it, so the client goes away with its manager.
    auto nam = std::make_unique<QNetworkAccessManager>();
    QNetworkReply *reply = nam->get(request(server.url("/favicon.ico")));
    QByteArray received;
    const qint64 limit = 1 << 20;
    // abort() finishes the reply from within this handler, which lets run() return. Received bytes
    // are collected here because the reply is closed by then and run() reads nothing from it.
    connect(reply, &QNetworkReply::readyRead, reply, [&] {
        received += reply->readAll();
        if (received.size() > limit)
            reply->abort();
    });
    const Result r = run(reply);
    QCOMPARE(r.error, QNetworkReply::OperationCanceledError);
    QVERIFY(received.size() > limit);
    QVERIFY(received.startsWith("\x89PNG"));
    nam.reset();
    // The signal may have come already. wait() looks only for a new one and would then time out,
    // so the count is checked first.
    QVERIFY(ended.size() == 1 || ended.wait(3000));
    QVERIFY(ended.first().at(1).toLongLong() > limit);
    QCOMPARE(ended.first().at(0).value<FakeHttpRequest>().path, QString("/favicon.ico"));
    QVERIFY(Wait::until([&] { return server.inFlight() == 0 && server.openConnections() == 0; }));
}

void TestFakeHttpServer::neverAnsweringAndDropping()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.route("GET", "/hang", FakeHttpResponse::neverAnswer());
    server.route("GET", "/drop", FakeHttpResponse::dropConnection().withDelay(20));
    QNetworkAccessManager nam;

    // The client gives up after 200 ms, well inside the 5000 ms that run() waits, so the reply
    // does finish, with an error.
    const Result hung = run(nam.get(request(server.url("/hang"), 200)));
    QVERIFY(hung.finished);
    QCOMPARE(hung.error, QNetworkReply::OperationCanceledError); // how Qt reports a transfer time-out
    // A request without an answer must leave the count once its client is gone.
    QVERIFY(Wait::until([&] { return server.inFlight() == 0; }));

    const Result dropped = run(nam.get(request(server.url("/drop"))));
    QCOMPARE(dropped.error, QNetworkReply::RemoteHostClosedError);
    // The connection ends before a status line, which sets this apart from an HTTP error status.
    QCOMPARE(dropped.status, 0);
}

void TestFakeHttpServer::latencyDelaysEveryAnswer()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    // Answers any path without a route, here in place of the usual 404.
    server.setFallback([](const FakeHttpRequest &r) { return FakeHttpResponse::ok("fallback " + r.path.toUtf8()); });
    QNetworkAccessManager nam;
    QCOMPARE(run(nam.get(request(server.url("/x"), 1000))).body, QByteArray("fallback /x"));

    // Never early: a coarse timer may fire up to 5 % before its time and flatter every figure
    // measured against the latency.
    server.setLatency(400);
    // Started after a first request has gone through without latency, so the manager is already
    // set up when the timing begins.
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(run(nam.get(request(server.url("/x"), 5000))).body, QByteArray("fallback /x"));
    QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));

    server.setLatency(3000);
    // The client leaves after 150 ms while the answer is due at 3000 ms. The request is counted
    // all the same, which makes three in total.
    const Result late = run(nam.get(request(server.url("/x"), 150)));
    QCOMPARE(late.error, QNetworkReply::OperationCanceledError);
    QCOMPARE(server.requestCount(), 3);
}

void TestFakeHttpServer::urlHostCanBeLocalhost()
{
    FakeHttpServer server;
    QVERIFY(server.listen());
    server.setUrlHost("localhost");
    server.route("GET", "/", FakeHttpResponse::ok("home"));
    QCOMPARE(server.url("/").host(), QString("localhost"));
    QNetworkAccessManager nam;
    const Result r = run(nam.get(request(server.url("/"))));
    QCOMPARE(r.error, QNetworkReply::NoError);
    QCOMPARE(r.body, QByteArray("home"));
    // The port belongs to the header because it is not the default one for http, so the expected
    // value has the form "localhost:" plus the number.
    QCOMPARE(server.lastRequest().header("Host"), QByteArray("localhost:") + QByteArray::number(server.port()));
}

QTEST_GUILESS_MAIN(TestFakeHttpServer)
#include "tst_fakehttpserver.moc"
