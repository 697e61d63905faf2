#pragma once

#include "CancelToken.h"
#include "DNSClient.h"
#include "DNSSnapshot.h"
#include "DomainLookup.h"
#include "LookupStream.h"
#include "RDAPBootstrap.h"
#include "RDAPClient.h"
#include "WhoisClient.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;

// Recent lookup results by domain text, exactly as the caller spelled it (acme.com and Acme.com
// are separate entries). No size limit and no eviction: an entry is only replaced by a newer
// result for the same key, and stale entries stay until the process ends. Freshness is judged
// against Clock::now(), so a pinned clock drives it in tests. Main thread only.
class LookupCache
{
public:
    // A copy of the entry when its checkedAt is strictly later than now minus `maxAgeSeconds`.
    std::optional<DomainLookup> value(const QString &domain, qint64 maxAgeSeconds) const;
    void store(const QString &domain, const DomainLookup &lookup);
    int size() const { return int(m_entries.size()); }

private:
    QHash<QString, DomainLookup> m_entries;
};

// Is this domain available? The lookup pipeline with its result cache, the many-domain stream,
// name suggestions and the DNS snapshots of a domain.
//
// This class is the seam the monitor and the application talk to: the cache, the stream and the
// suggestions are built here on top of four virtual operations. The production instance is
// NetworkLookupService; a test substitutes a subclass that answers perform() and the snapshots
// from a table and still gets the real cache and stream (or overrides lookup() as well).
//
// Main thread only. The service must outlive every call made on it and every stream it made.
class DomainLookupService : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 cacheMaxAgeSeconds = 600;
    static constexpr int extensionsWidth = 6;  // a typed name's extensions, Quick Capture, idea checks
    static constexpr int suggestionsWidth = 4; // suggested names

    explicit DomainLookupService(QObject *parent = nullptr);
    ~DomainLookupService() override;

    // The cached result younger than 600 s unless `force`; otherwise perform() and, unless the
    // result's availability is error, store it under `domain` (a forced check stores as well).
    // Never fails.
    virtual QCoro::Task<DomainLookup> lookup(QString domain, bool force = false, CancelTokenPtr cancel = {});

    // One fresh check that leaves the cache alone. Never fails: every failure becomes a result,
    // at worst availability error with a readable message.
    virtual QCoro::Task<DomainLookup> perform(QString domain, CancelTokenPtr cancel = {}) = 0;

    // NS and A of the domain only (existence, nameservers, IPv4). Never fails.
    virtual QCoro::Task<DNSSnapshot> quickSnapshot(QString domain, CancelTokenPtr cancel = {}) = 0;
    // The whole DNS picture: seven questions and the DKIM probe, all at once. Never fails.
    virtual QCoro::Task<DNSSnapshot> snapshot(QString domain, CancelTokenPtr cancel = {}) = 0;

    // Streams lookup(domain, force) over `domains` with at most `width` in flight (see
    // LookupStream). The stream's lookups are cancelled when the stream is cancelled or dropped.
    std::unique_ptr<LookupStream> lookups(QStringList domains, int width, bool force = false);

    // Alternatives to a typed name, in order: the hyphenated form of a phrase of two or more
    // words, ten affixed labels (each under 64 characters) and seven other extensions, leaving
    // out `exclude` and repeats. At most 18; nothing is looked up or validated here.
    static QStringList suggestions(const QString &phrase, const QString &label, const QString &extension,
                                   const QSet<QString> &exclude);

    // The answer of the naming rules, given without any network traffic: "Not a valid domain
    // name" for a text that does not split into a valid label and a host-name extension (or that
    // holds a control character), "Single-character names are reserved" for a one-character
    // label under com, net, org, ai, io or co. Nothing when the registries must be asked.
    static std::optional<DomainLookup> namingRuleOutcome(const QString &domain);

    LookupCache &cache() { return m_cache; }
    const LookupCache &cache() const { return m_cache; }

private:
    LookupCache m_cache;
};

// The production lookup service: RDAP first, WHOIS when RDAP failed, and an inference from the
// domain's NS records over DNS-over-HTTPS when WHOIS failed too.
class NetworkLookupService : public DomainLookupService
{
    Q_OBJECT
public:
    // Endpoints and time-outs of the three sources; the defaults are the production values.
    struct Config
    {
        RDAPBootstrap::Config bootstrap{};
        RDAPClient::Config rdap{};
        WhoisClient::Config whois{};
        DNSClient::Config dns{};
    };

    // Builds and owns everything it needs: a network access manager, the RDAP bootstrap
    // registry and the WHOIS server cache. The application makes exactly one of these.
    explicit NetworkLookupService(QObject *parent = nullptr);
    explicit NetworkLookupService(Config config, QObject *parent = nullptr);
    // Uses clients made elsewhere; whatever they refer to (manager, bootstrap, server cache) must
    // outlive the service.
    NetworkLookupService(RDAPClient rdap, WhoisClient whois, DNSClient dns, QObject *parent = nullptr);
    ~NetworkLookupService() override;

    QCoro::Task<DomainLookup> perform(QString domain, CancelTokenPtr cancel = {}) override;
    QCoro::Task<DNSSnapshot> quickSnapshot(QString domain, CancelTokenPtr cancel = {}) override;
    QCoro::Task<DNSSnapshot> snapshot(QString domain, CancelTokenPtr cancel = {}) override;

    // What the service owns; null when it was given its clients. The bootstrap registry is the
    // one the extension picker asks for supported extensions.
    QNetworkAccessManager *networkManager() const { return m_manager.get(); }
    RDAPBootstrap *bootstrap() const { return m_bootstrap.get(); }
    ServerCache *whoisServers() const { return m_servers.get(); }

    const RDAPClient &rdapClient() const { return m_rdap; }
    const WhoisClient &whoisClient() const { return m_whois; }
    const DNSClient &dnsClient() const { return m_dns; }

private:
    // Declared in construction order: the clients refer to what comes before them.
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::unique_ptr<RDAPBootstrap> m_bootstrap;
    std::unique_ptr<ServerCache> m_servers;
    RDAPClient m_rdap;
    WhoisClient m_whois;
    DNSClient m_dns;
};

// The texts of the pipeline's own outcomes.
namespace LookupText {
inline const QString invalidName = QStringLiteral("Not a valid domain name");
inline const QString singleCharacter = QStringLiteral("Single-character names are reserved");
inline const QString inferredFromDNS = QStringLiteral("Registry unreachable \u2014 status inferred from DNS");
inline const QString noRDAPService = QStringLiteral("This extension has no RDAP service");
// Every source failed to connect: said once in plain words, the first failure's own reason after it.
inline const QString offline = QStringLiteral("You're offline \u2014 checks resume when the connection is back");
// The outcome of a check that reached no server: `offline` with the first failure's reason.
QString offlineMessage(const QString &reason);
// The reason inside an `offlineMessage` (possibly empty); nothing for any other message. A
// screen that shows many such rows says `offline` once and each row only its reason.
std::optional<QString> offlineReason(const QString &message);
} // namespace LookupText
