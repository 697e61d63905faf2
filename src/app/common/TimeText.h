#pragma once

#include <QDateTime>
#include <QString>

// The date texts of the screens. Relative phrases are English, as every text of the program,
// and measured against an explicit `now` so that the caller's clock (Clock::now()) decides; the
// calendar arithmetic runs in the user's time zone (Clock::timeZone()). The day and day-and-time
// formats follow the default locale.
namespace TimeText {

// The time from `now` to `date` as a phrase with named forms and wide units: "now",
// "5 minutes ago", "in 3 hours", "yesterday", "tomorrow", "last week", "2 months ago",
// "next year". The largest calendar unit that is not zero decides, as a calendar counts
// (a day back across midnight is "23 hours ago" until 24 hours have passed). Empty for an
// invalid date.
QString relativeWide(const QDateTime &date, const QDateTime &now);
// The same with abbreviated units: "2 hr. ago", "in 5 min.", "3 days ago", "last wk.".
QString relativeAbbreviated(const QDateTime &date, const QDateTime &now);
// The day format: the abbreviated date without time ("Mar 4, 2027" in English).
QString day(const QDateTime &date);
// The day-and-time format: the abbreviated date and the short time ("Mar 4, 2027 at 3:05 PM"
// in English). Empty for an invalid date.
QString dayAndTime(const QDateTime &date);

} // namespace TimeText
