#pragma once

#include "DomainLookup.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One step of the path a lapsing domain takes, with the day it is reached (estimated from the
// day it may drop, or read from the registry), as the detail's lifecycle track shows it.
struct LifecycleMilestone
{
    Q_GADGET
    QML_VALUE_TYPE(lifecycleMilestone)
    Q_PROPERTY(QString stage READ stageText FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QDateTime date MEMBER date FINAL)
    Q_PROPERTY(QString dateText READ dateText FINAL)

public:
    LifecycleStage stage = LifecycleStage::unknown;
    QString title;
    QDateTime date; // invalid: not known

    QString stageText() const { return toText(stage); }
    // The day format, or "—" without a date.
    QString dateText() const;

    friend bool operator==(const LifecycleMilestone &, const LifecycleMilestone &) = default;
};

namespace LifecycleTrack {

struct Periods
{
    int graceDays = 0;
    int redemptionDays = 0;
    int pendingDeleteDays = 0;
};
// The period lengths as the settings hold them now; a missing value is 0.
Periods periodsFromSettings();

// Registered, Grace, Redemption, Pending delete and Available, always five. The earlier dates
// are worked back from the estimate by calendar days in the user's time zone, so that a
// daylight-saving change between them cannot move a milestone to a neighbouring day. Without
// an estimate, Grace is the last lookup's expiry.
QList<LifecycleMilestone> milestones(const QDateTime &estimatedAvailableAt, const std::optional<DomainLookup> &lookup,
                                     const Periods &periods);
// The place of the milestone of `stage`, or -1 for unknown.
int currentIndex(LifecycleStage stage);
// "Estimates assume a 45-day grace, 30-day redemption and 5-day pending delete period."
QString footer(const Periods &periods);

} // namespace LifecycleTrack
