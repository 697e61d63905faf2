/*
 * Table-driven checks of the helpers that turn raw stage names, points in time and typed text into
 * what the user reads. Each `_data` slot fills a table, and the slot of the same name runs once
 * per row against it. The time slots pin the present moment and the zone with a FixedClock, and
 * two of them also switch the process-wide default locale. Theme, settings and locale are shared
 * by the whole process, so a slot that changes one must not let the change reach the next.
 */
#include <QtTest>

#include "common/DomainInput.h"
#include "FixedClock.h"
#include "common/Presentation.h"
#include "TempSettings.h"
#include "Theme.h"
#include "common/TimeText.h"

// How stages, event kinds, dates and typed idea texts are turned into what the screens show.
class TestPresentation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each row, even one that ended early on a failed comparison, so a German default
    // locale set by one row can't leak into the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void stages_data()
    {
        QTest::addColumn<QString>("stageRaw");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shortLabel");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("colorName");
        QTest::newRow("active") << "active" << "Taken" << "Taken" << "orange" << "registered" << "systemOrange";
        QTest::newRow("expired") << "expired" << QString::fromUtf8("Expired · Grace period") << "Grace" << "amber"
                                 << "hourglass" << "appGold";
        QTest::newRow("redemption") << "redemption" << "Redemption period" << "Redemption" << "amber" << "timer"
                                    << "systemPink";
        QTest::newRow("pendingDelete") << "pendingDelete" << "Pending delete" << "Pending delete" << "accent"
                                       << "target" << "systemPurple";
        QTest::newRow("released") << "released" << "Available" << "Available" << "green" << "available"
                                  << "systemGreen";
        QTest::newRow("unknown") << "unknown" << "Unknown" << "Unknown" << "neutral" << "clock" << "systemGray";
        // Differs from the real "released" only by its capital letter: stage names are matched
        // exactly, and a near miss gets the look of an unknown stage rather than a guess.
        QTest::newRow("names no stage") << "Released" << "Unknown" << "Unknown" << "neutral" << "clock"
                                        << "systemGray";
    }
    void stages()
    {
        QFETCH(QString, stageRaw);
        QFETCH(QString, label);
        QFETCH(QString, shortLabel);
        QFETCH(QString, tone);
        QFETCH(QString, icon);
        QFETCH(QString, colorName);
        // Texts, tone and icon must be the same in both appearances; only the tile colour is
        // compared per appearance.
        for (const bool dark : {false, true}) {
            const StagePresentation look = Presentation::stage(stageRaw, dark);
            QCOMPARE(look.label, label);
            QCOMPARE(look.shortLabel, shortLabel);
            QCOMPARE(look.toneName, tone);
            QCOMPARE(look.tileIcon, icon);
            QCOMPARE(look.tileColorName, colorName);
            // The kit's own colours, so a stage looks like the rest of the kit.
            const QMetaProperty themed = Theme::staticMetaObject.property(
                Theme::staticMetaObject.indexOfProperty(colorName.toLatin1()));
            // `look` was built before this switch, so its colour has to follow the `dark` argument
            // and not the theme's appearance at that moment. The theme must be switched before the
            // read below, which returns the colour of the current appearance.
            Theme::instance()->setAppearance(dark ? "dark" : "light");
            QCOMPARE(look.tileColor, themed.read(Theme::instance()).value<QColor>());
        }
        // The theme instance outlives this slot, so its appearance is handed back for the slots
        // that follow.
        Theme::instance()->setAppearance("system");
    }

    void relativeTimes_data()
    {
        QTest::addColumn<qint64>("secondsBack"); // negative: ahead of now
        QTest::addColumn<QString>("wide");
        QTest::addColumn<QString>("abbreviated");
        QTest::newRow("now") << qint64(0) << "now" << "now";
        QTest::newRow("seconds") << qint64(30) << "30 seconds ago" << "30 sec. ago";
        QTest::newRow("one minute") << qint64(60) << "1 minute ago" << "1 min. ago";
        // 7259 seconds: the odd 59 are dropped, not rounded up, which leaves 2 hours.
        QTest::newRow("two hours") << qint64(2 * 3600 + 59) << "2 hours ago" << "2 hr. ago";
        // 23 hours back crosses midnight but is not a calendar day yet.
        QTest::newRow("23 hours") << qint64(23 * 3600) << "23 hours ago" << "23 hr. ago";
        // 26 hours before 15:05 UTC on the 16th is 13:05 UTC on the 15th, so a whole day has
        // passed and the day word replaces the hours.
        QTest::newRow("yesterday") << qint64(26 * 3600) << "yesterday" << "yesterday";
        QTest::newRow("three days") << qint64(3 * 86400) << "3 days ago" << "3 days ago";
        // 8 days hold one whole week, which reads "last week"; the 15 days below hold two and get
        // a number.
        QTest::newRow("last week") << qint64(8 * 86400) << "last week" << "last wk.";
        QTest::newRow("two weeks") << qint64(15 * 86400) << "2 weeks ago" << "2 wk. ago";
        QTest::newRow("last month") << qint64(35 * 86400) << "last month" << "last mo.";
        // 155 days before 16 December is 14 July, five full months and two days.
        QTest::newRow("five months") << qint64(155 * 86400) << "5 months ago" << "5 mo. ago";
        QTest::newRow("two years") << qint64(800 * 86400) << "2 years ago" << "2 yr. ago";
        QTest::newRow("in an hour") << qint64(-3600) << "in 1 hour" << "in 1 hr.";
        QTest::newRow("tomorrow") << qint64(-86400) << "tomorrow" << "tomorrow";
        QTest::newRow("in 3 days") << qint64(-3 * 86400) << "in 3 days" << "in 3 days";
        QTest::newRow("next year") << qint64(-400 * 86400) << "next year" << "next yr.";
    }
    void relativeTimes()
    {
        QFETCH(qint64, secondsBack);
        QFETCH(QString, wide);
        QFETCH(QString, abbreviated);
        const QDateTime now(QDate(2026, 12, 16), QTime(15, 5), Qt::UTC);
        FixedClock clock(now, QTimeZone("Europe/Berlin"));
        // The phrases are English by design, whatever the user's locale.
        for (const char *locale : {"en_US", "de_DE"}) {
            QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
            // The sign is turned here: 30 gives a moment 30 seconds before now, -3600 one an hour
            // after it.
            QCOMPARE(TimeText::relativeWide(now.addSecs(-secondsBack), now), wide);
            QCOMPARE(TimeText::relativeAbbreviated(now.addSecs(-secondsBack), now), abbreviated);
        }
    }

    void dayAndTime_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("dayAndTime");
        QTest::newRow("en_US") << "en_US" << "Dec 16, 2026" << "Dec 16, 2026 at 4:05 PM";
        QTest::newRow("C") << "C" << "Dec 16, 2026" << "Dec 16, 2026 at 4:05 PM";
        // The short month name comes from Qt's own locale data, so the expected text is built from
        // the same data instead of being typed in.
        const QLocale german("de_DE");
        QTest::newRow("de_DE") << "de_DE" << german.toString(QDate(2026, 12, 16), "d. MMM yyyy")
                               << german.toString(QDate(2026, 12, 16), "d. MMM yyyy") + " 16:05";
    }
    void dayAndTime()
    {
        QFETCH(QString, locale);
        QFETCH(QString, day);
        QFETCH(QString, dayAndTime);
        // 15:05 UTC is 16:05 in Berlin: the user's zone decides.
        const QDateTime date(QDate(2026, 12, 16), QTime(15, 5), Qt::UTC);
        FixedClock clock(date, QTimeZone("Europe/Berlin"));
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(TimeText::day(date), day);
        QCOMPARE(TimeText::dayAndTime(date), dayAndTime);
        // An invalid date gives an empty text, not a placeholder.
        QCOMPARE(TimeText::dayAndTime(QDateTime()), QString());
    }

    // A calendar's day is today by the program's clock in the user's zone, months counted from 0.
    void calendarToday_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("today");
        // The clock stands at 23:30 UTC on the 16th: 00:30 on the 17th in Berlin, 18:30 on the
        // 16th in New York.
        QTest::newRow("UTC") << "UTC" << QDate(2026, 12, 16);
        QTest::newRow("ahead") << "Europe/Berlin" << QDate(2026, 12, 17);
        QTest::newRow("behind") << "America/New_York" << QDate(2026, 12, 16);
    }
    void calendarToday()
    {
        QFETCH(QString, zone);
        QFETCH(QDate, today);
        const QDateTime now(QDate(2026, 12, 16), QTime(23, 30), Qt::UTC);
        FixedClock clock(now, QTimeZone(zone.toUtf8()));
        PresentationHelper presentation;
        // QDate counts months from 1 and the helper from 0, so December goes in as 11.
        QVERIFY(presentation.isToday(today.year(), today.month() - 1, today.day()));
        // Picks the other of the two dates in play: the 17th when today is the 16th, and the
        // reverse. For Berlin that is the UTC date, so a helper that ignored the zone would fail.
        const QDate other = today.addDays(today.day() == 16 ? 1 : -1);
        QVERIFY(!presentation.isToday(other.year(), other.month() - 1, other.day()));
        // The month without its shift, 12, must not match.
        QVERIFY(!presentation.isToday(today.year(), today.month(), today.day()));
        // One minute earlier is still the same day in all three zones; in Berlin it is 00:29.
        QVERIFY(presentation.isDayOf(now.addSecs(-60), today.year(), today.month() - 1, today.day()));
        QVERIFY(!presentation.isDayOf(QDateTime(), today.year(), today.month() - 1, today.day()));
    }

    void domainFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("domain"); // empty: no usable domain
        // Outer and inner white space goes, letters become lower case, and the first default
        // extension is appended because the text has none of its own.
        QTest::newRow("phrase with spaces") << "  My Shop \n" << "myshop.io";
        QTest::newRow("full domain") << "Acme.CO.uk" << "acme.co.uk";
        QTest::newRow("address") << "https://www.acme.dev/pricing" << "acme.dev";
        QTest::newRow("label") << "acme" << "acme.io";
        QTest::newRow("no letter or digit") << "!!!" << "";
        QTest::newRow("empty") << "   " << "";
        QTest::newRow("letters outside ASCII") << QString::fromUtf8("bücher") << "xn--bcher-kva.io";
        QTest::newRow("full domain outside ASCII") << QString::fromUtf8("BÜCHER.de") << "xn--bcher-kva.de";
        // The space is removed before the label is encoded, so both words end up in one A-label.
        QTest::newRow("phrase outside ASCII") << QString::fromUtf8("Café Shop") << "xn--cafshop-dya.io";
        QTest::newRow("emoji") << QString::fromUtf8("\U0001F600") << "";
        QTest::newRow("emoji domain") << QString::fromUtf8("\U0001F600.de") << "";
        QTest::newRow("leading hyphen only") << "-" << "";
    }
    void domainFromText()
    {
        QFETCH(QString, text);
        QFETCH(QString, domain);
        TempSettings settings;
        // Only the first entry is used for a bare name: "acme" becomes acme.io, never acme.com.
        Settings::instance()->setValue(SettingsKey::defaultExtensions, "io, com");
        // A missing result is turned into an empty string, which is how the table writes "no
        // usable domain".
        QCOMPARE(DomainInput::domainFromText(text).value_or(QString()), domain);
    }
};

QTEST_MAIN(TestPresentation)
#include "tst_presentation.moc"
