/*
 * Estimates which stage of its life a domain is in and when it becomes free, from a lookup, the
 * previous stage and the stored start of that stage. The table runs many such inputs through
 * Lifecycle::estimate(); the other tests cover leap days, changed settings and out-of-range
 * periods. With default settings the periods are 45 days of grace, 30 of redemption and 5 of
 * pending delete, so a domain comes free 80 days after expiry. Each test fixes the clock and uses
 * its own settings object before it calls estimate().
 */
#include <QtTest>

#include "FixedClock.h"
#include "Lifecycle.h"
#include "Settings.h"
#include "TempSettings.h"

namespace {

const QDateTime now(QDate(2025, 3, 10), QTime(12, 0), QTimeZone::utc());
// An invalid date stands for "no date" in the table, since the columns hold plain QDateTime
// values; optionalDate() turns it into nullopt.
const QDateTime none;

// Counts from the fixed moment in steps of 86400 seconds, so days(-3) is 7 March 2025 at 12:00
// UTC.
QDateTime days(qint64 n)
{
    return now.addSecs(n * 86400);
}

std::optional<QDateTime> optionalDate(const QDateTime &date)
{
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace

class TestLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void estimate_data()
    {
        // The first four columns fill the lookup, the next two are what was known before, and the
        // last two are the expected result.
        QTest::addColumn<Availability>("availability");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QDateTime>("expiresAt");
        QTest::addColumn<QDateTime>("updatedAt");
        QTest::addColumn<LifecycleStage>("previousStage");
        QTest::addColumn<QDateTime>("stageStart");
        QTest::addColumn<LifecycleStage>("stage");
        QTest::addColumn<QDateTime>("availableAt");

        using S = LifecycleStage;
        const QStringList noStatus;
        // The stored start of the previous stage, three days ago. Rows give updatedAt another
        // value, so the expected date shows which of the two was used.
        const QDateTime start = days(-3);

        QTest::newRow("available") << Availability::available << noStatus << days(10) << none << S::active << none
                                   << S::released << none;
        // A failed lookup proves nothing, so neither the status text nor the previous stage is
        // carried on, and no date is given.
        QTest::newRow("error, whatever the statuses") << Availability::error << QStringList{"pendingDelete"} << days(-10)
                                                      << none << S::pendingDelete << start << S::unknown << none;
        QTest::newRow("checking") << Availability::checking << noStatus << none << none << S::active << none
                                  << S::unknown << none;
        QTest::newRow("unavailable") << Availability::unavailable << noStatus << none << none << S::active << none
                                     << S::unknown << none;

        // Pending delete: measured from the stored start while the stage lasts.
        for (const char *spelling : {"pending delete", "pending-delete", "pendingDelete", "PENDING DELETE https://icann.org/epp"})
            QTest::newRow(qPrintable(QString("pending delete, same stage: ") + spelling))
                << Availability::registered << QStringList{"clientHold", QString(spelling)} << days(-60) << days(-1)
                << S::pendingDelete << start << S::pendingDelete << start.addSecs(5 * 86400);
        // The stage has changed, so the stored start belongs to redemption and is ignored. Two
        // days ago plus 5 gives three days from now.
        QTest::newRow("pending delete after redemption: updatedAt")
            << Availability::registered << QStringList{"pendingDelete"} << none << days(-2) << S::redemption << start
            << S::pendingDelete << days(-2 + 5);
        // A future updatedAt can't be when the stage began. It is replaced by now, which gives 5
        // days and not 9.
        QTest::newRow("pending delete, updatedAt in the future: now")
            << Availability::registered << QStringList{"pendingDelete"} << none << days(4) << S::redemption << start
            << S::pendingDelete << days(5);
        QTest::newRow("pending delete, no updatedAt: now")
            << Availability::registered << QStringList{"pendingDelete"} << none << none << S::active << none
            << S::pendingDelete << days(5);
        // The stage is the same but its start was never stored, so updatedAt stands in: -1 + 5 is
        // four days from now.
        QTest::newRow("pending delete, same stage without start: updatedAt")
            << Availability::registered << QStringList{"pendingDelete"} << none << days(-1) << S::pendingDelete << none
            << S::pendingDelete << days(-1 + 5);
        // Pending delete is the later stage, so it decides when both statuses are present,
        // whatever their order in the list.
        QTest::newRow("pending delete wins over redemption")
            << Availability::registered << QStringList{"redemptionPeriod", "pendingDelete"} << days(-50) << none
            << S::active << none << S::pendingDelete << days(5);

        // Redemption: reference + redemption + pending delete (35 days by default).
        QTest::newRow("redemption period") << Availability::registered << QStringList{"redemptionPeriod"} << days(-50)
                                           << none << S::expired << start << S::redemption << days(35);
        // A pending restore counts as redemption: six days ago plus 35 is 29 days from now.
        QTest::newRow("pending restore") << Availability::registered << QStringList{"pending restore"} << none
                                         << days(-6) << S::active << none << S::redemption << days(-6 + 35);
        // While the stage lasts its stored start wins over updatedAt: -3 + 35 is 32 days from now.
        // Otherwise each new update of the record would push the date back.
        QTest::newRow("redemption, same stage") << Availability::registered << QStringList{"redemptionPeriod"}
                                                << none << days(-1) << S::redemption << start << S::redemption
                                                << start.addSecs(35 * 86400);

        // Without an expiry there is nothing to count from, so the domain is active with no date.
        QTest::newRow("no expiry") << Availability::registered << noStatus << none << none << S::unknown << none
                                   << S::active << none;
        // Expiry plus all three periods, 45 + 30 + 5: -10 + 80 is 70 days from now.
        QTest::newRow("expired ten days ago") << Availability::registered << noStatus << days(-10) << none
                                              << S::active << none << S::expired << days(-10 + 80);
        // The comparison is strict: at the very moment of expiry the domain is still active.
        QTest::newRow("expiring exactly now") << Availability::registered << noStatus << now << none << S::active
                                              << none << S::active << days(80);
        QTest::newRow("expiring next year") << Availability::registered << QStringList{"ok"} << days(200) << none
                                            << S::active << none << S::active << days(280);

        // Auto-renew: the shown expiry is one calendar year ahead of the real one.
        const QDateTime renewed = days(300);
        // 300 days ahead is 4 January 2026, so the real expiry was 4 January 2025, and 80 days
        // later is 25 March 2025.
        QTest::newRow("auto-renew period") << Availability::registered << QStringList{"autoRenewPeriod"} << renewed
                                           << none << S::active << none << S::expired
                                           << renewed.addYears(-1).addSecs(80 * 86400);
        // An expiry already in the past can't be the renewed one, so no year is taken off: -3 + 80
        // is 77 days from now.
        QTest::newRow("auto-renew, expiry passed") << Availability::registered << QStringList{"auto renew period"}
                                                   << days(-3) << none << S::active << none << S::expired
                                                   << days(-3 + 80);
    }

    void estimate()
    {
        QFETCH(Availability, availability);
        QFETCH(QStringList, statuses);
        QFETCH(QDateTime, expiresAt);
        QFETCH(QDateTime, updatedAt);
        QFETCH(LifecycleStage, previousStage);
        QFETCH(QDateTime, stageStart);
        QFETCH(LifecycleStage, stage);
        QFETCH(QDateTime, availableAt);

        // Settings and clock come before the call because estimate() takes neither the periods nor
        // the current time as an argument.
        TempSettings settings;
        FixedClock clock(now);
        DomainLookup lookup;
        lookup.domain = "acme.com";
        lookup.availability = availability;
        lookup.statuses = statuses;
        lookup.expiresAt = optionalDate(expiresAt);
        lookup.updatedAt = optionalDate(updatedAt);

        const Lifecycle::Estimate estimate = Lifecycle::estimate(lookup, previousStage, optionalDate(stageStart));
        QCOMPARE(estimate.stage, stage);
        QCOMPARE(estimate.availableAt, optionalDate(availableAt));
    }

    void leapDayAutoRenewUsesTheCalendar()
    {
        TempSettings settings;
        FixedClock clock(QDateTime(QDate(2027, 6, 1), QTime(0, 0), QTimeZone::utc()));
        DomainLookup lookup;
        lookup.availability = Availability::registered;
        lookup.statuses = {"autoRenewPeriod"};
        // One calendar year before 29 February 2028 is 28 February 2027, since Qt moves a missing
        // day to the end of the month. Taking off 365 days would give 1 March. The clock stands in
        // June, so the result, 19 May, is already past and is still returned.
        lookup.expiresAt = QDateTime(QDate(2028, 2, 29), QTime(10, 0), QTimeZone::utc());
        const auto estimate = Lifecycle::estimate(lookup, LifecycleStage::active, std::nullopt);
        QCOMPARE(estimate.stage, LifecycleStage::expired);
        QCOMPARE(estimate.availableAt,
                 std::optional(QDateTime(QDate(2027, 2, 28), QTime(10, 0), QTimeZone::utc()).addSecs(80 * 86400)));
    }

    void settingsAreReadAtEveryCall()
    {
        TempSettings settings;
        FixedClock clock(now);
        DomainLookup lookup;
        lookup.availability = Availability::registered;
        lookup.expiresAt = days(-10);
        // -10 + 80 is 70. With no grace it is -10 + 35, or 25, and with periods of 0, 1 and 0 days
        // it is -9. A period kept from an earlier call would fail the later comparisons.
        QCOMPARE(Lifecycle::estimate(lookup, LifecycleStage::active, std::nullopt).availableAt, std::optional(days(70)));
        Settings::instance()->setValue(SettingsKey::graceDays, 0);
        QCOMPARE(Lifecycle::estimate(lookup, LifecycleStage::active, std::nullopt).availableAt, std::optional(days(25)));
        Settings::instance()->setValue(SettingsKey::redemptionDays, 1);
        Settings::instance()->setValue(SettingsKey::pendingDeleteDays, 0);
        QCOMPARE(Lifecycle::estimate(lookup, LifecycleStage::active, std::nullopt).availableAt, std::optional(days(-9)));
    }

    // The periods can be edited outside the app: absurd values are kept to 0..3650 days instead
    // of overflowing the arithmetic.
    void periodsAreClamped_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("days");
        // An invalid variant means that nothing is stored, so this row checks the default and not
        // a stored value.
        QTest::newRow("default") << QVariant() << 45;
        QTest::newRow("zero") << QVariant(0) << 0;
        QTest::newRow("ten years") << QVariant(3650) << 3650;
        QTest::newRow("just over") << QVariant(3651) << 3650;
        QTest::newRow("largest int") << QVariant(std::numeric_limits<int>::max()) << 3650;
        QTest::newRow("negative") << QVariant(-30) << 0;
        QTest::newRow("smallest int") << QVariant(std::numeric_limits<int>::min()) << 0;
        // Whatever the settings layer makes of it, the period stays within bounds.
        QTest::newRow("beyond int as text") << QVariant("99999999999999") << -1;
        // Text that isn't a number reads as 0 and not as the default of 45.
        QTest::newRow("not a number") << QVariant("lots") << 0;
    }

    void periodsAreClamped()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, days);
        TempSettings settings;
        FixedClock clock(now);
        if (stored.isValid())
            Settings::instance()->setValue(SettingsKey::graceDays, stored);
        // A negative expectation marks a row whose exact value isn't fixed. The value is read
        // once, checked against the bounds and then used as the expectation for the rest of the
        // test.
        if (days < 0) {
            days = Lifecycle::periodDays(SettingsKey::graceDays);
            QVERIFY(days >= 0 && days <= Lifecycle::maxPeriodDays);
        }
        QCOMPARE(Lifecycle::periodDays(SettingsKey::graceDays), days);

        DomainLookup lookup;
        lookup.availability = Availability::registered;
        // Expiring exactly now makes now the reference, so the expected date is simply the sum of
        // the periods: 45 + 30 + 5 for the default row.
        lookup.expiresAt = now;
        const auto estimate = Lifecycle::estimate(lookup, LifecycleStage::active, std::nullopt);
        QCOMPARE(estimate.availableAt, std::optional(now.addSecs(qint64(days + 30 + 5) * 86400)));

        // Drives the other two periods to the largest int, so each must be cut to 3650 days. With
        // the longest grace that makes 10950 days, which must still be a valid date.
        for (const QString &key : {SettingsKey::redemptionDays, SettingsKey::pendingDeleteDays})
            Settings::instance()->setValue(key, std::numeric_limits<int>::max());
        const auto longest = Lifecycle::estimate(lookup, LifecycleStage::active, std::nullopt);
        QCOMPARE(longest.availableAt, std::optional(now.addSecs(qint64(days + 2 * 3650) * 86400)));
        QVERIFY(longest.availableAt->isValid());
    }
};

QTEST_GUILESS_MAIN(TestLifecycle)
#include "tst_lifecycle.moc"
