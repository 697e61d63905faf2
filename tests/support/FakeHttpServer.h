#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>

class QTcpServer;
class FakeHttpConnection;
struct TestIdentity;

using FakeHttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as the fake server received it.
struct FakeHttpRequest
{
    QByteArray method;      // "GET", "HEAD", ...
    QByteArray target;      // the raw request target, e.g. "/dns-query?name=a.example&type=A"
    QString path;           // the target's path, percent-decoded
    QByteArray rawQuery;    // the target's query exactly as sent (still encoded), without '?'
    QUrlQuery query;        // the same query, parsed
    QByteArray httpVersion; // "HTTP/1.1"
    FakeHttpHeaders headers; // in the order received, names as the client spelled them
    QByteArray body;
    int connectionId = 0;   // 1 for the first accepted connection, 2 for the next...

    // First value of a header, the name compared case-insensitively; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

// What the fake server answers. Build one with a factory and refine it with the with...()
// calls, e.g. FakeHttpResponse::json(body).withDelay(200).withHeader("Retry-After", "5").
//
// Headers you add win over the ones the server would add itself: give your own
// "Content-Length" to declare a length that the body does not have.
struct FakeHttpResponse
{
    enum class Framing {
        ContentLength,  // "Content-Length: n" (endless bodies fall back to CloseDelimited)
        Chunked,        // "Transfer-Encoding: chunked"
        CloseDelimited, // no length at all: the body ends when the server closes the connection
    };

    int statusCode = 200;
    QByteArray reason;         // empty: the usual phrase for the code
    FakeHttpHeaders headers;
    QByteArray body;           // for HEAD requests the headers are sent as for GET, without the body
    Framing framing = Framing::ContentLength;
    int delayMs = 0;           // wait this long before answering (the server's latency comes on top)
    bool neverAnswers = false; // keep the request open and say nothing until the client gives up
    bool dropsConnection = false; // close the connection without any answer (after the delay)
    bool endless = false;      // after `body`, stream filler bytes until the client goes away
    bool closesConnection = false; // send "Connection: close" and close once answered
    int trickleBytes = 0;      // > 0: send the body in pieces of this size...
    int trickleIntervalMs = 0; // ...with this pause before each piece

    static FakeHttpResponse ok(const QByteArray &body = {}, const QByteArray &contentType = "text/plain");
    static FakeHttpResponse json(const QByteArray &body, int statusCode = 200);
    static FakeHttpResponse status(int statusCode, const QByteArray &body = {});
    static FakeHttpResponse redirect(const QUrl &location, int statusCode = 302);
    static FakeHttpResponse neverAnswer();
    static FakeHttpResponse dropConnection();
    // Streams `prefix`, then filler bytes, until the client disconnects (streamEnded() tells).
    // The filler is paced (at most 64 KiB per millisecond, and only once the socket has sent
    // the last piece), so memory stays flat and the client gets to run. Note: Qt may keep an
    // aborted reply's connection draining for a while; destroying the QNetworkAccessManager
    // closes it for sure.
    static FakeHttpResponse endlessBody(const QByteArray &contentType = "application/octet-stream",
                                       const QByteArray &prefix = {});

    FakeHttpResponse &withHeader(const QByteArray &name, const QByteArray &value); // replaces a header of that name
    FakeHttpResponse &withDelay(int ms);
    FakeHttpResponse &withFraming(Framing framing);
    FakeHttpResponse &withTrickle(int bytesPerPiece, int intervalMs);
    FakeHttpResponse &withClose();
};

Q_DECLARE_METATYPE(FakeHttpRequest)
Q_DECLARE_METATYPE(FakeHttpResponse)

// A scripted HTTP/1.1 server on 127.0.0.1 (ephemeral port), optionally over TLS.
//
// - Routes match the method and the decoded path exactly; a path ending in '*' matches every
//   path with that prefix; the method "" or "*" matches any method. A GET route also answers
//   HEAD (without a body) unless a HEAD route matches. A query condition holds when each of
//   its items is in the request's query with that value. When several routes match, one with
//   a query condition wins over one without, then an exact path over a prefix, then the longer
//   prefix. Adding a route with the same method, path and query replaces it. Unmatched
//   requests go to the fallback handler, or get 404 "not found". Handlers run on the test's
//   thread when the request's turn comes, so they may count, vary or inspect freely.
// - Keep-alive aware: a connection carries any number of requests; pipelined requests are
//   answered in order, one after the other.
// - Counters: every received request is logged; inFlight() counts requests being answered at
//   this moment (from the start of their delay until the response is handed to the socket, or
//   until the client leaves an endless or never-answered one), peakInFlight() its highest value.
//
// TLS: call listenTls() instead of listen(). QNetworkAccessManager caches connections and
// their trust decision per host and port, so use a new manager for each trust set-up (or
// clearConnectionCache()).
class FakeHttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeHttpResponse(const FakeHttpRequest &)>;

    explicit FakeHttpServer(QObject *parent = nullptr);
    ~FakeHttpServer() override;

    // Starts listening on 127.0.0.1, on `port` (0: a free port the system picks).
    bool listen(quint16 port = 0);
    // Same over TLS; `chain` follows the leaf in the handshake (usually the issuing CA).
    bool listenTls(const QSslCertificate &certificate, const QSslKey &key,
                   const QList<QSslCertificate> &chain = {}, quint16 port = 0);
    bool listenTls(const QSslConfiguration &configuration, quint16 port = 0);
    // Presents the identity's certificate followed by its chain (see TestCertificates.h).
    bool listenTls(const TestIdentity &identity, quint16 port = 0);
    void close(); // stops listening and drops every connection
    bool isListening() const;
    bool isTls() const { return m_tls; }

    quint16 port() const;
    // Host used by url(); "127.0.0.1" unless changed (e.g. "localhost" for name-based tests).
    void setUrlHost(const QString &host) { m_urlHost = host; }
    QUrl baseUrl() const; // "http://127.0.0.1:PORT" (https for TLS)
    // `pathAndQuery` starts with '/', e.g. url("/rdap/dns.json") or url("/dns-query?name=x&type=A").
    QUrl url(const QString &pathAndQuery = QStringLiteral("/")) const;

    void route(const QByteArray &method, const QString &path, const FakeHttpResponse &response);
    void route(const QByteArray &method, const QString &path, Handler handler);
    void route(const QByteArray &method, const QString &path, const QUrlQuery &query,
               const FakeHttpResponse &response);
    void route(const QByteArray &method, const QString &path, const QUrlQuery &query, Handler handler);
    void clearRoutes();
    // Answers every request no route matched (default: 404).
    void setFallback(Handler handler);
    // Added to the delay of every response, including the fallback.
    void setLatency(int ms) { m_latencyMs = ms; }
    int latency() const { return m_latencyMs; }

    QList<FakeHttpRequest> requests() const { return m_log; }
    FakeHttpRequest lastRequest() const { return m_log.isEmpty() ? FakeHttpRequest() : m_log.last(); }
    int requestCount() const { return int(m_log.size()); }
    // Requests received with that decoded path (a trailing '*' matches a prefix), by any method or one.
    int requestCount(const QString &path) const;
    int requestCount(const QByteArray &method, const QString &path) const;
    // Requests a route with this method, path and query condition would match.
    int requestCount(const QByteArray &method, const QString &path, const QUrlQuery &query) const;
    int inFlight() const { return m_inFlight; }
    int peakInFlight() const { return m_peakInFlight; }
    int connectionCount() const { return m_connectionCount; } // connections accepted so far
    int openConnections() const { return int(m_connections.size()); }
    int tlsHandshakeFailures() const { return m_tlsFailures; }
    // Forgets the log and resets every counter (open connections stay).
    void resetCounters();

signals:
    void requestReceived(const FakeHttpRequest &request);
    // An endless or trickled body ended because the client went away; `bodyBytes` were handed to the socket.
    void streamEnded(const FakeHttpRequest &request, qint64 bodyBytes);
    void tlsHandshakeFailed();

private:
    friend class FakeHttpConnection;
    struct Route
    {
        QByteArray method;
        QString path;
        QUrlQuery query;
        Handler handler;
    };

    bool startListening(QTcpServer *server, quint16 port);
    void acceptPending();
    void addRoute(const QByteArray &method, const QString &path, const QUrlQuery &query, Handler handler);
    FakeHttpResponse answer(const FakeHttpRequest &request) const;
    void logRequest(const FakeHttpRequest &request);
    void requestStarted();
    void requestFinished();
    void connectionGone(FakeHttpConnection *connection);

    QTcpServer *m_server = nullptr;
    bool m_tls = false;
    QString m_urlHost = QStringLiteral("127.0.0.1");
    QList<Route> m_routes;
    Handler m_fallback;
    int m_latencyMs = 0;
    QList<FakeHttpRequest> m_log;
    QList<FakeHttpConnection *> m_connections;
    int m_nextConnectionId = 1;
    int m_connectionCount = 0;
    int m_inFlight = 0;
    int m_peakInFlight = 0;
    int m_tlsFailures = 0;
};
