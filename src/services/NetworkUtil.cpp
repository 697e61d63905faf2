#include "NetworkUtil.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroSignal>

#include <memory>
#include <mutex>

void Latch::release()
{
    if (m_released)
        return;
    m_released = true;
    emit released();
}

QCoro::Task<bool> Latch::wait(CancelTokenPtr cancel)
{
    if (m_released)
        co_return true;
    if (cancel && cancel->isCancelled())
        co_return false;
    // Either event wakes this waiter alone; the relay dies with the frame, and with it both
    // connections.
    Latch relay;
    connect(this, &Latch::released, &relay, &Latch::release);
    if (cancel)
        connect(cancel.get(), &CancelToken::cancelled, &relay, &Latch::release);
    co_await qCoro(&relay, &Latch::released);
    co_return m_released;
}

namespace NetworkUtil {

bool containsControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

ServiceError controlCharacterError()
{
    return {ServiceError::Kind::invalidQuery,
            QStringLiteral("The domain name contains a control character and was not sent")};
}

QString percentEncoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

void loadTlsAside()
{
    static std::once_flag once;
    std::call_once(once, [] { QThreadPool::globalInstance()->start([] { QSslConfiguration::defaultConfiguration(); }); });
}

ServiceError cancelledError()
{
    return {ServiceError::Kind::cancelled, QStringLiteral("The request was cancelled")};
}

namespace {

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

// The errors Qt raises for an HTTP error status (4xx, 5xx): a response did arrive. Anything else
// (a reset, a truncated body, TLS) is a transport failure even after the status line came.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProtocolInvalidOperationError // 400
        || error == QNetworkReply::ProxyAuthenticationRequiredError; // 407
}

ServiceError transportError(const QNetworkReply &reply)
{
    switch (reply.error()) {
    case QNetworkReply::HostNotFoundError:
        return {ServiceError::Kind::hostNotFound, reply.errorString()};
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // only our transfer time-out aborts this way
        return {ServiceError::Kind::timedOut, QStringLiteral("The request timed out")};
    default:
        return {ServiceError::Kind::network, reply.errorString()};
    }
}

} // namespace

QCoro::Task<ServiceResult<HttpResponse>> get(QNetworkAccessManager *manager, QNetworkRequest request,
                                             HttpOptions options, CancelTokenPtr cancel)
{
    if (cancel && cancel->isCancelled())
        co_return cancelledError();

    enum class Abort { none, deadline, tooLarge, cancelled };
    Abort abort = Abort::none;

    // The transfer time-out catches a silent peer; the timer bounds the whole exchange, which
    // a peer trickling one byte at a time would otherwise stretch for ever.
    request.setTransferTimeout(int(options.deadline.count()));
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(manager->get(request));
    QNetworkReply *r = reply.get();

    // Every connection below uses `context`, which dies with this frame: a signal that comes
    // after we returned (cancel fires late, the reply is deleted later) reaches nothing.
    QObject context;
    const auto stop = [&abort, r](Abort reason) {
        if (abort != Abort::none || r->isFinished())
            return;
        abort = reason;
        r->abort();
    };
    // The body stays in the reply until the end: every read hands a message to Qt's HTTP thread,
    // which for small answers costs as much as the rest of the request. Looking at the size on
    // each arrival is enough to stop a body as soon as it passes the cap.
    QObject::connect(r, &QNetworkReply::readyRead, &context, [&] {
        if (r->bytesAvailable() > options.maxBodyBytes)
            stop(Abort::tooLarge);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &context, [&] { stop(Abort::deadline); });
    deadline.start(options.deadline);
    if (cancel)
        QObject::connect(cancel.get(), &CancelToken::cancelled, &context, [&] { stop(Abort::cancelled); });

    Latch finished;
    QObject::connect(r, &QNetworkReply::finished, &finished, &Latch::release);
    if (!r->isFinished())
        co_await finished.wait();
    QByteArray body;
    if (abort == Abort::none) {
        if (r->bytesAvailable() > options.maxBodyBytes)
            abort = Abort::tooLarge;
        else
            body = r->readAll();
    }
    QObject::disconnect(r, nullptr, &context, nullptr);
    QObject::disconnect(r, nullptr, &finished, nullptr);

    switch (abort) {
    case Abort::deadline:
        co_return ServiceError{ServiceError::Kind::timedOut, QStringLiteral("The request timed out")};
    case Abort::tooLarge:
        co_return ServiceError{ServiceError::Kind::tooLarge,
                               QStringLiteral("The response was larger than %1 MiB").arg(options.maxBodyBytes / (1024 * 1024))};
    case Abort::cancelled:
        co_return cancelledError();
    case Abort::none:
        break;
    }

    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = r->error();
    if (error != QNetworkReply::NoError && !(status.isValid() && isHttpStatusError(error)))
        co_return transportError(*r);
    co_return HttpResponse{status.isValid() ? status.toInt() : 0, body};
}

} // namespace NetworkUtil
