/*
 * Pins down how SSLInfo and HTTPInfo are written to JSON, read back, compared and hashed. fullSSL
 * and fullHTTP supply filled-in values, and throughText carries a value through JSON text, after
 * which it must be equal and hash the same. The decode cases feed hand-written objects straight to
 * fromJson to separate what is tolerated from what rejects the whole object. The last case changes
 * one field at a time to show that equality looks at it.
 */
#include <QtTest>

#include "JsonDate.h"
#include "WebInfo.h"

#include <QJsonDocument>

namespace {
SSLInfo fullSSL()
{
    SSLInfo s;
    s.valid = false;
    s.error = QStringLiteral("The certificate is self-signed, and untrusted");
    // The 999 milliseconds are there to expose rounding: a date stored in whole seconds would come
    // back as 23:59:59.000 and compare unequal.
    s.expiresAt = QDateTime(QDate(2027, 1, 15), QTime(23, 59, 59, 999), Qt::UTC);
    s.issuer = QStringLiteral("Example CA");
    s.subject = QStringLiteral("example.com");
    return s;
}

// The error stays unset here; equalityCoversEveryField relies on that when it sets an empty one.
HTTPInfo fullHTTP()
{
    HTTPInfo h;
    h.reachable = true;
    h.statusCode = 301;
    h.finalURL = QStringLiteral("https://www.example.com/");
    h.redirectsToHTTPS = true;
    return h;
}

// Going through text, not just a QJsonObject, also tests how numbers are printed and parsed. Text
// that does not parse would give an empty object, which fromJson rejects for lack of its required
// key.
template<typename T>
std::optional<T> throughText(const T &value)
{
    const QByteArray text = QJsonDocument(value.toJson()).toJson(QJsonDocument::Compact);
    return T::fromJson(QJsonDocument::fromJson(text).object());
}
} // namespace

class TestWebInfo : public QObject
{
    Q_OBJECT
private slots:
    void sslRoundTrips_data()
    {
        QTest::addColumn<SSLInfo>("info");
        QTest::newRow("full") << fullSSL();
        QTest::newRow("bare") << SSLInfo{};
        SSLInfo valid;
        valid.valid = true;
        valid.expiresAt = QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
        valid.subject = QStringLiteral("localhost");
        QTest::newRow("valid, no issuer") << valid;
    }
    void sslRoundTrips()
    {
        QFETCH(SSLInfo, info);
        // Comparing optionals makes a failed decode an ordinary mismatch. QCOMPARE returns from
        // the test on failure, so the dereference below is reached only with a value.
        QCOMPARE(throughText(info), std::optional(info));
        QCOMPARE(qHash(*throughText(info)), qHash(info));
    }

    // A round trip would still pass if writer and reader changed a key together, so the names are
    // checked here on their own.
    void sslKeys()
    {
        const QJsonObject o = fullSSL().toJson();
        QCOMPARE(o.value("valid"), QJsonValue(false));
        QCOMPARE(o.value("expiresAt").toDouble(), JsonDate::toSeconds(*fullSSL().expiresAt));
        QCOMPARE(o.value("issuer").toString(), QStringLiteral("Example CA"));
        // Unset fields are left out of the object, not written as null.
        QCOMPARE(SSLInfo{}.toJson(), QJsonObject({{"valid", false}}));
    }

    // Only `valid` is required, and it must be a boolean. The other fields may be absent or null,
    // unknown keys are ignored, and a known key of the wrong type fails the whole decode.
    void sslDecodeRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("valid only") << QByteArray(R"({"valid":true})") << true;
        QTest::newRow("nulls") << QByteArray(R"({"valid":true,"error":null,"expiresAt":null,"issuer":null,"subject":null})") << true;
        QTest::newRow("extra") << QByteArray(R"({"valid":true,"chain":[]})") << true;
        QTest::newRow("no valid") << QByteArray(R"({"error":"x"})") << false;
        QTest::newRow("valid as text") << QByteArray(R"({"valid":"true"})") << false;
        QTest::newRow("expiresAt as text") << QByteArray(R"({"valid":true,"expiresAt":"2027-01-01"})") << false;
        QTest::newRow("issuer as number") << QByteArray(R"({"valid":true,"issuer":1})") << false;
    }
    void sslDecodeRules()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto decoded = SSLInfo::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(bool(decoded), decodes);
        // No row that decodes carries an optional value, so a null has to read as unset and not as
        // an empty string or date.
        if (decoded)
            QVERIFY(!decoded->error && !decoded->expiresAt && !decoded->issuer && !decoded->subject);
    }

    void httpRoundTrips_data()
    {
        QTest::addColumn<HTTPInfo>("info");
        QTest::newRow("full") << fullHTTP();
        HTTPInfo down;
        down.error = QStringLiteral("Connection refused");
        QTest::newRow("unreachable") << down;
        HTTPInfo noRedirect = fullHTTP();
        noRedirect.redirectsToHTTPS = false;
        noRedirect.statusCode = 200;
        QTest::newRow("no redirect") << noRedirect;
        HTTPInfo unknownRedirect = fullHTTP();
        // The redirect flag has three states: true, false and unset. Unset must not come back as
        // false.
        unknownRedirect.redirectsToHTTPS.reset();
        QTest::newRow("redirect unknown") << unknownRedirect;
    }
    void httpRoundTrips()
    {
        QFETCH(HTTPInfo, info);
        QCOMPARE(throughText(info), std::optional(info));
        QCOMPARE(qHash(*throughText(info)), qHash(info));
    }

    void httpDecodeRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("reachable only") << QByteArray(R"({"reachable":false})") << true;
        QTest::newRow("nulls") << QByteArray(R"({"reachable":true,"statusCode":null,"finalURL":null,"redirectsToHTTPS":null,"error":null})") << true;
        QTest::newRow("no reachable") << QByteArray(R"({"statusCode":200})") << false;
        QTest::newRow("statusCode text") << QByteArray(R"({"reachable":true,"statusCode":"200"})") << false;
        // A status code has to be a whole number: 200.5 is refused, not cut to 200.
        QTest::newRow("statusCode fraction") << QByteArray(R"({"reachable":true,"statusCode":200.5})") << false;
        QTest::newRow("redirect as number") << QByteArray(R"({"reachable":true,"redirectsToHTTPS":1})") << false;
    }
    void httpDecodeRules()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QCOMPARE(bool(HTTPInfo::fromJson(QJsonDocument::fromJson(json).object())), decodes);
    }

    // Copy n differs from the full value in one field only, so an operator== that skipped that
    // field would call the two equal and fail here.
    void equalityCoversEveryField()
    {
        QList<SSLInfo> ssl(5, fullSSL());
        ssl[0].valid = true;
        ssl[1].error.reset();
        // One millisecond earlier, .999 becomes .998, so dates must be compared to the
        // millisecond.
        ssl[2].expiresAt = ssl[2].expiresAt->addMSecs(-1);
        ssl[3].issuer.reset();
        ssl[4].subject = QStringLiteral("www.example.com");
        for (const SSLInfo &s : ssl)
            QVERIFY(!(s == fullSSL()));

        QList<HTTPInfo> http(5, fullHTTP());
        http[0].reachable = false;
        http[1].statusCode = 200;
        http[2].finalURL.reset();
        http[3].redirectsToHTTPS = false;
        // An empty error is present and therefore differs from an unset one.
        http[4].error = QString();
        for (const HTTPInfo &h : http)
            QVERIFY(!(h == fullHTTP()));
    }
};

QTEST_GUILESS_MAIN(TestWebInfo)
#include "tst_webinfo.moc"
