#include "RDAPBootstrap.h"

#include "Clock.h"
#include "NetworkUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

struct RDAPBootstrap::Load
{
    Latch done;
    std::optional<ServiceResult<ServerMap>> result;
};

RDAPBootstrap::RDAPBootstrap(QNetworkAccessManager *manager, QObject *parent)
    : RDAPBootstrap(manager, Config(), parent)
{
}

RDAPBootstrap::RDAPBootstrap(QNetworkAccessManager *manager, Config config, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_config(std::move(config))
{
    if (m_config.cacheDirectory.isEmpty())
        m_config.cacheDirectory = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

RDAPBootstrap::~RDAPBootstrap() = default;

QUrl RDAPBootstrap::cacheURL() const
{
    return QUrl::fromLocalFile(QDir(m_config.cacheDirectory).filePath(QStringLiteral("rdap-dns.json")));
}

QCoro::Task<ServiceResult<std::optional<QUrl>>> RDAPBootstrap::baseURL(QString extension, CancelTokenPtr cancel)
{
    const auto loaded = co_await ensureLoaded(std::move(cancel));
    if (!loaded)
        co_return loaded.error();
    const ServerMap &servers = loaded.value();
    if (const auto it = servers.constFind(extension); it != servers.constEnd())
        co_return std::optional<QUrl>(it.value());
    const QStringList pieces = extension.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        co_return std::optional<QUrl>();
    if (const auto it = servers.constFind(pieces.last()); it != servers.constEnd())
        co_return std::optional<QUrl>(it.value());
    co_return std::optional<QUrl>();
}

QCoro::Task<QSet<QString>> RDAPBootstrap::supportedTLDs(CancelTokenPtr cancel)
{
    const auto loaded = co_await ensureLoaded(std::move(cancel));
    QSet<QString> result;
    if (!loaded)
        co_return result;
    for (auto it = loaded->keyBegin(); it != loaded->keyEnd(); ++it) {
        if (!it->startsWith(QLatin1String("xn--")))
            result.insert(*it);
    }
    co_return result;
}

QCoro::Task<ServiceResult<RDAPBootstrap::ServerMap>> RDAPBootstrap::ensureLoaded(CancelTokenPtr cancel)
{
    // Copies: QCoro's co_return moves from a named object it is handed, which would empty the
    // table (or the shared result) for everyone else.
    if (m_servers)
        co_return ServerMap(*m_servers);
    std::shared_ptr<Load> load = m_loading;
    if (!load) {
        load = std::make_shared<Load>();
        m_loading = load;
        // The load runs on its own, not in this caller's frame: a caller that gives up must not
        // take the others' answer with it.
        runLoad(load);
    }
    if (!co_await load->done.wait(cancel))
        co_return NetworkUtil::cancelledError();
    co_return ServiceResult<ServerMap>(*load->result);
}

QCoro::Task<> RDAPBootstrap::runLoad(std::shared_ptr<Load> load)
{
    const QUrl cache = cacheURL();
    auto result = co_await loadServers(cache);
    if (result)
        m_servers = result.value();
    m_loading.reset();
    load->result = std::move(result);
    load->done.release();
}

QCoro::Task<ServiceResult<RDAPBootstrap::ServerMap>> RDAPBootstrap::readCache(QString path) const
{
    // The worker hands its answer back through the main thread's event loop; the latch and the
    // answer are shared, so a worker that finishes late touches nothing that is gone.
    struct Answer
    {
        Latch done;
        std::optional<ServiceResult<ServerMap>> result;
    };
    auto answer = std::make_shared<Answer>();
    const qint64 limit = m_config.maxBodyBytes;
    QThreadPool::globalInstance()->start([answer, path, limit]() mutable {
        auto result = readCacheFile(path, limit);
        // The worker keeps no share of the answer, so it is always let go of on the main thread.
        Latch *done = &answer->done;
        QMetaObject::invokeMethod(done, [answer = std::move(answer), result = std::move(result)]() mutable {
            answer->result = std::move(result);
            answer->done.release();
        });
    });
    co_await answer->done.wait();
    co_return ServiceResult<ServerMap>(*answer->result);
}

ServiceResult<RDAPBootstrap::ServerMap> RDAPBootstrap::readCacheFile(const QString &path, qint64 maxBodyBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ServiceError{ServiceError::Kind::invalidData, QStringLiteral("No cached RDAP bootstrap file")};
    // A copy bigger than any download we would have kept is not ours.
    const QByteArray bytes = file.read(maxBodyBytes + 1);
    if (bytes.size() > maxBodyBytes)
        return ServiceError{ServiceError::Kind::tooLarge, QStringLiteral("The cached RDAP bootstrap file is too large")};
    auto servers = decode(bytes);
    if (servers && servers->isEmpty())
        return ServiceError{ServiceError::Kind::invalidData, QStringLiteral("The cached RDAP bootstrap file lists no services")};
    return servers;
}

QCoro::Task<ServiceResult<RDAPBootstrap::ServerMap>> RDAPBootstrap::loadServers(QUrl cacheURL)
{
    const QString path = cacheURL.toLocalFile();
    const QFileInfo info(path);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    if (modified.isValid() && modified > Clock::now().addSecs(-maxCacheAgeSeconds)) {
        if (auto cached = co_await readCache(path))
            co_return cached;
    }

    QNetworkRequest request(m_config.downloadURL);
    const NetworkUtil::HttpOptions options{m_config.downloadTimeout, m_config.maxBodyBytes};
    const auto download = co_await NetworkUtil::get(m_manager, request, options);
    // Only a complete 200 answer that lists services may replace the copy we have: an error
    // page, even one that happens to decode, must not become the table for a whole run.
    std::optional<ServiceError> failure;
    if (!download) {
        failure = download.error();
    } else if (download->status != 200) {
        failure = ServiceError{ServiceError::Kind::badResponse,
                               QStringLiteral("The RDAP bootstrap download failed with HTTP %1").arg(download->status),
                               download->status};
    } else {
        auto servers = decode(download->body);
        if (!servers) {
            failure = servers.error();
        } else if (servers->isEmpty()) {
            failure = ServiceError{ServiceError::Kind::invalidData,
                                   QStringLiteral("The RDAP bootstrap file lists no services")};
        } else {
            // Written atomically: a failed or interrupted write leaves the last good copy whole.
            // A write error is ignored; the next run downloads again.
            QDir().mkpath(QFileInfo(path).absolutePath());
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(download->body);
                file.commit();
            }
            co_return servers;
        }
    }

    if (auto cached = co_await readCache(path))
        co_return cached;
    co_return *failure;
}

namespace {

// "services" must be a list of lists of lists of text, or the file does not decode.
std::optional<QList<QList<QStringList>>> servicesOf(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QList<QStringList>> services;
    for (const QJsonValue &service : value.toArray()) {
        if (!service.isArray())
            return std::nullopt;
        QList<QStringList> lists;
        for (const QJsonValue &list : service.toArray()) {
            if (!list.isArray())
                return std::nullopt;
            QStringList texts;
            for (const QJsonValue &text : list.toArray()) {
                if (!text.isString())
                    return std::nullopt;
                texts.append(text.toString());
            }
            lists.append(texts);
        }
        services.append(lists);
    }
    return services;
}

} // namespace

ServiceResult<RDAPBootstrap::ServerMap> RDAPBootstrap::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return ServiceError{ServiceError::Kind::invalidData,
                            QStringLiteral("The RDAP bootstrap file is not valid JSON: %1").arg(error.errorString())};
    if (!document.isObject())
        return ServiceError{ServiceError::Kind::invalidData, QStringLiteral("The RDAP bootstrap file is not a JSON object")};
    const auto services = servicesOf(document.object().value(QLatin1String("services")));
    if (!services)
        return ServiceError{ServiceError::Kind::invalidData,
                            QStringLiteral("The RDAP bootstrap file has no readable \"services\" list")};

    ServerMap servers;
    for (const QList<QStringList> &service : *services) {
        if (service.size() != 2 || service.at(1).isEmpty())
            continue;
        const QStringList &addresses = service.at(1);
        QString chosen = addresses.first();
        for (const QString &address : addresses) {
            if (address.startsWith(QLatin1String("https"))) {
                chosen = address;
                break;
            }
        }
        if (!chosen.endsWith(QLatin1Char('/')))
            chosen.append(QLatin1Char('/'));
        const QUrl url(chosen, QUrl::StrictMode);
        if (!url.isValid() || url.isRelative() || url.host().isEmpty())
            continue;
        for (const QString &extension : service.at(0))
            servers.insert(extension.toLower(), url);
    }
    return servers;
}
