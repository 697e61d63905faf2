#pragma once

#include "CancelToken.h"
#include "DNSSnapshot.h"
#include "DomainLookup.h"
#include "HealthSnapshot.h"
#include "WebInfo.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

#include <memory>
#include <optional>
#include <utility>

// The results of a many-domain lookup, handed over one at a time in the order the lookups
// finish. Destroying the object tells the producer that nobody is listening any more, so it
// starts no further lookup.
class LookupResults
{
public:
    virtual ~LookupResults() = default;

    // The next finished lookup; none once every lookup has been delivered.
    virtual QCoro::Task<std::optional<DomainLookup>> next() = 0;
};

// Everything the monitor asks of the lookup and inspection services. The monitor takes it
// injected: the application passes the network-backed services, tests pass answers from memory.
// None of the operations fails; a failure comes back as a value (a lookup with availability
// error, a DNS snapshot with failed questions, an unreachable website).
class MonitorServices
{
public:
    // Where a registered domain is in its expiry lifecycle, and when it should be released.
    struct Estimate
    {
        LifecycleStage stage = LifecycleStage::unknown;
        std::optional<QDateTime> availableAt{};
    };

    // The certificate facts (absent when none could be read) and the website facts.
    using Inspection = std::pair<std::optional<SSLInfo>, HTTPInfo>;

    virtual ~MonitorServices() = default;

    // The cancel token of a domain's work, handed out by the monitor.
    using DomainToken = std::function<CancelTokenPtr(const QString &domain)>;

    // One domain's registration; `force` bypasses the short-lived result cache. The lookup gives
    // up promptly, with an error result, once `cancel` fires.
    virtual QCoro::Task<DomainLookup> lookup(QString domain, bool force, CancelTokenPtr cancel) = 0;
    // Looks up `domains` with at most `width` lookups in flight; results arrive as they finish.
    // Each lookup carries `tokenFor(domain)` as well, so cancelling one domain stops its lookup.
    virtual std::unique_ptr<LookupResults> lookups(QStringList domains, int width, bool force,
                                                   DomainToken tokenFor) = 0;
    // Existence, nameservers and IPv4 addresses only.
    virtual QCoro::Task<DNSSnapshot> quickSnapshot(QString domain, CancelTokenPtr cancel) = 0;
    // The whole DNS picture, mail records included.
    virtual QCoro::Task<DNSSnapshot> snapshot(QString domain, CancelTokenPtr cancel) = 0;
    // The website's certificate and reachability. Gives up promptly, with the requests failed as
    // cancelled, once `cancel` fires.
    virtual QCoro::Task<Inspection> inspect(QString domain, CancelTokenPtr cancel) = 0;

    // The stage a lookup puts a watched domain in, given the stage stored before and when that
    // stage began.
    virtual Estimate estimate(const DomainLookup &lookup, LifecycleStage previous,
                              const std::optional<QDateTime> &stageStart) = 0;
    // One graded point of an owned domain's health.
    virtual HealthCheck evaluate(HealthCheck::Kind kind, const DNSSnapshot &dns, const std::optional<SSLInfo> &ssl,
                                 const HTTPInfo &http) = 0;
};
