/*
 * Checks that a FixedClock pins the time and zone Clock reports while it lives, that advance()
 * moves it by seconds, and that real time returns once it is destroyed.
 */
#include <QtTest>

#include "FixedClock.h"

class TestClock : public QObject
{
    Q_OBJECT
private slots:
    void fixedClockPinsNowAndZone()
    {
        const QDateTime t(QDate(2026, 3, 7), QTime(12, 0), Qt::UTC);
        {
            FixedClock clock(t, QTimeZone("America/New_York"));
            QCOMPARE(Clock::now(), t);
            QCOMPARE(Clock::timeZone().id(), QByteArray("America/New_York"));
            clock.advance(90);
            QCOMPARE(Clock::now(), t.addSecs(90));
        }
        QVERIFY(qAbs(Clock::now().secsTo(QDateTime::currentDateTimeUtc())) < 5);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
