#include "DueItems.h"

#include "DayHelpers.h"
#include "Idea.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "Settings.h"
#include "WatchedDomain.h"

#include <QSet>

#include <algorithm>

namespace DueItems {

namespace {

// The last check time below which an item waiting `waitSeconds` is due, as the store keeps dates
// (milliseconds since 1970). Kept in integers: an hour count near INT_MAX in seconds still fits.
qint64 cutoffMs(qint64 waitSeconds, const QDateTime &now)
{
    return now.toMSecsSinceEpoch() - waitSeconds * 1000;
}

// Ordered by the indexed column and then by id, so SQLite walks the index and sorts nothing.
template<typename T>
QList<T *> fetchBy(ModelContext &context, const Predicate &predicate, const QByteArray &orderedBy)
{
    FetchDescriptor descriptor;
    descriptor.predicate = predicate;
    descriptor.sortBy = {{orderedBy, Qt::AscendingOrder}};
    return context.fetch<T>(descriptor);
}

// The candidates in turn, each id once, judged by the rule on the object.
template<typename T, typename Rule>
QList<qint64> judged(const QList<QList<T *>> &candidates, qint64 maxId, Rule &&isDue)
{
    QList<qint64> due;
    QSet<qint64> seen;
    for (const QList<T *> &list : candidates) {
        for (const T *item : list) {
            if (item->id() > maxId || seen.contains(item->id()))
                continue;
            seen.insert(item->id());
            if (isDue(item))
                due.append(item->id());
        }
    }
    return due;
}

template<typename T>
qint64 maxId(ModelContext &context)
{
    FetchDescriptor last;
    last.sortBy = {{"id", Qt::DescendingOrder}};
    last.limit = 1;
    const QList<T *> items = context.fetch<T>(last);
    return items.isEmpty() ? 0 : items.constFirst()->id();
}

} // namespace

qint64 intervalSeconds()
{
    const int hours = Settings::instance()->integer(SettingsKey::checkIntervalHours);
    return qint64(hours < 2 ? 1 : hours) * hourSeconds;
}

bool isOlderThan(const QDateTime &lastChecked, qint64 waitSeconds, const QDateTime &now)
{
    if (!lastChecked.isValid())
        return true;
    return lastChecked.toMSecsSinceEpoch() < cutoffMs(waitSeconds, now);
}

bool isWatchedDue(const WatchedDomain *item, qint64 interval, const QDateTime &now)
{
    qint64 wait = interval;
    const QDateTime estimate = item->estimatedAvailableAt();
    if (estimate.isValid() && Date::daysFromToday(estimate) <= closeToReleaseDays
        && item->stageRaw() != toText(LifecycleStage::released))
        wait = std::min(interval, hourSeconds);
    return isOlderThan(item->lastCheckedAt(), wait, now);
}

bool isOwnedDue(const OwnedDomain *item, qint64 interval, const QDateTime &now)
{
    return isOlderThan(item->lastCheckedAt(), interval, now);
}

bool isIdeaDue(const Idea *idea, qint64 interval, const QDateTime &now)
{
    return !idea->isArchived() && isOlderThan(idea->lastCheckedAt(), ideaWaitSeconds(interval), now);
}

QList<qint64> dueWatched(ModelContext &context, qint64 interval, const QDateTime &now, qint64 maxId)
{
    QList<QList<WatchedDomain *>> candidates{
        fetchBy<WatchedDomain>(context, Predicate::isAbsent("lastCheckedAt"), "lastCheckedAt"),
        fetchBy<WatchedDomain>(context, Predicate::less("lastCheckedAt", cutoffMs(interval, now)), "lastCheckedAt"),
    };
    const qint64 shortWait = std::min(interval, hourSeconds);
    if (shortWait < interval) {
        // The hourly rechecks: an estimate at most two calendar days ahead lies before the start of
        // the third day in the user's zone, so within four days of now whatever the zone's shifts.
        const qint64 horizonMs = now.toMSecsSinceEpoch() + (closeToReleaseDays + 2) * daySeconds * 1000;
        candidates.append(fetchBy<WatchedDomain>(context,
                                                 Predicate::less("estimatedAvailableAt", horizonMs)
                                                     && Predicate::less("lastCheckedAt", cutoffMs(shortWait, now)),
                                                 "estimatedAvailableAt"));
    }
    return judged(candidates, maxId, [&](const WatchedDomain *item) { return isWatchedDue(item, interval, now); });
}

QList<qint64> dueOwned(ModelContext &context, qint64 interval, const QDateTime &now, qint64 maxId)
{
    const QList<QList<OwnedDomain *>> candidates{
        fetchBy<OwnedDomain>(context, Predicate::isAbsent("lastCheckedAt"), "lastCheckedAt"),
        fetchBy<OwnedDomain>(context, Predicate::less("lastCheckedAt", cutoffMs(interval, now)), "lastCheckedAt"),
    };
    return judged(candidates, maxId, [&](const OwnedDomain *item) { return isOwnedDue(item, interval, now); });
}

QList<qint64> dueIdeas(ModelContext &context, qint64 interval, const QDateTime &now, qint64 maxId)
{
    const Predicate active = Predicate::equal("isArchived", false);
    const QList<QList<Idea *>> candidates{
        fetchBy<Idea>(context, active && Predicate::isAbsent("lastCheckedAt"), "lastCheckedAt"),
        fetchBy<Idea>(context, active && Predicate::less("lastCheckedAt", cutoffMs(ideaWaitSeconds(interval), now)),
                      "lastCheckedAt"),
    };
    return judged(candidates, maxId, [&](const Idea *idea) { return isIdeaDue(idea, interval, now); });
}

qint64 maxWatchedId(ModelContext &context) { return maxId<WatchedDomain>(context); }
qint64 maxOwnedId(ModelContext &context) { return maxId<OwnedDomain>(context); }
qint64 maxIdeaId(ModelContext &context) { return maxId<Idea>(context); }

} // namespace DueItems
