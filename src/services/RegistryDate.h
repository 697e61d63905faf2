#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The one date reader for registry data, RDAP events and WHOIS fields alike.
//
// RFC 3339 date-times keep their time of day. Every other form is read as a calendar date at
// midnight UTC, the day the registry printed whatever its time zone: an ISO date at the start of
// the text (whatever follows it), and the forms WHOIS servers print: 2020/05/31, 2020.09.18,
// "2021. 03. 02.", 20200531, 31.05.2020 (day first, as dotted dates always are), 11-Jun-2020,
// 11 June 2020, 2000-Jan-01, Tue Mar 14 2000, month names in the registries' own languages
// ("15-janv.-2027", "15 марта 2027", "15. März 2027") and 2027年03月15日. A text that fits none
// of them, or names a day that does not exist, gives nothing: parse() does not guess at a slashed
// or dashed date with the day first such as 01/02/2020.
namespace RegistryDate {

std::optional<QDateTime> parse(const QString &text);

// parse(), and also 15/03/2027 and 15-03-2027 read day first, as the registries of the world
// print them in their WHOIS replies (03/15/2027, which cannot be day first, month first).
std::optional<QDateTime> parseDayFirst(const QString &text);

} // namespace RegistryDate
