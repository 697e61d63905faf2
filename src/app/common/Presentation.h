#pragma once

#include "BadgeTone.h"
#include "DomainLookup.h"
#include "EventKind.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// How a lifecycle stage is shown wherever it appears: cards, pills, detail pages, the lifecycle
// track and the export. Resolved for one appearance.
struct StagePresentation
{
    Q_GADGET
    QML_VALUE_TYPE(stagePresentation)
    Q_PROPERTY(QString stage MEMBER stage FINAL)
    Q_PROPERTY(QString label MEMBER label FINAL)
    Q_PROPERTY(QString shortLabel MEMBER shortLabel FINAL)
    Q_PROPERTY(QString toneName MEMBER toneName FINAL)
    Q_PROPERTY(BadgeTone tone MEMBER tone FINAL)
    Q_PROPERTY(QString tileIcon MEMBER tileIcon FINAL)
    Q_PROPERTY(QString tileColorName MEMBER tileColorName FINAL)
    Q_PROPERTY(QColor tileColor MEMBER tileColor FINAL)

public:
    QString stage;         // the stage's text: "active", ..., "unknown"
    QString label;         // "Expired · Grace period"
    QString shortLabel;    // "Grace"
    QString toneName;      // the badge tone: "green", "orange", "amber", "accent", "neutral"
    BadgeTone tone;        // its colours
    QString tileIcon;      // an icon key of the kit
    QString tileColorName; // the kit Theme colour of the tile
    QColor tileColor;

    friend bool operator==(const StagePresentation &, const StagePresentation &) = default;
};

namespace Presentation {
StagePresentation stage(LifecycleStage stage, bool dark);
// A stored stage text that names no stage is shown as unknown.
StagePresentation stage(const QString &stageRaw, bool dark);
BadgeTone::Kind stageTone(LifecycleStage stage);

// The kit Theme colour that marks a kind of event: green, teal, pink, blue, orange, red, or the
// secondary text colour for info.
QString eventKindColorName(EventKind kind);
// A stored kind text that names no kind is shown as info: the info icon in the secondary colour.
QColor eventKindColor(const QString &kindRaw, bool dark);
QString eventKindIcon(const QString &kindRaw);
} // namespace Presentation

// The presentation helpers for QML, as the singleton `Presentation`. Colours take `dark`
// (usually Theme.dark) so that a binding re-evaluates when the appearance flips; the time texts
// measure against the program's clock, and a binding that also reads `tick` follows the clock
// (it moves every 30 seconds): `Presentation.tick, Presentation.relativeTime(date)`.
class PresentationHelper : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Presentation)
    QML_SINGLETON
    Q_PROPERTY(int tick READ tick NOTIFY tickChanged)

public:
    explicit PresentationHelper(QObject *parent = nullptr);
    static PresentationHelper *create(QQmlEngine *, QJSEngine *);

    int tick() const { return m_tick; }

    Q_INVOKABLE StagePresentation stage(const QString &stageRaw, bool dark) const;
    Q_INVOKABLE QColor eventKindColor(const QString &kindRaw, bool dark) const;
    Q_INVOKABLE QString eventKindIcon(const QString &kindRaw) const;

    // "yesterday", "5 minutes ago"
    Q_INVOKABLE QString relativeTime(const QDateTime &date) const;
    // "yesterday", "2 hr. ago"
    Q_INVOKABLE QString relativeTimeShort(const QDateTime &date) const;
    // "Mar 4, 2027"
    Q_INVOKABLE QString dayText(const QDateTime &date) const;
    // "Mar 4, 2027 at 3:05 PM"
    Q_INVOKABLE QString dayAndTimeText(const QDateTime &date) const;
    // "today", "in 5 days", "yesterday": the day offset from today of a date.
    Q_INVOKABLE QString relativeDayText(const QDateTime &date) const;
    // Whether the calendar day year/month/day (month counted from 0, as QML's calendars count
    // it) is today by the program's clock in the user's time zone. The calendars' own "today"
    // knows only the system clock. Read `tick` beside it to follow the turn of the day.
    Q_INVOKABLE bool isToday(int year, int month, int day) const;
    // Whether `date` falls on that calendar day in the user's time zone; false when invalid.
    Q_INVOKABLE bool isDayOf(const QDateTime &date, int year, int month, int day) const;

signals:
    void tickChanged();

private:
    int m_tick = 0;
};
