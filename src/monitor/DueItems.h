#pragma once

#include <QDateTime>
#include <QList>

#include <algorithm>

class Idea;
class ModelContext;
class OwnedDomain;
class WatchedDomain;

// When a stored item is due for its background check, and which items are due.
//
// The rules are judged on the item itself (isWatchedDue and friends). Finding the due items asks
// the store's indexes on the last check time (and on the estimated release, for the hourly
// rechecks of watched domains) for a superset of them and then judges each candidate by the rule,
// so a sweep with nothing due reads no item, and one with a few due items reads those few.
namespace DueItems {

// A watched domain close to its estimated release is rechecked hourly.
constexpr int closeToReleaseDays = 2;
constexpr qint64 hourSeconds = 3600;
constexpr qint64 daySeconds = 86400;

// The sweep's base interval in seconds: the setting in hours, below 2 counting as 1.
qint64 intervalSeconds();
// Ideas wait at least a day.
inline qint64 ideaWaitSeconds(qint64 interval) { return std::max(daySeconds, interval); }

// True when `lastChecked` is older than `waitSeconds` before `now`; a never-checked item is due.
bool isOlderThan(const QDateTime &lastChecked, qint64 waitSeconds, const QDateTime &now);

bool isWatchedDue(const WatchedDomain *item, qint64 interval, const QDateTime &now);
bool isOwnedDue(const OwnedDomain *item, qint64 interval, const QDateTime &now);
bool isIdeaDue(const Idea *idea, qint64 interval, const QDateTime &now);

// The ids of the items due at `now`, by the rules above, in the order to check them (the longest
// waiting first). Only ids up to `maxId` are given, so items added later wait for the next pass.
QList<qint64> dueWatched(ModelContext &context, qint64 interval, const QDateTime &now, qint64 maxId);
QList<qint64> dueOwned(ModelContext &context, qint64 interval, const QDateTime &now, qint64 maxId);
QList<qint64> dueIdeas(ModelContext &context, qint64 interval, const QDateTime &now, qint64 maxId);

// The highest id of the stored items of each kind; 0 when there are none.
qint64 maxWatchedId(ModelContext &context);
qint64 maxOwnedId(ModelContext &context);
qint64 maxIdeaId(ModelContext &context);

} // namespace DueItems
