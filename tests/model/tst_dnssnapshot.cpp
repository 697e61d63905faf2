/*
 * Tests the JSON form of DNSSnapshot and DNSRecordRow, and the record rows built from a snapshot.
 * Most tests start from one fully filled snapshot and change a single field, so a different result
 * can be traced to that field. Decoding refuses missing or mistyped required fields but accepts
 * absent optionals and unknown keys. A snapshot also records which questions failed and which
 * lists were carried over, and both belong to its equality and its round trip.
 */
#include <QtTest>

#include "DNSSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
DNSSnapshot fullSnapshot()
{
    DNSSnapshot s;
    s.status = DNSSnapshot::Status::ok;
    s.nameservers = {"ns1.example.net", "ns2.example.net"};
    s.addresses = {"10.0.0.1", "9.9.9.9"};
    s.ipv6 = {"2001:db8::1"};
    s.mx = {"10 mx1.example.com", "5 mx2.example.com"};
    s.txt = {"v=spf1 include:_spf.example.com -all", "google-site-verification=abc"};
    s.wwwCNAME = {"example.com"};
    s.spf = "v=spf1 include:_spf.example.com -all";
    s.dmarc = "v=DMARC1; p=reject";
    s.dkimSelectors = {"google", "k1"};
    return s;
}

// Goes through real text instead of handing the object straight back, so the round trip covers
// what would be stored as bytes.
QByteArray roundTripText(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
} // namespace

class TestDNSSnapshot : public QObject
{
    Q_OBJECT
private slots:
    void statusTexts()
    {
        QCOMPARE(toText(DNSSnapshot::Status::ok), QStringLiteral("ok"));
        QCOMPARE(toText(DNSSnapshot::Status::nxdomain), QStringLiteral("nxdomain"));
        QCOMPARE(toText(DNSSnapshot::Status::error), QStringLiteral("error"));
        QCOMPARE(DNSSnapshot::statusFromText("nxdomain"), std::optional(DNSSnapshot::Status::nxdomain));
        // Matching is case-sensitive, and unknown text gives no value instead of falling back to
        // error.
        QCOMPARE(DNSSnapshot::statusFromText("NXDOMAIN"), std::nullopt);
        QCOMPARE(DNSSnapshot::statusFromText("failure"), std::nullopt);
    }

    void encodesFieldNames()
    {
        const QJsonObject o = fullSnapshot().toJson();
        const QStringList keys = o.keys();
        // Compared as sets because the order of keys in a JSON object carries no meaning. The
        // failed and carried keys are missing here since both sets are empty.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
                 QSet<QString>({"status", "nameservers", "addresses", "ipv6", "mx", "txt", "wwwCNAME",
                                "spf", "dmarc", "dkimSelectors"}));
        QCOMPARE(o.value("status").toString(), QStringLiteral("ok"));
        QCOMPARE(o.value("addresses").toArray(), QJsonArray({"10.0.0.1", "9.9.9.9"}));
    }

    void roundTrips_data()
    {
        QTest::addColumn<DNSSnapshot>("snapshot");
        QTest::newRow("full") << fullSnapshot();
        // A default snapshot must survive too: its empty lists are required keys when read back,
        // so they have to be written even with nothing in them.
        QTest::newRow("empty") << DNSSnapshot{};
        DNSSnapshot nx;
        nx.status = DNSSnapshot::Status::nxdomain;
        QTest::newRow("nxdomain") << nx;
        DNSSnapshot failed = fullSnapshot();
        failed.status = DNSSnapshot::Status::error;
        failed.failed = {DNSSnapshot::Question::ns, DNSSnapshot::Question::a, DNSSnapshot::Question::dkim};
        QTest::newRow("failed questions") << failed;
        DNSSnapshot carried = failed;
        // Only two of the three failed questions are carried; dkim stays failed without being
        // carried, so the two sets must be stored separately.
        carried.carried = {DNSSnapshot::Question::ns, DNSSnapshot::Question::a};
        QTest::newRow("lists carried from an earlier answer") << carried;
        DNSSnapshot noSpf = fullSnapshot();
        noSpf.spf.reset();
        noSpf.dmarc.reset();
        QTest::newRow("no spf or dmarc") << noSpf;
    }
    void roundTrips()
    {
        QFETCH(DNSSnapshot, snapshot);
        const QByteArray text = roundTripText(snapshot.toJson());
        const auto back = DNSSnapshot::fromJson(QJsonDocument::fromJson(text).object());
        QVERIFY(back);
        QCOMPARE(*back, snapshot);
        // Equal snapshots must hash equally, including one rebuilt from text, or lookups in a QSet
        // or QHash would miss it.
        QCOMPARE(qHash(*back), qHash(snapshot));
    }

    void absentOptionalsAreLeftOut()
    {
        DNSSnapshot s = fullSnapshot();
        s.spf.reset();
        s.dmarc.reset();
        const QJsonObject o = s.toJson();
        QVERIFY(!o.contains("spf"));
        QVERIFY(!o.contains("dmarc"));
        // An empty failed set is omitted like an unset optional, so a fully answered snapshot has
        // no such key.
        QVERIFY(!o.contains("failed"));
    }

    void failedQuestionsAreRecorded()
    {
        DNSSnapshot s;
        s.failed = {DNSSnapshot::Question::dmarc, DNSSnapshot::Question::ns};
        // answered() is false for the questions listed in failed and true for others, even when
        // the matching list is empty: an empty answer is still an answer.
        QVERIFY(!s.answered(DNSSnapshot::Question::ns));
        QVERIFY(!s.answered(DNSSnapshot::Question::dmarc));
        QVERIFY(s.answered(DNSSnapshot::Question::a));
        // Written in question order whatever the insertion order.
        QCOMPARE(s.toJson().value("failed").toArray(), QJsonArray({"ns", "dmarc"}));
        QStringList names;
        for (DNSSnapshot::Question q : DNSSnapshot::allQuestions())
            names.append(toText(q));
        // These names are separate from the snapshot's JSON keys: the question "a" belongs to
        // "addresses", and "wwwCname" is spelled differently from the key "wwwCNAME".
        QCOMPARE(names, QStringList({"ns", "a", "aaaa", "mx", "txt", "wwwCname", "dmarc", "dkim"}));
        for (const QString &name : names)
            QCOMPARE(toText(*DNSSnapshot::questionFromText(name)), name);
    }

    // Each row changes one key of a snapshot that otherwise decodes, so the outcome depends on
    // that key alone.
    void decodeRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // Undefined removes the key
        QTest::addColumn<bool>("decodes");
        const QJsonValue remove(QJsonValue::Undefined);
        for (const char *required : {"status", "nameservers", "addresses", "ipv6", "mx", "txt", "wwwCNAME", "dkimSelectors"})
            QTest::addRow("missing %s", required) << required << remove << false;
        QTest::newRow("missing spf") << "spf" << remove << true;
        QTest::newRow("missing dmarc") << "dmarc" << remove << true;
        QTest::newRow("null spf") << "spf" << QJsonValue(QJsonValue::Null) << true;
        QTest::newRow("unknown status") << "status" << QJsonValue("failure") << false;
        QTest::newRow("status wrong case") << "status" << QJsonValue("OK") << false;
        QTest::newRow("mx with number") << "mx" << QJsonValue(QJsonArray{10}) << false;
        // An optional may be missing or null, but a present value of the wrong type fails the
        // whole snapshot.
        QTest::newRow("spf as array") << "spf" << QJsonValue(QJsonArray{"v=spf1"}) << false;
        QTest::newRow("missing failed") << "failed" << remove << true;
        QTest::newRow("null failed") << "failed" << QJsonValue(QJsonValue::Null) << true;
        QTest::newRow("failed known") << "failed" << QJsonValue(QJsonArray{"mx"}) << true;
        // A question added by a later build: the rest of the stored picture still holds.
        QTest::newRow("failed names an unknown question") << "failed" << QJsonValue(QJsonArray{"mx", "caa"}) << true;
        // Unknown names inside the failed array are tolerated, but the value itself must be an
        // array.
        QTest::newRow("failed as text") << "failed" << QJsonValue("mx") << false;
        QTest::newRow("extra key") << "ttl" << QJsonValue(300) << true;
    }
    void decodeRules()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, decodes);
        QJsonObject o = fullSnapshot().toJson();
        if (value.isUndefined())
            o.remove(key);
        else
            o.insert(key, value);
        const auto decoded = DNSSnapshot::fromJson(o);
        QCOMPARE(bool(decoded), decodes);
        // The spf rows that decode are the missing and the null one, and both must read as unset.
        if (decoded && key == "spf")
            QVERIFY(!decoded->spf);
        // Both array rows end up with mx alone, because "caa" is dropped. Missing and null have no
        // array and are left out of this check.
        if (decoded && key == "failed" && value.isArray())
            QCOMPARE(decoded->failed, QSet<DNSSnapshot::Question>({DNSSnapshot::Question::mx}));
    }

    // Snapshots stored before failed questions were recorded still read, as fully answered.
    void olderStoredSnapshotReads()
    {
        const QByteArray stored = R"({"status":"ok","nameservers":["ns1.a.com"],"addresses":[],"ipv6":[],"mx":[],"txt":[],"wwwCNAME":[],"dkimSelectors":[]})";
        const auto s = DNSSnapshot::fromJson(QJsonDocument::fromJson(stored).object());
        QVERIFY(s);
        QVERIFY(s->failed.isEmpty());
        QVERIFY(!s->spf && !s->dmarc);
        for (DNSSnapshot::Question q : DNSSnapshot::allQuestions())
            QVERIFY(s->answered(q));
    }

    // Each copy differs from the base in one respect, except the last, which also needs the
    // separate comparison below.
    void equalityCoversEveryField()
    {
        const DNSSnapshot base = fullSnapshot();
        QList<DNSSnapshot> variants(12, base);
        variants[0].status = DNSSnapshot::Status::nxdomain;
        variants[1].nameservers.removeLast();
        // The same two addresses in swapped order count as a different snapshot.
        variants[2].addresses = {"9.9.9.9", "10.0.0.1"};
        variants[3].ipv6.clear();
        variants[4].mx.append("20 mx3.example.com");
        variants[5].txt.removeFirst();
        variants[6].wwwCNAME.clear();
        variants[7].spf.reset();
        // Sets an empty text instead of resetting, so the optional still holds a value, just not
        // the base's.
        variants[8].dmarc = QString();
        variants[9].dkimSelectors = {"google"};
        variants[10].failed = {DNSSnapshot::Question::txt};
        variants[11].failed = {DNSSnapshot::Question::txt};
        variants[11].carried = {DNSSnapshot::Question::txt};
        // Both copies have txt in failed, so only carried tells them apart. The loop below could
        // not show this, since the last copy already differs from the base through failed.
        QVERIFY(!(variants[11] == variants[10]));
        for (int i = 0; i < variants.size(); ++i)
            QVERIFY2(!(variants[i] == base), qPrintable(QString::number(i)));
    }

    // Rows are grouped by type and keep each list's own order. SPF gets no extra row, as its text
    // already appears among the TXT values, and DKIM selectors give none either. The www CNAME and
    // the DMARC text are listed under their own host names instead of the bare domain.
    void recordRowsInOrder()
    {
        const QList<DNSRecordRow> rows = DNSSnapshot::recordRows(fullSnapshot(), "example.com");
        const QList<DNSRecordRow> expected = {
            {"NS", "example.com", "ns1.example.net"},
            {"NS", "example.com", "ns2.example.net"},
            {"A", "example.com", "10.0.0.1"},
            {"A", "example.com", "9.9.9.9"},
            {"AAAA", "example.com", "2001:db8::1"},
            {"CNAME", "www.example.com", "example.com"},
            {"MX", "example.com", "10 mx1.example.com"},
            {"MX", "example.com", "5 mx2.example.com"},
            {"TXT", "example.com", "v=spf1 include:_spf.example.com -all"},
            {"TXT", "example.com", "google-site-verification=abc"},
            {"TXT", "_dmarc.example.com", "v=DMARC1; p=reject"},
        };
        QCOMPARE(rows, expected);
    }

    void recordRowsWithoutDmarcOrDkimRows()
    {
        DNSSnapshot s = fullSnapshot();
        s.dmarc.reset();
        const QList<DNSRecordRow> rows = DNSSnapshot::recordRows(s, "example.com");
        for (const DNSRecordRow &row : rows) {
            QVERIFY(!row.name.startsWith("_dmarc."));
            QVERIFY(!row.name.contains("_domainkey"));
        }
        // The full snapshot gives 11 rows: 2 NS, 2 A, 1 AAAA, 1 CNAME, 2 MX, 2 TXT and 1 DMARC.
        // Without DMARC, 10 remain.
        QCOMPARE(rows.size(), 10);
        QVERIFY(DNSSnapshot::recordRows(DNSSnapshot{}, "example.com").isEmpty());
    }

    // The id is built from type, name and value joined by bars, so duplicate records stay as two
    // rows with one id. Code that needs a unique key per row cannot rely on it alone.
    void identicalTxtValuesShareIdentity()
    {
        DNSSnapshot s;
        s.txt = {"same", "same"};
        const QList<DNSRecordRow> rows = DNSSnapshot::recordRows(s, "a.com");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].id(), rows[1].id());
        QCOMPARE(rows[0].id(), QStringLiteral("TXT|a.com|same"));
    }

    void recordRowJson()
    {
        const DNSRecordRow row{"MX", "a.com", "10 mx.a.com"};
        const QJsonObject o = row.toJson();
        QCOMPARE(o, QJsonObject({{"type", "MX"}, {"name", "a.com"}, {"value", "10 mx.a.com"}}));
        QCOMPARE(DNSRecordRow::fromJson(o), std::optional(row));
        QCOMPARE(qHash(*DNSRecordRow::fromJson(o)), qHash(row));
        // All three fields are required; the key is passed as the failure message to show which
        // one was wrongly accepted.
        for (const char *key : {"type", "name", "value"}) {
            QJsonObject missing = o;
            missing.remove(key);
            QVERIFY2(!DNSRecordRow::fromJson(missing), key);
        }
        // A number where text is expected is refused, not converted to a string.
        QVERIFY(!DNSRecordRow::fromJson(QJsonObject({{"type", 1}, {"name", "a"}, {"value", "b"}})));
    }

    void dkimSelectorsProbed()
    {
        // Pins the order as well as the contents of the list, so adding, removing or moving a
        // selector means updating this expectation.
        QCOMPARE(dkimProbeSelectors(), QStringList({"default", "google", "selector1", "selector2", "k1", "k2",
                                                    "s1", "s2", "mail", "dkim", "fm1", "protonmail",
                                                    "mandrill", "smtp"}));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included after
// it because a Q_OBJECT class defined in a .cpp file needs its generated code in the same
// translation unit.
QTEST_GUILESS_MAIN(TestDNSSnapshot)
#include "tst_dnssnapshot.moc"
