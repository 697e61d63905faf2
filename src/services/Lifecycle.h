#pragma once

#include "DomainLookup.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Where a lapsing domain is on its way from expiry through grace, redemption and pending
// delete to release, and the day it can be expected to become available. Stateless: the caller
// keeps the stage history and passes back the previous stage and when it began.
namespace Lifecycle {

struct Estimate
{
    LifecycleStage stage = LifecycleStage::unknown;
    std::optional<QDateTime> availableAt{}; // absent for active domains without expiry and unregistered ones

    friend bool operator==(const Estimate &, const Estimate &) = default;
};

// The period lengths are settings that can be edited outside the application, so each is kept
// to 0..10 years before any arithmetic.
inline constexpr int maxPeriodDays = 3650;

// "graceDays", "redemptionDays" or "pendingDeleteDays" as read now, clamped to 0..maxPeriodDays.
int periodDays(const QString &settingKey);

// The registry's status words come first (pending delete, then redemption), then the expiry
// date plus the three periods. Reads the three settings and the clock at every call.
Estimate estimate(const DomainLookup &lookup, LifecycleStage previousStage,
                  const std::optional<QDateTime> &stageStart);

} // namespace Lifecycle
