/*
 * Turns one registry lookup into a lifecycle stage and an expected release date. estimate() tries
 * the evidence in a fixed order, availability, then status words, then the expiry date, and
 * returns at the first that settles the stage. Stages read from status words count from the start
 * that reference() picks, the others from the expiry date. Nothing is stored between calls, so a
 * steady date depends on the caller passing back the previous stage and its start.
 */
#include "Lifecycle.h"

#include "Clock.h"
#include "Settings.h"

#include <algorithm>

namespace Lifecycle {

namespace {

constexpr qint64 secondsPerDay = 86400;

QDateTime plusDays(const QDateTime &date, qint64 days)
{
    return date.addSecs(days * secondsPerDay);
}

// The match is a case-sensitive substring test, so it relies on normalizedStatuses() giving
// lower-case words without separators.
bool anyContains(const QStringList &statuses, QLatin1String word)
{
    return std::any_of(statuses.begin(), statuses.end(),
                       [word](const QString &status) { return status.contains(word); });
}

// Repeated checks of a domain that stays in one stage measure from the stored start of that
// stage; otherwise from the registry's last change (never later than now), else from now.
QDateTime reference(const DomainLookup &lookup, LifecycleStage stage, LifecycleStage previousStage,
                    const std::optional<QDateTime> &stageStart, const QDateTime &now)
{
    // Without the stored start, a lookup that carries no change date would measure from now at
    // each check, and its release date would slide forward day by day.
    if (previousStage == stage && stageStart && stageStart->isValid())
        return *stageStart;
    if (lookup.updatedAt && lookup.updatedAt->isValid())
        return std::min(*lookup.updatedAt, now);
    return now;
}

} // namespace

int periodDays(const QString &settingKey)
{
    return std::clamp(Settings::instance()->integer(settingKey), 0, maxPeriodDays);
}

Estimate estimate(const DomainLookup &lookup, LifecycleStage previousStage,
                  const std::optional<QDateTime> &stageStart)
{
    const qint64 grace = periodDays(SettingsKey::graceDays);
    const qint64 redemption = periodDays(SettingsKey::redemptionDays);
    const qint64 pendingDelete = periodDays(SettingsKey::pendingDeleteDays);

    if (lookup.availability != Availability::registered) {
        if (lookup.availability == Availability::available)
            return {LifecycleStage::released, std::nullopt};
        return {LifecycleStage::unknown, std::nullopt};
    }

    const QDateTime now = Clock::now();
    const QStringList statuses = lookup.normalizedStatuses();

    if (anyContains(statuses, QLatin1String("pendingdelete"))) {
        const QDateTime from = reference(lookup, LifecycleStage::pendingDelete, previousStage, stageStart, now);
        return {LifecycleStage::pendingDelete, plusDays(from, pendingDelete)};
    }

    const bool inRedemption = std::any_of(statuses.begin(), statuses.end(), [](const QString &status) {
        return status.contains(QLatin1String("redemptionperiod")) || status.contains(QLatin1String("pendingrestore"));
    });
    if (inRedemption) {
        const QDateTime from = reference(lookup, LifecycleStage::redemption, previousStage, stageStart, now);
        // With 30 days of redemption and 5 of pending delete, release is 35 days after the stage
        // began; grace is already over and is not added.
        return {LifecycleStage::redemption, plusDays(from, redemption + pendingDelete)};
    }

    if (!lookup.expiresAt || !lookup.expiresAt->isValid())
        return {LifecycleStage::active, std::nullopt};

    QDateTime expiry = *lookup.expiresAt;
    // During the auto-renew period the registry already shows next year's expiry although the
    // owner has not paid: the domain really expired one year earlier.
    if (anyContains(statuses, QLatin1String("autorenewperiod")) && expiry > now) {
        // The year is taken off in the Clock's zone so that the calendar day there is kept. An
        // expiry eleven months ahead becomes one about a month ago, which makes the domain expired
        // below.
        const QDateTime earlier = expiry.toTimeZone(Clock::timeZone()).addYears(-1);
        if (earlier.isValid())
            expiry = earlier.toUTC();
    }
    const QDateTime availableAt = plusDays(expiry, grace + redemption + pendingDelete);
    return {expiry < now ? LifecycleStage::expired : LifecycleStage::active, availableAt};
}

} // namespace Lifecycle
