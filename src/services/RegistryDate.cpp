#include "RegistryDate.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

// Reads fixed-width decimal fields off the front of a view.
class DateReader
{
public:
    explicit DateReader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    std::optional<int> digits(int count)
    {
        if (m_pos + count > m_text.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = m_text.at(m_pos + i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            value = value * 10 + (c.unicode() - '0');
        }
        m_pos += count;
        return value;
    }
    bool skip(QLatin1Char c)
    {
        if (m_pos < m_text.size() && m_text.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool skipEither(QLatin1Char a, QLatin1Char b) { return skip(a) || skip(b); }
    // The milliseconds of a run of at least one digit (further digits are dropped).
    std::optional<int> fraction()
    {
        int ms = 0;
        int count = 0;
        while (m_pos < m_text.size() && m_text.at(m_pos) >= QLatin1Char('0') && m_text.at(m_pos) <= QLatin1Char('9')) {
            if (count < 3)
                ms = ms * 10 + (m_text.at(m_pos).unicode() - '0');
            ++count;
            ++m_pos;
        }
        if (count == 0)
            return std::nullopt;
        for (int i = count; i < 3; ++i)
            ms *= 10;
        return ms;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

std::optional<QDate> fullDate(DateReader &reader)
{
    const auto year = reader.digits(4);
    if (!year || !reader.skip(QLatin1Char('-')))
        return std::nullopt;
    const auto month = reader.digits(2);
    if (!month || !reader.skip(QLatin1Char('-')))
        return std::nullopt;
    const auto day = reader.digits(2);
    if (!day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// RFC 3339 date-time: 2024-05-01T12:30:45[.123](Z|+02:00|+0200). The zone is required; a
// zone-less time is not guessed to be local.
std::optional<QDateTime> internetDateTime(QStringView text, bool withFraction)
{
    DateReader reader(text);
    const auto date = fullDate(reader);
    if (!date || !reader.skipEither(QLatin1Char('T'), QLatin1Char('t')))
        return std::nullopt;
    const auto hour = reader.digits(2);
    if (!hour || !reader.skip(QLatin1Char(':')))
        return std::nullopt;
    const auto minute = reader.digits(2);
    if (!minute || !reader.skip(QLatin1Char(':')))
        return std::nullopt;
    const auto second = reader.digits(2);
    if (!second || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    int ms = 0;
    if (withFraction) {
        if (!reader.skip(QLatin1Char('.')))
            return std::nullopt;
        const auto fraction = reader.fraction();
        if (!fraction)
            return std::nullopt;
        ms = *fraction;
    }
    int offsetSeconds = 0;
    if (!reader.skipEither(QLatin1Char('Z'), QLatin1Char('z'))) {
        int sign = 0;
        if (reader.skip(QLatin1Char('+')))
            sign = 1;
        else if (reader.skip(QLatin1Char('-')))
            sign = -1;
        else
            return std::nullopt;
        const auto offsetHours = reader.digits(2);
        if (!offsetHours)
            return std::nullopt;
        reader.skip(QLatin1Char(':'));
        const auto offsetMinutes = reader.digits(2);
        if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
    }
    if (!reader.atEnd())
        return std::nullopt;
    return QDateTime(*date, QTime(*hour, *minute, *second, ms), QTimeZone::utc()).addSecs(-offsetSeconds);
}

QDateTime midnightUtc(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), QTimeZone::utc());
}

std::optional<QDateTime> dayOf(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return midnightUtc(date);
}

// An English month name, abbreviated (Jun, Sept) or in full; 1 to 12, or 0.
int monthOfName(const QString &word)
{
    static const char *const names[] = {"january", "february", "march",     "april",   "may",      "june",
                                        "july",    "august",   "september", "october", "november", "december"};
    const QString lower = word.toLower();
    if (lower.size() < 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        if (QLatin1String(names[i]).startsWith(lower))
            return i + 1;
    }
    return 0;
}

int number(const QRegularExpressionMatch &match, int group)
{
    return match.captured(group).toInt();
}

// The WHOIS forms. Each must be followed by the end of the text or by something that is not a
// digit (a time, a zone, a remark), so that a longer number is never read as a date.
std::optional<QDateTime> whoisDate(const QString &text)
{
    // 2020/05/31, 2020.09.18, "2021. 03. 02." and 2020-5-1.
    static const QRegularExpression yearFirst(QStringLiteral(R"(^(\d{4}) ?([-/.]) ?(\d{1,2}) ?\2 ?(\d{1,2})\.?(?!\d))"));
    // 31.05.2020 and 1.5.2020.
    static const QRegularExpression dayFirstDotted(QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{4})(?!\d))"));
    // 11-Jun-2020, 11 June 2020, 11-jun-2020.
    static const QRegularExpression dayMonthName(QStringLiteral(R"(^(\d{1,2})[- ]([A-Za-z]{3,9})\.?[- ](\d{4})(?!\d))"));
    // 2000-Jan-01.
    static const QRegularExpression yearMonthName(QStringLiteral(R"(^(\d{4})-([A-Za-z]{3,9})-(\d{1,2})(?!\d))"));
    // Mar 14 2000, March 14, 2000, Tue Mar 14 2000.
    static const QRegularExpression monthNameFirst(
        QStringLiteral(R"(^(?:[A-Za-z]{3},?\s+)?([A-Za-z]{3,9})\.?\s+(\d{1,2}),?\s+(\d{4})(?!\d))"));
    // 20200531, alone or before a blank.
    static const QRegularExpression compact(QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})(?![\d]))"));

    if (const auto m = yearFirst.match(text); m.hasMatch())
        return dayOf(number(m, 1), number(m, 3), number(m, 4));
    if (const auto m = dayFirstDotted.match(text); m.hasMatch())
        return dayOf(number(m, 3), number(m, 2), number(m, 1));
    if (const auto m = dayMonthName.match(text); m.hasMatch()) {
        const int month = monthOfName(m.captured(2));
        if (month == 0)
            return std::nullopt;
        return dayOf(number(m, 3), month, number(m, 1));
    }
    if (const auto m = yearMonthName.match(text); m.hasMatch()) {
        const int month = monthOfName(m.captured(2));
        if (month == 0)
            return std::nullopt;
        return dayOf(number(m, 1), month, number(m, 3));
    }
    if (const auto m = monthNameFirst.match(text); m.hasMatch()) {
        const int month = monthOfName(m.captured(1));
        if (month == 0)
            return std::nullopt;
        return dayOf(number(m, 3), month, number(m, 2));
    }
    if (const auto m = compact.match(text); m.hasMatch())
        return dayOf(number(m, 1), number(m, 2), number(m, 3));
    return std::nullopt;
}

} // namespace

namespace RegistryDate {

std::optional<QDateTime> parse(const QString &input)
{
    const QString text = input.trimmed();
    if (auto date = internetDateTime(text, true))
        return date;
    if (auto date = internetDateTime(text, false))
        return date;
    DateReader reader(QStringView(text).left(10));
    if (const auto date = fullDate(reader); date && reader.atEnd())
        return midnightUtc(*date);
    return whoisDate(text);
}

} // namespace RegistryDate
