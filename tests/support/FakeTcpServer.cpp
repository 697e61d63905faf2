/*
 * Plays scripted replies to line queries over real loopback sockets. Each accepted socket gets a
 * FakeTcpConnection, which gathers bytes up to the first newline, has the server log the line and
 * choose a reply, then answers at once, after a delay or in timed pieces. One connection serves
 * one query. A client hanging up and a call to close() both end in onGone(), which takes the
 * connection off the server's list and defers its deletion. Sockets and timers run on the event
 * loop, so the server's thread must keep one turning.
 */
#include "FakeTcpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

FakeTcpReply FakeTcpReply::text(const QByteArray &bytes)
{
    FakeTcpReply r;
    r.bytes = bytes;
    return r;
}

FakeTcpReply FakeTcpReply::silent()
{
    FakeTcpReply r;
    r.behaviour = Behaviour::Silent;
    return r;
}

FakeTcpReply FakeTcpReply::closeWithoutReply()
{
    FakeTcpReply r;
    r.behaviour = Behaviour::CloseWithoutReply;
    return r;
}

FakeTcpReply &FakeTcpReply::withDelay(int ms)
{
    delayMs = ms;
    return *this;
}

FakeTcpReply &FakeTcpReply::withTrickle(int bytesPerPiece, int intervalMs)
{
    trickleBytes = bytesPerPiece;
    trickleIntervalMs = intervalMs;
    return *this;
}

FakeTcpReply &FakeTcpReply::withKeepOpen()
{
    keepsOpen = true;
    return *this;
}

// One accepted connection: waits for the query line, then plays its reply.
class FakeTcpConnection : public QObject
{
public:
    FakeTcpConnection(FakeTcpServer *server, QTcpSocket *socket)
        : QObject(server), m_server(server), m_socket(socket)
    {
        // Taken over from the QTcpServer, which would otherwise delete the socket along with
        // itself in close(), before shutdown() gets to use it.
        socket->setParent(this);
        m_timer.setSingleShot(true);
        // A coarse timer may fire up to 5 % early, which would flatter every latency figure.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(socket, &QTcpSocket::readyRead, this, &FakeTcpConnection::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, &FakeTcpConnection::onGone);
        connect(&m_timer, &QTimer::timeout, this, [this] { (this->*m_onTimer)(); });
        // Bytes that came in before the connect above may bring no further readyRead, so they are
        // picked up by hand. Going through the event loop lets acceptPending() list the
        // connection, and perhaps close it, first.
        if (socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, &FakeTcpConnection::onReadyRead);
    }

    // abort() may emit disconnected and so run onGone() already; the direct call covers a socket
    // that emits nothing, and m_gone makes the second run harmless.
    void shutdown()
    {
        m_timer.stop();
        m_socket->abort();
        onGone();
    }

    // Setting m_answered makes onReadyRead() ignore whatever still arrives. disconnectFromHost()
    // sends the bytes already written before it closes, so a reply is not cut short.
    void closeGently()
    {
        m_answered = true;
        m_timer.stop();
        m_socket->disconnectFromHost();
    }

private:
    void onReadyRead()
    {
        if (m_gone || m_answered)
            return;
        m_buffer += m_socket->readAll();
        // A query may arrive in several segments, so nothing happens until the newline is there.
        // For "a.example\r\n" end is 10: raw keeps all 11 bytes, line ends up as "a.example".
        // Bytes after the newline are dropped.
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0)
            return;
        m_answered = true;
        const QByteArray raw = m_buffer.left(end + 1);
        QByteArray line = raw.chopped(1);
        if (line.endsWith('\r'))
            line.chop(1);
        m_server->logQuery(raw);
        // logQuery() emits queryReceived, and a listener may close the server right there. The
        // object still exists because onGone() uses deleteLater(), but it must not answer any
        // more.
        if (m_gone)
            return;
        m_reply = m_server->replyFor(QString::fromUtf8(line));
        if (m_reply.behaviour == FakeTcpReply::Behaviour::Silent)
            return;
        if (m_reply.delayMs > 0)
            arm(&FakeTcpConnection::answer, m_reply.delayMs);
        else
            answer();
    }

    // One timer serves both the delay and the trickle, as only one step is ever pending. The step
    // must be set before the start, since the timeout calls through m_onTimer.
    void arm(void (FakeTcpConnection::*what)(), int ms)
    {
        m_onTimer = what;
        m_timer.start(ms);
    }

    void answer()
    {
        if (m_reply.behaviour == FakeTcpReply::Behaviour::CloseWithoutReply) {
            closeGently();
            return;
        }
        m_left = m_reply.bytes;
        // The first piece also waits for its interval, on top of any delay: 40 bytes in pieces of
        // 16 go out as 16, 16 and 8, after three pauses.
        if (m_reply.trickleBytes > 0) {
            arm(&FakeTcpConnection::tricklePiece, std::max(0, m_reply.trickleIntervalMs));
            return;
        }
        m_socket->write(m_left);
        m_left.clear();
        done();
    }

    void tricklePiece()
    {
        m_socket->write(m_left.left(m_reply.trickleBytes));
        // Capped at what is left, so the last, shorter piece empties the buffer and ends the chain
        // of timers.
        m_left.remove(0, std::min<qsizetype>(m_reply.trickleBytes, m_left.size()));
        if (m_left.isEmpty())
            done();
        else
            arm(&FakeTcpConnection::tricklePiece, std::max(0, m_reply.trickleIntervalMs));
    }

    void done()
    {
        if (!m_reply.keepsOpen)
            closeGently();
    }

    void onGone()
    {
        if (m_gone)
            return;
        m_gone = true;
        // A delayed answer or a further piece must not be written to a socket that is gone.
        m_timer.stop();
        m_server->connectionGone(this);
        deleteLater();
    }

    FakeTcpServer *m_server;
    QTcpSocket *m_socket;
    QByteArray m_buffer;
    QByteArray m_left;
    FakeTcpReply m_reply;
    QTimer m_timer;
    void (FakeTcpConnection::*m_onTimer)() = nullptr;
    bool m_answered = false;
    bool m_gone = false;
};

FakeTcpServer::FakeTcpServer(QObject *parent)
    : QObject(parent)
{
}

FakeTcpServer::~FakeTcpServer()
{
    close();
}

// Closes first, so listening again also drops the connections of the previous round. On failure
// the server object is deleted, which makes port() return 0 and isListening() false.
bool FakeTcpServer::listen(quint16 port)
{
    close();
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeTcpServer::acceptPending);
    if (m_server->listen(QHostAddress::LocalHost, port))
        return true;
    delete m_server;
    m_server = nullptr;
    return false;
}

void FakeTcpServer::close()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    // Works on a copy, because shutdown() leads through onGone() to connectionGone(), which
    // removes the entry from m_connections during the loop.
    const auto connections = m_connections;
    for (FakeTcpConnection *c : connections)
        c->shutdown();
    m_connections.clear();
}

bool FakeTcpServer::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 FakeTcpServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

// Binding to port 0 lets the system pick a free port. The number has to be read before close(),
// after which serverPort() returns 0.
quint16 FakeTcpServer::closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void FakeTcpServer::setReply(const FakeTcpReply &reply)
{
    m_defaultReply = reply;
}

void FakeTcpServer::setReply(const QString &query, const FakeTcpReply &reply)
{
    m_replies.insert(query, reply);
}

void FakeTcpServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

FakeTcpReply FakeTcpServer::replyFor(const QString &query) const
{
    // The lookup is exact and case-sensitive: a reply set for "A.EXAMPLE" does not serve
    // "a.example".
    const auto it = m_replies.constFind(query);
    if (it != m_replies.constEnd())
        return *it;
    if (m_handler)
        return m_handler(query);
    return m_defaultReply;
}

void FakeTcpServer::acceptPending()
{
    // m_server is tested on every round because closing a connection below can emit
    // connectionClosed, and a listener may answer that with close().
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        ++m_connectionCount;
        auto *connection = new FakeTcpConnection(this, socket);
        // Listed before it may be closed, since connectionGone() emits connectionClosed only for a
        // connection it finds in the list.
        m_connections.append(connection);
        m_peakOpen = std::max(m_peakOpen, int(m_connections.size()));
        if (m_closeOnAccept)
            connection->closeGently();
    }
}

void FakeTcpServer::logQuery(const QByteArray &raw)
{
    QByteArray line = raw;
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    // Both logs are filled before the signal, so a listener already sees this query in queries()
    // and queryCount().
    m_raw.append(raw);
    m_queries.append(QString::fromUtf8(line));
    emit queryReceived(m_queries.last());
}

void FakeTcpServer::connectionGone(FakeTcpConnection *connection)
{
    if (m_connections.removeOne(connection))
        emit connectionClosed();
}

void FakeTcpServer::resetCounters()
{
    m_queries.clear();
    m_raw.clear();
    m_connectionCount = 0;
    // The peak restarts at what is open now, not at zero: with two connections still open it
    // becomes 2.
    m_peakOpen = int(m_connections.size());
}
