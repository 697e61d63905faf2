#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The one date reader for registry data, RDAP events and WHOIS fields alike.
//
// RFC 3339 date-times keep their time of day. Every other form is read as a calendar date at
// midnight UTC: an ISO date at the start of the text (whatever follows it), and the forms WHOIS
// servers print: 2020/05/31, 2020.09.18, "2021. 03. 02.", 20200531, 31.05.2020 (day first, as
// dotted dates always are), 11-Jun-2020, 11 June 2020, 2000-Jan-01 and Tue Mar 14 2000. A text
// that fits none of them, or names a day that does not exist, gives nothing: a slashed or dashed
// day-first date such as 01/02/2020 is not guessed at.
namespace RegistryDate {

std::optional<QDateTime> parse(const QString &text);

} // namespace RegistryDate
