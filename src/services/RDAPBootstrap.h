#pragma once

#include "CancelToken.h"
#include "ServiceResult.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// Knows which RDAP service answers for each extension, from the IANA RDAP bootstrap file for
// DNS. The file is kept as "rdap-dns.json" in the cache directory and fetched again when the
// copy is older than 7 days; the table built from it is loaded at most once per run (when all
// goes well) and then answered from memory.
//
// One instance per application, owned by the application's service context and handed to every
// RDAPClient; it must outlive every call made on it. Main thread only: the table and the
// load in flight are touched nowhere else, so no lock is needed.
class RDAPBootstrap : public QObject
{
    Q_OBJECT
public:
    using ServerMap = QHash<QString, QUrl>; // lowercased extension -> base URL ending in "/"

    struct Config
    {
        QUrl downloadURL = QUrl(QStringLiteral("https://data.iana.org/rdap/dns.json"));
        QString cacheDirectory; // empty: the user's cache directory
        std::chrono::milliseconds downloadTimeout{30000}; // whole download
        qint64 maxBodyBytes = 8 * 1024 * 1024;
    };

    static constexpr qint64 maxCacheAgeSeconds = 7 * 24 * 60 * 60;

    explicit RDAPBootstrap(QNetworkAccessManager *manager, QObject *parent = nullptr);
    RDAPBootstrap(QNetworkAccessManager *manager, Config config, QObject *parent = nullptr);
    ~RDAPBootstrap() override;

    const Config &config() const { return m_config; }

    // The cache file: "rdap-dns.json" in the cache directory.
    QUrl cacheURL() const;

    // The base URL for an extension as given (callers pass DomainName::split's lowercase
    // extension): the exact key, else the key of its last dot-piece (co.uk -> uk), else none.
    // Fails with the load's error when the table cannot be loaded.
    QCoro::Task<ServiceResult<std::optional<QUrl>>> baseURL(QString extension, CancelTokenPtr cancel = {});

    // Every extension with an RDAP service, leaving out the "xn--" forms. Empty on failure.
    QCoro::Task<QSet<QString>> supportedTLDs(CancelTokenPtr cancel = {});

    // The table, loading it if needed. Concurrent callers share one load; a failed load is not
    // remembered, so the next call tries again. Cancelling stops this caller's wait, never the
    // shared load.
    QCoro::Task<ServiceResult<ServerMap>> ensureLoaded(CancelTokenPtr cancel = {});

    // Reads a fresh cache file, else downloads, else falls back to a cache file of any age.
    // Touches neither the table nor the load in flight.
    QCoro::Task<ServiceResult<ServerMap>> loadServers(QUrl cacheURL);

    // The table of one bootstrap file; fails when the bytes are not a bootstrap file.
    static ServiceResult<ServerMap> decode(const QByteArray &bytes);

    bool isLoaded() const { return m_servers.has_value(); }

private:
    struct Load;

    QCoro::Task<> runLoad(std::shared_ptr<Load> load);
    // The cache file is several hundred kilobytes of JSON: it is read and decoded on a worker
    // thread, so that a window asking for the supported extensions never waits for the disk.
    QCoro::Task<ServiceResult<ServerMap>> readCache(QString path) const;
    static ServiceResult<ServerMap> readCacheFile(const QString &path, qint64 maxBodyBytes);

    QNetworkAccessManager *m_manager;
    Config m_config;
    std::optional<ServerMap> m_servers;
    std::shared_ptr<Load> m_loading;
};
