#include "ProbeNetwork.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <coroutine>
#include <memory>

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

    bool await_ready() const noexcept { return !m_reply || m_reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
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

// What the reply's signal handlers learn while the request runs.
struct Progress
{
    QByteArray body;
    qint64 bytesRead = 0;
    bool tooLarge = false;
    bool timedOut = false;
};

void takeBody(QNetworkReply *reply, Progress &progress, const std::optional<qint64> &maxBodyBytes)
{
    const QByteArray chunk = reply->readAll();
    progress.bytesRead += chunk.size();
    if (!maxBodyBytes || progress.tooLarge || chunk.isEmpty())
        return;
    if (progress.body.size() + chunk.size() > *maxBodyBytes) {
        progress.tooLarge = true;
        progress.body = QByteArray();
        reply->abort();
        return;
    }
    progress.body += chunk;
}

bool isRedirectStatus(int status)
{
    return status >= 300 && status < 400;
}

// Failures of the transport (connection, TLS, time-out, redirect loop, proxy) end the request
// even when some response head had arrived; the HTTP-status kinds of error still mean that the
// server answered.
bool isTransportError(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

} // namespace

QUrl defaultSiteAddress(const QString &scheme, const QString &host)
{
    return QUrl(scheme + QStringLiteral("://") + host);
}

QString timeoutText()
{
    return QStringLiteral("The request timed out.");
}

QCoro::Task<Response> send(QNetworkAccessManager *manager, QNetworkRequest request, QByteArray verb,
                           Limits limits, std::function<void(QNetworkReply *)> onStarted)
{
    Response response;
    request.setTransferTimeout(int(limits.idleTimeout.count()));

    QPointer<QNetworkReply> reply = verb == "HEAD" ? manager->head(request)
                                 : verb == "GET"  ? manager->get(request)
                                                  : manager->sendCustomRequest(request, verb);
    reply->setReadBufferSize(readBufferBytes);
    if (onStarted)
        onStarted(reply);

    auto progress = std::make_shared<Progress>();
    const std::optional<qint64> maxBody = limits.maxBodyBytes;
    QNetworkReply *raw = reply;

    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, progress, maxBody]() {
        if (!maxBody)
            return;
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (isRedirectStatus(status))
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
    deadline.start(limits.wholeTimeout);

    co_await ReplyEnded(raw);
    deadline.stop();

    if (!reply) {
        response.error = QStringLiteral("The request was cancelled.");
        co_return response;
    }
    if (reply->bytesAvailable() > 0)
        takeBody(reply, *progress, maxBody);

    response.bytesRead = progress->bytesRead;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    response.networkError = error;
    if (progress->tooLarge) {
        response.tooLarge = true;
        response.error = QStringLiteral("The response is larger than %1 bytes.").arg(maxBody.value_or(0));
    } else if (progress->timedOut || error == QNetworkReply::OperationCanceledError
               || error == QNetworkReply::TimeoutError) {
        // Qt reports its own idle time-out as a cancelled operation; we cancel for no other reason.
        response.timedOut = true;
        response.error = timeoutText();
    } else if (status.isValid() && !isTransportError(error)) {
        response.received = true;
        response.statusCode = status.toInt();
        response.finalUrl = reply->url();
        response.body = std::move(progress->body);
    } else {
        response.error = reply->errorString();
    }
    reply->disconnect();
    reply->deleteLater();
    co_return response;
}

} // namespace ProbeNetwork
