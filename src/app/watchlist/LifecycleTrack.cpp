/*
 * Dates the steps of a lapsing domain by working back from its estimated release, and finds the
 * step for its current stage. Settings supply the period lengths; milestones and footer need the
 * same Periods for the text to match the dates. currentIndex returns positions in the list that
 * milestones builds, so their orders must change together.
 */
#include "watchlist/LifecycleTrack.h"

#include "Clock.h"
#include "Settings.h"
#include "common/TimeText.h"

QString LifecycleMilestone::dateText() const
{
    return date.isValid() ? TimeText::day(date) : QStringLiteral("\u2014");
}

LifecycleTrack::Periods LifecycleTrack::periodsFromSettings()
{
    Settings *settings = Settings::instance();
    return {settings->integer(SettingsKey::graceDays), settings->integer(SettingsKey::redemptionDays),
            settings->integer(SettingsKey::pendingDeleteDays)};
}

namespace {
QDateTime daysBefore(const QDateTime &date, int days)
{
    // Each step derives from the one after it, so an invalid estimate leaves all three earlier
    // dates unknown.
    if (!date.isValid())
        return {};
    // Calendar days on the user's clock: the same time of day, `days` days earlier, whatever
    // length the days in between had.
    return date.toTimeZone(Clock::timeZone()).addDays(-days);
}
} // namespace

QList<LifecycleMilestone> LifecycleTrack::milestones(const QDateTime &estimatedAvailableAt,
                                                     const std::optional<DomainLookup> &lookup, const Periods &periods)
{
    const QDateTime available = estimatedAvailableAt;
    // With periods of 45, 30 and 5 days, an estimate of 30 November gives pending delete on 25
    // November, redemption on 26 October and grace on 11 September.
    const QDateTime pending = daysBefore(available, periods.pendingDeleteDays);
    const QDateTime redemption = daysBefore(pending, periods.redemptionDays);
    QDateTime grace = daysBefore(redemption, periods.graceDays);
    // Only grace has this substitute; the later steps stay undated.
    if (!available.isValid() && lookup)
        grace = lookup->expiresAt.value_or(QDateTime());
    const QDateTime registered = lookup ? lookup->createdAt.value_or(QDateTime()) : QDateTime();
    return {
        {LifecycleStage::active, QStringLiteral("Registered"), registered},
        {LifecycleStage::expired, QStringLiteral("Grace"), grace},
        {LifecycleStage::redemption, QStringLiteral("Redemption"), redemption},
        {LifecycleStage::pendingDelete, QStringLiteral("Pending delete"), pending},
        {LifecycleStage::released, QStringLiteral("Available"), available},
    };
}

int LifecycleTrack::currentIndex(LifecycleStage stage)
{
    switch (stage) {
    case LifecycleStage::active: return 0;
    case LifecycleStage::expired: return 1;
    case LifecycleStage::redemption: return 2;
    case LifecycleStage::pendingDelete: return 3;
    case LifecycleStage::released: return 4;
    // Has no milestone, so callers must check for -1 before indexing.
    case LifecycleStage::unknown: return -1;
    }
    return -1;
}

QString LifecycleTrack::footer(const Periods &periods)
{
    return QStringLiteral("Estimates assume a %1-day grace, %2-day redemption and %3-day pending delete period.")
        .arg(periods.graceDays)
        .arg(periods.redemptionDays)
        .arg(periods.pendingDeleteDays);
}
