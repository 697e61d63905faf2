#pragma once

#include "ProbeNetwork.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <list>
#include <memory>
#include <optional>

class QNetworkAccessManager;

struct FaviconLoaderOptions
{
    // Where icons are kept between runs; empty: "Favicons" inside the user's cache directory.
    QString directory;
    ProbeNetwork::SiteAddress siteAddress = ProbeNetwork::defaultSiteAddress;
    // The certificate authorities trusted for icon downloads; empty: the system's default set.
    QList<QSslCertificate> caCertificates;
    std::chrono::milliseconds requestTimeout{8000}; // longest wait for data
    std::chrono::milliseconds wholeTimeout{15000};  // longest a whole download may take
    // Icon bytes kept in memory at most; the least recently used icons leave first.
    qint64 memoryBudgetBytes = 64 * 1024 * 1024;
};

// Finds, downloads and caches the small picture a website shows for itself, so a domain can be
// drawn next to its icon. Answers the raw bytes of an image file (PNG, JPEG, GIF, ICO, WebP or
// SVG) or nothing. Lives on the main thread; requests for one host while its load runs share
// that load.
class FaviconLoader : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 iconByteLimit = 1048576;  // 1 MiB
    static constexpr qint64 pageByteLimit = 2097152;  // 2 MiB
    static constexpr qint64 pageScanBytes = 262144;   // 256 KiB of the page are searched for links
    static constexpr qint64 missLifetimeSeconds = 86400;     // 24 hours
    static constexpr qint64 diskLifetimeSeconds = 604800;    // 7 days

    explicit FaviconLoader(FaviconLoaderOptions options = {}, QObject *parent = nullptr);
    ~FaviconLoader() override;

    // The process-wide loader, created on first use with the production settings. Main thread.
    static FaviconLoader *shared();

    // The icon of the domain written in `domain` (any case, with or without scheme, "www.",
    // subdomain or path). Never fails: every failure is "nothing".
    QCoro::Task<std::optional<QByteArray>> icon(QString domain);

    QString directory() const { return m_directory; }
    bool isInMemory(const QString &host) const { return m_memory.contains(host); }
    bool isLoading(const QString &host) const { return m_inFlight.contains(host); }
    qint64 memoryBytes() const { return m_memoryBytes; }

    // The steps of one load. They read no cache of the loader.
    QCoro::Task<std::optional<QByteArray>> load(QString host, QString file);
    QCoro::Task<QList<QUrl>> candidateURLs(QString host);
    QCoro::Task<std::optional<QByteArray>> fetch(QUrl address, qint64 byteLimit);

    // The icon addresses a page links to, best first.
    static QList<QUrl> iconLinks(const QString &page, const QUrl &base);
    static std::optional<QString> attribute(const QString &name, const QString &tag);
    static bool isImage(const QByteArray &bytes);
    // The searched part of a home page as text: UTF-8 when it is valid UTF-8, else ISO Latin 1.
    static std::optional<QString> pageText(const QByteArray &page);

private:
    struct PendingLoad;
    struct MemoryEntry
    {
        QByteArray bytes;
        std::list<QString>::iterator recency;
    };

    QCoro::Task<> runLoad(QString host, std::shared_ptr<PendingLoad> pending);
    std::optional<QByteArray> fromMemory(const QString &host);
    void remember(const QString &host, const QByteArray &bytes);
    QString fileFor(const QString &host) const;

    FaviconLoaderOptions m_options;
    QString m_directory;
    QNetworkAccessManager *m_manager = nullptr;

    QHash<QString, MemoryEntry> m_memory;
    std::list<QString> m_recency; // most recently used first
    qint64 m_memoryBytes = 0;
    QHash<QString, QDateTime> m_misses;
    QHash<QString, std::shared_ptr<PendingLoad>> m_inFlight;
};
