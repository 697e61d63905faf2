#pragma once

#include "MonitorServices.h"
#include "WebInspector.h"

#include <QPointer>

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
// lifecycle estimate and the health evaluation. Requests made after the lookup service is gone
// answer as cancelled.
class ServiceMonitorServices : public MonitorServices
{
public:
    explicit ServiceMonitorServices(DomainLookupService *lookups, WebInspectorOptions probe = {});

    QCoro::Task<DomainLookup> lookup(QString domain, bool force, CancelTokenPtr cancel) override;
    std::unique_ptr<LookupResults> lookups(QStringList domains, int width, bool force, DomainToken tokenFor) override;
    QCoro::Task<DNSSnapshot> quickSnapshot(QString domain, CancelTokenPtr cancel) override;
    QCoro::Task<DNSSnapshot> snapshot(QString domain, CancelTokenPtr cancel) override;
    QCoro::Task<Inspection> inspect(QString domain, CancelTokenPtr cancel) override;
    Estimate estimate(const DomainLookup &lookup, LifecycleStage previous,
                      const std::optional<QDateTime> &stageStart) override;
    HealthCheck evaluate(HealthCheck::Kind kind, const DNSSnapshot &dns, const std::optional<SSLInfo> &ssl,
                         const HTTPInfo &http) override;

private:
    QPointer<DomainLookupService> m_lookups;
    WebInspectorOptions m_probe;
};
