#include "DayHelpers.h"

#include "Clock.h"

#include <QLocale>
#include <QRegularExpression>

int Date::daysFromToday(const QDateTime &date)
{
    if (!date.isValid())
        return 0;
    // Both moments are converted with one zone value and then cut to dates, so the hours between
    // them don't count: from 23:00 today to 01:00 tomorrow is 1.
    const QTimeZone zone = Clock::timeZone();
    const QDate today = Clock::now().toTimeZone(zone).date();
    const QDate day = date.toTimeZone(zone).date();
    if (!today.isValid() || !day.isValid())
        return 0;
    return int(today.daysTo(day));
}

QString Date::isoDayString(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    // At UTC+2, half past midnight on 1 March 2026 is still 22:30 UTC the day before, giving
    // 2026-02-28.
    const QDate day = date.toUTC().date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString relativeDayText(int days)
{
    switch (days) {
    case -1:
        return QStringLiteral("yesterday");
    case 0:
        return QStringLiteral("today");
    case 1:
        return QStringLiteral("tomorrow");
    default:
        break;
    }
    if (days > 1)
        return QStringLiteral("in %1 days").arg(days);
    // Only -2 and below get here. Widening before the negation keeps the lowest int from
    // overflowing.
    return QStringLiteral("%1 days ago").arg(-qint64(days));
}

namespace {
// The locale's long date without the weekday and with abbreviated month names: the nearest
// thing QLocale has to a "medium" date style.
QString abbreviatedPattern(const QLocale &locale)
{
    if (locale.language() == QLocale::English || locale.language() == QLocale::C)
        return QStringLiteral("MMM d, yyyy");
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    // Matches three or four d's with the commas and spaces beside them, so the day number, d or
    // dd, stays. "dddd, d. MMMM yyyy" becomes "d. MMMM yyyy", and then "d. MMM yyyy" below.
    static const QRegularExpression weekday(QStringLiteral("^dddd?[,\\s]*|[,\\s]*dddd?"));
    pattern.remove(weekday);
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return pattern.trimmed();
}
} // namespace

QString abbreviatedDate(const QDateTime &date)
{
    const QLocale locale;
    const QDate day = date.toTimeZone(Clock::timeZone()).date();
    return locale.toString(day, abbreviatedPattern(locale));
}
