/*
 * Performs web requests under limits on time, size and redirects, in two ways: send() goes through
 * a QNetworkAccessManager, while head() speaks HTTP/1.1 over its own socket and stops once the
 * response head is read. Both wrap a single exchange in a HopFunction and leave the chain to
 * followRedirects(), which vets each redirect target, adds up the bytes and passes on the time
 * that is left. Within a hop, signal handlers record what happened in a shared state object and
 * the coroutine sleeps until the exchange ends. Only then is that state turned into a Response,
 * and the order of those checks decides which cause is reported.
 */
#include "ProbeNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>

namespace ProbeNetwork {

namespace {

// Qt keeps at most this much of a body it has read from the socket but we have not taken yet,
// so a fast sender cannot fill memory between two of our reads.
constexpr qint64 readBufferBytes = 64 * 1024;

// Resumes the waiting coroutine once the reply has finished or has been destroyed (its manager
// went away). The resumption is queued, so the coroutine never runs inside one of the reply's
// own signal emissions and may delete the reply or its manager freely.
class ReplyEnded
{
public:
    explicit ReplyEnded(QNetworkReply *reply) : m_reply(reply) {}

    // A reply that is already gone counts as ended, so the coroutine must test its own pointer
    // after waking.
    bool await_ready() const noexcept { return !m_reply || m_reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        // The handler has to cut both connections, which exist only after it has been created,
        // hence the shared pair. Cutting both at the first signal matters: a finished reply that
        // is destroyed later would otherwise resume the same coroutine twice.
        auto connections = std::make_shared<std::pair<QMetaObject::Connection, QMetaObject::Connection>>();
        auto resume = [handle, connections]() {
            QObject::disconnect(connections->first);
            QObject::disconnect(connections->second);
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handle]() { handle.resume(); },
                                      Qt::QueuedConnection);
        };
        connections->first = QObject::connect(m_reply, &QNetworkReply::finished, resume);
        connections->second = QObject::connect(m_reply, &QObject::destroyed, resume);
    }

    void await_resume() const noexcept {}

private:
    QPointer<QNetworkReply> m_reply;
};

// What the reply's signal handlers learn while one request of the chain runs.
struct Progress
{
    QByteArray body;
    qint64 bytesRead = 0;
    bool tooLarge = false;
    bool timedOut = false;
};

// Bytes are counted even when they are not kept. Without a cap the body is drained and thrown
// away, so only its size is reported.
void takeBody(QNetworkReply *reply, Progress &progress, const std::optional<qint64> &maxBodyBytes)
{
    const QByteArray chunk = reply->readAll();
    progress.bytesRead += chunk.size();
    if (!maxBodyBytes || progress.tooLarge || chunk.isEmpty())
        return;
    // Tested before appending, so the kept body never exceeds the cap. With a cap of 1000 and 900
    // bytes held, a chunk of 100 is kept and one of 101 ends the request.
    if (progress.body.size() + chunk.size() > *maxBodyBytes) {
        // Set before abort(), which can emit signals into the handlers; they must already see the
        // reason.
        progress.tooLarge = true;
        progress.body = QByteArray();
        reply->abort();
        return;
    }
    progress.body += chunk;
}

// Other 3xx codes, such as 304, are final answers and go back to the caller.
bool isFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Failures of the transport (connection, TLS, time-out, proxy) end the request even when some
// response head had arrived; the HTTP-status kinds of error still mean that the server answered.
bool isTransportError(QNetworkReply::NetworkError error)
{
    // Relies on the numeric order of Qt's error codes, where connection and proxy errors come
    // before the content errors. A 404 is reported as a content error and so still counts as an
    // answer.
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

bool isWebAddress(const QUrl &url)
{
    return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}

// The outcome of one request of a redirect chain.
struct Hop
{
    Response response;
    QUrl redirectTo; // set when the answer was a redirect to follow
};

// Runs one request to its end without following a redirect; a target worth following is only
// reported in the Hop. The reply may vanish during the wait if its manager is destroyed, so it is
// held through a QPointer, and the handlers use the reply as context so that they vanish with it.
QCoro::Task<Hop> sendOne(QNetworkAccessManager *manager, QNetworkRequest request, QByteArray verb,
                         std::optional<qint64> maxBody, std::chrono::milliseconds idleTimeout,
                         std::chrono::milliseconds timeLeft,
                         std::function<void(QNetworkReply *)> onStarted)
{
    Hop hop;
    Response &response = hop.response;
    // This time-out catches a silent peer and starts afresh with each transfer; the deadline timer
    // below bounds the whole hop, even when data keeps trickling in.
    request.setTransferTimeout(int(idleTimeout.count()));
    // Qt must not follow redirects itself, or their targets would bypass the count and the checks
    // in followRedirects().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // Any verb other than HEAD is sent as GET.
    QPointer<QNetworkReply> reply = verb == "HEAD" ? manager->head(request) : manager->get(request);
    QNetworkReply *raw = reply;
    raw->setReadBufferSize(readBufferBytes);
    if (onStarted)
        onStarted(raw);

    auto progress = std::make_shared<Progress>();
    // An announced length above the cap ends the request before the body is transferred. A missing
    // or unreadable length proves nothing, so takeBody() still measures what arrives.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, progress, maxBody]() {
        if (!maxBody)
            return;
        bool known = false;
        const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > *maxBody) {
            progress->tooLarge = true;
            raw->abort();
        }
    });
    QObject::connect(raw, &QIODevice::readyRead, raw, [raw, progress, maxBody]() {
        takeBody(raw, *progress, maxBody);
    });

    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, raw, [raw, progress]() {
        progress->timedOut = true;
        raw->abort();
    });
    deadline.start(timeLeft);

    ReplyEnded ended(raw);
    co_await ended;
    deadline.stop();

    // The reply was destroyed during the wait, so neither its status nor its error can be read any
    // more.
    if (!reply) {
        response.error = QStringLiteral("The request was cancelled.");
        response.networkError = QNetworkReply::OperationCanceledError;
        co_return hop;
    }
    // Bytes that arrived with the end of the reply may not have been taken yet, and they can still
    // push the body over the cap.
    if (reply->bytesAvailable() > 0)
        takeBody(reply, *progress, maxBody);

    response.bytesRead = progress->bytesRead;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    response.networkError = error;
    // Must come before the time-out test: aborting an oversized body also leaves
    // OperationCanceledError on the reply, which would then be reported as a time-out.
    if (progress->tooLarge) {
        response.tooLarge = true;
        response.error = QStringLiteral("The response is larger than %1 bytes.").arg(maxBody.value_or(0));
    } else if (progress->timedOut || error == QNetworkReply::OperationCanceledError
               || error == QNetworkReply::TimeoutError) {
        // Qt reports its own idle time-out as a cancelled operation; we cancel for no other reason.
        response.timedOut = true;
        response.error = timeoutText();
    } else if (status.isValid() && !isTransportError(error)) {
        // An HTTP error status is a received response here, with its code and body, not a failure.
        response.received = true;
        response.statusCode = status.toInt();
        response.finalUrl = reply->url();
        response.body = std::move(progress->body);
        const QByteArray location = reply->rawHeader("Location");
        // A redirect status without a Location is a final answer. A relative Location is resolved
        // against the current address, so "/new" stays on the same host.
        if (isFollowedRedirect(response.statusCode) && !location.isEmpty())
            hop.redirectTo = reply->url().resolved(QUrl::fromEncoded(location, QUrl::TolerantMode));
    } else {
        response.error = reply->errorString();
    }
    // Handlers, including those attached through onStarted, are cut off first, because the reply
    // lives on until the event loop deletes it.
    reply->disconnect();
    reply->deleteLater();
    co_return hop;
}

} // namespace

// The parts are joined as text and then parsed, so an IPv6 literal must already be in brackets.
QUrl defaultSiteAddress(const QString &scheme, const QString &host)
{
    return QUrl(scheme + QStringLiteral("://") + host);
}

QString tooManyRedirectsText()
{
    return QStringLiteral("Too many redirects.");
}

QString timeoutText()
{
    return QStringLiteral("The request timed out.");
}

namespace {

// Callers hand it over as a named object: GCC 12 destroys a lambda twice when it is converted to
// a std::function argument of a coroutine inside a co_await expression.
using HopFunction = std::function<QCoro::Task<Hop>(QUrl address, std::chrono::milliseconds timeLeft)>;

// Runs one request per address of the redirect chain until a final answer, a refusal or the
// end of the whole time.
QCoro::Task<Response> followRedirects(QUrl address, Limits limits, HopFunction hopTo)
{
    using namespace std::chrono;
    // The check applies to redirect targets only; the first address is not put through it.
    const auto allowed = limits.allowRedirect ? limits.allowRedirect : isWebAddress;
    // A steady clock keeps the limit right when the system time is changed during the chain.
    const auto started = steady_clock::now();
    qint64 bytesRead = 0;

    const auto elapsed = [started] { return duration_cast<milliseconds>(steady_clock::now() - started); };

    for (int redirects = 0;; ++redirects) {
        // The hops share one allowance: with 10 seconds in all and 4 spent on the first hop, the
        // second gets at most 6.
        const auto timeLeft = limits.wholeTimeout - elapsed();
        if (timeLeft <= milliseconds(0)) {
            Response response;
            response.timedOut = true;
            response.error = timeoutText();
            response.networkError = QNetworkReply::OperationCanceledError;
            response.bytesRead = bytesRead;
            response.redirects = redirects;
            response.elapsed = elapsed();
            co_return response;
        }

        Hop hop = co_await hopTo(address, timeLeft);
        bytesRead += hop.response.bytesRead;
        hop.response.bytesRead = bytesRead;
        hop.response.redirects = redirects;
        hop.response.elapsed = elapsed();
        // Failed hops end here too, since they leave redirectTo empty; their error is returned as
        // it is.
        if (hop.redirectTo.isEmpty())
            co_return hop.response;

        Response failed;
        failed.bytesRead = bytesRead;
        failed.redirects = redirects;
        failed.elapsed = elapsed();
        // The count holds the redirects already followed. With a maximum of 5, a sixth request may
        // go out, but another redirect in its answer fails; with 0 the first redirect fails.
        if (redirects >= limits.maxRedirects) {
            failed.error = tooManyRedirectsText();
            failed.networkError = QNetworkReply::TooManyRedirectsError;
            co_return failed;
        }
        // Checked before anything is sent to the new address.
        if (!hop.redirectTo.isValid() || !allowed(hop.redirectTo)) {
            failed.error = QStringLiteral("A redirect to %1 was refused.").arg(hop.redirectTo.toDisplayString());
            failed.networkError = QNetworkReply::InsecureRedirectError;
            co_return failed;
        }
        // The caller may take over an allowed target. The result then carries the address instead
        // of an answer, and the redirect being handed over is counted although it was not
        // requested here.
        if (limits.handOver && limits.handOver(hop.redirectTo)) {
            Response handed;
            handed.bytesRead = bytesRead;
            handed.redirects = redirects + 1;
            handed.handedOver = hop.redirectTo;
            handed.elapsed = elapsed();
            co_return handed;
        }
        address = hop.redirectTo;
    }
}

// Set once, by the first of several parties that may end a request; resumes the waiting
// coroutine from the event loop. Awaited through wait(): the coroutine machinery may copy what
// it awaits, and a copy must not take the waiting coroutine away from the original.
class Completion
{
public:
    Completion() = default;
    // The Awaiter keeps a plain pointer to this object, so it has to stay in one place while a
    // coroutine waits.
    Completion(const Completion &) = delete;
    Completion &operator=(const Completion &) = delete;

    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        // With no coroutine waiting yet there is nothing to queue: await_ready() will see m_done
        // and the coroutine will not suspend at all.
        if (*m_waiter) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [waiter = m_waiter]() { resume(*waiter); },
                                      Qt::QueuedConnection);
        }
    }
    // Finishes, if nothing did before, and resumes the waiting coroutine now, also when its
    // resumption is already queued (the queued one then finds nothing to resume).
    void finishNow()
    {
        m_done = true;
        resume(*m_waiter);
    }
    bool isDone() const { return m_done; }

    struct Awaiter
    {
        Completion *completion;
        bool await_ready() const noexcept { return completion->m_done; }
        void await_suspend(std::coroutine_handle<> waiter) { *completion->m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    // Empties the slot before resuming, so each waiting coroutine is resumed at most once,
    // whichever of the queued and the immediate path comes first.
    static void resume(std::coroutine_handle<> &waiter)
    {
        if (const std::coroutine_handle<> taken = std::exchange(waiter, {}))
            taken.resume();
    }

    bool m_done = false;
    // Shared with a queued resumption, which may come after the exchange has ended.
    const std::shared_ptr<std::coroutine_handle<>> m_waiter = std::make_shared<std::coroutine_handle<>>();
};

// Longest response head we read; real ones are a few KiB.
constexpr qsizetype maxHeadBytes = 256 * 1024;

// NeedMore leaves the partial head in the buffer, to be parsed again from its start when more
// bytes arrive.
enum class HeadParse { NeedMore, Complete, NotHttp, TooLong };

// Reads the final response head from the start of `buffer`, skipping interim (1xx) heads.
HeadParse parseHead(QByteArray &buffer, int &status, QByteArray &location)
{
    for (;;) {
        QList<QByteArray> lines;
        qsizetype position = 0;
        bool complete = false;
        for (;;) {
            const qsizetype newline = buffer.indexOf('\n', position);
            if (newline < 0)
                break;
            QByteArray line = buffer.mid(position, newline - position);
            // Lines ending in a bare line feed are accepted as well as those with a carriage
            // return.
            if (line.endsWith('\r'))
                line.chop(1);
            position = newline + 1;
            if (line.isEmpty()) {
                // Blank lines ahead of the status line are skipped; after it, a blank line ends
                // the head.
                if (lines.isEmpty())
                    continue;
                complete = true;
                break;
            }
            lines.append(line);
        }
        // The cap applies only while the head is incomplete, so a peer that never ends its head
        // cannot make the buffer grow without bound.
        if (!complete)
            return buffer.size() > maxHeadBytes ? HeadParse::TooLong : HeadParse::NeedMore;

        const QList<QByteArray> statusLine = lines.first().split(' ');
        bool numeric = false;
        const int code = statusLine.value(1).toInt(&numeric);
        // The code must be exactly three digits and at least 100: "HTTP/1.1 200 OK" passes, while
        // "HTTP/1.1 20 OK" and a line with no code do not. value(1) gives an empty array when the
        // line has no second part.
        if (!statusLine.first().startsWith("HTTP/1.") || statusLine.value(1).size() != 3 || !numeric || code < 100)
            return HeadParse::NotHttp;
        // An interim head is removed and parsing starts again, so a 100 followed by a 200 yields
        // 200. A 101 is final, since no further HTTP head follows a switch of protocol.
        if (code < 200 && code != 101) {
            buffer.remove(0, position);
            continue;
        }
        status = code;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // The name is compared without regard to case, and the first Location line wins.
            if (colon > 0 && lines[i].left(colon).trimmed().compare("location", Qt::CaseInsensitive) == 0) {
                location = lines[i].mid(colon + 1).trimmed();
                break;
            }
        }
        return HeadParse::Complete;
    }
}

// Builds the request text from the encoded parts of the address, leaving out its fragment. An
// address with no path asks for "/".
QByteArray headRequest(const QUrl &address, const QByteArray &userAgent)
{
    QByteArray target = address.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (address.hasQuery())
        target += '?' + address.query(QUrl::FullyEncoded).toUtf8();
    QByteArray host = address.host(QUrl::FullyEncoded).toUtf8();
    // QUrl gives an IPv6 host without brackets, but the Host header needs them to tell the address
    // from a port.
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = address.scheme() == QLatin1String("https") ? 443 : 80;
    // The port is named only when it differs from the scheme's default: 8443 is added for https,
    // 443 is not.
    if (address.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(address.port());
    return "HEAD " + target + " HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: " + userAgent
         + "\r\nAccept: */*\r\nConnection: close\r\n\r\n";
}

// Translates socket errors into reply errors, so that callers of head() and send() can test the
// same codes. Kinds without a counterpart become UnknownNetworkError.
QNetworkReply::NetworkError replyError(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError: return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError: return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError: return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError: return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError: return QNetworkReply::SslHandshakeFailedError;
    default: return QNetworkReply::UnknownNetworkError;
    }
}

struct DeleteLater
{
    // Deletion waits for the event loop, so a socket whose signal is still being handled outlives
    // that handler.
    void operator()(QObject *object) const { object->deleteLater(); }
};

// What the socket's signal handlers learn during one HEAD exchange.
struct Exchange
{
    QByteArray buffer;
    int status = 0;
    QByteArray location;
    QString error;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    // At most one of these three flags is set, because the handlers leave a completed exchange as
    // it is. With none set, error and networkError describe the failure.
    bool answered = false;
    bool timedOut = false;
    bool cancelled = false;
    Completion completion;
};

void setCancelled(Response &response)
{
    response.error = QStringLiteral("The request was cancelled.");
    response.networkError = QNetworkReply::OperationCanceledError;
}

// Runs one HEAD exchange on a fresh socket. The handlers race to complete the exchange, the first
// outcome stands, and the code after the wait turns it into a Hop.
QCoro::Task<Hop> headOnce(QUrl address, HeadOptions options, std::chrono::milliseconds timeLeft,
                          TlsObserver observer, CancelTokenPtr cancel)
{
    Hop hop;
    Response &response = hop.response;
    const bool secure = address.scheme() == QLatin1String("https");
    // The first address has not passed the redirect check, so its scheme is tested here.
    if (!secure && address.scheme() != QLatin1String("http")) {
        response.error = QStringLiteral("Not a web address: %1").arg(address.toDisplayString());
        response.networkError = QNetworkReply::ProtocolUnknownError;
        co_return hop;
    }
    // A token that fired earlier will not signal again, so it has to be asked before connecting.
    if (cancel && cancel->isCancelled()) {
        setCancelled(response);
        co_return hop;
    }

    std::unique_ptr<QSslSocket, DeleteLater> socket(new QSslSocket);
    QSslSocket *raw = socket.get();
    auto exchange = std::make_shared<Exchange>();
    const QByteArray request = headRequest(address, options.userAgent);

    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(options.limits.idleTimeout);
    QTimer whole;
    whole.setSingleShot(true);
    auto timeUp = [raw, exchange]() {
        if (exchange->completion.isDone())
            return;
        // Recorded before abort(), which can emit disconnected and so run fail(). The error text
        // set there does no harm, as the time-out is tested first at the end.
        exchange->timedOut = true;
        raw->abort();
        exchange->completion.finish();
    };
    QObject::connect(&idle, &QTimer::timeout, raw, timeUp);
    QObject::connect(&whole, &QTimer::timeout, raw, timeUp);
    QTimer *idleTimer = &idle;

    auto fail = [exchange](const QString &text, QNetworkReply::NetworkError kind) {
        if (exchange->completion.isDone())
            return;
        exchange->error = text;
        exchange->networkError = kind;
        exchange->completion.finish();
    };

    if (secure) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // A given list replaces the default authorities rather than adding to them.
        if (!options.caCertificates.isEmpty())
            tls.setCaCertificates(options.caCertificates);
        raw->setSslConfiguration(tls);
        // The errors are reported but not ignored, so the handshake still fails and errorOccurred
        // ends the exchange.
        QObject::connect(raw, &QSslSocket::sslErrors, raw, [raw, observer](const QList<QSslError> &errors) {
            if (observer)
                observer(raw->peerCertificateChain(), errors);
        });
        // The request is written only once the channel is encrypted. An empty error list tells the
        // observer that the handshake succeeded.
        QObject::connect(raw, &QSslSocket::encrypted, raw, [raw, observer, request, idleTimer]() {
            if (observer)
                observer(raw->peerCertificateChain(), {});
            idleTimer->start();
            raw->write(request);
        });
    } else {
        QObject::connect(raw, &QAbstractSocket::connected, raw, [raw, request, idleTimer]() {
            idleTimer->start();
            raw->write(request);
        });
    }
    QObject::connect(raw, &QIODevice::readyRead, raw, [raw, exchange, idleTimer, fail]() {
        if (exchange->completion.isDone())
            return;
        // Each arrival restarts the idle timer; the whole timer keeps running.
        idleTimer->start();
        exchange->buffer += raw->readAll();
        switch (parseHead(exchange->buffer, exchange->status, exchange->location)) {
        case HeadParse::NeedMore:
            return;
        case HeadParse::Complete:
            exchange->answered = true;
            exchange->completion.finish();
            return;
        case HeadParse::NotHttp:
            fail(QStringLiteral("The server did not answer in HTTP."), QNetworkReply::ProtocolFailure);
            return;
        case HeadParse::TooLong:
            fail(QStringLiteral("The server's answer is too long."), QNetworkReply::ProtocolFailure);
            return;
        }
    });
    QObject::connect(raw, &QAbstractSocket::errorOccurred, raw, [raw, fail](QAbstractSocket::SocketError error) {
        fail(raw->errorString(), replyError(error));
    });
    // Covers a peer that closes before its head is complete. After an answer, or after an error
    // already recorded, fail() changes nothing.
    QObject::connect(raw, &QAbstractSocket::disconnected, raw, [fail]() {
        fail(QStringLiteral("The remote host closed the connection"), QNetworkReply::RemoteHostClosedError);
    });
    // An outcome already known stands; either way this frame runs on from here, at once.
    if (cancel) {
        QObject::connect(cancel.get(), &CancelToken::cancelled, raw, [exchange]() {
            if (!exchange->completion.isDone())
                exchange->cancelled = true;
            exchange->completion.finishNow();
        });
    }

    // Both timers start before connecting, so name lookup, connection and handshake count against
    // the limits.
    idle.start();
    whole.start(timeLeft);
    const QString host = address.host(QUrl::FullyEncoded);
    const quint16 port = quint16(address.port(secure ? 443 : 80));
    if (secure)
        raw->connectToHostEncrypted(host, port);
    else
        raw->connectToHost(host, port);

    co_await exchange->completion.wait();
    idle.stop();
    whole.stop();
    // Handlers are disconnected first, so that abort() cannot run them again while this frame is
    // ending.
    raw->disconnect();
    raw->abort();

    // An answer comes first, and the time-out is tested before the recorded error, which abort()
    // may have filled in.
    if (exchange->answered) {
        response.received = true;
        response.statusCode = exchange->status;
        response.finalUrl = address;
        if (isFollowedRedirect(exchange->status) && !exchange->location.isEmpty())
            hop.redirectTo = address.resolved(QUrl::fromEncoded(exchange->location, QUrl::TolerantMode));
    } else if (exchange->cancelled) {
        setCancelled(response);
    } else if (exchange->timedOut) {
        response.timedOut = true;
        response.error = timeoutText();
        response.networkError = QNetworkReply::OperationCanceledError;
    } else {
        response.error = exchange->error;
        response.networkError = exchange->networkError;
    }
    co_return hop;
}

} // namespace

QCoro::Task<Response> send(QNetworkAccessManager *manager, QNetworkRequest request, QByteArray verb,
                           Limits limits, std::function<void(QNetworkReply *)> onStarted)
{
    const QUrl address = request.url();
    // Every hop reuses the caller's request with only its address replaced, so headers and
    // attributes carry over along the chain. onStarted runs once for each request, not once for
    // the chain.
    const HopFunction hopTo = [manager, request, verb, limits, onStarted](QUrl hopAddress,
                                                                         std::chrono::milliseconds timeLeft) mutable {
        request.setUrl(hopAddress);
        return sendOne(manager, request, verb, limits.maxBodyBytes, limits.idleTimeout, timeLeft, onStarted);
    };
    co_return co_await followRedirects(address, limits, hopTo);
}

// The observer can be called for each https address in the chain, and the token is checked again
// at the start of each hop. The body cap in the limits plays no part, since reading stops at the
// end of the head.
QCoro::Task<Response> head(QUrl address, HeadOptions options, TlsObserver observer, CancelTokenPtr cancel)
{
    const HopFunction hopTo = [options, observer, cancel](QUrl hopAddress, std::chrono::milliseconds timeLeft) {
        return headOnce(hopAddress, options, timeLeft, observer, cancel);
    };
    co_return co_await followRedirects(address, options.limits, hopTo);
}

} // namespace ProbeNetwork
