/*
 * Tests the date helpers that count calendar days, write ISO days and produce display text. Most
 * tests first create a FixedClock, which sets the current time and the user's zone for as long as
 * it is in scope, and then call the helper. Day counts and abbreviated dates follow that zone,
 * while the ISO day follows UTC. The display tests also change the process-wide default locale,
 * which is put back after each run.
 */
#include <QtTest>

#include "DayHelpers.h"
#include "FixedClock.h"

namespace {
// Builds a wall-clock time in the given zone, midnight unless hours and minutes are passed.
QDateTime at(const QTimeZone &zone, int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), zone);
}
} // namespace

class TestDayHelpers : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row, also when the test failed,
    // so a locale set by one row cannot leak into the next.
    void cleanup()
    {
        QLocale::setDefault(QLocale::c());
    }

    void daysFromToday_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<int>("days");
        for (const QByteArray &zoneId : {QByteArray("UTC"), QByteArray("America/Los_Angeles"), QByteArray("Asia/Kolkata")}) {
            const QTimeZone zone(zoneId);
            const QDateTime now = at(zone, 2026, 6, 10, 14, 30);
            const QDateTime startOfToday = at(zone, 2026, 6, 10);
            QTest::addRow("%s now", zoneId.constData()) << zoneId << now << now << 0;
            // Midnight is only nine and a half hours after 14:30 but already counts as 1, because
            // calendar dates are compared and not elapsed hours.
            QTest::addRow("%s coming midnight", zoneId.constData()) << zoneId << now << at(zone, 2026, 6, 11) << 1;
            QTest::addRow("%s minute before today", zoneId.constData()) << zoneId << now << startOfToday.addSecs(-60) << -1;
            QTest::addRow("%s start of today", zoneId.constData()) << zoneId << now << startOfToday << 0;
            // More than three full days have passed by 23:59, yet the count stays 3.
            QTest::addRow("%s three days at 23:59", zoneId.constData()) << zoneId << now << at(zone, 2026, 6, 13, 23, 59) << 3;
            QTest::addRow("%s a year back", zoneId.constData()) << zoneId << now << at(zone, 2025, 6, 10, 23, 59) << -365;
        }
        // Across the spring change: 23-hour day still counts as one calendar day.
        const QTimeZone ny("America/New_York");
        // Noon on March 7 to 00:30 on March 9 is 35.5 real hours, less than two full days, but two
        // dates apart.
        QTest::newRow("spring forward") << QByteArray("America/New_York") << at(ny, 2026, 3, 7, 12)
                                        << at(ny, 2026, 3, 9, 0, 30) << 2;
        // These two moments are 25 hours apart because the clocks go back in between; the count is
        // still 1.
        QTest::newRow("fall back") << QByteArray("America/New_York") << at(ny, 2026, 10, 31, 23, 30)
                                   << at(ny, 2026, 11, 1, 23, 30) << 1;
        // Late evening west of UTC is today here, though it is tomorrow in UTC.
        QTest::newRow("evening west of UTC") << QByteArray("America/New_York") << at(ny, 2026, 3, 7, 9)
                                             << at(ny, 2026, 3, 7, 22) << 0;
    }
    void daysFromToday()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, date);
        QFETCH(int, days);
        FixedClock clock(now, QTimeZone(zone));
        QCOMPARE(Date::daysFromToday(date), days);
        // The same instant expressed in UTC must give the same count, so the day is taken in the
        // clock's zone and not in the zone the QDateTime carries.
        QCOMPARE(Date::daysFromToday(date.toUTC()), days);
    }

    void invalidDateCountsAsToday()
    {
        FixedClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
        QCOMPARE(Date::daysFromToday(QDateTime()), 0);
    }

    void isoDayStringIsTheUtcDay_data()
    {
        QTest::addColumn<QByteArray>("zone");
        // The zones lie on both sides of UTC. At 23:30 UTC on February 29 it is already March 1 in
        // Kiritimati and Berlin, but still February 29 in Pago Pago and New York.
        for (const char *zone : {"UTC", "Pacific/Kiritimati", "Pacific/Pago_Pago", "Europe/Berlin", "America/New_York"})
            QTest::newRow(zone) << QByteArray(zone);
    }
    void isoDayStringIsTheUtcDay()
    {
        QFETCH(QByteArray, zone);
        const QDateTime moment(QDate(2024, 2, 29), QTime(23, 30), Qt::UTC);
        FixedClock clock(moment, QTimeZone(zone));
        QCOMPARE(Date::isoDayString(moment), QStringLiteral("2024-02-29"));
        QCOMPARE(Date::isoDayString(moment.toTimeZone(QTimeZone(zone))), QStringLiteral("2024-02-29"));
    }

    void isoDayStringPads()
    {
        QCOMPARE(Date::isoDayString(QDateTime(QDate(2025, 3, 7), QTime(0, 0), Qt::UTC)), QStringLiteral("2025-03-07"));
        // Years below 1000 are padded to four digits, and an invalid date gives an empty string.
        QCOMPARE(Date::isoDayString(QDateTime(QDate(987, 1, 2), QTime(0, 0), Qt::UTC)), QStringLiteral("0987-01-02"));
        QCOMPARE(Date::isoDayString(QDateTime()), QString());
    }

    void relativeDayText_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("-1") << -1 << "yesterday";
        QTest::newRow("0") << 0 << "today";
        QTest::newRow("1") << 1 << "tomorrow";
        QTest::newRow("2") << 2 << "in 2 days";
        QTest::newRow("-2") << -2 << "2 days ago";
        QTest::newRow("365") << 365 << "in 365 days";
        QTest::newRow("-1000") << -1000 << "1000 days ago";
        QTest::newRow("12345 no grouping") << 12345 << "in 12345 days";
        // The magnitude of the smallest int is one more than the largest int, so negating it as an
        // int would overflow; the text needs a wider or unsigned type.
        QTest::newRow("int min") << std::numeric_limits<int>::min() << "2147483648 days ago";
    }
    void relativeDayText()
    {
        QFETCH(int, days);
        QFETCH(QString, text);
        // The leading :: is needed because the test slot of the same name hides the free function
        // inside this class.
        QCOMPARE(::relativeDayText(days), text);
    }

    void abbreviatedDate_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        const QDateTime noon(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
        QTest::newRow("en_US") << "en_US" << QByteArray("UTC") << noon << "Dec 16, 2026";
        // British English expects the same month-first form as en_US, not the day-first order
        // usual for that locale.
        QTest::newRow("en_GB") << "en_GB" << QByteArray("UTC") << noon << "Dec 16, 2026";
        QTest::newRow("C") << "C" << QByteArray("UTC") << noon << "Dec 16, 2026";
        // 03:00 UTC on December 17 is 22:00 on December 16 in New York, and the user's day is the
        // one shown.
        QTest::newRow("user's day") << "en_US" << QByteArray("America/New_York")
                                    << QDateTime(QDate(2026, 12, 17), QTime(3, 0), Qt::UTC) << "Dec 16, 2026";
        QTest::newRow("single-digit day") << "en_US" << QByteArray("UTC")
                                          << QDateTime(QDate(2025, 3, 7), QTime(0, 0), Qt::UTC) << "Mar 7, 2025";
    }
    void abbreviatedDate()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        FixedClock clock(date, QTimeZone(zone));
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(::abbreviatedDate(date), text);
    }

    // Other languages keep their own order and month names, without a weekday or a time.
    void abbreviatedDateInOtherLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("de_DE") << "de_DE";
        QTest::newRow("fr_FR") << "fr_FR";
        QTest::newRow("ja_JP") << "ja_JP";
        QTest::newRow("es_ES") << "es_ES";
    }
    void abbreviatedDateInOtherLocales()
    {
        QFETCH(QString, locale);
        const QDateTime date(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
        FixedClock clock(date);
        const QLocale l(locale);
        QLocale::setDefault(l);
        const QString text = ::abbreviatedDate(date);
        QVERIFY(text.contains(QStringLiteral("2026")));
        QVERIFY(text.contains(QStringLiteral("16")));
        // Qt numbers weekdays from Monday as 1, so 3 is Wednesday, the weekday of December 16,
        // 2026.
        QVERIFY(!text.contains(l.dayName(3, QLocale::LongFormat)));
        // The colon matters: a bare 12 could be the month number, while "12:" would be the noon
        // time.
        QVERIFY(!text.contains(QStringLiteral("12:")));
    }
};

QTEST_GUILESS_MAIN(TestDayHelpers)
#include "tst_dayhelpers.moc"
