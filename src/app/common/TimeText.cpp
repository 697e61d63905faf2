/*
 * Turns dates into short texts for the screens. The two relative functions share relative(), which
 * puts the earlier moment first, lets spanBetween() reduce the distance to one unit and a count,
 * and then words it. The day functions format a date, with or without its time, by the default
 * locale.
 */
#include "common/TimeText.h"

#include "Clock.h"
#include "DayHelpers.h"

#include <QLocale>

namespace {

enum class Unit { year, month, week, day, hour, minute, second };

struct Span
{
    Unit unit = Unit::second;
    qint64 value = 0; // 0: "now"
};

// The largest non-zero calendar component between the two moments, in the user's zone.
Span spanBetween(const QDateTime &from, const QDateTime &to)
{
    const QTimeZone zone = Clock::timeZone();
    const QDateTime a = from.toTimeZone(zone);
    const QDateTime b = to.toTimeZone(zone);

    // Each step guesses from the calendar fields and steps back if the guess passes the end. From
    // Nov 20, 2025 to Feb 10, 2026 the guess is 1 year, which lands in November 2026 and drops to
    // 0. The months start at 12 + 2 - 11 = 3, reach Feb 20 and drop to 2.
    int years = b.date().year() - a.date().year();
    while (years > 0 && a.addYears(years) > b)
        --years;
    const QDateTime afterYears = a.addYears(years);
    int months = (b.date().year() - afterYears.date().year()) * 12 + b.date().month() - afterYears.date().month();
    while (months > 0 && afterYears.addMonths(months) > b)
        --months;
    // addMonths() stops at the end of a shorter month, so Jan 31 to Feb 28 at the same time counts
    // as one month.
    const QDateTime afterMonths = afterYears.addMonths(months);
    // From 22:00 to 21:00 the next day the guess is 1 day, which overshoots and drops to 0,
    // leaving 82800 seconds, or 23 hours.
    qint64 days = afterMonths.date().daysTo(b.date());
    while (days > 0 && afterMonths.addDays(days) > b)
        --days;
    const QDateTime afterDays = afterMonths.addDays(days);
    const qint64 seconds = afterDays.secsTo(b);

    if (years > 0)
        return {Unit::year, years};
    if (months > 0)
        return {Unit::month, months};
    // Weeks are whole sevens of the days left after the months: 20 days give 2 weeks.
    if (days >= 7)
        return {Unit::week, days / 7};
    if (days > 0)
        return {Unit::day, days};
    if (seconds >= 3600)
        return {Unit::hour, seconds / 3600};
    if (seconds >= 60)
        return {Unit::minute, seconds / 60};
    return {Unit::second, seconds};
}

QString unitText(Unit unit, qint64 value, bool abbreviated)
{
    const bool one = value == 1;
    switch (unit) {
    case Unit::year:
        return abbreviated ? QStringLiteral("yr.") : (one ? QStringLiteral("year") : QStringLiteral("years"));
    case Unit::month:
        return abbreviated ? QStringLiteral("mo.") : (one ? QStringLiteral("month") : QStringLiteral("months"));
    case Unit::week:
        return abbreviated ? QStringLiteral("wk.") : (one ? QStringLiteral("week") : QStringLiteral("weeks"));
    // Days have no abbreviated form, so both styles read the same.
    case Unit::day:
        return one ? QStringLiteral("day") : QStringLiteral("days");
    case Unit::hour:
        return abbreviated ? QStringLiteral("hr.") : (one ? QStringLiteral("hour") : QStringLiteral("hours"));
    case Unit::minute:
        return abbreviated ? QStringLiteral("min.") : (one ? QStringLiteral("minute") : QStringLiteral("minutes"));
    case Unit::second:
        return abbreviated ? QStringLiteral("sec.") : (one ? QStringLiteral("second") : QStringLiteral("seconds"));
    }
    return {};
}

// The named forms of one unit back or ahead: "yesterday", "next week", "last mo.".
QString namedText(Unit unit, bool past, bool abbreviated)
{
    switch (unit) {
    case Unit::day:
        return past ? QStringLiteral("yesterday") : QStringLiteral("tomorrow");
    case Unit::week:
    case Unit::month:
    case Unit::year:
        return (past ? QStringLiteral("last ") : QStringLiteral("next ")) + unitText(unit, 1, abbreviated);
    case Unit::hour:
    case Unit::minute:
    case Unit::second:
        break;
    }
    return {};
}

QString relative(const QDateTime &date, const QDateTime &now, bool abbreviated)
{
    if (!date.isValid() || !now.isValid())
        return {};
    // A date equal to now counts as past. Ordering the two moments here keeps the span from going
    // negative.
    const bool past = date <= now;
    const Span span = past ? spanBetween(date, now) : spanBetween(now, date);
    // Less than a full second on either side of now counts as 0 seconds.
    if (span.value == 0)
        return QStringLiteral("now");
    // Hours, minutes and seconds have no named form, so a count of one falls through to "1 hour
    // ago".
    if (span.value == 1) {
        const QString named = namedText(span.unit, past, abbreviated);
        if (!named.isEmpty())
            return named;
    }
    // Written in plain decimal digits whatever the locale: the phrase around them is English.
    const QString amount = QString::number(span.value) + QLatin1Char(' ') + unitText(span.unit, span.value, abbreviated);
    return past ? amount + QStringLiteral(" ago") : QStringLiteral("in ") + amount;
}

} // namespace

QString TimeText::relativeWide(const QDateTime &date, const QDateTime &now)
{
    return relative(date, now, false);
}

QString TimeText::relativeAbbreviated(const QDateTime &date, const QDateTime &now)
{
    return relative(date, now, true);
}

QString TimeText::day(const QDateTime &date)
{
    return date.isValid() ? abbreviatedDate(date) : QString();
}

QString TimeText::dayAndTime(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    const QLocale locale;
    const QTime time = date.toTimeZone(Clock::timeZone()).time();
    // The C locale borrows the US English time format, which gives "3:05 PM".
    if (locale.language() == QLocale::C)
        return abbreviatedDate(date) + QStringLiteral(" at ") + QLocale(QLocale::English, QLocale::UnitedStates).toString(time, QLocale::ShortFormat);
    if (locale.language() == QLocale::English)
        return abbreviatedDate(date) + QStringLiteral(" at ") + locale.toString(time, QLocale::ShortFormat);
    // Other languages get a plain space in place of the English "at".
    return abbreviatedDate(date) + QLatin1Char(' ') + locale.toString(time, QLocale::ShortFormat);
}
