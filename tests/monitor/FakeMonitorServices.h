#pragma once

#include "MonitorServices.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>

// Answers the monitor's service calls from memory, at once, unless a domain is held: then every
// request for it waits until the test releases it, so a test can act while a check is suspended.
// Unscripted domains answer as registered through RDAP, with an empty but answered DNS picture,
// an unreachable website and every health check good.
class FakeMonitorServices : public QObject, public MonitorServices
{
    Q_OBJECT

public:
    using EstimateFunction = std::function<Estimate(const DomainLookup &, LifecycleStage, const std::optional<QDateTime> &)>;

    void setLookup(const DomainLookup &lookup) { m_lookups.insert(lookup.domain, lookup); }
    void setQuickSnapshot(const QString &domain, const DNSSnapshot &dns) { m_quick.insert(domain, dns); }
    void setSnapshot(const QString &domain, const DNSSnapshot &dns) { m_full.insert(domain, dns); }
    void setInspection(const QString &domain, const Inspection &inspection) { m_inspections.insert(domain, inspection); }
    // The estimate of one domain, whatever the lookup; or a rule for every domain.
    void setEstimate(const QString &domain, const Estimate &estimate) { m_estimates.insert(domain, estimate); }
    void setEstimateFunction(EstimateFunction function) { m_estimateFunction = std::move(function); }
    // What evaluate() gives for a kind (for every domain).
    void setCheck(HealthCheck::Kind kind, HealthState state, const QString &detail);

    void hold(const QString &domain);
    void release(const QString &domain);
    // Keeps a lookup stream from ending after its last result until released.
    void holdStreamEnd();
    void releaseStreamEnd();

    // Every lookup asked for, in order.
    QStringList requestLog;
    int lookupCount(const QString &domain) const { return m_lookupCount.value(domain); }
    int totalLookups() const { return m_totalLookups; }
    QList<bool> lookupForces(const QString &domain) const { return m_lookupForces.value(domain); }
    int quickSnapshotCount(const QString &domain) const { return m_quickCount.value(domain); }
    int snapshotCount(const QString &domain) const { return m_fullCount.value(domain); }
    int inspectCount(const QString &domain) const { return m_inspectCount.value(domain); }
    // Requests asked for but not answered yet.
    int pendingRequests() const { return m_pending; }

    struct StreamCall
    {
        QStringList domains;
        int width = 0;
        bool force = false;
    };
    QList<StreamCall> streams;
    // Streams destroyed before they had delivered everything.
    int abandonedStreams = 0;

    struct EstimateCall
    {
        DomainLookup lookup;
        LifecycleStage previous = LifecycleStage::unknown;
        std::optional<QDateTime> stageStart;
    };
    QList<EstimateCall> estimateCalls;

    // The default estimate: available is released, registered is active without a date,
    // anything else unknown.
    static Estimate plainEstimate(const DomainLookup &lookup);
    static DomainLookup registered(const QString &domain);

    // MonitorServices
    QCoro::Task<DomainLookup> lookup(QString domain, bool force, CancelTokenPtr cancel) override;
    std::unique_ptr<LookupResults> lookups(QStringList domains, int width, bool force, DomainToken tokenFor) override;
    QCoro::Task<DNSSnapshot> quickSnapshot(QString domain, CancelTokenPtr cancel) override;
    QCoro::Task<DNSSnapshot> snapshot(QString domain, CancelTokenPtr cancel) override;
    QCoro::Task<Inspection> inspect(QString domain, CancelTokenPtr cancel) override;
    Estimate estimate(const DomainLookup &lookup, LifecycleStage previous,
                      const std::optional<QDateTime> &stageStart) override;
    HealthCheck evaluate(HealthCheck::Kind kind, const DNSSnapshot &dns, const std::optional<SSLInfo> &ssl,
                         const HTTPInfo &http) override;

    // For the stream: waits while the domain is held, then answers from the script.
    QCoro::Task<DomainLookup> answer(QString domain, bool force);
    QCoro::Task<> waitForStreamEnd();

signals:
    void changed();

private:
    QCoro::Task<> waitWhileHeld(QString domain);

    QHash<QString, DomainLookup> m_lookups;
    QHash<QString, DNSSnapshot> m_quick;
    QHash<QString, DNSSnapshot> m_full;
    QHash<QString, Inspection> m_inspections;
    QHash<QString, Estimate> m_estimates;
    EstimateFunction m_estimateFunction;
    QHash<HealthCheck::Kind, HealthCheck> m_checks;
    QSet<QString> m_held;
    bool m_streamEndHeld = false;
    QHash<QString, int> m_lookupCount;
    QHash<QString, QList<bool>> m_lookupForces;
    QHash<QString, int> m_quickCount;
    QHash<QString, int> m_fullCount;
    QHash<QString, int> m_inspectCount;
    int m_totalLookups = 0;
    int m_pending = 0;
};
