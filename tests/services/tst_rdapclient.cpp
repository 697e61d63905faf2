/*
 * Exercises RDAPClient in two ways. Its static functions for dates, addresses and response bodies
 * are called directly with text, while query() runs end to end: it asks RDAPBootstrap for the
 * extension's service and then sends the request to it. One FakeHttpServer plays both the
 * bootstrap source and the registries, and init() builds clock, server, bootstrap and client in
 * that order. The table it serves sends "com" and "dev" to /rdap/com/ and "uk" to /rdap/uk/, so a
 * request's path shows which service was chosen. Query tests register the registry's answer before
 * they start the query.
 */
#include "FakeHttpServer.h"
#include "FixedClock.h"
#include "RDAPBootstrap.h"
#include "RDAPClient.h"
#include "ReferenceFiles.h"
#include "Wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <ctime>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Parts left out are zero, so utc(2024, 5, 1) is midnight UTC, the value parseDate() must give
// whenever only the date is usable.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// Every lookup must carry this instant as checkedAt.
const QDateTime testNow = utc(2025, 6, 1, 9, 0, 0);

// The addresses come from the running server, so it must be listening before this is called.
QByteArray bootstrapFile(const FakeHttpServer &server)
{
    const auto service = [&](const QStringList &extensions, const QString &path) {
        return QJsonArray{QJsonArray::fromStringList(extensions),
                          QJsonArray{server.url(path).toString()}};
    };
    // Both base paths end in a slash; the client puts "domain/" and the name behind them. Two
    // extensions share the first service, which lets a test query acme.dev and expect a path under
    // /rdap/com/.
    const QJsonObject file{
        {QStringLiteral("version"), QStringLiteral("1.0")},
        {QStringLiteral("services"),
         QJsonArray{service({QStringLiteral("com"), QStringLiteral("dev")}, QStringLiteral("/rdap/com/")),
                    service({QStringLiteral("uk")}, QStringLiteral("/rdap/uk/"))}},
    };
    return QJsonDocument(file).toJson(QJsonDocument::Compact);
}

} // namespace

class TestRDAPClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void parseDate_data();
    void parseDate();
    void referenceRecords_data();
    void referenceRecords();

    void domainURL_data();
    void domainURL();

    void parseResponseReadsARecord();
    void parseResponseRegistrar_data();
    void parseResponseRegistrar();
    void parseResponseIgnoresOddlyTypedMembers();
    void parseResponseRejectsNonObjects_data();
    void parseResponseRejectsNonObjects();

    void queryStatusMapping_data();
    void queryStatusMapping();
    void querySendsOneGetWithAcceptHeader();
    void queryUsesLastLabelServiceForTwoLevelExtension();
    void queryKeepsSpecialCharactersInThePath();
    void queryFollowsRedirects();
    void queryFailsForUnknownExtension();
    void queryPassesBootstrapErrorOn();
    void queryRefusesControlCharacters_data();
    void queryRefusesControlCharacters();
    void queryTimesOut();
    void queryAbortsOversizedBody();
    void queryCancelAbortsTheRequest();

private:
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::unique_ptr<RDAPBootstrap> m_bootstrap;
    std::unique_ptr<RDAPClient> m_client;
};

void TestRDAPClient::initTestCase()
{
    // Zone-less times must not be read as local time: make local time differ from UTC.
    qputenv("TZ", "America/New_York");
    // Makes the C library read the changed variable. In May this zone is 4 hours behind UTC, so
    // "2024-05-01" read as local time would come out as 04:00 UTC and fail the comparison.
    tzset();
}

void TestRDAPClient::init()
{
    m_clock = std::make_unique<FixedClock>(testNow);
    m_server = std::make_unique<FakeHttpServer>();
    QVERIFY(m_server->listen());
    // Set after listen(), because the table contains the server's own address.
    m_server->route("GET", QStringLiteral("/rdap/dns.json"), FakeHttpResponse::json(bootstrapFile(*m_server)));
    m_cache = std::make_unique<QTemporaryDir>();
    m_manager = std::make_unique<QNetworkAccessManager>();
    RDAPBootstrap::Config bootstrapConfig;
    bootstrapConfig.downloadURL = m_server->url(QStringLiteral("/rdap/dns.json"));
    bootstrapConfig.cacheDirectory = m_cache->path();
    bootstrapConfig.downloadTimeout = 2s;
    // Nothing is downloaded yet; the table is fetched by the first query that needs it. Tests can
    // therefore still replace its route.
    m_bootstrap = std::make_unique<RDAPBootstrap>(m_manager.get(), bootstrapConfig);
    RDAPClient::Config config;
    // Short, so that queryTimesOut() ends quickly. Tests that need more time build a client with
    // the default settings.
    config.timeout = 400ms;
    m_client = std::make_unique<RDAPClient>(*m_bootstrap, m_manager.get(), config);
}

void TestRDAPClient::cleanup()
{
    // The client refers to the bootstrap and the manager, and the bootstrap to the manager, so
    // they go in that order.
    m_client.reset();
    m_bootstrap.reset();
    m_manager.reset();
    m_cache.reset();
    m_server.reset();
    m_clock.reset();
}

void TestRDAPClient::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected"); // invalid: no date

    QTest::newRow("fractional seconds") << "2024-05-01T12:30:45.123Z" << utc(2024, 5, 1, 12, 30, 45, 123);
    // The digit is a fraction of a second: ".5" is 500 ms, not 5 ms.
    QTest::newRow("one fractional digit") << "2024-05-01T12:30:45.5Z" << utc(2024, 5, 1, 12, 30, 45, 500);
    QTest::newRow("whole seconds") << "2024-05-01T12:30:45Z" << utc(2024, 5, 1, 12, 30, 45);
    QTest::newRow("positive offset") << "2024-05-01T12:30:45+02:00" << utc(2024, 5, 1, 10, 30, 45);
    // A negative offset is added to reach UTC: 12:30:45.250 plus 5:30 is 18:00:45.250.
    QTest::newRow("negative offset, fraction") << "2024-05-01T12:30:45.250-05:30" << utc(2024, 5, 1, 18, 0, 45, 250);
    // Half past midnight at +01:00 is 23:30 UTC on the day before, so the date changes as well.
    QTest::newRow("offset crossing midnight") << "2024-05-01T00:30:00+01:00" << utc(2024, 4, 30, 23, 30);
    QTest::newRow("lowercase t and z") << "2024-05-01t12:30:45z" << utc(2024, 5, 1, 12, 30, 45);
    QTest::newRow("date only") << "2024-05-01" << utc(2024, 5, 1);
    QTest::newRow("date, blank, time") << "2024-05-01 00:00:00" << utc(2024, 5, 1);
    // A zone given by name is not interpreted. The time is dropped with it and the date alone is
    // used, even for "UTC".
    QTest::newRow("date, time and zone name") << "2024-05-01 12:30:45 UTC" << utc(2024, 5, 1);
    QTest::newRow("zone-less time is midnight UTC, not local") << "2024-05-01T12:30:45" << utc(2024, 5, 1);
    // Hour 25 neither rolls over into 2 May nor voids the date; only the time is lost.
    QTest::newRow("hour out of range falls back to the date") << "2024-05-01T25:00:00Z" << utc(2024, 5, 1);
    QTest::newRow("day, month name, year") << "01-Mar-2026" << utc(2026, 3, 1);
    QTest::newRow("day, full month name, year") << "11 June 2020" << utc(2020, 6, 11);
    QTest::newRow("slashed year first") << "2020/05/31" << utc(2020, 5, 31);
    QTest::newRow("dotted year first, time") << "2020.09.18 13:00:00" << utc(2020, 9, 18);
    // Blanks after the dots and a dot at the end are accepted.
    QTest::newRow("dotted with blanks") << "2021. 03. 02." << utc(2021, 3, 2);
    // What follows a complete date is ignored.
    QTest::newRow("time and zone name in brackets") << "2020-05-31 12:00:00 (JST)" << utc(2020, 5, 31);
    QTest::newRow("dotted day first") << "31.05.2020" << utc(2020, 5, 31);
    QTest::newRow("year, month name, day") << "2000-Jan-20." << utc(2000, 1, 20);
    QTest::newRow("weekday, month name, day, year") << "Tue Mar 14 2000" << utc(2000, 3, 14);
    // With dots and the year last, the day comes first: this is 1 May, not 5 January.
    QTest::newRow("dotted day first, one digit") << "1.5.2020 00:00:00" << utc(2020, 5, 1);
    QTest::newRow("no separators, remark") << "20240501 #123456" << utc(2024, 5, 1);
    // Could be 1 February or 2 January, so no date is returned rather than a possibly wrong one.
    QTest::newRow("slashed day first is not guessed") << "01/02/2020" << QDateTime();
    QTest::newRow("unknown month name") << "01-Foo-2020" << QDateTime();
    // Must not roll over into March.
    QTest::newRow("impossible dotted day") << "31.02.2020" << QDateTime();
    // Nine digits in a row are refused, not cut to the first eight. In the row with the remark a
    // blank ends the number after eight, and it is read.
    QTest::newRow("longer number") << "202405011" << QDateTime();
    QTest::newRow("impossible day") << "2024-02-30" << QDateTime();
    // Falling back to the date does not help here, unlike with hour 25, because the date itself is
    // impossible.
    QTest::newRow("month 13") << "2024-13-01T00:00:00Z" << QDateTime();
    QTest::newRow("no separators") << "20240501" << utc(2024, 5, 1);
    QTest::newRow("short year") << "24-05-01" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    // A year somewhere in the text is not enough for a date.
    QTest::newRow("text") << "before 2024" << QDateTime();
}

void TestRDAPClient::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const auto parsed = RDAPClient::parseDate(text);
    if (!expected.isValid()) {
        // On failure the message shows what was wrongly parsed. The condition inside it keeps an
        // empty result from being dereferenced.
        QVERIFY2(!parsed, qPrintable(parsed ? parsed->toString(Qt::ISODateWithMs) : QString()));
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(parsed->toUTC(), expected);
}

void TestRDAPClient::domainURL_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("plain") << "https://rdap.example/v1/" << "acme.com" << QByteArray("https://rdap.example/v1/domain/acme.com");
    QTest::newRow("root base") << "https://rdap.example/" << "acme.co.uk" << QByteArray("https://rdap.example/domain/acme.co.uk");
    // Left as they are, "?" and "#" would end the path, and the registry would be asked about "a"
    // instead of the whole name.
    QTest::newRow("query and fragment characters")
        << "https://rdap.example/v1/" << "a?b#c.com" << QByteArray("https://rdap.example/v1/domain/a%3Fb%23c.com");
    // "/" would add a path segment, and a bare "%" could be read as the start of an escape, so it
    // becomes "%25".
    QTest::newRow("slash, percent and plus")
        << "https://rdap.example/" << "a/b%c+d.com" << QByteArray("https://rdap.example/domain/a%2Fb%25c%2Bd.com");
    // The name is sent as percent-encoded UTF-8 (ü is C3 BC); no conversion to punycode happens
    // here.
    QTest::newRow("non-ASCII") << "https://rdap.example/" << "bücher.de" << QByteArray("https://rdap.example/domain/b%C3%BCcher.de");
}

void TestRDAPClient::domainURL()
{
    QFETCH(QString, base);
    QFETCH(QString, domain);
    QFETCH(QByteArray, expected);
    // Compares the encoded bytes, as a decoded form could hide whether a character was escaped.
    QCOMPARE(RDAPClient::domainURL(QUrl(base), domain).toEncoded(), expected);
}

void TestRDAPClient::parseResponseReadsARecord()
{
    // The record mixes usable entries with ones to be passed over: an event without a date, one
    // whose date does not parse, a nameserver without a name, and a registrant whose name must not
    // be taken for the registrar's.
    const QByteArray body = R"({
        "objectClassName": "domain",
        "ldhName": "ACME.COM",
        "status": ["client transfer prohibited", "active"],
        "events": [
            {"eventAction": "registration", "eventDate": "2001-02-03T04:05:06Z"},
            {"eventAction": "Expiration", "eventDate": "2025-01-01T00:00:00Z"},
            {"eventAction": "transfer", "eventDate": "2020-01-01T00:00:00Z"},
            {"eventAction": "expiration", "eventDate": "2026-03-01T12:00:00.250Z"},
            {"eventAction": "expiration", "eventDate": "not a date"},
            {"eventAction": "last changed", "eventDate": "2024-05-01"},
            {"eventAction": "last update of RDAP database", "eventDate": "2025-05-31T00:00:00Z"},
            {"eventAction": "registration"}
        ],
        "nameservers": [
            {"objectClassName": "nameserver", "ldhName": "NS2.Example.NET"},
            {"objectClassName": "nameserver"},
            {"objectClassName": "nameserver", "ldhName": "ns1.example.net."},
            {"objectClassName": "nameserver", "ldhName": "ns2.example.net"}
        ],
        "entities": [
            {"roles": ["registrant"], "vcardArray": ["vcard", [["fn", {}, "text", "Someone Else"]]]},
            {"roles": ["abuse", "registrar"], "handle": "292",
             "vcardArray": ["vcard", [["version", {}, "text", "4.0"], ["fn", {}, "text", "Example Registrar, Inc."]]]}
        ]
    })";
    const auto parsed = RDAPClient::parseResponse(body, QStringLiteral("acme.com"));
    QVERIFY(parsed);
    const DomainLookup &lookup = parsed.value();
    QCOMPARE(lookup.domain, QStringLiteral("acme.com")); // as passed, not as echoed
    QCOMPARE(lookup.availability, Availability::registered);
    QCOMPARE(lookup.source, QStringLiteral("RDAP"));
    QCOMPARE(lookup.message, std::nullopt);
    QCOMPARE(lookup.checkedAt, testNow);
    QCOMPARE(lookup.statuses, QStringList({"client transfer prohibited", "active"}));
    // The later registration event has no date and must not wipe the one already found.
    QCOMPARE(lookup.createdAt, utc(2001, 2, 3, 4, 5, 6));
    QCOMPARE(lookup.expiresAt, utc(2026, 3, 1, 12, 0, 0, 250)); // the last parseable one
    // Taken from "last changed". The later "last update of RDAP database" tells when the registry
    // refreshed its data, not when the domain changed.
    QCOMPARE(lookup.updatedAt, utc(2024, 5, 1));
    // Lowercased and sorted; duplicates and trailing dots kept.
    QCOMPARE(lookup.nameservers, QStringList({"ns1.example.net.", "ns2.example.net", "ns2.example.net"}));
    // Found although "registrar" is the second role, and preferred to the handle "292".
    QCOMPARE(lookup.registrar, QStringLiteral("Example Registrar, Inc."));
}

void TestRDAPClient::referenceRecords_data()
{
    QTest::addColumn<QString>("input");
    const QString folder = QFINDTESTDATA("data/rdap");
    QVERIFY(!folder.isEmpty());
    const QStringList inputs = ReferenceFiles::inputs(folder, QStringLiteral(".json"));
    // An empty folder fails here instead of leaving the test below with nothing to compare.
    QVERIFY(!inputs.isEmpty());
    for (const QString &input : inputs)
        QTest::newRow(qPrintable(QFileInfo(input).completeBaseName())) << input;
}

// Each file is a 200 body in the shape one registry family sends. A body that does not give a
// record is written as "error: " and the message.
void TestRDAPClient::referenceRecords()
{
    QFETCH(QString, input);
    QFile file(input);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString base = QFileInfo(input).completeBaseName();
    // The part after "@" is the domain. Without an "@", indexOf() gives -1 and the whole base name
    // is used, since mid() then starts at 0.
    const QString domain = base.mid(base.indexOf(QLatin1Char('@')) + 1);
    const auto parsed = RDAPClient::parseResponse(file.readAll(), domain);
    const QString actual = parsed ? ReferenceFiles::lookupText(parsed.value())
                                  : QStringLiteral("error: ") + parsed.error().message + QLatin1Char('\n');
    // An empty text means that the output matches; anything else is shown as the reason for the
    // failure.
    const QString diff = ReferenceFiles::mismatch(input, actual);
    if (!diff.isEmpty())
        QFAIL(qPrintable(diff));
}

void TestRDAPClient::parseResponseRegistrar_data()
{
    QTest::addColumn<QByteArray>("entities");
    QTest::addColumn<QString>("expected"); // "-": absent

    QTest::newRow("fn") << QByteArray(R"([{"roles":["registrar"],"handle":"1","vcardArray":["vcard",[["fn",{},"text","Example Registrar, Inc."]]]}])")
                        << "Example Registrar, Inc.";
    QTest::newRow("empty fn gives the handle")
        << QByteArray(R"([{"roles":["registrar"],"handle":"292","vcardArray":["vcard",[["fn",{},"text",""]]]}])") << "292";
    QTest::newRow("later fn after an empty one")
        << QByteArray(R"([{"roles":["registrar"],"vcardArray":["vcard",[["fn",{},"text",""],["fn",{},"text","Second"]]]}])") << "Second";
    // The order is fn, then org, then handle; an empty value counts as missing and passes the
    // choice on.
    QTest::newRow("empty fn, org before the handle")
        << QByteArray(R"([{"roles":["registrar"],"handle":"292","vcardArray":["vcard",[["version",{},"text","4.0"],["fn",{},"text",""],["org",{},"text","Example Registrar Ltd"]]]}])")
        << "Example Registrar Ltd";
    // A structured org is a list, and its first non-empty part is used: "" is skipped and "Unit"
    // is not reached.
    QTest::newRow("no fn, structured org")
        << QByteArray(R"([{"roles":["registrar"],"handle":"292","vcardArray":["vcard",[["org",{},"text",["", "Example Org", "Unit"]]]]}])")
        << "Example Org";
    // The kind of property decides, not its position: org stands first, yet fn is used.
    QTest::newRow("fn before org") << QByteArray(R"([{"roles":["registrar"],"vcardArray":["vcard",[["org",{},"text","Org"],["fn",{},"text","Name"]]]}])")
                                   << "Name";
    QTest::newRow("no vCard, no handle") << QByteArray(R"([{"roles":["registrar"]}])") << "-";
    QTest::newRow("vCard of one element") << QByteArray(R"([{"roles":["registrar"],"handle":"H","vcardArray":["vcard"]}])") << "H";
    // One element that is not a list voids all the properties, so even the good fn "N" is lost and
    // the handle is used.
    QTest::newRow("properties not all lists")
        << QByteArray(R"([{"roles":["registrar"],"handle":"H","vcardArray":["vcard",[["fn",{},"text","N"],"x"]]}])") << "H";
    QTest::newRow("capital R is not the role")
        << QByteArray(R"([{"roles":["Registrar"],"vcardArray":["vcard",[["fn",{},"text","N"]]]}])") << "-";
    // The search ends at the first entity with the role; the second one's handle "2" is not a
    // substitute.
    QTest::newRow("first registrar wins even without a name")
        << QByteArray(R"([{"roles":["registrar"]},{"roles":["registrar"],"handle":"2"}])") << "-";
    // A number among the roles voids that entity's whole role list, so it is not recognised as a
    // registrar and the next one is.
    QTest::newRow("roles with a non-text are skipped")
        << QByteArray(R"([{"roles":["registrar",1],"handle":"1"},{"roles":["registrar"],"handle":"2"}])") << "2";
    QTest::newRow("nested entities are not searched")
        << QByteArray(R"([{"roles":["registrant"],"entities":[{"roles":["registrar"],"handle":"N"}]}])") << "-";
    // One element of the wrong type discards the entire entity list, including the usable
    // registrar before it.
    QTest::newRow("a non-object entity voids the list")
        << QByteArray(R"([{"roles":["registrar"],"handle":"1"}, 5])") << "-";
}

void TestRDAPClient::parseResponseRegistrar()
{
    QFETCH(QByteArray, entities);
    QFETCH(QString, expected);
    // The list is placed in an object with no other member; their absence is no error.
    const auto parsed = RDAPClient::parseResponse("{\"entities\":" + entities + "}", QStringLiteral("x.com"));
    QVERIFY(parsed);
    if (expected == QLatin1String("-"))
        QCOMPARE(parsed->registrar, std::nullopt);
    else
        QCOMPARE(parsed->registrar, expected);
}

void TestRDAPClient::parseResponseIgnoresOddlyTypedMembers()
{
    // Two members are lists with one bad element each and two are not lists at all. Each is
    // discarded as a whole, so the valid status and the valid expiry date are lost too, but the
    // record is still accepted.
    const QByteArray body = R"({
        "status": ["active", 3],
        "events": [{"eventAction": "expiration", "eventDate": "2026-01-01T00:00:00Z"}, "x"],
        "nameservers": {"ldhName": "ns1.example.net"},
        "entities": "registrar"
    })";
    const auto parsed = RDAPClient::parseResponse(body, QStringLiteral("x.com"));
    QVERIFY(parsed);
    // Registration does not depend on any member: an object as the body is enough.
    QCOMPARE(parsed->availability, Availability::registered);
    QVERIFY(parsed->statuses.isEmpty());
    QCOMPARE(parsed->expiresAt, std::nullopt);
    QVERIFY(parsed->nameservers.isEmpty());
    QCOMPARE(parsed->registrar, std::nullopt);
}

void TestRDAPClient::parseResponseRejectsNonObjects_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message"); // empty: not checked

    // Valid JSON that is not an object counts as a bad response with a fixed message. Text that is
    // not JSON, as in the rows below, is invalid data, and its message is only required not to be
    // empty.
    QTest::newRow("list") << QByteArray("[]") << int(ServiceError::Kind::badResponse) << "Registry responded with HTTP 200";
    QTest::newRow("HTML") << QByteArray("<html><body>Service unavailable</body></html>") << int(ServiceError::Kind::invalidData) << "";
    QTest::newRow("empty") << QByteArray() << int(ServiceError::Kind::invalidData) << "";
    QTest::newRow("truncated") << QByteArray(R"({"status": ["act)") << int(ServiceError::Kind::invalidData) << "";
}

void TestRDAPClient::parseResponseRejectsNonObjects()
{
    QFETCH(QByteArray, body);
    QFETCH(int, kind);
    QFETCH(QString, message);
    const auto parsed = RDAPClient::parseResponse(body, QStringLiteral("x.com"));
    QVERIFY(!parsed);
    QCOMPARE(int(parsed.error().kind), kind);
    QVERIFY(!parsed.error().message.isEmpty());
    if (!message.isEmpty())
        QCOMPARE(parsed.error().message, message);
}

void TestRDAPClient::queryStatusMapping_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("availability"); // -1: the query fails
    QTest::addColumn<QString>("message");  // the result's message, or the error's; empty: none

    const QByteArray record = R"({"objectClassName":"domain","status":["active"]})";
    QTest::newRow("200 record") << 200 << record << int(Availability::registered) << "";
    // Here the status alone is the answer; the body is not JSON and must not cause an error.
    QTest::newRow("404 available") << 404 << QByteArray("not found") << int(Availability::available) << "";
    // A rejected name is a result with a message, not a failed query, so the caller gets a lookup
    // it can show. 422 is treated the same way.
    QTest::newRow("400 rejected") << 400 << QByteArray() << int(Availability::unavailable) << "The registry rejected this name";
    QTest::newRow("422 rejected") << 422 << QByteArray("{}") << int(Availability::unavailable) << "The registry rejected this name";
    QTest::newRow("429") << 429 << QByteArray() << -1 << "The registry is rate limiting lookups";
    QTest::newRow("503") << 503 << QByteArray() << -1 << "Registry responded with HTTP 503";
    // The body is a valid record, so this row would come out as registered if the status were not
    // checked first.
    QTest::newRow("403") << 403 << record << -1 << "Registry responded with HTTP 403";
    QTest::newRow("200 list") << 200 << QByteArray("[1,2]") << -1 << "Registry responded with HTTP 200";
    QTest::newRow("200 HTML") << 200 << QByteArray("<html></html>") << -1 << "";
}

void TestRDAPClient::queryStatusMapping()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, availability);
    QFETCH(QString, message);

    m_server->route("GET", QStringLiteral("/rdap/com/domain/acme.dev"), FakeHttpResponse::json(body, status));
    const auto result = Wait::forTask(m_client->query(QStringLiteral("acme.dev")));
    QVERIFY(result);
    if (availability < 0) {
        QVERIFY(!*result);
        QVERIFY(!result->error().message.isEmpty());
        // The row with HTML leaves the message open; that it is not empty was checked just above.
        if (!message.isEmpty())
            QCOMPARE(result->error().message, message);
        return;
    }
    // error() is read only when the result failed; the condition is needed because the message may
    // be built even if the check passes.
    QVERIFY2(*result, qPrintable(result->ok() ? QString() : result->error().message));
    const DomainLookup &lookup = result->value();
    QCOMPARE(int(lookup.availability), availability);
    QCOMPARE(lookup.domain, QStringLiteral("acme.dev"));
    QCOMPARE(lookup.source, QStringLiteral("RDAP"));
    QCOMPARE(lookup.checkedAt, testNow);
    // Both branches need the same type, so each is spelled out; an empty text in the table stands
    // for no message at all.
    QCOMPARE(lookup.message, message.isEmpty() ? std::optional<QString>() : std::optional<QString>(message));
    // Only a registered domain has a record; the other outcomes must leave its fields empty.
    if (lookup.availability != Availability::registered) {
        QCOMPARE(lookup.createdAt, std::nullopt);
        QCOMPARE(lookup.expiresAt, std::nullopt);
        QVERIFY(lookup.statuses.isEmpty());
    }
}

void TestRDAPClient::querySendsOneGetWithAcceptHeader()
{
    // Any answer would do, as this test looks at the request and not at the result.
    m_server->route("GET", QStringLiteral("/rdap/com/domain/acme.com"), FakeHttpResponse::status(404));
    QVERIFY(Wait::forTask(m_client->query(QStringLiteral("acme.com"))));
    QCOMPARE(m_server->requestCount(QStringLiteral("/rdap/com/domain/acme.com")), 1);
    // The table was fetched before the registry could be asked, so the last request is the query
    // itself.
    const FakeHttpRequest request = m_server->lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.header("Accept"), QByteArray("application/rdap+json"));
    QVERIFY(request.rawQuery.isEmpty());
}

void TestRDAPClient::queryUsesLastLabelServiceForTwoLevelExtension()
{
    m_server->route("GET", QStringLiteral("/rdap/uk/domain/acme.co.uk"), FakeHttpResponse::status(404));
    const auto result = Wait::forTask(m_client->query(QStringLiteral("acme.co.uk")));
    QVERIFY(result && *result);
    QCOMPARE(result->value().availability, Availability::available);
    // "co.uk" is not in the table, so the service for "uk" is used, but the name is still sent in
    // full.
    QCOMPARE(m_server->lastRequest().path, QStringLiteral("/rdap/uk/domain/acme.co.uk"));
}

void TestRDAPClient::queryKeepsSpecialCharactersInThePath()
{
    // No route is set for this name, so only the request is examined and the outcome of the query
    // is left open.
    const auto result = Wait::forTask(m_client->query(QStringLiteral("a?b#c+d.com")));
    QVERIFY(result);
    const FakeHttpRequest request = m_server->lastRequest();
    // Checked on the raw target, where the escapes are still visible.
    QCOMPARE(request.target, QByteArray("/rdap/com/domain/a%3Fb%23c%2Bd.com"));
    QVERIFY(request.rawQuery.isEmpty());
}

void TestRDAPClient::queryFollowsRedirects()
{
    // The second address answers 404, which means available. Getting that result shows that the
    // status of the final answer is used and not that of the redirect.
    m_server->route("GET", QStringLiteral("/rdap/com/domain/moved.com"),
                    FakeHttpResponse::redirect(m_server->url(QStringLiteral("/elsewhere/domain/moved.com"))));
    m_server->route("GET", QStringLiteral("/elsewhere/domain/moved.com"), FakeHttpResponse::status(404));
    const auto result = Wait::forTask(m_client->query(QStringLiteral("moved.com")));
    QVERIFY(result && *result);
    QCOMPARE(result->value().availability, Availability::available);
}

void TestRDAPClient::queryFailsForUnknownExtension()
{
    // The table loads without trouble but has no "zz", so the error is "unsupported" and not a
    // network error, and no registry is contacted.
    const auto result = Wait::forTask(m_client->query(QStringLiteral("acme.zz")));
    QVERIFY(result && !*result);
    QCOMPARE(result->error().kind, ServiceError::Kind::unsupported);
    QCOMPARE(result->error().message, QStringLiteral("This extension has no RDAP service"));
    QCOMPARE(m_server->requestCount(QStringLiteral("/rdap/com/*")), 0);

    // A name without a dot has no extension to look up and ends in the same error.
    const auto noExtension = Wait::forTask(m_client->query(QStringLiteral("localhost")));
    QVERIFY(noExtension && !*noExtension);
    QCOMPARE(noExtension->error().message, QStringLiteral("This extension has no RDAP service"));
}

void TestRDAPClient::queryPassesBootstrapErrorOn()
{
    // Takes effect because init() has not loaded the table yet. The bootstrap's error must reach
    // the caller with its kind unchanged.
    m_server->route("GET", QStringLiteral("/rdap/dns.json"), FakeHttpResponse::dropConnection());
    const auto result = Wait::forTask(m_client->query(QStringLiteral("acme.com")));
    QVERIFY(result && !*result);
    QCOMPARE(result->error().kind, ServiceError::Kind::network);
    QCOMPARE(m_server->requestCount(QStringLiteral("/rdap/com/*")), 0);
}

void TestRDAPClient::queryRefusesControlCharacters_data()
{
    QTest::addColumn<QString>("domain");
    QTest::newRow("CR LF") << QStringLiteral("acme.com\r\nnet");
    QTest::newRow("LF") << QStringLiteral("acme\n.com");
    // The length is given because the text contains a NUL, at which reading would otherwise stop:
    // 4 letters, the NUL and "x.com" make 10.
    QTest::newRow("NUL") << QString::fromUtf16(u"acme\u0000x.com", 10);
    QTest::newRow("tab") << QStringLiteral("acme\t.com");
    QTest::newRow("DEL") << QStringLiteral("acme\x7f.com");
    // Not a control character in Unicode's sense, yet it breaks lines and is refused with the same
    // error.
    QTest::newRow("line separator") << QString::fromUtf16(u"acme\u2028.com");
}

void TestRDAPClient::queryRefusesControlCharacters()
{
    QFETCH(QString, domain);
    const auto result = Wait::forTask(m_client->query(domain));
    QVERIFY(result && !*result);
    QCOMPARE(result->error().kind, ServiceError::Kind::invalidQuery);
    QVERIFY(result->error().message.contains(QLatin1String("control character")));
    QCOMPARE(m_server->requestCount(), 0); // not even the bootstrap
}

void TestRDAPClient::queryTimesOut()
{
    m_server->route("GET", QStringLiteral("/rdap/com/domain/slow.com"), FakeHttpResponse::neverAnswer());
    // The client gives up after 400 ms; the 3 s allowed for waiting also cover fetching the table.
    const auto result = Wait::forTask(m_client->query(QStringLiteral("slow.com")), 3000);
    QVERIFY(result && !*result);
    QCOMPARE(result->error().kind, ServiceError::Kind::timedOut);
}

void TestRDAPClient::queryAbortsOversizedBody()
{
    // An endless body is cut off just past the 8 MiB cap instead of being buffered for ever.
    // Qt's HTTP thread may go on draining an aborted connection until its manager goes, so
    // this query gets a manager of its own.
    auto manager = std::make_unique<QNetworkAccessManager>();
    // Default settings: the 400 ms limit of the shared client could end the transfer before the
    // size cap is reached.
    RDAPClient client(*m_bootstrap, manager.get());
    // Loads the table beforehand through the shared manager, so that the query's own manager
    // carries nothing but the oversized download.
    QVERIFY(Wait::forTask(m_bootstrap->ensureLoaded()).value());
    m_server->route("GET", QStringLiteral("/rdap/com/domain/huge.com"),
                    FakeHttpResponse::endlessBody("application/rdap+json", "{\"status\":["));
    // Stays at -1 until the server reports the end of the stream, since 0 could be a real count.
    qint64 streamed = -1;
    connect(m_server.get(), &FakeHttpServer::streamEnded, this,
            [&](const FakeHttpRequest &, qint64 bytes) { streamed = bytes; });
    const auto result = Wait::forTask(client.query(QStringLiteral("huge.com")), 10000);
    QVERIFY(result && !*result);
    QCOMPARE(result->error().kind, ServiceError::Kind::tooLarge);
    // Destroying the manager closes the connection, which is what lets the server report the end.
    // The client still points to it and must not be used from here on.
    manager.reset();
    QVERIFY(Wait::until([&] { return streamed >= 0; }));
    // Well above the cap of 8 MiB, to leave room for data already on its way in buffers, but still
    // a proof that the stream was cut off.
    QVERIFY(streamed < 64 * 1024 * 1024);
}

void TestRDAPClient::queryCancelAbortsTheRequest()
{
    m_server->route("GET", QStringLiteral("/rdap/com/domain/slow.com"), FakeHttpResponse::neverAnswer());
    RDAPClient client(*m_bootstrap, m_manager.get()); // the full 12 s time-out
    const CancelTokenPtr cancel = CancelToken::create();
    bool requested = false;
    // Cancelling from the server's signal makes sure that the request has really arrived. The
    // bootstrap download also raises the signal, so the path is checked.
    connect(m_server.get(), &FakeHttpServer::requestReceived, this, [&](const FakeHttpRequest &request) {
        if (request.path.endsWith(QLatin1String("slow.com"))) {
            requested = true;
            cancel->cancel();
        }
    });
    // Waits 3 s, much less than the client's own limit, so a time-out cannot end the query in
    // place of the cancellation.
    const auto result = Wait::forTask(client.query(QStringLiteral("slow.com"), cancel), 3000);
    QVERIFY(requested);
    QVERIFY(result && !*result);
    QCOMPARE(result->error().kind, ServiceError::Kind::cancelled);
    // The server must see the request end as well: cancelling has to close the connection and not
    // just stop waiting for it.
    QVERIFY(Wait::until([&] { return m_server->inFlight() == 0; }));

    // A token that fired before the call sends nothing.
    m_server->resetCounters();
    // Uses the token that was cancelled above and stays so. The table is already loaded, so only
    // the token can keep this query from being sent.
    const auto early = Wait::forTask(client.query(QStringLiteral("acme.com"), cancel));
    QVERIFY(early && !*early);
    QCOMPARE(early->error().kind, ServiceError::Kind::cancelled);
    QCOMPARE(m_server->requestCount(QStringLiteral("/rdap/com/*")), 0);
}

QTEST_GUILESS_MAIN(TestRDAPClient)
#include "tst_rdapclient.moc"
