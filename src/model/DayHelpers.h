#pragma once

#include <QDateTime>
#include <QString>

// Dates are judged by calendar day in the user's time zone (Clock::timeZone()), relative to
// Clock::now().
namespace Date {

// Whole calendar days from today to the day holding `date`: 0 for any moment of today,
// negative for earlier days. A daylight-saving day still counts as one. 0 for an invalid date.
int daysFromToday(const QDateTime &date);

// The UTC day of `date` as YYYY-MM-DD, not the user's day, so a key made from it names the
// same day wherever the user is. Empty for an invalid date.
QString isoDayString(const QDateTime &date);

} // namespace Date

// "today", "tomorrow", "yesterday", "in 5 days", "5 days ago".
QString relativeDayText(int days);

// The one date style of event and health texts: the default locale's short month-name date
// without time of day, on the user's calendar day ("Dec 16, 2026" in English).
QString abbreviatedDate(const QDateTime &date);
