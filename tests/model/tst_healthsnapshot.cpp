/*
 * Checks how a HealthSnapshot is stored as JSON and what it concludes from its checks. Most tests
 * start from fullSnapshot(), where each kind of check is good, and change one thing, so that a
 * failure points at that change. The storage tests cover the round trip, the encoded keys and
 * which damaged input is refused; the others cover equality, the score, the lookup of a check and
 * the list of issues.
 */
#include <QtTest>

#include "HealthSnapshot.h"
#include "JsonDate.h"

#include <QJsonArray>
#include <QJsonDocument>

using Kind = HealthCheck::Kind;

namespace {
// An empty detail is replaced by the text of the kind, for example "dns detail", so this helper
// cannot build a check whose detail is empty.
HealthCheck hc(Kind kind, HealthState state, const QString &detail = QString())
{
    return HealthCheck{kind, state, detail.isEmpty() ? toText(kind) + QStringLiteral(" detail") : detail};
}

HealthSnapshot fullSnapshot()
{
    HealthSnapshot s;
    // The 42 milliseconds are there to be lost: an encoding in whole seconds would fail the round
    // trip.
    s.checkedAt = QDateTime(QDate(2026, 12, 16), QTime(8, 15, 30, 42), Qt::UTC);
    s.dns.nameservers = {"ns1.example.net", "ns2.example.net"};
    s.dns.addresses = {"93.184.216.34"};
    s.dns.mx = {"10 mx.example.com"};
    s.dns.spf = "v=spf1 -all";
    SSLInfo ssl;
    ssl.valid = true;
    ssl.expiresAt = QDateTime(QDate(2027, 2, 1), QTime(12, 0), Qt::UTC);
    ssl.subject = "example.com";
    ssl.issuer = "Example CA";
    s.ssl = ssl;
    s.http.reachable = true;
    s.http.statusCode = 200;
    s.http.finalURL = "https://example.com/";
    s.http.redirectsToHTTPS = true;
    for (Kind kind : HealthCheck::allKinds())
        s.checks.append(hc(kind, HealthState::good));
    return s;
}

// Goes through the JSON text and not just the QJsonObject, so numbers are also written out and
// parsed again, as happens with stored data.
std::optional<HealthSnapshot> throughText(const HealthSnapshot &s)
{
    const QByteArray text = QJsonDocument(s.toJson()).toJson(QJsonDocument::Compact);
    return HealthSnapshot::fromJson(QJsonDocument::fromJson(text).object());
}

// Changes the checks already present and adds none: for a kind the snapshot lacks, the call does
// nothing.
void setState(HealthSnapshot &s, Kind kind, HealthState state, const QString &detail)
{
    for (HealthCheck &c : s.checks) {
        if (c.kind == kind) {
            c.state = state;
            c.detail = detail;
        }
    }
}
} // namespace

class TestHealthSnapshot : public QObject
{
    Q_OBJECT
private slots:
    void enumerationTexts()
    {
        QStringList kinds;
        for (Kind k : HealthCheck::allKinds())
            kinds.append(toText(k));
        // Fixes both the stored texts and the order of allKinds(), which is also the order of the
        // checks in fullSnapshot().
        QCOMPARE(kinds, QStringList({"dns", "ssl", "nameservers", "email", "redirects", "spf", "dkim", "dmarc"}));
        for (const QString &text : kinds)
            QCOMPARE(toText(*HealthCheck::kindFromText(text)), text);
        QVERIFY(!HealthCheck::kindFromText("DNS"));
        QVERIFY(!HealthCheck::kindFromText("mail"));

        const QStringList states{"good", "warning", "bad", "unknown"};
        for (int i = 0; i < states.size(); ++i) {
            // The list position is cast to the state, so good, warning, bad and unknown have to
            // keep the values 0 to 3.
            QCOMPARE(toText(HealthState(i)), states[i]);
            QCOMPARE(healthStateFromText(states[i]), std::optional(HealthState(i)));
        }
        QVERIFY(!healthStateFromText("Good"));
        QVERIFY(!healthStateFromText("error"));
    }

    void roundTrips_data()
    {
        QTest::addColumn<HealthSnapshot>("snapshot");
        QTest::newRow("full") << fullSnapshot();
        HealthSnapshot noSsl = fullSnapshot();
        noSsl.ssl.reset();
        QTest::newRow("no ssl") << noSsl;
        // Apart from the time it holds only defaults, which shows that a snapshot without any
        // checks can be stored and read back.
        HealthSnapshot empty;
        empty.checkedAt = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("no checks") << empty;
        HealthSnapshot failedDns = fullSnapshot();
        // A failed lookup is part of the stored state: both the status and the questions that got
        // no answer must come back.
        failedDns.dns.status = DNSSnapshot::Status::error;
        failedDns.dns.failed = {DNSSnapshot::Question::ns, DNSSnapshot::Question::a};
        QTest::newRow("failed dns questions") << failedDns;
    }
    void roundTrips()
    {
        QFETCH(HealthSnapshot, snapshot);
        const auto back = throughText(snapshot);
        QVERIFY(back);
        QCOMPARE(*back, snapshot);
        // Compares the milliseconds directly, so the result does not depend on how the snapshot's
        // own equality treats time.
        QCOMPARE(back->checkedAt.toMSecsSinceEpoch(), snapshot.checkedAt.toMSecsSinceEpoch());
        // Equal snapshots must have equal hashes, or a QSet or QHash would fail to find a decoded
        // one.
        QCOMPARE(qHash(*back), qHash(snapshot));
    }

    void encodedForm()
    {
        const HealthSnapshot s = fullSnapshot();
        const QJsonObject o = s.toJson();
        // The time is stored as a number of seconds, with the milliseconds as its fraction, and
        // not as text; decodeRules() expects a date given as text to be refused.
        QCOMPARE(o.value("checkedAt").toDouble(), JsonDate::toSeconds(s.checkedAt));
        QCOMPARE(o.value("dns").toObject(), s.dns.toJson());
        QCOMPARE(o.value("ssl").toObject(), s.ssl->toJson());
        QCOMPARE(o.value("http").toObject(), s.http.toJson());
        const QJsonArray checks = o.value("checks").toArray();
        QCOMPARE(checks.size(), 8);
        QCOMPARE(checks.first().toObject(),
                 QJsonObject({{"kind", "dns"}, {"state", "good"}, {"detail", "dns detail"}}));
        HealthSnapshot noSsl = s;
        noSsl.ssl.reset();
        // Without a certificate the key is left out altogether, not written as null. The decoder
        // accepts both forms.
        QVERIFY(!noSsl.toJson().contains("ssl"));
    }

    void decodeRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // Undefined removes the key
        QTest::addColumn<bool>("decodes");
        // An undefined value serves as the signal to delete the key, which keeps it apart from the
        // null value tested in the "null ssl" row.
        const QJsonValue remove(QJsonValue::Undefined);
        for (const char *required : {"checkedAt", "dns", "http", "checks"})
            QTest::addRow("missing %s", required) << required << remove << false;
        QTest::newRow("missing ssl") << "ssl" << remove << true;
        QTest::newRow("null ssl") << "ssl" << QJsonValue(QJsonValue::Null) << true;
        // Only a missing or null ssl counts as no certificate. An object that is there but
        // incomplete makes the whole snapshot fail and is not quietly dropped.
        QTest::newRow("ssl without valid") << "ssl" << QJsonValue(QJsonObject{{"error", "x"}}) << false;
        QTest::newRow("dns without dkimSelectors") << "dns"
            << QJsonValue(QJsonObject{{"status", "ok"}, {"nameservers", QJsonArray()}, {"addresses", QJsonArray()},
                                      {"ipv6", QJsonArray()}, {"mx", QJsonArray()}, {"txt", QJsonArray()},
                                      {"wwwCNAME", QJsonArray()}})
            << false;
        QTest::newRow("http as text") << "http" << QJsonValue("reachable") << false;
        // One unreadable check is enough to refuse the snapshot; it is neither skipped nor turned
        // into the unknown state.
        QTest::newRow("unknown state") << "checks"
            << QJsonValue(QJsonArray{QJsonObject{{"kind", "dns"}, {"state", "fine"}, {"detail", ""}}}) << false;
        QTest::newRow("unknown kind") << "checks"
            << QJsonValue(QJsonArray{QJsonObject{{"kind", "whois"}, {"state", "good"}, {"detail", ""}}}) << false;
        QTest::newRow("check without detail") << "checks"
            << QJsonValue(QJsonArray{QJsonObject{{"kind", "dns"}, {"state", "good"}}}) << false;
        QTest::newRow("check not an object") << "checks" << QJsonValue(QJsonArray{"dns"}) << false;
        // The key must be present, but its list may be empty.
        QTest::newRow("empty checks") << "checks" << QJsonValue(QJsonArray()) << true;
        QTest::newRow("checkedAt as text") << "checkedAt" << QJsonValue("2026-12-16") << false;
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
        const auto decoded = HealthSnapshot::fromJson(o);
        QCOMPARE(bool(decoded), decodes);
        // The rows for ssl that still decode are the missing and the null one, and both must leave
        // the optional empty.
        if (decoded && key == "ssl")
            QVERIFY(!decoded->ssl);
    }

    void equalityCoversEveryField()
    {
        const HealthSnapshot base = fullSnapshot();
        // Each copy differs from the base in one place, and the last one only in the detail of a
        // single check. A field left out of the comparison shows up as a variant equal to the
        // base, and its index is printed.
        QList<HealthSnapshot> variants(6, base);
        // One millisecond is enough to make two snapshots different.
        variants[0].checkedAt = base.checkedAt.addMSecs(1);
        variants[1].dns.addresses.clear();
        variants[2].ssl.reset();
        variants[3].http.reachable = false;
        variants[4].checks.removeLast();
        variants[5].checks[2].detail = "other";
        for (int i = 0; i < variants.size(); ++i)
            QVERIFY2(!(variants[i] == base), qPrintable(QString::number(i)));
        HealthCheck c = hc(Kind::spf, HealthState::warning, "No SPF record");
        QCOMPARE(c.id(), Kind::spf);
        QCOMPARE(HealthCheck::fromJson(c.toJson()), std::optional(c));
        QCOMPARE(qHash(c), qHash(hc(Kind::spf, HealthState::warning, "No SPF record")));
    }

    void score_data()
    {
        QTest::addColumn<QList<HealthCheck>>("checks");
        QTest::addColumn<int>("good");
        QTest::addColumn<int>("total");
        QTest::newRow("empty") << QList<HealthCheck>{} << 0 << 0;
        QList<HealthCheck> all;
        for (Kind k : HealthCheck::allKinds())
            all.append(hc(k, HealthState::good));
        QTest::newRow("all good") << all << 8 << 8;
        QList<HealthCheck> mixed = all;
        // One check each becomes bad, warning and unknown, so 8 - 3 = 5 are good. The total stays
        // 8, because unknown checks count in it as well.
        mixed[0].state = HealthState::bad;
        mixed[1].state = HealthState::warning;
        mixed[2].state = HealthState::unknown;
        QTest::newRow("mixed") << mixed << 5 << 8;
        QTest::newRow("one unknown") << QList<HealthCheck>{hc(Kind::dns, HealthState::unknown)} << 0 << 1;
    }
    void score()
    {
        QFETCH(QList<HealthCheck>, checks);
        QFETCH(int, good);
        QFETCH(int, total);
        HealthSnapshot s;
        s.checks = checks;
        QCOMPARE(s.score(), std::make_pair(good, total));
    }

    void checkFindsTheFirstOfItsKind()
    {
        HealthSnapshot s;
        // The kind ssl appears twice with different states, so a lookup that returned the last
        // match would give "second" and fail.
        s.checks = {hc(Kind::ssl, HealthState::bad, "first"), hc(Kind::dns, HealthState::good),
                    hc(Kind::ssl, HealthState::good, "second")};
        QCOMPARE(s.check(Kind::ssl)->detail, QStringLiteral("first"));
        QCOMPARE(s.check(Kind::dns)->state, HealthState::good);
        // A kind without a check gives no value, so callers have to test the result before using
        // it.
        QVERIFY(!s.check(Kind::dmarc));
        QVERIFY(!HealthSnapshot{}.check(Kind::dns));
    }

    void issues_data()
    {
        QTest::addColumn<HealthState>("dns");
        QTest::addColumn<HealthState>("ssl");
        QTest::addColumn<bool>("hasAddresses");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("offline"); // DNS could not be asked: addresses kept from before
        QTest::addColumn<QStringList>("expected");
        using S = HealthState;
        // issues() repeats the detail of the dns or ssl check as its message, so these two texts
        // must equal the details set in the test slot below. The website message is its own text
        // and differs from the detail "Website unreachable".
        const QString dnsText = QStringLiteral("Domain does not exist in DNS");
        const QString sslText = QStringLiteral("Certificate expires tomorrow");
        const QString site = QStringLiteral("Website is unreachable");
        QTest::newRow("all good") << S::good << S::good << true << true << false << QStringList{};
        QTest::newRow("dns bad") << S::bad << S::good << true << true << false << QStringList{dnsText};
        // The two checks have different thresholds: dns is reported only when bad, ssl already at
        // a warning. Unknown is reported for neither.
        QTest::newRow("dns warning ignored") << S::warning << S::good << true << true << false << QStringList{};
        QTest::newRow("ssl warning") << S::good << S::warning << true << true << false << QStringList{sslText};
        QTest::newRow("ssl bad") << S::good << S::bad << true << true << false << QStringList{sslText};
        QTest::newRow("ssl unknown ignored") << S::good << S::unknown << true << true << false << QStringList{};
        QTest::newRow("unreachable with addresses") << S::unknown << S::good << true << false << false << QStringList{site};
        // With no address there is no website to expect, so being unreachable is not reported.
        QTest::newRow("unreachable without addresses") << S::unknown << S::good << false << false << false << QStringList{};
        // The messages come as DNS, certificate, website, whatever their severity, and the
        // comparison depends on that order.
        QTest::newRow("all three in order") << S::bad << S::bad << true << false << false
                                            << QStringList{dnsText, sslText, site};
        // Addresses are present and the site is unreachable, as in the row that reports it. The
        // difference is the redirects check, which is unknown here and not bad, and that holds the
        // message back.
        QTest::newRow("offline: addresses known from before, nothing reached")
            << S::unknown << S::unknown << true << false << true << QStringList{};
    }
    void issues()
    {
        QFETCH(HealthState, dns);
        QFETCH(HealthState, ssl);
        QFETCH(bool, hasAddresses);
        QFETCH(bool, reachable);
        QFETCH(bool, offline);
        QFETCH(QStringList, expected);
        HealthSnapshot s = fullSnapshot();
        setState(s, Kind::dns, dns, "Domain does not exist in DNS");
        setState(s, Kind::ssl, ssl, "Certificate expires tomorrow");
        // fullSnapshot() comes with an IPv4 address. Without clearing it, the rows without
        // addresses would still have one.
        s.dns.addresses.clear();
        s.dns.ipv6.clear();
        if (hasAddresses)
            s.dns.ipv6 = {"2001:db8::1"}; // IPv6 alone counts as an address
        s.http.reachable = reachable;
        // The website check as the evaluation grades it: unreachable is bad only when the name
        // resolved this time.
        if (!reachable)
            setState(s, Kind::redirects, hasAddresses && !offline ? HealthState::bad : HealthState::unknown,
                     "Website unreachable");
        QCOMPARE(s.issues(), expected);
    }

    void issuesWithoutChecks()
    {
        // No redirects check exists to hold the message back, so an address and an unreachable
        // site are enough. An unknown redirects check suppresses the issue; a missing one does
        // not.
        HealthSnapshot s;
        s.dns.addresses = {"192.0.2.1"};
        s.http.reachable = false;
        QCOMPARE(s.issues(), QStringList{"Website is unreachable"});
    }
};

QTEST_GUILESS_MAIN(TestHealthSnapshot)
#include "tst_healthsnapshot.moc"
