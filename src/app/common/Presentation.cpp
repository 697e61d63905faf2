/*
 * Turns lifecycle stages, event kinds and dates into what the screens show: labels, badge tones,
 * icon names, colours and time texts. A stage is looked up in one table and an event kind in one
 * switch; both give a colour name, which themeColor() resolves for the light or dark appearance.
 * PresentationHelper is the object for QML: it forwards to these functions and to TimeText, adding
 * the current time from Clock where a text depends on it. Its timer counts a tick, so that texts
 * relative to now can be renewed.
 */
#include "common/Presentation.h"

#include "Clock.h"
#include "ColorTokens.h"
#include "DayHelpers.h"
#include "HIcon.h"
#include "common/TimeText.h"

#include <QTimer>

namespace {
// What one stage looks like. colorName has to be a name themeColor() knows, else the tile takes
// the secondary text colour.
struct StageInfo
{
    LifecycleStage stage;
    HIcon icon;
    const char *colorName;
    const char *shortLabel;
    BadgeTone::Kind tone;
};

// The order matters in one place: infoOf() falls back to index 5, so the unknown stage must stay
// the sixth row or that index must change with it.
const StageInfo stages[] = {
    {LifecycleStage::active, HIcon::registered, "systemOrange", "Taken", BadgeTone::Kind::Orange},
    {LifecycleStage::expired, HIcon::hourglass, "appGold", "Grace", BadgeTone::Kind::Amber},
    {LifecycleStage::redemption, HIcon::timer, "systemPink", "Redemption", BadgeTone::Kind::Amber},
    {LifecycleStage::pendingDelete, HIcon::target, "systemPurple", "Pending delete", BadgeTone::Kind::Accent},
    {LifecycleStage::released, HIcon::available, "systemGreen", "Available", BadgeTone::Kind::Green},
    {LifecycleStage::unknown, HIcon::clock, "systemGray", "Unknown", BadgeTone::Kind::Neutral},
};

const StageInfo &infoOf(LifecycleStage stage)
{
    for (const StageInfo &info : stages) {
        if (info.stage == stage)
            return info;
    }
    return stages[5];
}

// The named colours the presentation uses, by their Theme name.
QColor themeColor(const QString &name, bool dark)
{
    // Built once, on the first call. It holds light and dark pairs rather than resolved colours,
    // so one table serves both appearances.
    static const QHash<QString, ColorPair> pairs{
        {QStringLiteral("systemGreen"), Tokens::systemGreen},   {QStringLiteral("systemTeal"), Tokens::systemTeal},
        {QStringLiteral("systemBlue"), Tokens::systemBlue},     {QStringLiteral("systemOrange"), Tokens::systemOrange},
        {QStringLiteral("systemRed"), Tokens::systemRed},       {QStringLiteral("systemPink"), Tokens::systemPink},
        {QStringLiteral("systemPurple"), Tokens::systemPurple}, {QStringLiteral("systemGray"), Tokens::systemGray},
        {QStringLiteral("secondaryText"), Tokens::secondaryText},
    };
    // This colour is not a pair and takes no appearance, so it is answered before the table, where
    // its name would fall through to the secondary text colour.
    if (name == QLatin1String("appGold"))
        return Tokens::appGold();
    return pairs.value(name, Tokens::secondaryText).resolve(dark);
}
} // namespace

StagePresentation Presentation::stage(LifecycleStage stage, bool dark)
{
    const StageInfo &info = infoOf(stage);
    StagePresentation look;
    look.stage = toText(stage);
    look.shortLabel = QString::fromUtf8(info.shortLabel);
    // In the lists a registered domain is simply "Taken": what matters there is that someone holds it.
    look.label = stage == LifecycleStage::active ? look.shortLabel : lifecycleStageTitle(stage);
    look.toneName = BadgeTone::name(info.tone);
    look.tone = BadgeTone::of(info.tone, dark);
    look.tileIcon = HIcons::rawValue(info.icon);
    look.tileColorName = QString::fromLatin1(info.colorName);
    look.tileColor = themeColor(look.tileColorName, dark);
    return look;
}

StagePresentation Presentation::stage(const QString &stageRaw, bool dark)
{
    // Text that names no stage is shown as unknown: the clock icon, a grey tile and a neutral
    // badge.
    return stage(lifecycleStageFromText(stageRaw).value_or(LifecycleStage::unknown), dark);
}

BadgeTone::Kind Presentation::stageTone(LifecycleStage stage)
{
    return infoOf(stage).tone;
}

QString Presentation::eventKindColorName(EventKind kind)
{
    // There is no default label, so compilers that warn about unhandled enumerators can point here
    // when a kind is added. The info kind leaves by break and shares the final return with any
    // value outside the enumeration.
    switch (kind) {
    case EventKind::available:
    case EventKind::dropped:
    case EventKind::ideaAvailable:
        return QStringLiteral("systemGreen");
    case EventKind::approaching:
    case EventKind::dropDay:
        return QStringLiteral("systemTeal");
    case EventKind::stageChange:
        return QStringLiteral("systemPink");
    case EventKind::dns:
        return QStringLiteral("systemBlue");
    case EventKind::expiring:
    case EventKind::renewal:
        return QStringLiteral("systemOrange");
    case EventKind::ssl:
    case EventKind::attention:
        return QStringLiteral("systemRed");
    case EventKind::info:
        break;
    }
    return QStringLiteral("secondaryText");
}

QColor Presentation::eventKindColor(const QString &kindRaw, bool dark)
{
    return themeColor(eventKindColorName(eventKindFromRaw(kindRaw)), dark);
}

QString Presentation::eventKindIcon(const QString &kindRaw)
{
    return HIcons::rawValue(icon(eventKindFromRaw(kindRaw)));
}

// ------------------------------------------------------------------------- QML

PresentationHelper::PresentationHelper(QObject *parent)
    : QObject(parent)
{
    // The timer is a child of the helper and ends with it. At 30 seconds a tick, a text such as "5
    // minutes ago" that is renewed with it lags by about half a minute at most.
    auto *timer = new QTimer(this);
    timer->setInterval(std::chrono::seconds(30));
    connect(timer, &QTimer::timeout, this, [this] {
        ++m_tick;
        emit tickChanged();
    });
    timer->start();
}

PresentationHelper *PresentationHelper::create(QQmlEngine *, QJSEngine *)
{
    // Created without a parent, because the QML engine takes ownership of what a singleton's
    // create() function returns.
    return new PresentationHelper;
}

StagePresentation PresentationHelper::stage(const QString &stageRaw, bool dark) const
{
    return Presentation::stage(stageRaw, dark);
}

QColor PresentationHelper::eventKindColor(const QString &kindRaw, bool dark) const
{
    return Presentation::eventKindColor(kindRaw, dark);
}

QString PresentationHelper::eventKindIcon(const QString &kindRaw) const
{
    return Presentation::eventKindIcon(kindRaw);
}

QString PresentationHelper::relativeTime(const QDateTime &date) const
{
    // The time is read inside the call, where a QML binding cannot see it change; a binding that
    // should stay current has to read the tick as well.
    return TimeText::relativeWide(date, Clock::now());
}

QString PresentationHelper::relativeTimeShort(const QDateTime &date) const
{
    return TimeText::relativeAbbreviated(date, Clock::now());
}

QString PresentationHelper::dayText(const QDateTime &date) const
{
    return TimeText::day(date);
}

QString PresentationHelper::dayAndTimeText(const QDateTime &date) const
{
    return TimeText::dayAndTime(date);
}

QString PresentationHelper::relativeDayText(const QDateTime &date) const
{
    // The leading :: selects the free function, which takes a number of days; without it the name
    // would find this method, which takes a date.
    return ::relativeDayText(Date::daysFromToday(date));
}

bool PresentationHelper::isToday(int year, int month, int day) const
{
    return isDayOf(Clock::now(), year, month, day);
}

bool PresentationHelper::isDayOf(const QDateTime &date, int year, int month, int day) const
{
    if (!date.isValid())
        return false;
    // The month counts from 0, as in JavaScript, while QDate counts from 1: (2024, 1, 29) means 29
    // February 2024. A day that does not exist, such as (2023, 1, 29), makes an invalid date and
    // the answer false.
    const QDate calendarDay(year, month + 1, day);
    // The moment is moved to the clock's time zone before its day is taken: 23:30 UTC on 1 March
    // is already 2 March at UTC+1.
    return calendarDay.isValid() && date.toTimeZone(Clock::timeZone()).date() == calendarDay;
}
