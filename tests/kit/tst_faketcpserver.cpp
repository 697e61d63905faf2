/*
 * Checks a scripted line-based TCP server, of the kind a WHOIS client talks to, by sending one
 * query per connection and looking at what comes back and whether the server closes. exchange()
 * does this with signals and a bounded wait; coroutineExchange() does the same with QCoro, so that
 * waiting for a coroutine can be tested too. Each test sets up its own server and its replies
 * before the client connects. Afterwards the server's log and its connection counters are compared
 * with what the client did.
 */
#include <QtTest>

#include <QCoroAbstractSocket>
#include <QCoroTask>
#include <QTcpSocket>

#include "FakeTcpServer.h"
#include "Wait.h"

namespace {

// What the client saw. closedByServer separates a reply ended by the server from a wait that ran
// out, and reads counts how many times data arrived.
struct Exchange
{
    bool closedByServer = false;
    QByteArray reply;
    int reads = 0;
};

// One WHOIS-style exchange: send the query and CR LF, read until the server closes or time runs out.
Exchange exchange(quint16 port, const QByteArray &query, int timeoutMs = 3000)
{
    Exchange ex;
    QTcpSocket socket;
    // All handlers are connected before the connection is started, so no signal can slip by.
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] {
        ex.reply += socket.readAll();
        ++ex.reads;
    });
    QObject::connect(&socket, &QTcpSocket::connected, &socket, [&] { socket.write(query + "\r\n"); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    ex.closedByServer = Wait::forSignal(&socket, &QTcpSocket::disconnected, timeoutMs);
    // Picks up bytes that are still buffered after the last readyRead. On return the socket is
    // destroyed, so a connection the server kept open ends here.
    ex.reply += socket.readAll();
    return ex;
}

// The query is taken by value so that the coroutine owns it. A reference to the caller's temporary
// could dangle once the coroutine is suspended and the caller goes on.
QCoro::Task<QByteArray> coroutineExchange(quint16 port, QByteArray query)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!co_await qCoro(socket).waitForConnected(2000))
        co_return QByteArray("no connection");
    socket.write(query + "\r\n");
    // The result is not needed: after a close or after 600 ms, whatever has arrived is returned,
    // which is an empty array for a silent server.
    co_await qCoro(socket).waitForDisconnected(600);
    co_return socket.readAll();
}

} // namespace

class TestFakeTcpServer : public QObject
{
    Q_OBJECT
private slots:
    void repliesPerQuery_data();
    void repliesPerQuery();
    void silentServerKeepsTheConnectionOpen();
    void tricklesInPieces();
    void keepsOpenAfterReplyWhenAsked();
    void closesOnAccept();
    void sendsLargeRepliesWhole();
    void boundedWaitForCoroutines();
    void closedPortRefuses();
};

// Covers the order in which replies are chosen. The row "com" has no scripted reply and falls to
// the handler, while "example.com" has one that must win.
void TestFakeTcpServer::repliesPerQuery_data()
{
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("scripted for the query") << QByteArray("example.com") << QByteArray("Domain Name: EXAMPLE.COM\r\n");
    QTest::newRow("handler") << QByteArray("com") << QByteArray("whois: 127.0.0.1\n");
    QTest::newRow("default for others") << QByteArray("other.net") << QByteArray("No match\n");
    QTest::newRow("close without reply") << QByteArray("closed.example") << QByteArray();
    QTest::newRow("delayed") << QByteArray("late.example") << QByteArray("late\n");
}

void TestFakeTcpServer::repliesPerQuery()
{
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, reply);

    FakeTcpServer server;
    QVERIFY(server.listen());
    server.setReply(FakeTcpReply::text("No match\n"));
    server.setReply("example.com", FakeTcpReply::text("Domain Name: EXAMPLE.COM\r\n"));
    server.setReply("closed.example", FakeTcpReply::closeWithoutReply());
    server.setReply("late.example", FakeTcpReply::text("late\n").withDelay(50));
    // The handler would answer "No match" to example.com, so the scripted text in that row proves
    // that it goes first. For "com", without a dot, the handler must beat the default set above.
    server.setHandler([](const QString &q) {
        return q.contains('.') ? FakeTcpReply::text("No match\n") : FakeTcpReply::text("whois: 127.0.0.1\n");
    });

    const Exchange ex = exchange(server.port(), query);
    QVERIFY(ex.closedByServer);
    QCOMPARE(ex.reply, reply);
    QCOMPARE(server.queries(), QStringList{QString::fromUtf8(query)});
    // The raw log keeps the line ending that queries() leaves out.
    QCOMPARE(server.rawQueries(), QList<QByteArray>{query + "\r\n"});
    QCOMPARE(server.queryCount(QString::fromUtf8(query)), 1);
    QCOMPARE(server.connectionCount(), 1);
    QVERIFY(Wait::until([&] { return server.openConnections() == 0; }));
}

void TestFakeTcpServer::silentServerKeepsTheConnectionOpen()
{
    FakeTcpServer server;
    QVERIFY(server.listen());
    server.setReply(FakeTcpReply::silent());
    // The wait always runs to its end here, so it is kept short.
    const Exchange ex = exchange(server.port(), "quiet.example", 300);
    QVERIFY(!ex.closedByServer);
    QVERIFY(ex.reply.isEmpty());
    QCOMPARE(server.queries(), QStringList{"quiet.example"});
    QVERIFY(Wait::until([&] { return server.openConnections() == 0; })); // the client left
}

void TestFakeTcpServer::tricklesInPieces()
{
    FakeTcpServer server;
    QVERIFY(server.listen());
    // The text has 44 bytes. Asking for at least three reads leaves room for pieces that the
    // system joins on the way, while a reply sent in one go would normally arrive in fewer.
    const QByteArray text = "Domain Name: SLOW.EXAMPLE\r\nRegistrar: Test\r\n";
    server.setReply(FakeTcpReply::text(text).withTrickle(8, 15));
    const Exchange ex = exchange(server.port(), "slow.example");
    QVERIFY(ex.closedByServer);
    QCOMPARE(ex.reply, text);
    QVERIFY2(ex.reads >= 3, QByteArray::number(ex.reads).constData());
}

void TestFakeTcpServer::keepsOpenAfterReplyWhenAsked()
{
    FakeTcpServer server;
    QVERIFY(server.listen());
    server.setReply(FakeTcpReply::text("partial").withKeepOpen());
    const Exchange ex = exchange(server.port(), "open.example", 300);
    QVERIFY(!ex.closedByServer);
    QCOMPARE(ex.reply, QByteArray("partial"));
}

// A reply is scripted as well, to show that closing on accept takes precedence over it. The
// connection must still be counted.
void TestFakeTcpServer::closesOnAccept()
{
    FakeTcpServer server;
    QVERIFY(server.listen());
    server.setReply(FakeTcpReply::text("never sent"));
    server.setCloseOnAccept(true);
    const Exchange ex = exchange(server.port(), "x.example");
    QVERIFY(ex.closedByServer);
    QVERIFY(ex.reply.isEmpty());
    QCOMPARE(server.connectionCount(), 1);
}

// A reply of this size cannot be expected to fit in the socket buffers at once, so the server must
// not cut off unsent data when it closes. Sizes are compared first because two lengths explain a
// failure better than the contents.
void TestFakeTcpServer::sendsLargeRepliesWhole()
{
    FakeTcpServer server;
    QVERIFY(server.listen());
    const QByteArray big = QByteArray("0123456789abcdef").repeated(3 * 65536); // 3 MiB
    server.setReply(FakeTcpReply::text(big));
    const Exchange ex = exchange(server.port(), "big.example", 5000);
    QVERIFY(ex.closedByServer);
    QCOMPARE(ex.reply.size(), big.size());
    QCOMPARE(ex.reply, big);
}

void TestFakeTcpServer::boundedWaitForCoroutines()
{
    FakeTcpServer server;
    QVERIFY(server.listen());
    server.setReply("a.example", FakeTcpReply::text("answer"));
    server.setReply("hang.example", FakeTcpReply::silent());

    QCOMPARE(Wait::forTask(coroutineExchange(server.port(), "a.example")), std::optional<QByteArray>("answer"));
    // The coroutine gives up after 600 ms; the bounded wait gives up first.
    QCOMPARE(Wait::forTask(coroutineExchange(server.port(), "hang.example"), 100), std::nullopt);
    // The first exchange ends with the server's close before the second one starts, so the two
    // never overlap.
    QCOMPARE(server.peakOpenConnections(), 1);
    // The limit leaves room for a coroutine that still sits out its 600 ms before its socket goes
    // away.
    QVERIFY(Wait::until([&] { return server.openConnections() == 0; }, 4000));
}

void TestFakeTcpServer::closedPortRefuses()
{
    const quint16 port = FakeTcpServer::closedPort();
    QVERIFY(port != 0);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(Wait::forSignal(&socket, &QTcpSocket::errorOccurred, 3000));
    // A refusal, unlike a time-out, shows that nothing listens on the port.
    QCOMPARE(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

QTEST_GUILESS_MAIN(TestFakeTcpServer)
#include "tst_faketcpserver.moc"
