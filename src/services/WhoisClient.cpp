/*
 * Carries out the network side of a WHOIS lookup. lookup() takes the extension from the domain,
 * has server() find its host in the shared cache or through the referral server, sends the domain
 * to that host with query(), and hands the text to parse(). Both kinds of exchange go through
 * query(), which gives each call its own socket, buffer and timer. Failures travel back as a
 * ServiceError, and a failure at one step ends the lookup.
 */
#include "WhoisClient.h"

#include "DomainName.h"
#include "NetworkUtil.h"
#include "RDAPClient.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

// Nothing found means only that no host has been learned yet, since server() does not store its
// failures.
std::optional<QString> ServerCache::server(const QString &extension) const
{
    const auto it = m_servers.constFind(extension);
    if (it == m_servers.constEnd())
        return std::nullopt;
    return it.value();
}

void ServerCache::store(const QString &extension, const QString &host)
{
    m_servers.insert(extension, host);
}

WhoisClient::WhoisClient(ServerCache &cache)
    : WhoisClient(cache, Config())
{
}

// The cache is held by reference, so copies of a client, such as the one lookup() makes, still
// share it.
WhoisClient::WhoisClient(ServerCache &cache, Config config)
    : m_cache(cache)
    , m_config(std::move(config))
{
}

namespace {

// Lines split at every line-break character, empty ones dropped.
QStringList replyLines(const QString &text)
{
    // Take "a\r\nb": CR flushes "a" and moves start to 2, LF at 2 finds nothing to add, and the
    // last flush adds "b".
    QStringList lines;
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) {
        if (end > start)
            lines.append(text.mid(start, end - start));
        start = end + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text.at(i).unicode()) {
        case 0x0a: case 0x0b: case 0x0c: case 0x0d: case 0x85: case 0x2028: case 0x2029:
            flush(i);
            break;
        default:
            break;
        }
    }
    flush(text.size());
    return lines;
}

// Invalid UTF-8 becomes U+FFFD; decoding never fails.
QString decoded(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

ServiceError noServerError()
{
    return {ServiceError::Kind::hostNotFound, QStringLiteral("No WHOIS server is known for this extension")};
}

} // namespace

QCoro::Task<ServiceResult<DomainLookup>> WhoisClient::lookup(QString domain, CancelTokenPtr cancel) const
{
    // query() would catch this too, but only after server() had perhaps spent a referral exchange.
    if (NetworkUtil::containsControlCharacter(domain))
        co_return NetworkUtil::controlCharacterError();
    const WhoisClient self = *this; // the frame keeps its own copy past the first wait

    const auto parts = DomainName::split(domain);
    const QString extension = parts ? parts->extension : QString();
    const auto host = co_await self.server(extension, cancel);
    if (!host)
        co_return host.error();
    const auto reply = co_await self.query(domain, host.value(), self.m_config.serverPort, std::move(cancel));
    if (!reply)
        co_return reply.error();
    // A server that closes without a word has told us nothing; calling that a registration
    // would report a failure as a verdict.
    if (reply->trimmed().isEmpty())
        co_return ServiceError{ServiceError::Kind::emptyReply, QStringLiteral("Empty WHOIS reply")};
    const DomainLookup lookup = parse(reply.value(), domain);
    if (lookup.availability == Availability::error) {
        // parse() reports both cases as availability error, so the message alone separates an
        // unreadable reply from a refusal.
        const QString message = lookup.message.value_or(unreadableReplyText());
        co_return ServiceError{message == unreadableReplyText() ? ServiceError::Kind::invalidData
                                                                : ServiceError::Kind::refused,
                               message};
    }
    co_return lookup;
}

QCoro::Task<ServiceResult<QString>> WhoisClient::server(QString extension, CancelTokenPtr cancel) const
{
    if (const auto cached = m_cache.server(extension))
        co_return *cached;
    // Taken before the wait so that nothing after it goes through `this`; the cache itself must
    // still be alive.
    ServerCache &cache = m_cache;
    const Config config = m_config;

    // "co.uk" asks about "uk" but is cached as "co.uk", so another extension under "uk" asks
    // again.
    const QStringList pieces = extension.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QString topLevel = pieces.isEmpty() ? extension : pieces.last();
    const auto reply = co_await query(topLevel, config.referralHost, config.referralPort, std::move(cancel));
    if (!reply)
        co_return reply.error();

    // The first "whois:" line decides, even when its value is empty.
    for (const QString &line : replyLines(reply.value())) {
        if (!line.toLower().startsWith(QLatin1String("whois:")))
            continue;
        const QString host = line.mid(6).trimmed();
        if (host.isEmpty())
            co_return noServerError();
        cache.store(extension, host);
        co_return host;
    }
    co_return noServerError();
}

QCoro::Task<ServiceResult<QString>> WhoisClient::query(QString text, QString host, quint16 port,
                                                        CancelTokenPtr cancel) const
{
    if (NetworkUtil::containsControlCharacter(text) || NetworkUtil::containsControlCharacter(host))
        co_return NetworkUtil::controlCharacterError();
    // A signal emitted before the connection below is made would never reach it.
    if (cancel && cancel->isCancelled())
        co_return NetworkUtil::cancelledError();

    // Declared before `context` and so destroyed after it: signals from the socket's destructor
    // find no handler left.
    QTcpSocket socket;
    socket.setReadBufferSize(readChunkBytes);
    QByteArray buffer;
    std::optional<ServiceResult<QString>> outcome;
    Latch delivered;
    // Handlers are connected with `context` so that they die with this frame.
    QObject context;

    // The first of end of stream, error, cap, time-out and cancellation wins; the rest is
    // dropped. The connection is closed at delivery.
    const auto deliver = [&](ServiceResult<QString> result) {
        if (outcome)
            return;
        // Set before abort(), which can emit signals itself; with the outcome stored and the
        // handlers disconnected, it cannot re-enter this exchange.
        outcome = std::move(result);
        QObject::disconnect(&socket, nullptr, &context, nullptr);
        socket.abort();
        delivered.release();
    };
    const auto take = [&] {
        while (!outcome && socket.bytesAvailable() > 0) {
            // Sized to what is there: read(n) allocates n bytes up front.
            buffer += socket.read(qMin<qint64>(socket.bytesAvailable(), readChunkBytes));
            // Exactly 1048576 bytes pass uncut; one more ends the exchange with the first 1048576
            // as a successful reply.
            if (buffer.size() > maxReplyBytes)
                deliver(decoded(buffer.left(maxReplyBytes)));
        }
    };
    // Bytes may still be unread at the close. With none at all this delivers an empty string as
    // success, which lookup() turns into emptyReply.
    const auto finish = [&] {
        take();
        deliver(decoded(buffer));
    };

    QObject::connect(&socket, &QTcpSocket::connected, &context, [&] {
        socket.write(text.toUtf8() + "\r\n");
    });
    QObject::connect(&socket, &QTcpSocket::readyRead, &context, take);
    QObject::connect(&socket, &QTcpSocket::disconnected, &context, finish);
    QObject::connect(&socket, &QTcpSocket::errorOccurred, &context, [&](QAbstractSocket::SocketError error) {
        // Drained first because an empty buffer decides below between a reply and an error.
        take();
        if (outcome)
            return;
        // Bytes that came before an error are the reply; the peer closing is the normal end.
        if (error == QAbstractSocket::RemoteHostClosedError || !buffer.isEmpty()) {
            deliver(decoded(buffer));
            return;
        }
        const ServiceError::Kind kind = error == QAbstractSocket::HostNotFoundError ? ServiceError::Kind::hostNotFound
            : error == QAbstractSocket::SocketTimeoutError                          ? ServiceError::Kind::timedOut
                                                                                    : ServiceError::Kind::network;
        deliver(ServiceError{kind, socket.errorString()});
    });

    QTimer timeout;
    timeout.setSingleShot(true);
    // Unlike the error handler, this discards a partial reply.
    QObject::connect(&timeout, &QTimer::timeout, &context, [&] {
        deliver(ServiceError{ServiceError::Kind::timedOut, QStringLiteral("The WHOIS server did not answer in time")});
    });
    if (cancel)
        QObject::connect(cancel.get(), &CancelToken::cancelled, &context,
                         [&] { deliver(NetworkUtil::cancelledError()); });

    // Started before connecting, so name resolution counts towards the limit too.
    timeout.start(m_config.timeout);
    socket.connectToHost(host, port);
    co_await delivered.wait();
    // Holds a value here, because only deliver() releases the latch, after setting it.
    co_return *outcome;
}
