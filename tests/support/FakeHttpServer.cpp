/*
 * Scripted HTTP/1.1 server for tests that runs entirely on the event loop of the thread owning it.
 * Each accepted socket gets a connection object that buffers bytes, cuts them into requests, logs
 * each in the server on arrival and queues it. One request at a time then leaves the queue: the
 * server picks a route's handler, the handler builds a response description, and the connection
 * plays it out, with delay, framing, trickle or endless filler as described. The connection
 * reports start and finish back, which keeps the server's in-flight count and peak right.
 * Listening again first closes the previous listener and its connections.
 */
#include "FakeHttpServer.h"

#include "TestCertificates.h"

#include <QHostAddress>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace {

constexpr qint64 kMaxHeadBytes = 1 << 20;
// Endless bodies are paced: one piece per tick, and only while the socket has drained below a
// piece, so memory stays flat. Pacing matters: fed as fast as possible over loopback,
// QNetworkAccessManager's HTTP thread can read for ever without handing data to the reply.
constexpr qint64 kFillerPiece = 64 * 1024;
// Also the interval of the repeating pump timer, so an endless body grows by at most one piece per
// tick after its first.
constexpr int kEndlessTickMs = 1;

QByteArray reasonPhrase(int code)
{
    switch (code) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 418: return "I'm a teapot";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

bool hasHeaderIn(const FakeHttpHeaders &headers, const QByteArray &name)
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool pathMatches(const QString &pattern, const QString &path)
{
    if (pattern.endsWith(QLatin1Char('*')))
        return path.startsWith(QStringView(pattern).chopped(1));
    return pattern == path;
}

// An empty condition holds for any query, since there is no item to fail. Order and extra items in
// the request do not matter: the condition type=A holds for "name=x&type=A". Both sides are
// compared decoded, so differing percent-encoding of the same value still matches.
bool queryMatches(const QUrlQuery &condition, const QUrlQuery &query)
{
    const auto items = condition.queryItems(QUrl::FullyDecoded);
    return std::all_of(items.begin(), items.end(), [&](const auto &item) {
        return query.allQueryItemValues(item.first, QUrl::FullyDecoded).contains(item.second);
    });
}

} // namespace

// Returns the first match in received order; an absent header and one sent with an empty value
// both give an empty array, so use hasHeader() to tell them apart.
QByteArray FakeHttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool FakeHttpRequest::hasHeader(const QByteArray &name) const
{
    return hasHeaderIn(headers, name);
}

// An empty contentType leaves the Content-Type header out altogether instead of sending it empty.
FakeHttpResponse FakeHttpResponse::ok(const QByteArray &body, const QByteArray &contentType)
{
    FakeHttpResponse r;
    r.body = body;
    if (!contentType.isEmpty())
        r.headers.append({"Content-Type", contentType});
    return r;
}

FakeHttpResponse FakeHttpResponse::json(const QByteArray &body, int statusCode)
{
    FakeHttpResponse r = ok(body, "application/json");
    r.statusCode = statusCode;
    return r;
}

// Without a body there is no Content-Type either, so status(204) adds no header here.
FakeHttpResponse FakeHttpResponse::status(int statusCode, const QByteArray &body)
{
    FakeHttpResponse r = ok(body, body.isEmpty() ? QByteArray() : QByteArray("text/plain"));
    r.statusCode = statusCode;
    return r;
}

// The location is written percent-encoded, as a header value needs; a relative URL is passed on as
// it is.
FakeHttpResponse FakeHttpResponse::redirect(const QUrl &location, int statusCode)
{
    FakeHttpResponse r;
    r.statusCode = statusCode;
    r.headers.append({"Location", location.toEncoded()});
    return r;
}

FakeHttpResponse FakeHttpResponse::neverAnswer()
{
    FakeHttpResponse r;
    r.neverAnswers = true;
    return r;
}

FakeHttpResponse FakeHttpResponse::dropConnection()
{
    FakeHttpResponse r;
    r.dropsConnection = true;
    return r;
}

// The prefix travels as the ordinary body; the endless flag makes the connection go on with filler
// instead of finishing the response.
FakeHttpResponse FakeHttpResponse::endlessBody(const QByteArray &contentType, const QByteArray &prefix)
{
    FakeHttpResponse r = ok(prefix, contentType);
    r.endless = true;
    return r;
}

// Removes every header of that name first, whatever its case, so
// json(b).withHeader("content-type", "text/html") sends one Content-Type. To send a name twice,
// append to `headers` directly.
FakeHttpResponse &FakeHttpResponse::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.removeIf([&](const auto &h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
    return *this;
}

FakeHttpResponse &FakeHttpResponse::withDelay(int ms)
{
    delayMs = ms;
    return *this;
}

FakeHttpResponse &FakeHttpResponse::withFraming(Framing f)
{
    framing = f;
    return *this;
}

FakeHttpResponse &FakeHttpResponse::withTrickle(int bytesPerPiece, int intervalMs)
{
    trickleBytes = bytesPerPiece;
    trickleIntervalMs = intervalMs;
    return *this;
}

FakeHttpResponse &FakeHttpResponse::withClose()
{
    closesConnection = true;
    return *this;
}

// One accepted connection: parses requests as they arrive and answers them strictly in order.
class FakeHttpConnection : public QObject
{
public:
    // The connection is a child of the server, and its id stays the same for every request it
    // carries, which lets a test see which requests shared a connection.
    FakeHttpConnection(FakeHttpServer *server, QTcpSocket *socket, int id)
        : QObject(server), m_server(server), m_socket(socket), m_id(id)
    {
        // An accepted socket starts out as a child of the QTcpServer. close() deletes that server
        // before it shuts the connections down, so without the new parent m_socket would dangle by
        // then.
        socket->setParent(this);
        m_timer.setSingleShot(true);
        // A coarse timer may fire up to 5 % early, which would flatter every latency figure.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_pump.setInterval(kEndlessTickMs);
        m_pump.setTimerType(Qt::PreciseTimer);
        connect(&m_pump, &QTimer::timeout, this, &FakeHttpConnection::pumpEndless);
        connect(socket, &QTcpSocket::readyRead, this, &FakeHttpConnection::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, &FakeHttpConnection::onGone);
        // One timer serves both the delay before a response and the pauses between trickled
        // pieces. The two never overlap, so m_onTimer holds just the next step.
        connect(&m_timer, &QTimer::timeout, this, [this] { (this->*m_onTimer)(); });
        // Bytes that came before the connect() above raise no new readyRead. They are read from
        // the event loop and not here, because a handler could otherwise run before
        // acceptPending() has put this object in the server's list.
        if (socket->bytesAvailable() > 0)
            QTimer::singleShot(0, this, &FakeHttpConnection::onReadyRead);
    }

    // abort() drops unsent data and normally emits disconnected, which already runs onGone(). The
    // explicit call covers a socket that was no longer connected; onGone() ignores the second one.
    void shutdown()
    {
        m_timer.stop();
        m_pump.stop();
        m_socket->abort();
        onGone();
    }

private:
    void onReadyRead()
    {
        if (m_gone)
            return;
        m_buffer += m_socket->readAll();
        // Takes in all complete requests before answering, so pipelined ones are logged on arrival
        // although their handlers run later, in turn. Once m_closing is set, further bytes stay
        // unparsed.
        while (!m_closing && parseOne()) {
        }
        startNext();
    }

    // Moves one complete request from the buffer into the queue; false when none is complete.
    bool parseOne()
    {
        // Nothing is removed from the buffer until the whole request is there. An incomplete one
        // returns false and is parsed again from its start when more bytes arrive.
        const qsizetype headEnd = m_buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (m_buffer.size() > kMaxHeadBytes)
                rejectMalformed();
            return false;
        }
        // Splitting at '\n' leaves a '\r' at the end of each line, which trimmed() takes off.
        const QList<QByteArray> lines = m_buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        // Needs exactly method, target and version, with a target in path form. "OPTIONS *
        // HTTP/1.1" or an absolute URL as the target is rejected with 400.
        if (requestLine.size() != 3 || !requestLine[0].size() || !requestLine[1].startsWith('/')) {
            rejectMalformed();
            return false;
        }
        FakeHttpRequest request;
        request.method = requestLine[0];
        request.target = requestLine[1];
        request.httpVersion = requestLine[2];
        request.connectionId = m_id;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                rejectMalformed();
                return false;
            }
            request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        const qsizetype q = request.target.indexOf('?');
        // The path is cut off before decoding, so an encoded "%3F" in it becomes a '?' in the path
        // and does not start the query.
        const QByteArray rawPath = q < 0 ? request.target : request.target.left(q);
        request.rawQuery = q < 0 ? QByteArray() : request.target.mid(q + 1);
        request.path = QUrl::fromPercentEncoding(rawPath);
        request.query = QUrlQuery(QString::fromLatin1(request.rawQuery));

        qsizetype consumed = headEnd + 4;
        // Chunked framing takes precedence: Content-Length is not looked at when both headers are
        // present.
        if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
            qsizetype pos = consumed;
            for (;;) {
                const qsizetype lineEnd = m_buffer.indexOf("\r\n", pos);
                if (lineEnd < 0)
                    return false;
                bool ok = false;
                // The size is hexadecimal, and anything after ';' on its line is a chunk
                // extension, which is ignored.
                const qint64 size = m_buffer.mid(pos, lineEnd - pos).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    rejectMalformed();
                    return false;
                }
                if (size == 0) {
                    // The search starts at the CRLF of the size line itself, because without
                    // trailers that CRLF is the first half of the blank line. For
                    // "5\r\nhello\r\n0\r\n\r\n", counted from the body's start, the first chunk
                    // ends at 10, lineEnd is then 11, the match is at 11 and the body ends at 15.
                    const qsizetype trailerEnd = m_buffer.indexOf("\r\n\r\n", lineEnd);
                    if (trailerEnd < 0)
                        return false;
                    consumed = trailerEnd + 4;
                    break;
                }
                // The chunk must be complete with the CRLF after its size line and the one after
                // its data, hence 2 bytes on each side of `size`.
                if (m_buffer.size() < lineEnd + 2 + size + 2)
                    return false;
                request.body += m_buffer.mid(lineEnd + 2, size);
                pos = lineEnd + 2 + size + 2;
            }
        } else {
            // A request with neither header has no body; an empty length counts as 0, while text
            // that is not a number is malformed.
            bool ok = true;
            const QByteArray lengthText = request.header("Content-Length");
            const qint64 length = lengthText.isEmpty() ? 0 : lengthText.toLongLong(&ok);
            if (!ok || length < 0) {
                rejectMalformed();
                return false;
            }
            if (m_buffer.size() < consumed + length)
                return false;
            request.body = m_buffer.mid(consumed, length);
            consumed += length;
        }
        // Must come before logRequest(), which emits a signal: a slot that runs the event loop
        // could otherwise have the same request parsed twice.
        m_buffer.remove(0, consumed);
        m_server->logRequest(request);
        // A slot of requestReceived may have closed the server, and with it this connection; the
        // request is then logged but never answered.
        if (m_gone)
            return false;
        m_pending.append(request);
        return true;
    }

    // Ends the connection for good: the buffer is dropped and m_closing stops both parsing and the
    // queue. While another request is being answered no 400 is written, since it would get mixed
    // up with that response.
    void rejectMalformed()
    {
        m_buffer.clear();
        m_closing = true;
        if (!m_busy)
            m_socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        m_socket->disconnectFromHost();
    }

    // Called after each read and after each finished response. The m_busy test is what keeps
    // answers in order: a request waits in m_pending until the one before it is done.
    void startNext()
    {
        if (m_gone || m_busy || m_pending.isEmpty())
            return;
        if (m_closing) {
            m_pending.clear();
            return;
        }
        m_current = m_pending.takeFirst();
        // Set together with requestStarted() and before the handler runs. If the handler closes
        // the server, onGone() then sees a busy connection and takes the request off the in-flight
        // count again.
        m_busy = true;
        m_server->requestStarted();
        m_response = m_server->answer(m_current);
        if (m_gone)
            return;
        // HTTP/1.1 keeps the connection open unless asked to close; HTTP/1.0 closes it unless
        // asked to keep it alive. The close itself happens in finishResponse().
        const QByteArray connectionHeader = m_current.header("Connection").toLower();
        if (connectionHeader.contains("close")
            || (m_current.httpVersion == "HTTP/1.0" && !connectionHeader.contains("keep-alive")))
            m_closing = true;
        // m_busy stays true, so the request remains in flight and later pipelined ones wait until
        // the connection goes.
        if (m_response.neverAnswers)
            return;
        // Negative values count as 0. A delay of 150 with a server latency of 100 answers after
        // 250 ms; a sum of 0 answers at once, without the timer.
        const int delay = std::max(0, m_response.delayMs) + std::max(0, m_server->latency());
        if (delay > 0)
            arm(&FakeHttpConnection::respond, delay);
        else
            respond();
    }

    void arm(void (FakeHttpConnection::*what)(), int ms)
    {
        m_onTimer = what;
        m_timer.start(ms);
    }

    // Runs once the delay is over. It writes the head in one go, then either finishes at once or
    // hands the body to the trickle timer or the endless pump.
    void respond()
    {
        if (m_response.dropsConnection) {
            shutdown();
            return;
        }
        const bool head = m_current.method == "HEAD";
        const FakeHttpResponse &r = m_response;
        m_streaming = r.endless && !head;
        FakeHttpResponse::Framing framing = r.framing;
        // An endless body has no length to declare, so the client can only learn its end from the
        // closing connection.
        if (r.endless && framing == FakeHttpResponse::Framing::ContentLength)
            framing = FakeHttpResponse::Framing::CloseDelimited;
        // If the response brings its own length or encoding header, no framing header is added and
        // the body goes out raw, even when Chunked was chosen. A test can thus declare a false
        // length.
        const bool userFraming = hasHeaderIn(r.headers, "Content-Length") || hasHeaderIn(r.headers, "Transfer-Encoding");
        m_chunked = framing == FakeHttpResponse::Framing::Chunked && !userFraming;
        if (framing == FakeHttpResponse::Framing::CloseDelimited || r.closesConnection)
            m_closing = true;

        QByteArray out = "HTTP/1.1 " + QByteArray::number(r.statusCode) + ' '
            + (r.reason.isEmpty() ? reasonPhrase(r.statusCode) : r.reason) + "\r\n";
        for (const auto &h : r.headers)
            out += h.first + ": " + h.second + "\r\n";
        if (!userFraming) {
            // Uses the size of the full body for HEAD too, so its headers equal those of GET.
            if (framing == FakeHttpResponse::Framing::ContentLength)
                out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
            else if (m_chunked)
                out += "Transfer-Encoding: chunked\r\n";
        }
        if (m_closing && !hasHeaderIn(r.headers, "Connection"))
            out += "Connection: close\r\n";
        out += "\r\n";
        m_socket->write(out);
        m_bodyLeft = head ? QByteArray() : r.body;
        m_bodySent = 0;
        // Cleared only after the head has announced the encoding. Otherwise finishResponse() would
        // send the closing "0" chunk, and the client would read it as the start of the next
        // response.
        if (head)
            m_chunked = false;

        // The first piece also waits one interval. A body of 10 bytes with pieces of 4 every 100
        // ms goes out as 4, 4 and 2 bytes at about 100, 200 and 300 ms.
        if (r.trickleBytes > 0 && (!m_bodyLeft.isEmpty() || m_streaming)) {
            m_trickling = true;
            arm(&FakeHttpConnection::tricklePiece, std::max(0, r.trickleIntervalMs));
            return;
        }
        writeBody(m_bodyLeft);
        m_bodyLeft.clear();
        if (m_streaming)
            pumpEndless();
        else
            finishResponse();
    }

    void tricklePiece()
    {
        QByteArray piece = m_bodyLeft.left(m_response.trickleBytes);
        m_bodyLeft.remove(0, piece.size());
        // Once the given body is used up, an endless response goes on with filler in the same
        // piece size and rhythm, so the timer is armed again until the client leaves.
        if (piece.isEmpty() && m_streaming)
            piece = QByteArray(m_response.trickleBytes, 'x');
        writeBody(piece);
        if (m_bodyLeft.isEmpty() && !m_streaming) {
            // Must be reset on a kept-alive connection: if a later request is never answered,
            // onGone() would otherwise report the end of a stream for it.
            m_trickling = false;
            finishResponse();
            return;
        }
        arm(&FakeHttpConnection::tricklePiece, std::max(0, m_response.trickleIntervalMs));
    }

    // respond() calls this for the first piece, which also starts the timer that repeats it.
    // Trickled endless bodies are left to tricklePiece().
    void pumpEndless()
    {
        if (!m_streaming || m_trickling || m_gone)
            return;
        if (!m_pump.isActive())
            m_pump.start();
        // A tick is skipped while 65536 bytes or more are still unsent, so a client that reads
        // slowly holds the filler back instead of letting the buffer grow.
        if (m_socket->bytesToWrite() < kFillerPiece && m_socket->state() == QAbstractSocket::ConnectedState)
            writeBody(QByteArray(kFillerPiece, 'x'));
    }

    void writeBody(const QByteArray &piece)
    {
        // An empty chunk would be written as size 0, which ends a chunked body.
        if (piece.isEmpty())
            return;
        // The size is written in hexadecimal: 10 bytes give "a", a filler piece of 65536 gives
        // "10000".
        if (m_chunked)
            m_socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        else
            m_socket->write(piece);
        // Counts body bytes only, without chunk sizes and line ends; streamEnded() reports this
        // figure.
        m_bodySent += piece.size();
    }

    void finishResponse()
    {
        if (m_chunked)
            m_socket->write("0\r\n\r\n");
        // Cleared before disconnecting, because onGone() would otherwise count the same request as
        // finished a second time.
        m_busy = false;
        m_server->requestFinished();
        if (m_closing) {
            m_pending.clear();
            // Unlike abort(), this lets the data already written go out before the connection
            // closes. Requests still queued are dropped unanswered.
            m_socket->disconnectFromHost();
            return;
        }
        startNext();
    }

    // Every end of a connection comes through here, whether the client left, the server closed or
    // a response dropped it. m_gone makes it run once.
    void onGone()
    {
        if (m_gone)
            return;
        m_gone = true;
        m_timer.stop();
        m_pump.stop();
        if (m_busy) {
            m_busy = false;
            // Only bodies cut off midway are reported; a client that leaves during a delay or an
            // unanswered request causes no streamEnded().
            if (m_streaming || m_trickling)
                emit m_server->streamEnded(m_current, m_bodySent);
            m_server->requestFinished();
        }
        m_server->connectionGone(this);
        // Deferred, because this runs inside a signal of the socket, which is a child of this
        // object, and often below other methods that still test m_gone.
        deleteLater();
    }

    FakeHttpServer *m_server;
    QTcpSocket *m_socket;
    int m_id;
    QByteArray m_buffer;
    // Parsed and logged requests that wait for their turn; m_current is no longer among them.
    QList<FakeHttpRequest> m_pending;
    FakeHttpRequest m_current;
    FakeHttpResponse m_response;
    QTimer m_timer;
    QTimer m_pump;
    void (FakeHttpConnection::*m_onTimer)() = nullptr;
    QByteArray m_bodyLeft;
    qint64 m_bodySent = 0;
    // True from startNext() until finishResponse() or onGone(). Each true stands for exactly one
    // request in the server's in-flight count, so change the two together.
    bool m_busy = false;
    // Once set it is never cleared: no more requests are parsed, and the connection closes after
    // the current response.
    bool m_closing = false;
    bool m_gone = false;
    bool m_chunked = false;
    bool m_streaming = false;
    bool m_trickling = false;
};

FakeHttpServer::FakeHttpServer(QObject *parent)
    : QObject(parent)
{
}

// Connections report back to the server when they end, so they are shut down here while its
// members still exist, not later when QObject deletes its children.
FakeHttpServer::~FakeHttpServer()
{
    close();
}

bool FakeHttpServer::listen(quint16 port)
{
    close();
    m_tls = false;
    return startListening(new QTcpServer(this), port);
}

bool FakeHttpServer::listenTls(const QSslCertificate &certificate, const QSslKey &key,
                               const QList<QSslCertificate> &chain, quint16 port)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The leaf has to come first; the chain follows in the order given.
    configuration.setLocalCertificateChain(QList<QSslCertificate>{certificate} + chain);
    configuration.setPrivateKey(key);
    return listenTls(configuration, port);
}

bool FakeHttpServer::listenTls(const TestIdentity &identity, quint16 port)
{
    return listenTls(identity.certificate, identity.key, identity.chain, port);
}

bool FakeHttpServer::listenTls(const QSslConfiguration &configuration, quint16 port)
{
    close();
    m_tls = true;
    QSslConfiguration c = configuration;
    // Overrides whatever the caller's configuration says: clients are not asked for a certificate.
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto *server = new QSslServer(this);
    server->setSslConfiguration(c);
    connect(server, &QSslServer::errorOccurred, this, [this](QSslSocket *, QAbstractSocket::SocketError) {
        ++m_tlsFailures;
        emit tlsHandshakeFailed();
    });
    return startListening(server, port);
}

// Takes over `server`. If the port cannot be bound it is deleted and m_server is null again, so
// isListening() is false and port() is 0.
bool FakeHttpServer::startListening(QTcpServer *server, quint16 port)
{
    m_server = server;
    connect(server, &QTcpServer::pendingConnectionAvailable, this, &FakeHttpServer::acceptPending);
    if (server->listen(QHostAddress::LocalHost, port))
        return true;
    delete m_server;
    m_server = nullptr;
    return false;
}

void FakeHttpServer::close()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    // Works on a copy, because each shutdown() removes its connection from m_connections through
    // connectionGone() while the loop runs.
    const auto connections = m_connections;
    for (FakeHttpConnection *c : connections)
        c->shutdown();
    m_connections.clear();
}

bool FakeHttpServer::isListening() const
{
    return m_server && m_server->isListening();
}

quint16 FakeHttpServer::port() const
{
    return m_server ? m_server->serverPort() : 0;
}

QUrl FakeHttpServer::baseUrl() const
{
    QUrl u;
    u.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    u.setHost(m_urlHost);
    u.setPort(port());
    return u;
}

QUrl FakeHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(baseUrl().toString() + pathAndQuery);
}

void FakeHttpServer::acceptPending()
{
    // Several connections may be waiting by the time this runs, so it empties the queue.
    while (m_server && m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        if (!socket)
            break;
        ++m_connectionCount;
        m_connections.append(new FakeHttpConnection(this, socket, m_nextConnectionId++));
    }
}

void FakeHttpServer::route(const QByteArray &method, const QString &path, const FakeHttpResponse &response)
{
    addRoute(method, path, {}, [response](const FakeHttpRequest &) { return response; });
}

void FakeHttpServer::route(const QByteArray &method, const QString &path, Handler handler)
{
    addRoute(method, path, {}, std::move(handler));
}

void FakeHttpServer::route(const QByteArray &method, const QString &path, const QUrlQuery &query,
                           const FakeHttpResponse &response)
{
    addRoute(method, path, query, [response](const FakeHttpRequest &) { return response; });
}

void FakeHttpServer::route(const QByteArray &method, const QString &path, const QUrlQuery &query, Handler handler)
{
    addRoute(method, path, query, std::move(handler));
}

void FakeHttpServer::addRoute(const QByteArray &method, const QString &path, const QUrlQuery &query, Handler handler)
{
    // The empty method stands for any method from here on. Others are stored in upper case, so
    // route("get", ...) answers GET.
    const QByteArray m = method == "*" ? QByteArray() : method.toUpper();
    for (Route &r : m_routes) {
        if (r.method == m && r.path == path && r.query == query) {
            // Replaces the handler in place, so the route keeps its position, which decides
            // between routes of equal rank.
            r.handler = std::move(handler);
            return;
        }
    }
    m_routes.append({m, path, query, std::move(handler)});
}

void FakeHttpServer::clearRoutes()
{
    m_routes.clear();
}

void FakeHttpServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

FakeHttpResponse FakeHttpServer::answer(const FakeHttpRequest &request) const
{
    const auto pick = [&](const QByteArray &method) -> const Route * {
        const Route *best = nullptr;
        int bestRank = -1;
        for (const Route &r : m_routes) {
            if (!r.method.isEmpty() && r.method != method)
                continue;
            if (!pathMatches(r.path, request.path) || !queryMatches(r.query, request.query))
                continue;
            const bool prefix = r.path.endsWith(QLatin1Char('*'));
            const int rank = (r.query.isEmpty() ? 0 : 1 << 20) + (prefix ? int(r.path.size()) : 1 << 19);
            // Strictly greater, so the route added first wins a tie. The method has no weight: a
            // "*" route for "/a" added before a GET route for "/a" answers the GET requests too.
            if (rank > bestRank) {
                best = &r;
                bestRank = rank;
            }
        }
        return best;
    };
    const Route *route = pick(request.method);
    // Tried only when nothing matched HEAD itself. A route for any method counts as a match, so it
    // answers HEAD even if a GET route fits the path better.
    if (!route && request.method == "HEAD")
        route = pick("GET");
    if (route)
        return route->handler(request);
    if (m_fallback)
        return m_fallback(request);
    return FakeHttpResponse::status(404, "not found");
}

void FakeHttpServer::logRequest(const FakeHttpRequest &request)
{
    m_log.append(request);
    emit requestReceived(request);
}

void FakeHttpServer::requestStarted()
{
    ++m_inFlight;
    m_peakInFlight = std::max(m_peakInFlight, m_inFlight);
}

void FakeHttpServer::requestFinished()
{
    --m_inFlight;
}

void FakeHttpServer::connectionGone(FakeHttpConnection *connection)
{
    m_connections.removeOne(connection);
}

int FakeHttpServer::requestCount(const QString &path) const
{
    // Counts from the log, so requests still waiting, unanswered or met with 404 are included.
    return int(std::count_if(m_log.begin(), m_log.end(), [&](const auto &r) { return pathMatches(path, r.path); }));
}

int FakeHttpServer::requestCount(const QByteArray &method, const QString &path) const
{
    // The logged method is the one received: a HEAD request that a GET route answered counts as
    // HEAD.
    return int(std::count_if(m_log.begin(), m_log.end(), [&](const auto &r) {
        return r.method == method.toUpper() && pathMatches(path, r.path);
    }));
}

int FakeHttpServer::requestCount(const QByteArray &method, const QString &path, const QUrlQuery &query) const
{
    return int(std::count_if(m_log.begin(), m_log.end(), [&](const auto &r) {
        return r.method == method.toUpper() && pathMatches(path, r.path) && queryMatches(query, r.query);
    }));
}

void FakeHttpServer::resetCounters()
{
    m_log.clear();
    // Requests still being answered will each lower m_inFlight when they finish, so it is not
    // reset and the peak restarts from it: with 2 running, the new peak is 2. Connection ids also
    // go on, so an id is never used twice.
    m_peakInFlight = m_inFlight;
    m_connectionCount = 0;
    m_tlsFailures = 0;
}
