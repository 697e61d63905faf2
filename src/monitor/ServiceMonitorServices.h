#pragma once

#include "MonitorServices.h"
#include "WebInspector.h"

#include <memory>

class DomainLookupService;
class LookupStream;

// Reading a lookup stream; dropping the reader drops the stream, which cancels what is left.
class LookupStreamResults : public LookupResults
{
public:
    explicit LookupStreamResults(std::unique_ptr<LookupStream> stream);
    ~LookupStreamResults() override;

    QCoro::Task<std::optional<DomainLookup>> next() override;

private:
    std::unique_ptr<LookupStream> m_stream;
};

// The monitor's services as the application runs them: lookups, the lookup stream and the DNS
// snapshots from the lookup service (which owns the result cache), the website probe, the
// lifecycle estimate and the health evaluation. `lookups` must outlive this object and every
// request made through it.
class ServiceMonitorServices : public MonitorServices
{
public:
    explicit ServiceMonitorServices(DomainLookupService *lookups, WebInspectorOptions probe = {});

    QCoro::Task<DomainLookup> lookup(QString domain, bool force) override;
    std::unique_ptr<LookupResults> lookups(QStringList domains, int width, bool force) override;
    QCoro::Task<DNSSnapshot> quickSnapshot(QString domain) override;
    QCoro::Task<DNSSnapshot> snapshot(QString domain) override;
    QCoro::Task<Inspection> inspect(QString domain) override;
    Estimate estimate(const DomainLookup &lookup, LifecycleStage previous,
                      const std::optional<QDateTime> &stageStart) override;
    HealthCheck evaluate(HealthCheck::Kind kind, const DNSSnapshot &dns, const std::optional<SSLInfo> &ssl,
                         const HTTPInfo &http) override;

private:
    DomainLookupService *m_lookups;
    WebInspectorOptions m_probe;
};
