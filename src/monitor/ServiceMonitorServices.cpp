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

ServiceMonitorServices::ServiceMonitorServices(DomainLookupService *lookups, WebInspectorOptions probe)
    : m_lookups(lookups), m_probe(std::move(probe))
{
}

QCoro::Task<DomainLookup> ServiceMonitorServices::lookup(QString domain, bool force)
{
    return m_lookups->lookup(std::move(domain), force);
}

std::unique_ptr<LookupResults> ServiceMonitorServices::lookups(QStringList domains, int width, bool force)
{
    return std::make_unique<LookupStreamResults>(m_lookups->lookups(std::move(domains), width, force));
}

QCoro::Task<DNSSnapshot> ServiceMonitorServices::quickSnapshot(QString domain)
{
    return m_lookups->quickSnapshot(std::move(domain));
}

QCoro::Task<DNSSnapshot> ServiceMonitorServices::snapshot(QString domain)
{
    return m_lookups->snapshot(std::move(domain));
}

QCoro::Task<MonitorServices::Inspection> ServiceMonitorServices::inspect(QString domain)
{
    return WebInspector::inspect(std::move(domain), m_probe);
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
