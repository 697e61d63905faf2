#pragma once

#include "CancelToken.h"
#include "DomainLookup.h"
#include "ServiceResult.h"

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

// The WHOIS server of each extension, learned from the IANA referral and kept for the life of
// the process (never on disk). One instance per application, owned by the application's
// service context and shared by every WhoisClient. Main thread only.
class ServerCache
{
public:
    std::optional<QString> server(const QString &extension) const;
    void store(const QString &extension, const QString &host);
    int size() const { return int(m_servers.size()); }

private:
    QHash<QString, QString> m_servers; // extension as asked (co.uk) -> host
};

// Asks a registry's WHOIS server (RFC 3912: TCP, the query and CR LF, a free-text reply read
// until the server closes) about one domain, and reads the reply into a DomainLookup with
// source "WHOIS". Any number of lookups may run at once on the main thread; they share only
// the ServerCache.
class WhoisClient
{
public:
    struct Config
    {
        QString referralHost = QStringLiteral("whois.iana.org");
        quint16 referralPort = 43;
        quint16 serverPort = 43; // the port registry servers are reached on
        std::chrono::milliseconds timeout{12000}; // one whole exchange, connection included
    };

    static constexpr qint64 maxReplyBytes = 1024 * 1024;
    static constexpr qint64 readChunkBytes = 64 * 1024;

    // `cache` must outlive every lookup.
    explicit WhoisClient(ServerCache &cache);
    WhoisClient(ServerCache &cache, Config config);

    const Config &config() const { return m_config; }

    // Finds the extension's server, asks it about `domain` (exactly as given) and parses the
    // reply. An empty reply is an error ("Empty WHOIS reply"), not a record, and so is a reply
    // that parse() cannot read as a verdict: the pipeline then goes on to DNS.
    QCoro::Task<ServiceResult<DomainLookup>> lookup(QString domain, CancelTokenPtr cancel = {}) const;

    // The WHOIS host of an extension: from the cache, else from IANA's "whois:" line for the
    // extension's last label, stored under the extension as given.
    QCoro::Task<ServiceResult<QString>> server(QString extension, CancelTokenPtr cancel = {}) const;

    // One exchange: connect, send `text` and CR LF, read until the server closes. At most
    // 1 MiB of reply is kept (the rest is not read); the time-out runs from the start.
    QCoro::Task<ServiceResult<QString>> query(QString text, QString host, quint16 port,
                                              CancelTokenPtr cancel = {}) const;

    // Reads a reply; never fails. A reply that says nothing about a registration, or refuses to
    // answer (rate limits, quotas, "Status: invalid"), gives availability error with a message:
    // the registry's own line for a refusal, unreadableReplyText() otherwise.
    static DomainLookup parse(const QString &reply, const QString &domain);
    static QString unreadableReplyText();

private:
    ServerCache &m_cache;
    Config m_config;
};
