/*
 * Plays the monitor's services from scripted values and records what was asked. A request is
 * counted first, then waits while its domain is held, and only then reads its scripted value, so
 * tests can see a suspended request and still change its answer. Lookup streams go through the
 * same answer() as single lookups. One signal, changed(), wakes all waiting calls, and each
 * rechecks its own condition.
 */
#include "FakeMonitorServices.h"

#include <QCoroSignal>

namespace {

// Looks up one domain per next() call, in the given order, and starts nothing ahead of demand.
class FakeLookupResults : public LookupResults
{
public:
    FakeLookupResults(FakeMonitorServices *services, QStringList domains, bool force)
        : m_services(services), m_domains(std::move(domains)), m_force(force)
    {
    }

    ~FakeLookupResults() override
    {
        // m_next counts domains asked for: with two domains, a stream dropped after one next() is
        // counted as abandoned, after two it is not.
        if (m_next < m_domains.size() && m_services)
            ++m_services->abandonedStreams;
    }

    QCoro::Task<std::optional<DomainLookup>> next() override
    {
        // This copy lives in the coroutine, and no member of the stream is touched after either
        // co_await, so the waiting part does not depend on the stream.
        QPointer<FakeMonitorServices> services = m_services;
        if (!services)
            co_return std::nullopt;
        // An empty result marks the end, which holdStreamEnd can delay; further calls give the
        // same again.
        if (m_next >= m_domains.size()) {
            co_await services->waitForStreamEnd();
            co_return std::nullopt;
        }
        const QString domain = m_domains.at(m_next++);
        co_return co_await services->answer(domain, m_force);
    }

private:
    QPointer<FakeMonitorServices> m_services;
    QStringList m_domains;
    bool m_force;
    int m_next = 0;
};

} // namespace

void FakeMonitorServices::setCheck(HealthCheck::Kind kind, HealthState state, const QString &detail)
{
    m_checks.insert(kind, HealthCheck{kind, state, detail});
}

void FakeMonitorServices::hold(const QString &domain)
{
    m_held.insert(domain);
}

void FakeMonitorServices::release(const QString &domain)
{
    // The hold must be gone before the signal, or the woken calls would find it and wait on.
    m_held.remove(domain);
    emit changed();
}

void FakeMonitorServices::holdStreamEnd()
{
    m_streamEndHeld = true;
}

void FakeMonitorServices::releaseStreamEnd()
{
    m_streamEndHeld = false;
    emit changed();
}

QCoro::Task<> FakeMonitorServices::waitWhileHeld(QString domain)
{
    ++m_pending;
    while (m_held.contains(domain))
        co_await qCoro(this, &FakeMonitorServices::changed);
    --m_pending;
}

// Not included in m_pending, so a stream held at its end does not show as a pending request.
QCoro::Task<> FakeMonitorServices::waitForStreamEnd()
{
    while (m_streamEndHeld)
        co_await qCoro(this, &FakeMonitorServices::changed);
}

FakeMonitorServices::Estimate FakeMonitorServices::plainEstimate(const DomainLookup &lookup)
{
    switch (lookup.availability) {
    case Availability::available:
        return {LifecycleStage::released, std::nullopt};
    case Availability::registered:
        return {LifecycleStage::active, std::nullopt};
    default:
        return {LifecycleStage::unknown, std::nullopt};
    }
}

DomainLookup FakeMonitorServices::registered(const QString &domain)
{
    DomainLookup lookup;
    lookup.domain = domain;
    lookup.availability = Availability::registered;
    lookup.source = QStringLiteral("RDAP");
    return lookup;
}

QCoro::Task<DomainLookup> FakeMonitorServices::answer(QString domain, bool force)
{
    ++m_totalLookups;
    requestLog.append(domain);
    m_lookupCount[domain] += 1;
    m_lookupForces[domain].append(force);
    co_await waitWhileHeld(domain);
    // Read after the wait, so a setLookup made during the hold takes effect.
    DomainLookup result = m_lookups.value(domain, registered(domain));
    result.domain = domain;
    co_return result;
}

QCoro::Task<DomainLookup> FakeMonitorServices::lookup(QString domain, bool force, CancelTokenPtr)
{
    return answer(domain, force);
}

std::unique_ptr<LookupResults> FakeMonitorServices::lookups(QStringList domains, int width, bool force, DomainToken)
{
    // The width is only recorded; it does not make the stream run lookups side by side.
    streams.append(StreamCall{domains, width, force});
    return std::make_unique<FakeLookupResults>(this, domains, force);
}

QCoro::Task<DNSSnapshot> FakeMonitorServices::quickSnapshot(QString domain, CancelTokenPtr)
{
    m_quickCount[domain] += 1;
    co_await waitWhileHeld(domain);
    // A domain without a script gives a default-constructed snapshot.
    co_return m_quick.value(domain);
}

QCoro::Task<DNSSnapshot> FakeMonitorServices::snapshot(QString domain, CancelTokenPtr)
{
    m_fullCount[domain] += 1;
    co_await waitWhileHeld(domain);
    co_return m_full.value(domain);
}

QCoro::Task<MonitorServices::Inspection> FakeMonitorServices::inspect(QString domain, CancelTokenPtr)
{
    m_inspectCount[domain] += 1;
    co_await waitWhileHeld(domain);
    co_return m_inspections.value(domain);
}

// The domain's fixed estimate comes first, then the function if one is set, then the plain rule.
// The call is recorded whichever applies.
MonitorServices::Estimate FakeMonitorServices::estimate(const DomainLookup &lookup, LifecycleStage previous,
                                                        const std::optional<QDateTime> &stageStart)
{
    estimateCalls.append(EstimateCall{lookup, previous, stageStart});
    if (m_estimates.contains(lookup.domain))
        return m_estimates.value(lookup.domain);
    if (m_estimateFunction)
        return m_estimateFunction(lookup, previous, stageStart);
    return plainEstimate(lookup);
}

HealthCheck FakeMonitorServices::evaluate(HealthCheck::Kind kind, const DNSSnapshot &, const std::optional<SSLInfo> &,
                                          const HTTPInfo &)
{
    // The measurements are ignored: the result depends on the kind alone and is good unless
    // setCheck changed it.
    return m_checks.value(kind, HealthCheck{kind, HealthState::good, QStringLiteral("fine")});
}
