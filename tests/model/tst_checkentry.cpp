/*
 * Tests how CheckEntry values turn into JSON and back, singly and as a stored history. The helpers
 * build entries whose content depends on an index, so an expected list can be rebuilt from two
 * numbers and compared whole. Single entries go through toJson() and fromJson(), which refuses an
 * object with a missing or wrongly typed required field. Histories go through encodeHistory() and
 * decodeHistory(), which together keep the order, cap the length and drop unreadable entries one
 * at a time.
 */
#include <QtTest>

#include "CheckEntry.h"
#include "JsonDate.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// The quarter second is exact in a binary double, so a date can pass through JSON as seconds and
// still compare equal, while a codec that dropped fractions would fail.
QDateTime day(int n)
{
    return QDateTime(QDate(2026, 1, 1), QTime(6, 0, 0, 250), Qt::UTC).addDays(n);
}

// The index decides the optionals: dnsResolves is true for even n and false for odd n, and note is
// set only for multiples of three. So entry(6) has true and a note, entry(3) has false and "note
// 3", and entry(1) has false and no note.
CheckEntry entry(int n)
{
    CheckEntry e;
    e.date = day(n);
    e.availability = Availability::registered;
    e.stage = LifecycleStage::active;
    e.dnsResolves = (n % 2 == 0);
    if (n % 3 == 0)
        e.note = QStringLiteral("note %1").arg(n);
    return e;
}

// Covers the indexes first to first + count - 1, one day apart and oldest first. A count of 0
// gives an empty list.
QList<CheckEntry> history(int first, int count)
{
    QList<CheckEntry> list;
    for (int i = first; i < first + count; ++i)
        list.append(entry(i));
    return list;
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot it
// is named after, which then runs once per row and reads its columns with QFETCH.
class TestCheckEntry : public QObject
{
    Q_OBJECT
private slots:
    void encodesKeysAndRoundTrips()
    {
        CheckEntry e = entry(3);
        e.availability = Availability::error;
        e.stage = LifecycleStage::pendingDelete;
        const QJsonObject o = e.toJson();
        QCOMPARE(o.value("date").toDouble(), JsonDate::toSeconds(e.date));
        QCOMPARE(o.value("availability").toString(), QStringLiteral("error"));
        QCOMPARE(o.value("stage").toString(), QStringLiteral("pendingDelete"));
        // A dnsResolves of false is an answer and has to be written; only an unset one is left
        // out.
        QCOMPARE(o.value("dnsResolves").toBool(), false);
        QCOMPARE(o.value("note").toString(), QStringLiteral("note 3"));
        QCOMPARE(CheckEntry::fromJson(o), std::optional(e));
        QCOMPARE(e.id(), e.date);
    }

    void absentOptionalsAreLeftOut()
    {
        CheckEntry e = entry(1);
        e.dnsResolves.reset();
        e.note.reset();
        const QJsonObject o = e.toJson();
        QVERIFY(!o.contains("dnsResolves"));
        QVERIFY(!o.contains("note"));
        QCOMPARE(CheckEntry::fromJson(o), std::optional(e));
    }

    // A null optional counts as absent and unknown keys are ignored, but an optional of the wrong
    // type makes the whole entry unreadable. Enum texts must match exactly, including case.
    void decodeRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("minimal") << QByteArray(R"({"date":0,"availability":"registered","stage":"active"})") << true;
        QTest::newRow("dnsResolves null") << QByteArray(R"({"date":0,"availability":"registered","stage":"active","dnsResolves":null,"note":null})") << true;
        QTest::newRow("extra key") << QByteArray(R"({"date":0,"availability":"available","stage":"released","x":1})") << true;
        QTest::newRow("no stage") << QByteArray(R"({"date":0,"availability":"registered"})") << false;
        QTest::newRow("no date") << QByteArray(R"({"availability":"registered","stage":"active"})") << false;
        QTest::newRow("no availability") << QByteArray(R"({"date":0,"stage":"active"})") << false;
        QTest::newRow("stage Redemption") << QByteArray(R"({"date":0,"availability":"registered","stage":"Redemption"})") << false;
        QTest::newRow("availability taken") << QByteArray(R"({"date":0,"availability":"taken","stage":"active"})") << false;
        QTest::newRow("dnsResolves text") << QByteArray(R"({"date":0,"availability":"registered","stage":"active","dnsResolves":"yes"})") << false;
        QTest::newRow("note number") << QByteArray(R"({"date":0,"availability":"registered","stage":"active","note":5})") << false;
        QTest::newRow("date text") << QByteArray(R"({"date":"today","availability":"registered","stage":"active"})") << false;
    }
    void decodeRules()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto decoded = CheckEntry::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(bool(decoded), decodes);
        if (decoded && json.contains("null"))
            QVERIFY(!decoded->dnsResolves && !decoded->note);
    }

    void equalityAndHash()
    {
        // Index 6 sets both optionals, so resetting either one below really changes the entry.
        const CheckEntry a = entry(6);
        QList<CheckEntry> variants(5, a);
        // One millisecond is enough to make two entries differ.
        variants[0].date = a.date.addMSecs(1);
        variants[1].availability = Availability::available;
        variants[2].stage = LifecycleStage::expired;
        variants[3].dnsResolves.reset();
        variants[4].note.reset();
        for (const CheckEntry &v : variants)
            QVERIFY(!(v == a));
        QCOMPARE(qHash(entry(6)), qHash(a));
        // The first two elements are equal and collapse into one, which needs both operator== and
        // qHash to agree; the shifted date stays separate.
        QCOMPARE(QSet<CheckEntry>({a, entry(6), variants[0]}).size(), 2);
    }

    void historyRoundTripsOldestFirst()
    {
        const QList<CheckEntry> list = history(0, 5);
        const QByteArray data = encodeHistory(list);
        QVERIFY(QJsonDocument::fromJson(data).isArray());
        QVERIFY(!data.contains('\n'));
        QCOMPARE(decodeHistory(data), list);
    }

    void historyKeepsNewest200_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("firstKept");
        QTest::addColumn<int>("kept");
        // 201 entries have indexes 0 to 200; dropping the oldest leaves 1 to 200.
        QTest::newRow("201") << 201 << 1 << 200;
        QTest::newRow("200") << 200 << 0 << 200;
        QTest::newRow("250") << 250 << 50 << 200;
        QTest::newRow("1") << 1 << 0 << 1;
        QTest::newRow("0") << 0 << 0 << 0;
    }
    void historyKeepsNewest200()
    {
        QFETCH(int, count);
        QFETCH(int, firstKept);
        QFETCH(int, kept);
        const QList<CheckEntry> decoded = decodeHistory(encodeHistory(history(0, count)));
        QCOMPARE(decoded, history(firstKept, kept));
    }

    // One damaged entry costs only itself; the rest of the history is kept in order.
    void unreadableEntriesAreSkipped_data()
    {
        QTest::addColumn<QJsonValue>("bad");
        QTest::newRow("no stage") << QJsonValue(QJsonObject{{"date", 0}, {"availability", "registered"}});
        QTest::newRow("stage Redemption") << QJsonValue(QJsonObject{{"date", 0}, {"availability", "registered"}, {"stage", "Redemption"}});
        QTest::newRow("not an object") << QJsonValue("oops");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("array") << QJsonValue(QJsonArray{1, 2});
    }
    void unreadableEntriesAreSkipped()
    {
        QFETCH(QJsonValue, bad);
        const QList<CheckEntry> good = history(0, 4);
        QJsonArray array;
        for (int i = 0; i < good.size(); ++i) {
            array.append(good[i].toJson());
            if (i == 1)
                array.append(bad);
        }
        // Prepending after the loop gives bad, 0, 1, bad, 2, 3, so damage is met both at the start
        // and in the middle.
        array.prepend(bad);
        const QByteArray data = QJsonDocument(array).toJson(QJsonDocument::Compact);
        QCOMPARE(decodeHistory(data), good);

        // The next check appends and writes back: the good entries survive.
        QList<CheckEntry> next = decodeHistory(data);
        next.append(entry(10));
        QCOMPARE(decodeHistory(encodeHistory(next)).size(), 5);
    }

    void entryWithNullDnsResolvesReadsAbsent()
    {
        const QByteArray data = R"([{"date":1.5,"availability":"registered","stage":"expired","dnsResolves":null}])";
        const QList<CheckEntry> list = decodeHistory(data);
        QCOMPARE(list.size(), 1);
        QVERIFY(!list.first().dnsResolves);
        QCOMPARE(list.first().date, JsonDate::fromSeconds(1.5));
    }

    void blobsThatAreNotArraysReadEmpty_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("null literal") << QByteArray("null");
        QTest::newRow("object") << QByteArray(R"({"date":0})");
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end.
        QTest::newRow("garbage") << QByteArray("\x00\xff[{", 4);
        // Cutting off the closing bracket makes the whole text invalid JSON, so even the entries
        // that were complete are not recovered.
        QTest::newRow("truncated") << encodeHistory(history(0, 3)).chopped(5);
    }
    void blobsThatAreNotArraysReadEmpty()
    {
        QFETCH(QByteArray, data);
        QVERIFY(decodeHistory(data).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCheckEntry)
#include "tst_checkentry.moc"
