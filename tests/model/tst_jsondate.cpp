/*
 * Checks that dates are written to JSON as seconds counted from the start of 2001 in UTC, and that
 * reading the number back gives the same instant to the millisecond. The later tests cover
 * JsonReader, which takes typed values out of an object by key and reports through ok() whether
 * the reads succeeded. Required reads fail on missing or null keys, optional ones accept both, and
 * either kind fails on a value of the wrong type.
 */
#include <QtTest>

#include "JsonDate.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

class TestJsonDate : public QObject
{
    Q_OBJECT
private slots:
    void encodesSecondsSinceReference_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<double>("seconds");
        QTest::newRow("reference") << QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC) << 0.0;
        QTest::newRow("one day later") << QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC) << 86400.0;
        QTest::newRow("earlier is negative") << QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59), Qt::UTC) << -1.0;
        QTest::newRow("fraction kept") << QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 250), Qt::UTC) << 1.25;
        // From 1970 to 2001 there are 11323 days, and 11323 times 86400 is 978307200, negative
        // because the epoch lies before the reference.
        QTest::newRow("unix epoch") << QDateTime::fromMSecsSinceEpoch(0, Qt::UTC) << -978307200.0;
        // Berlin is one hour ahead of UTC in January, so 02:00 there is 01:00 UTC, or 3600
        // seconds. Decoding still compares equal because QDateTime equality is about the instant
        // and not the zone.
        QTest::newRow("offset zone") << QDateTime(QDate(2001, 1, 1), QTime(2, 0), QTimeZone("Europe/Berlin")) << 3600.0;
    }
    void encodesSecondsSinceReference()
    {
        QFETCH(QDateTime, date);
        QFETCH(double, seconds);
        QCOMPARE(JsonDate::toSeconds(date), seconds);
        QCOMPARE(JsonDate::toJson(date), QJsonValue(seconds));
        QCOMPARE(JsonDate::fromJson(QJsonValue(seconds)), std::optional<QDateTime>(date));
    }

    // Every millisecond instant survives the trip through JSON text exactly.
    void roundTripIsExact_data()
    {
        QTest::addColumn<qint64>("msecs");
        // Becomes 787579200.123 seconds. Doubles of that size lie about a ten-millionth of a
        // second apart, so rounding to the nearest millisecond recovers the value, whereas cutting
        // off the fraction could lose one.
        QTest::newRow("now-ish") << qint64(1765886400123);
        QTest::newRow("odd ms") << qint64(1765886400001);
        QTest::newRow("999 ms") << qint64(1765886400999);
        QTest::newRow("before reference") << qint64(12345);
        QTest::newRow("far future") << qint64(32503680000007);
        QTest::newRow("far past") << qint64(-30610224000003);
    }
    void roundTripIsExact()
    {
        QFETCH(qint64, msecs);
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        // The number is wrapped in an array because a QJsonDocument holds an array or an object at
        // the top, not a bare value.
        const QByteArray text = QJsonDocument(QJsonArray{JsonDate::toJson(date)}).toJson(QJsonDocument::Compact);
        const QJsonValue back = QJsonDocument::fromJson(text).array().first();
        const auto decoded = JsonDate::fromJson(back);
        QVERIFY(decoded);
        QCOMPARE(decoded->toMSecsSinceEpoch(), msecs);
    }

    void decodesOnlyNumbers_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("string") << QJsonValue(QStringLiteral("0"));
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("bool") << QJsonValue(true);
        QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined);
        // Being a number is not enough: 1e300 seconds is far beyond what a 64-bit count of
        // milliseconds can hold, so it is refused in either direction.
        QTest::newRow("huge") << QJsonValue(1e300);
        QTest::newRow("minus huge") << QJsonValue(-1e300);
    }
    void decodesOnlyNumbers()
    {
        QFETCH(QJsonValue, value);
        QVERIFY(!JsonDate::fromJson(value));
    }

    void subMillisecondFractionsRound()
    {
        // 0.0004 s is 0.4 ms and rounds down to the reference, while 0.0006 s is 0.6 ms and rounds
        // up to 1 ms after it. Values that are not finite give an invalid date.
        QCOMPARE(JsonDate::fromSeconds(0.0004).toMSecsSinceEpoch(), JsonDate::referenceMSecsSinceEpoch);
        QCOMPARE(JsonDate::fromSeconds(0.0006).toMSecsSinceEpoch(), JsonDate::referenceMSecsSinceEpoch + 1);
        QVERIFY(!JsonDate::fromSeconds(std::numeric_limits<double>::quiet_NaN()).isValid());
        QVERIFY(!JsonDate::fromSeconds(std::numeric_limits<double>::infinity()).isValid());
    }

    // The rules every record decoder shares.
    void readerRequiredValues()
    {
        // One key for each kind of value, plus a list with a wrong element and a null. The 86400
        // under d is one day after the reference, so it reads as 2 January 2001.
        const QJsonObject o = QJsonDocument::fromJson(R"({"s":"x","b":true,"i":3,"f":2.5,"d":86400,
            "l":["a","b"],"bad":[1],"n":null,"o":{"k":1},"a":[1,2]})").object();
        {
            JsonReader r(o);
            QCOMPARE(r.string("s"), QStringLiteral("x"));
            QCOMPARE(r.boolean("b"), true);
            QCOMPARE(r.integer("i"), 3);
            QCOMPARE(r.number("f"), 2.5);
            QCOMPARE(r.date("d"), QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC));
            QCOMPARE(r.stringList("l"), QStringList({"a", "b"}));
            QCOMPARE(r.jsonObject("o").value("k").toInt(), 1);
            QCOMPARE(r.jsonArray("a").size(), 2);
            QVERIFY(r.ok());
        }
        // A required key fails the same way whether it is absent or present with null.
        const QStringList failing = {"missing", "n"};
        for (const QString &key : failing) {
            // Each failing read gets a fresh reader, so ok() speaks for that one read alone.
            JsonReader r(o);
            r.string(key);
            QVERIFY2(!r.ok(), qPrintable(key));
        }
        {
            JsonReader r(o);
            r.string("i");
            QVERIFY(!r.ok());
        }
        {
            JsonReader r(o);
            // 2.5 is a number but not a whole one, so it is refused instead of being cut to 2.
            r.integer("f");
            QVERIFY(!r.ok());
        }
        {
            JsonReader r(o);
            r.stringList("bad");
            QVERIFY(!r.ok());
        }
        {
            JsonReader r(o);
            r.date("s");
            QVERIFY(!r.ok());
        }
        {
            JsonReader r(o);
            // The number 3 is not taken as true; only a JSON boolean will do.
            r.boolean("i");
            QVERIFY(!r.ok());
        }
    }

    // Null and missing keys both give nullopt and leave ok() true. A value of the wrong type also
    // gives nullopt but turns ok() false, so a caller has to look at ok() to tell an absent value
    // from a bad one.
    void readerOptionalValues()
    {
        const QJsonObject o = QJsonDocument::fromJson(R"({"s":"x","n":null,"i":7,"b":false})").object();
        JsonReader r(o);
        QCOMPARE(r.optionalString("s"), std::optional<QString>("x"));
        QCOMPARE(r.optionalString("n"), std::nullopt);
        QCOMPARE(r.optionalString("missing"), std::nullopt);
        QCOMPARE(r.optionalInteger("i"), std::optional<int>(7));
        QCOMPARE(r.optionalBoolean("b"), std::optional<bool>(false));
        QCOMPARE(r.optionalDate("n"), std::nullopt);
        QCOMPARE(r.optionalStringList("n"), std::nullopt);
        QVERIFY(r.ok());
        QCOMPARE(r.optionalBoolean("s"), std::nullopt);
        QVERIFY(!r.ok());
    }

    void readerParsesTextsStrictly()
    {
        // Stands in for an enum parser. A nullopt from it makes the read fail, so "One" is refused
        // only because this function knows just the lowercase text.
        const auto parse = [](const QString &t) -> std::optional<int> {
            if (t == QLatin1String("one"))
                return 1;
            return std::nullopt;
        };
        JsonReader good(QJsonObject{{"k", "one"}});
        QCOMPARE(good.text("k", parse), 1);
        QVERIFY(good.ok());
        JsonReader bad(QJsonObject{{"k", "One"}});
        bad.text("k", parse);
        QVERIFY(!bad.ok());
    }
};

QTEST_GUILESS_MAIN(TestJsonDate)
#include "tst_jsondate.moc"
