#include "DomainLookupService.h"

#include "DNSSnapshotService.h"
#include "DomainName.h"
#include "NetworkUtil.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <algorithm>

std::optional<DomainLookup> LookupCache::value(const QString &domain, qint64 maxAgeSeconds) const
{
    const auto it = m_entries.constFind(domain);
    if (it == m_entries.constEnd())
        return std::nullopt;
    if (it->checkedAt > Clock::now().addSecs(-maxAgeSeconds))
        return *it;
    return std::nullopt;
}

void LookupCache::store(const QString &domain, const DomainLookup &lookup)
{
    m_entries.insert(domain, lookup);
}

DomainLookupService::DomainLookupService(QObject *parent)
    : QObject(parent)
{
}

DomainLookupService::~DomainLookupService() = default;

QCoro::Task<DomainLookup> DomainLookupService::lookup(QString domain, bool force, CancelTokenPtr cancel)
{
    if (!force) {
        if (auto cached = m_cache.value(domain, cacheMaxAgeSeconds))
            co_return *cached;
    }
    DomainLookup result = co_await perform(domain, std::move(cancel));
    // An error is never kept, so the next request tries the network again (and an older good
    // entry stays as it was).
    if (result.availability != Availability::error)
        m_cache.store(result.domain, result);
    co_return result;
}

std::unique_ptr<LookupStream> DomainLookupService::lookups(QStringList domains, int width, bool force)
{
    return std::make_unique<LookupStream>(std::move(domains), width,
                                          [this, force](QString domain, CancelTokenPtr cancel) {
                                              return lookup(std::move(domain), force, std::move(cancel));
                                          });
}

QStringList DomainLookupService::suggestions(const QString &phrase, const QString &label, const QString &extension,
                                             const QSet<QString> &exclude)
{
    QStringList candidates;
    const QString dotExtension = QLatin1Char('.') + extension;
    if (const auto hyphenated = DomainName::slug(phrase); hyphenated && hyphenated->contains(QLatin1Char('-')))
        candidates.append(*hyphenated + dotExtension);

    // Words joined to an A-label would spell another name ("xn--bcher-kvahq"): a name in another
    // script takes them on in its own script and goes back to its A-label.
    const bool international = label.startsWith(QLatin1String("xn--"));
    const QString base = international ? QUrl::fromAce(label.toLatin1(), QUrl::IgnoreIDNWhitelist) : label;
    const QStringList variants = {
        QStringLiteral("get") + base, QStringLiteral("try") + base, QStringLiteral("use") + base,
        base + QStringLiteral("hq"), base + QStringLiteral("app"), QStringLiteral("go") + base,
        base + QStringLiteral("labs"), QStringLiteral("the") + base, base + QStringLiteral("ly"),
        QStringLiteral("join") + base,
    };
    for (const QString &variant : variants) {
        if (international) {
            // Also refuses one longer than 63 octets once mapped.
            const QString mapped = DomainName::label(variant);
            if (mapped.startsWith(QLatin1String("xn--")) && DomainName::isValidLabel(mapped))
                candidates.append(mapped + dotExtension);
        } else if (DomainName::characters(variant).size() < 64) { // the longest label DNS allows
            candidates.append(variant + dotExtension);
        }
    }

    static const QStringList otherExtensions = {
        QStringLiteral("xyz"), QStringLiteral("so"),  QStringLiteral("co"),   QStringLiteral("io"),
        QStringLiteral("app"), QStringLiteral("studio"), QStringLiteral("tech"),
    };
    for (const QString &other : otherExtensions)
        candidates.append(label + QLatin1Char('.') + other);

    QSet<QString> seen = exclude;
    QStringList kept;
    for (const QString &candidate : std::as_const(candidates)) {
        if (seen.contains(candidate))
            continue;
        seen.insert(candidate);
        kept.append(candidate);
    }
    return kept;
}

namespace {

DomainLookup pipelineOutcome(const QString &domain, Availability availability, const QString &source,
                             const QString &message)
{
    DomainLookup lookup;
    lookup.domain = domain;
    lookup.availability = availability;
    lookup.source = source;
    lookup.message = message;
    lookup.checkedAt = Clock::now();
    return lookup;
}

// A failure to reach the server at all (its name did not resolve, no route, refused, reset), as
// opposed to an answer we did not like or one that came too late.
bool isConnectionFailure(const ServiceError &error)
{
    return error.kind == ServiceError::Kind::hostNotFound || error.kind == ServiceError::Kind::network;
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiLetterDigitOrHyphen(QChar c)
{
    return isAsciiLetter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-');
}

// A piece of a host-name extension: ASCII letters, or an internationalised "xn--" form (whose
// rest is letters, digits and hyphens). Anything else (a blank, a colon, a line break pasted
// into an extension list) would carry protocol text to a registry.
bool isValidExtensionPiece(const QString &piece)
{
    if (piece.startsWith(QLatin1String("xn--"))) {
        const QStringView rest = QStringView(piece).mid(4);
        return !rest.isEmpty() && std::all_of(rest.begin(), rest.end(), isAsciiLetterDigitOrHyphen);
    }
    return !piece.isEmpty() && std::all_of(piece.begin(), piece.end(), isAsciiLetter);
}

bool isValidExtension(const QString &extension)
{
    const QStringList pieces = extension.split(QLatin1Char('.'));
    return std::all_of(pieces.begin(), pieces.end(), isValidExtensionPiece);
}

} // namespace

std::optional<DomainLookup> DomainLookupService::namingRuleOutcome(const QString &domain)
{
    const auto parts = DomainName::split(domain);
    if (!parts || !DomainName::isValidLabel(parts->label) || !isValidExtension(parts->extension)
        || NetworkUtil::containsControlCharacter(domain))
        return pipelineOutcome(domain, Availability::unavailable, QString(), LookupText::invalidName);

    static const QStringList ruleExtensions = {
        QStringLiteral("com"), QStringLiteral("net"), QStringLiteral("org"),
        QStringLiteral("ai"),  QStringLiteral("io"),  QStringLiteral("co"),
    };
    if (DomainName::characters(parts->label).size() <= 1 && ruleExtensions.contains(parts->extension))
        return pipelineOutcome(domain, Availability::unavailable, QStringLiteral("Rules"), LookupText::singleCharacter);
    return std::nullopt;
}

NetworkLookupService::NetworkLookupService(QObject *parent)
    : NetworkLookupService(Config(), parent)
{
}

NetworkLookupService::NetworkLookupService(Config config, QObject *parent)
    : DomainLookupService(parent)
    , m_manager(std::make_unique<QNetworkAccessManager>())
    , m_bootstrap(std::make_unique<RDAPBootstrap>(m_manager.get(), config.bootstrap))
    , m_servers(std::make_unique<ServerCache>())
    , m_rdap(*m_bootstrap, m_manager.get(), config.rdap)
    , m_whois(*m_servers, config.whois)
    , m_dns(m_manager.get(), config.dns)
{
}

NetworkLookupService::NetworkLookupService(RDAPClient rdap, WhoisClient whois, DNSClient dns, QObject *parent)
    : DomainLookupService(parent)
    , m_rdap(std::move(rdap))
    , m_whois(std::move(whois))
    , m_dns(std::move(dns))
{
}

NetworkLookupService::~NetworkLookupService() = default;

QCoro::Task<DomainLookup> NetworkLookupService::perform(QString domain, CancelTokenPtr cancel)
{
    if (auto ruled = namingRuleOutcome(domain))
        co_return *ruled;

    // The clients are small handles; the frame keeps its own copies.
    const RDAPClient rdap = m_rdap;
    const WhoisClient whois = m_whois;
    const DNSClient dns = m_dns;

    // A clear RDAP answer (registered, available or rejected) is final.
    const auto fromRDAP = co_await rdap.query(domain, cancel);
    if (fromRDAP)
        co_return fromRDAP.value();
    QString message = fromRDAP.error().message;

    const auto fromWhois = co_await whois.lookup(domain, cancel);
    if (fromWhois)
        co_return fromWhois.value();
    // "No RDAP service" says nothing about the domain; the WHOIS failure says more.
    if (message == LookupText::noRDAPService)
        message = fromWhois.error().message;
    const bool unreachable = isConnectionFailure(fromRDAP.error()) && isConnectionFailure(fromWhois.error());

    const DNSAnswer answer = co_await dns.query(domain, DNSRecordType::ns, std::move(cancel));
    QStringList nameservers = answer.values(DNSRecordType::ns);
    if (answer.status == DNSAnswer::Status::ok && !nameservers.isEmpty()) {
        std::sort(nameservers.begin(), nameservers.end());
        DomainLookup inferred = pipelineOutcome(domain, Availability::registered, QStringLiteral("DNS"),
                                                LookupText::inferredFromDNS);
        inferred.nameservers = nameservers;
        co_return inferred;
    }
    // RDAP, WHOIS and DNS all failed to reach their servers: the network is gone, which is what
    // the user needs to hear rather than the name of the first server that could not be found.
    if (unreachable && answer.status == DNSAnswer::Status::failure)
        message = LookupText::offlineMessage(message);
    co_return pipelineOutcome(domain, Availability::error, QString(), message);
}

QCoro::Task<DNSSnapshot> NetworkLookupService::quickSnapshot(QString domain, CancelTokenPtr cancel)
{
    return DNSSnapshotService::quickSnapshot(m_dns, std::move(domain), std::move(cancel));
}

QCoro::Task<DNSSnapshot> NetworkLookupService::snapshot(QString domain, CancelTokenPtr cancel)
{
    return DNSSnapshotService::snapshot(m_dns, std::move(domain), std::move(cancel));
}

QString LookupText::offlineMessage(const QString &reason)
{
    return offline + QStringLiteral(" (") + reason + QLatin1Char(')');
}

std::optional<QString> LookupText::offlineReason(const QString &message)
{
    if (!message.startsWith(offline))
        return std::nullopt;
    QString rest = message.mid(offline.size()).trimmed();
    if (rest.startsWith(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')')))
        rest = rest.mid(1, rest.size() - 2).trimmed();
    return rest;
}
