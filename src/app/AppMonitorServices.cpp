/*
 * Runs lookups and DNS snapshots so that the work for one domain can be cancelled by name. A table
 * maps each domain to a weak reference to its cancel token; the running coroutines own the token,
 * and overlapping work on a domain shares it. Batch lookups also obey their stream's token. Once
 * the service is gone, lookups give a cancelled result and snapshots an empty one.
 */
#include "AppMonitorServices.h"

#include "DomainLookupService.h"
#include "LookupStream.h"

namespace {

// A token that fires when either of two others fires.
CancelTokenPtr either(const CancelTokenPtr &a, const CancelTokenPtr &b)
{
    CancelTokenPtr combined = CancelToken::create();
    for (const CancelTokenPtr &token : {a, b}) {
        if (!token)
            continue;
        // A signal sent before the connection is made would be missed, so a token that has already
        // fired is passed on directly.
        if (token->isCancelled())
            combined->cancel();
        else
            QObject::connect(token.get(), &CancelToken::cancelled, combined.get(), &CancelToken::cancel);
    }
    return combined;
}

DomainLookup cancelledLookup(const QString &domain)
{
    DomainLookup lookup;
    lookup.domain = domain;
    lookup.availability = Availability::error;
    lookup.message = QStringLiteral("Cancelled");
    return lookup;
}

// `domainToken` is held for as long as the lookup runs, so the domain can be cancelled meanwhile.
QCoro::Task<DomainLookup> lookupWith(QPointer<DomainLookupService> service, QString domain, bool force,
                                     CancelTokenPtr token, CancelTokenPtr domainToken)
{
    Q_UNUSED(domainToken)
    if (!service)
        co_return cancelledLookup(domain);
    co_return co_await service->lookup(domain, force, token);
}

} // namespace

AppMonitorServices::AppMonitorServices(DomainLookupService *service, WebInspectorOptions inspectorOptions)
    : ServiceMonitorServices(service, std::move(inspectorOptions))
    , m_service(service)
{
}

AppMonitorServices::~AppMonitorServices() = default;

CancelTokenPtr AppMonitorServices::tokenFor(const QString &domain)
{
    // A cancelled token is not handed out again, or new work on the domain would start out
    // cancelled.
    if (CancelTokenPtr token = m_tokens.value(domain).lock(); token && !token->isCancelled())
        return token;
    // Forget the domains whose work has ended, so the table stays as small as the work.
    for (auto it = m_tokens.begin(); it != m_tokens.end();)
        it = it.value().expired() ? m_tokens.erase(it) : std::next(it);
    CancelTokenPtr token = CancelToken::create();
    m_tokens.insert(domain, token);
    return token;
}

void AppMonitorServices::cancelDomains(const QStringList &domains)
{
    for (const QString &domain : domains) {
        // The entry is taken out before the token fires, so work started from then on gets a fresh
        // one. The lock yields null if the work has already ended.
        if (CancelTokenPtr token = m_tokens.take(domain).lock())
            token->cancel();
    }
}

QCoro::Task<DomainLookup> AppMonitorServices::lookup(QString domain, bool force)
{
    CancelTokenPtr token = tokenFor(domain);
    return lookupWith(m_service, domain, force, token, token);
}

std::unique_ptr<LookupResults> AppMonitorServices::lookups(QStringList domains, int width, bool force)
{
    QPointer<DomainLookupService> service = m_service;
    // Each lookup stops when the stream is dropped or when its domain is cancelled.
    auto lookup = [this, service, force](QString domain, CancelTokenPtr streamToken) {
        // This runs when the stream starts a lookup, so this object must still exist then.
        CancelTokenPtr domainToken = tokenFor(domain);
        // The combined token holds no reference to the two it listens to. The domain's token is
        // therefore passed along as well; without that it would expire and cancelDomains() could
        // not reach the lookup.
        return lookupWith(service, domain, force, either(streamToken, domainToken), domainToken);
    };
    return std::make_unique<LookupStreamResults>(std::make_unique<LookupStream>(domains, width, lookup));
}

QCoro::Task<DNSSnapshot> AppMonitorServices::quickSnapshot(QString domain)
{
    QPointer<DomainLookupService> service = m_service;
    if (!service)
        co_return DNSSnapshot{};
    // The local token lives in the coroutine's frame until the snapshot is done, which keeps the
    // table's weak reference valid.
    CancelTokenPtr token = tokenFor(domain);
    co_return co_await service->quickSnapshot(domain, token);
}

QCoro::Task<DNSSnapshot> AppMonitorServices::snapshot(QString domain)
{
    QPointer<DomainLookupService> service = m_service;
    if (!service)
        co_return DNSSnapshot{};
    CancelTokenPtr token = tokenFor(domain);
    co_return co_await service->snapshot(domain, token);
}
