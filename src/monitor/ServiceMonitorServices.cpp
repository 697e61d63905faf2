/*
 * Implements the monitor's service interface by forwarding to the domain lookup service, the web
 * inspector and the lifecycle and health rules. Single and streamed lookups both go through one
 * helper coroutine, which keeps the domain's token alive and turns a vanished lookup service into
 * an error result. The lookup service is held by a guarded pointer and tested before each use,
 * since it can be destroyed before this object.
 */
#include "ServiceMonitorServices.h"

#include "DomainLookupService.h"
#include "HealthEvaluation.h"
#include "Lifecycle.h"
#include "LookupStream.h"

LookupStreamResults::LookupStreamResults(std::unique_ptr<LookupStream> stream) : m_stream(std::move(stream)) {}

LookupStreamResults::~LookupStreamResults() = default;

QCoro::Task<std::optional<DomainLookup>> LookupStreamResults::next()
{
    return m_stream->next();
}

namespace {

// Stands in for an answer when the service is gone, so callers get an availability of error and
// need no separate failure path.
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
                                     CancelTokenPtr cancel, CancelTokenPtr domainToken)
{
    // The body never reads the token: as a by-value parameter it lives in the coroutine frame
    // until the lookup ends. The monitor keeps only a weak reference, so this copy counts.
    Q_UNUSED(domainToken)
    if (!service)
        co_return cancelledLookup(domain);
    co_return co_await service->lookup(domain, force, cancel);
}

} // namespace

ServiceMonitorServices::ServiceMonitorServices(DomainLookupService *lookups, WebInspectorOptions probe)
    : m_lookups(lookups), m_probe(std::move(probe))
{
}

QCoro::Task<DomainLookup> ServiceMonitorServices::lookup(QString domain, bool force, CancelTokenPtr cancel)
{
    // One token fills both roles here: it stops the lookup and is the one held for the domain.
    return lookupWith(m_lookups, std::move(domain), force, cancel, cancel);
}

std::unique_ptr<LookupResults> ServiceMonitorServices::lookups(QStringList domains, int width, bool force,
                                                               DomainToken tokenFor)
{
    // Each lookup stops when the stream is dropped or when its domain is cancelled.
    auto lookup = [service = m_lookups, force, tokenFor](QString domain, CancelTokenPtr streamToken) {
        // Captures are by value and leave out `this`, so the lambda doesn't depend on this
        // object's lifetime. An empty `tokenFor` gives a null domain token.
        CancelTokenPtr domainToken = tokenFor ? tokenFor(domain) : CancelTokenPtr{};
        return lookupWith(service, domain, force, CancelToken::either(streamToken, domainToken), domainToken);
    };
    return std::make_unique<LookupStreamResults>(
        std::make_unique<LookupStream>(std::move(domains), width, std::move(lookup)));
}

QCoro::Task<DNSSnapshot> ServiceMonitorServices::quickSnapshot(QString domain, CancelTokenPtr cancel)
{
    QPointer<DomainLookupService> service = m_lookups;
    // With no service left, the caller gets a default-constructed snapshot.
    if (!service)
        co_return DNSSnapshot{};
    co_return co_await service->quickSnapshot(domain, cancel);
}

QCoro::Task<DNSSnapshot> ServiceMonitorServices::snapshot(QString domain, CancelTokenPtr cancel)
{
    QPointer<DomainLookupService> service = m_lookups;
    if (!service)
        co_return DNSSnapshot{};
    co_return co_await service->snapshot(domain, cancel);
}

QCoro::Task<MonitorServices::Inspection> ServiceMonitorServices::inspect(QString domain, CancelTokenPtr cancel)
{
    // Needs only the probe options, so it works without the lookup service.
    return WebInspector::inspect(std::move(domain), m_probe, std::move(cancel));
}

MonitorServices::Estimate ServiceMonitorServices::estimate(const DomainLookup &lookup, LifecycleStage previous,
                                                           const std::optional<QDateTime> &stageStart)
{
    const Lifecycle::Estimate estimate = Lifecycle::estimate(lookup, previous, stageStart);
    return Estimate{estimate.stage, estimate.availableAt};
}

HealthCheck ServiceMonitorServices::evaluate(HealthCheck::Kind kind, const DNSSnapshot &dns,
                                             const std::optional<SSLInfo> &ssl, const HTTPInfo &http)
{
    return HealthEvaluation::evaluate(kind, dns, ssl, http);
}
