/*
 * Reads the date texts of registries into UTC date-times, trying the strictest form first. Both
 * public functions go through read, which trims the text, tries a full date-time with a zone, then
 * an ISO date in the first ten characters, and last the looser WHOIS patterns. DateReader does the
 * fixed-width reading for the first two, while the WHOIS patterns rely on regular expressions and
 * a table of month names. The public functions differ only in a flag that admits slashed and
 * dashed dates with the year last. No form throws or reports a reason: failure is an empty
 * optional.
 */
#include "RegistryDate.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

namespace {

// Reads fixed-width decimal fields off the front of a view.
class DateReader
{
public:
    // Keeps a view, not a copy, so the text must outlive the reader.
    explicit DateReader(QStringView text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    // Takes exactly count ASCII digits. The position moves only after all of them were read, so a
    // failed call consumes nothing.
    std::optional<int> digits(int count)
    {
        if (m_pos + count > m_text.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = m_text.at(m_pos + i);
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            // "45" gives 0 * 10 + 4 = 4, then 4 * 10 + 5 = 45.
            value = value * 10 + (c.unicode() - '0');
        }
        m_pos += count;
        return value;
    }
    // Moves on only when the character is there, so callers can use it for a required character by
    // testing the result, or for an optional one by ignoring it.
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
            // Counted and consumed beyond the third digit too, so that the reader ends up at the
            // zone: "123456" gives 123 and leaves nothing of the fraction behind.
            ++count;
            ++m_pos;
        }
        if (count == 0)
            return std::nullopt;
        // Pads short fractions to milliseconds: "5" goes from 5 to 50 to 500, and "25" becomes
        // 250.
        for (int i = count; i < 3; ++i)
            ms *= 10;
        return ms;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Reads yyyy-mm-dd and leaves the reader just behind it, so a caller can go on with the time.
// After a failure the reader may stand in the middle of the date and should not be used further.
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
    // QDate knows the calendar: 2024-02-29 passes, 2023-02-29 gives nothing.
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
    // Two digits can hold up to 99, so the ranges are checked here. A leap second, written as 60,
    // is refused as well.
    if (!second || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    int ms = 0;
    // The fraction is required with the flag and refused without it, since a "." is then neither a
    // "Z" nor a sign. This is why read tries both settings.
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
        // The result is ignored on purpose: the colon is optional, so +02:00 and +0200 read alike.
        reader.skip(QLatin1Char(':'));
        const auto offsetMinutes = reader.digits(2);
        if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        // +02:00 gives 7200 and -05:30 gives -(5 * 3600 + 30 * 60) = -19800.
        offsetSeconds = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
    }
    // Text after the zone fails the whole form; read then keeps only the calendar date.
    if (!reader.atEnd())
        return std::nullopt;
    // The offset is subtracted to get UTC, which can change the day: 2024-05-01T01:00:00+02:00
    // becomes 2024-04-30 at 23:00.
    return QDateTime(*date, QTime(*hour, *minute, *second, ms), QTimeZone::utc()).addSecs(-offsetSeconds);
}

QDateTime midnightUtc(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), QTimeZone::utc());
}

// Every WHOIS form ends here, so an impossible day such as 31.02.2020 gives nothing and does not
// roll over into March.
std::optional<QDateTime> dayOf(int year, int month, int day)
{
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    return midnightUtc(date);
}

// Month names as registries print them, in full and abbreviated, in the languages of the
// registries that print names at all; lowercased, without a trailing dot.
const QHash<QString, int> &monthWords()
{
    // Built on the first call and kept for the rest of the run. Initialising a function's static
    // is thread-safe, and the table is only read afterwards.
    static const QHash<QString, int> words = [] {
        QHash<QString, int> table;
        // The row is the month less one, with room for 30 names; unused places are null and
        // skipped below. Names must be lowercase, because monthOfName lowercases the word before
        // looking it up.
        const char16_t *const names[12][30] = {
            {u"january", u"jan", u"janvier", u"janv", u"januar", u"jän", u"jänner", u"enero", u"ene", u"gennaio",
             u"gen", u"janeiro", u"januari", u"января", u"январь", u"янв", u"січня", u"січень", u"stycznia",
             u"styczeń", u"sty", u"ledna", u"leden", u"tammikuuta", u"tammikuu", u"ocak", u"január", u"sausio", u"janvāris"},
            {u"february", u"feb", u"février", u"févr", u"fevrier", u"fevr", u"februar", u"febrero", u"febbraio",
             u"fevereiro", u"fev", u"februari", u"февраля", u"февраль", u"фев", u"лютого", u"лютий", u"lutego",
             u"luty", u"lut", u"února", u"únor", u"helmikuuta", u"helmikuu", u"şubat", u"subat", u"február", u"vasario"},
            {u"march", u"mar", u"mars", u"märz", u"mär", u"marz", u"marzo", u"março", u"marco", u"maart", u"mrt",
             u"marts", u"марта", u"март", u"мар", u"березня", u"березень", u"marca", u"marzec", u"března", u"březen",
             u"maaliskuuta", u"maaliskuu", u"mart", u"március", u"kovo"},
            {u"april", u"apr", u"avril", u"avr", u"abril", u"abr", u"aprile", u"апреля", u"апрель", u"апр",
             u"квітня", u"квітень", u"kwietnia", u"kwiecień", u"kwi", u"dubna", u"duben", u"huhtikuuta", u"huhtikuu",
             u"nisan", u"április", u"balandžio"},
            {u"may", u"mai", u"mayo", u"maggio", u"mag", u"maio", u"mei", u"maj", u"мая", u"май", u"травня",
             u"травень", u"maja", u"května", u"květen", u"toukokuuta", u"toukokuu", u"mayıs", u"mayis", u"május",
             u"gegužės"},
            {u"june", u"jun", u"juin", u"juni", u"junio", u"giugno", u"giu", u"junho", u"июня", u"июнь", u"июн",
             u"червня", u"червень", u"czerwca", u"czerwiec", u"cze", u"června", u"červen", u"kesäkuuta", u"kesäkuu",
             u"haziran", u"június", u"birželio"},
            {u"july", u"jul", u"juillet", u"juil", u"juli", u"julio", u"luglio", u"lug", u"julho", u"июля", u"июль",
             u"июл", u"липня", u"липень", u"lipca", u"lipiec", u"lip", u"července", u"červenec", u"heinäkuuta",
             u"heinäkuu", u"temmuz", u"július", u"liepos"},
            {u"august", u"aug", u"août", u"aout", u"agosto", u"ago", u"augustus", u"augusti", u"августа", u"август",
             u"авг", u"серпня", u"серпень", u"sierpnia", u"sierpień", u"sie", u"srpna", u"srpen", u"elokuuta",
             u"elokuu", u"ağustos", u"agustos", u"augusztus", u"rugpjūčio"},
            {u"september", u"sep", u"sept", u"septembre", u"septiembre", u"setiembre", u"set", u"settembre",
             u"setembro", u"сентября", u"сентябрь", u"сен", u"вересня", u"вересень", u"września",
             u"wrzesień", u"wrz", u"září", u"syyskuuta", u"syyskuu", u"eylül", u"eylul", u"szeptember", u"rugsėjo"},
            {u"october", u"oct", u"octobre", u"oktober", u"okt", u"octubre", u"ottobre", u"ott", u"outubro", u"out",
             u"октября", u"октябрь", u"окт", u"жовтня", u"жовтень", u"października", u"październik", u"paź",
             u"října", u"říjen", u"lokakuuta", u"lokakuu", u"ekim", u"október", u"spalio"},
            {u"november", u"nov", u"novembre", u"noviembre", u"novembro", u"ноября", u"ноябрь", u"ноя", u"листопада",
             u"листопад", u"listopada", u"listopad", u"lis", u"listopadu", u"marraskuuta", u"marraskuu", u"kasım",
             u"kasim", u"lapkričio"},
            {u"december", u"dec", u"décembre", u"decembre", u"déc", u"dezember", u"dez", u"diciembre", u"dic",
             u"dicembre", u"dezembro", u"desember", u"des", u"декабря", u"декабрь", u"дек", u"грудня", u"грудень",
             u"grudnia", u"grudzień", u"gru", u"prosince", u"prosinec", u"joulukuuta", u"joulukuu", u"aralık",
             u"aralik", u"gruodžio"},
        };
        for (int month = 0; month < 12; ++month) {
            for (const char16_t *name : names[month]) {
                // A word may stand in the row of one month only: a second insert would replace the
                // first month without notice.
                if (name)
                    table.insert(QString::fromUtf16(name), month + 1);
            }
        }
        return table;
    }();
    return words;
}

// A month name, abbreviated (Jun, Sept, janv.) or in full, in any of the languages above; 1 to
// 12, or 0. A word that is neither is read as the start of a full name only when every name it
// starts names the same month ("septemb" yes, "ma" no).
int monthOfName(const QString &word)
{
    QString lower = word.toLower();
    while (lower.endsWith(QLatin1Char('.')))
        lower.chop(1);
    // Without this limit "no" would be read as November, as all the names that start with it
    // belong to that month.
    if (lower.size() < 3)
        return 0;
    // The exact match must come before the search by prefix: "červen" is June, but it also starts
    // "červenec", July, and would be refused below as ambiguous.
    if (const auto it = monthWords().constFind(lower); it != monthWords().constEnd())
        return it.value();
    int found = 0;
    for (auto it = monthWords().constBegin(); it != monthWords().constEnd(); ++it) {
        if (!it.key().startsWith(lower))
            continue;
        // "jui" starts both "juin" (6) and "juillet" (7), so it gives 0. As all matches must
        // agree, the hash's arbitrary order does not affect the result.
        if (found != 0 && found != it.value())
            return 0;
        found = it.value();
    }
    return found;
}

// For groups made of one to four digits, so the conversion can neither fail nor overflow.
int number(const QRegularExpressionMatch &match, int group)
{
    return match.captured(group).toInt();
}

// The WHOIS forms. Each must be followed by the end of the text or by something that is not a
// digit (a time, a zone, a remark), so that a longer number is never read as a date.
std::optional<QDateTime> whoisDate(const QString &text, bool dayFirst)
{
    // 2020/05/31, 2020.09.18, "2021. 03. 02." and 2020-5-1.
    static const QRegularExpression yearFirst(QStringLiteral(R"(^(\d{4}) ?([-/.]) ?(\d{1,2}) ?\2 ?(\d{1,2})\.?(?!\d))"));
    // 31.05.2020 and 1.5.2020.
    static const QRegularExpression dayFirstDotted(QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{4})(?!\d))"));
    // 11-Jun-2020, 11 June 2020, 15-janv.-2027, 15 марта 2027, 15. März 2027, 15 de marzo de 2027.
    static const QRegularExpression dayMonthName(QStringLiteral(
        R"(^(\d{1,2})\.?(?:[- /]\s*|\s+de\s+)(\p{L}{3,12})\.?(?:[- /,]\s*|\s+de\s+)(\d{4})(?!\d))"));
    // 2000-Jan-01, "2027. március 15.".
    static const QRegularExpression yearMonthName(
        QStringLiteral(R"(^(\d{4})(?:-|\.? )(\p{L}{3,12})\.?[- ](\d{1,2})(?!\d))"));
    // Mar 14 2000, March 14, 2000, Tue Mar 14 2000.
    static const QRegularExpression monthNameFirst(
        QStringLiteral(R"(^(?:[A-Za-z]{3},?\s+)?(\p{L}{3,12})\.?\s+(\d{1,2}),?\s+(\d{4})(?!\d))"));
    // 2027年03月15日 and 2027년 03월 15일.
    static const QRegularExpression yearMonthDaySigns(
        QStringLiteral(R"(^(\d{4})\s*[年년]\s*(\d{1,2})\s*[月월]\s*(\d{1,2})\s*[日일])"));
    // 20200531, alone or before a blank.
    static const QRegularExpression compact(QStringLiteral(R"(^(\d{4})(\d{2})(\d{2})(?![\d]))"));
    // 15/03/2027 and 15-03-2027: day first, as registries outside the United States write them,
    // unless the first number cannot be a month's day order (03/15/2027 is month first).
    static const QRegularExpression slashedOrDashed(QStringLiteral(R"(^(\d{1,2})([-/])(\d{1,2})\2(\d{4})(?!\d))"));

    // The first pattern that matches decides: if its day or month turns out wrong, the later ones
    // are not tried. Group 2 is the separator, which must be the same both times, hence groups 1,
    // 3 and 4.
    if (const auto m = yearFirst.match(text); m.hasMatch())
        return dayOf(number(m, 1), number(m, 3), number(m, 4));
    if (const auto m = dayFirstDotted.match(text); m.hasMatch())
        return dayOf(number(m, 3), number(m, 2), number(m, 1));
    if (const auto m = dayMonthName.match(text); m.hasMatch()) {
        const int month = monthOfName(m.captured(2));
        // The pattern accepts any word of 3 to 12 letters, so this is where words that are no
        // month are turned away.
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
    // The weekday is optional, and "Mar 14 2000" still works: taking "Mar" as the weekday leaves
    // "14" where a name is needed, so the match falls back to reading it as the month.
    if (const auto m = monthNameFirst.match(text); m.hasMatch()) {
        const int month = monthOfName(m.captured(1));
        if (month == 0)
            return std::nullopt;
        return dayOf(number(m, 3), month, number(m, 2));
    }
    if (const auto m = yearMonthDaySigns.match(text); m.hasMatch())
        return dayOf(number(m, 1), number(m, 2), number(m, 3));
    // 20200531 splits into 2020, 05 and 31. With a ninth digit the pattern does not match.
    if (const auto m = compact.match(text); m.hasMatch())
        return dayOf(number(m, 1), number(m, 2), number(m, 3));
    // Without the flag a date such as 01/02/2020 ends as nothing, since its order cannot be known.
    if (dayFirst) {
        if (const auto m = slashedOrDashed.match(text); m.hasMatch()) {
            const int first = number(m, 1);
            const int second = number(m, 3);
            // 03/15/2027 has 15 in the month's place, so it is read as 15 March. 01/02/2020 fits
            // both orders and becomes 1 February. For 31/13/2020 neither order works, and dayOf
            // refuses month 13.
            if (second > 12 && first <= 12)
                return dayOf(number(m, 4), first, second);
            return dayOf(number(m, 4), second, first);
        }
    }
    return std::nullopt;
}

} // namespace

namespace RegistryDate {

namespace {

std::optional<QDateTime> read(const QString &input, bool dayFirst)
{
    // The patterns are anchored at the start and the reader counts from the first character, so
    // leading blanks would defeat every form. The readers below hold views of this string, which
    // lives until the end of the function.
    const QString text = input.trimmed();
    if (auto date = internetDateTime(text, true))
        return date;
    if (auto date = internetDateTime(text, false))
        return date;
    // Must follow the date-time attempts, or every time of day would be lost. A time without a
    // zone ends here: 2024-05-01T12:30:45 becomes midnight UTC of that day. A text shorter than
    // ten characters, such as 2020-5-1, fails here and is left to whoisDate.
    DateReader reader(QStringView(text).left(10));
    if (const auto date = fullDate(reader); date && reader.atEnd())
        return midnightUtc(*date);
    return whoisDate(text, dayFirst);
}

} // namespace

std::optional<QDateTime> parse(const QString &input)
{
    return read(input, false);
}

// Differs from parse only for texts that no other form has matched: 15/03/2027 gives 15 March here
// and nothing there.
std::optional<QDateTime> parseDayFirst(const QString &input)
{
    return read(input, true);
}

} // namespace RegistryDate
