/*
 * Tests DNSClient, which asks a resolver over HTTP and reads its JSON answer, in two layers. The
 * record type and parseResponse() tests work on plain values, without sending a request; the query
 * tests send real requests to a local HTTP server that init() starts afresh for each test. Several
 * tests flatten an answer into an int status and text lines, so one comparison covers type, value
 * and order. In the query tests a failed lookup still yields an answer, with the status failure.
 */
#include "DNSClient.h"
#include "FakeHttpServer.h"
#include "Wait.h"

#include <QNetworkAccessManager>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(DNSRecordType)

namespace {

// Records as "TYPE value" lines, for readable comparisons.
QStringList lines(const DNSAnswer &answer)
{
    // The record order is kept, so comparing the result also checks the order of the answer.
    QStringList result;
    for (const DNSAnswer::Record &record : answer.records)
        result.append(queryText(record.type) + QLatin1Char(' ') + record.value);
    return result;
}

} // namespace

class TestDNSClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordTypes_data();
    void recordTypes();
    void unknownTypeNumbers();

    void parseResponse_data();
    void parseResponse();
    void valuesPicksOneType();

    void queryRequest_data();
    void queryRequest();
    void queryIgnoresTheHttpStatus_data();
    void queryIgnoresTheHttpStatus();
    void queryFailures_data();
    void queryFailures();
    void queryRefusesControlCharacters();
    void queryCancel();

private:
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::unique_ptr<DNSClient> m_client;
};

void TestDNSClient::init()
{
    m_server = std::make_unique<FakeHttpServer>();
    QVERIFY(m_server->listen());
    m_manager = std::make_unique<QNetworkAccessManager>();
    DNSClient::Config config;
    config.resolverURL = m_server->url(QStringLiteral("/dns-query"));
    // Short, so that a query nobody answers ends quickly. Tests in which something other than the
    // clock must end the query raise it to 10 s in a copy of this configuration.
    config.timeout = 300ms;
    m_client = std::make_unique<DNSClient>(m_manager.get(), config);
}

void TestDNSClient::cleanup()
{
    // The client holds the raw manager pointer given to it in init(), so it goes before the
    // manager; the server goes last, after everything that connects to it.
    m_client.reset();
    m_manager.reset();
    m_server.reset();
}

void TestDNSClient::recordTypes_data()
{
    QTest::addColumn<DNSRecordType>("type");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("A") << DNSRecordType::a << 1 << "A";
    QTest::newRow("NS") << DNSRecordType::ns << 2 << "NS";
    QTest::newRow("CNAME") << DNSRecordType::cname << 5 << "CNAME";
    QTest::newRow("SOA") << DNSRecordType::soa << 6 << "SOA";
    QTest::newRow("MX") << DNSRecordType::mx << 15 << "MX";
    QTest::newRow("TXT") << DNSRecordType::txt << 16 << "TXT";
    QTest::newRow("AAAA") << DNSRecordType::aaaa << 28 << "AAAA";
}

void TestDNSClient::recordTypes()
{
    QFETCH(DNSRecordType, type);
    QFETCH(int, number);
    QFETCH(QString, text);
    // The enumerators carry the DNS type numbers themselves, so number to type, type to number and
    // type to text must all agree. A new type needs a row above.
    QCOMPARE(int(type), number);
    QCOMPARE(queryText(type), text);
    QCOMPARE(dnsRecordTypeFromNumber(number), type);
}

void TestDNSClient::unknownTypeNumbers()
{
    // Numbers in the gaps between the known types, and outside their range, must give no value
    // rather than some enumerator.
    for (const int number : {0, 3, 12, 33, 46, 255, -1})
        QCOMPARE(dnsRecordTypeFromNumber(number), std::nullopt);
    // The count and both ends are fixed here, so adding a type means changing the 7 as well.
    QCOMPARE(allDNSRecordTypes().size(), 7);
    QCOMPARE(allDNSRecordTypes().first(), DNSRecordType::a);
    QCOMPARE(allDNSRecordTypes().last(), DNSRecordType::aaaa);
}

void TestDNSClient::parseResponse_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("records");

    // The statuses travel as int, which lets the column do without a metatype for the enum.
    const int ok = int(DNSAnswer::Status::ok);
    const int nxdomain = int(DNSAnswer::Status::nxdomain);
    const int failure = int(DNSAnswer::Status::failure);

    // The alias record and the addresses behind it all stay, in the order received. The alias
    // target loses its capitals and final dot: Edge.Example.NET. becomes edge.example.net.
    QTest::newRow("CNAME then two A") << QByteArray(R"({"Status":0,"TC":false,"Question":[{"name":"www.example.com","type":1}],
        "Answer":[{"name":"www.example.com","type":5,"TTL":300,"data":"Edge.Example.NET."},
                  {"name":"edge.example.net","type":1,"TTL":60,"data":"192.0.2.10"},
                  {"name":"edge.example.net","type":1,"TTL":60,"data":"192.0.2.11"}]})")
                                      << ok << QStringList{"CNAME edge.example.net", "A 192.0.2.10", "A 192.0.2.11"};
    // The status decides first: a record that would be valid under status 0 is dropped under 3,
    // and likewise under 5 below.
    QTest::newRow("NXDOMAIN drops its Answer") << QByteArray(R"({"Status":3,"Answer":[{"type":1,"data":"192.0.2.1"}]})")
                                               << nxdomain << QStringList();
    QTest::newRow("SERVFAIL") << QByteArray(R"({"Status":2})") << failure << QStringList();
    QTest::newRow("REFUSED with answers") << QByteArray(R"({"Status":5,"Answer":[{"type":1,"data":"192.0.2.1"}]})")
                                          << failure << QStringList();
    // A missing or null Answer is a valid reply without records. An Answer of another kind, such
    // as the object further down, is a failure.
    QTest::newRow("no Answer key") << QByteArray(R"({"Status":0,"Authority":[{"type":6,"data":"x"}]})") << ok << QStringList();
    QTest::newRow("null Answer") << QByteArray(R"({"Status":0,"Answer":null})") << ok << QStringList();
    // Types 46 and 99 are skipped one by one and the NS record between them survives. Malformed
    // records are treated differently: they fail the whole answer.
    QTest::newRow("unknown types dropped")
        << QByteArray(R"({"Status":0,"Answer":[{"type":46,"data":"A 13 2 300 ..."},{"type":2,"data":"ns1.example.com."},{"type":99,"data":"x"}]})")
        << ok << QStringList{"NS ns1.example.com"};
    // Any number of dots is removed at either end, so .ns1.example.com.. becomes ns1.example.com,
    // while the dots inside stay.
    QTest::newRow("NS lowercased without dots at the ends")
        << QByteArray(R"({"Status":0,"Answer":[{"type":2,"data":"NS2.Example.COM."},{"type":2,"data":".ns1.example.com.."}]})")
        << ok << QStringList{"NS ns2.example.com", "NS ns1.example.com"};
    // Only the host part changes: "10 MX1.Example.COM." keeps its number and blank and becomes "10
    // mx1.example.com".
    QTest::newRow("MX keeps its preference")
        << QByteArray(R"({"Status":0,"Answer":[{"type":15,"data":"10 MX1.Example.COM."}]})") << ok << QStringList{"MX 10 mx1.example.com"};
    // Quoted pieces are joined with nothing between them, and case is kept. In the third record
    // the blanks between the quotes vanish while the one inside the last piece stays, giving
    // onetwoThree Four. Text without quotes passes as it is.
    QTest::newRow("TXT pieces joined")
        << QByteArray(R"({"Status":0,"Answer":[{"type":16,"data":"\"v=spf1 include:_spf.Example.com\" \"-all\""},
                                              {"type":16,"data":"\"google-site-verification=AbC\""},
                                              {"type":16,"data":"\"one\"\"two\"   \"Three Four\""},
                                              {"type":16,"data":"unquoted Text"}]})")
        << ok << QStringList{"TXT v=spf1 include:_spf.Example.com-all", "TXT google-site-verification=AbC",
                             "TXT onetwoThree Four", "TXT unquoted Text"};
    // Neither case nor dots nor blanks are touched for these types. The last line has two blanks:
    // one added by lines(), one from the data itself.
    QTest::newRow("A, AAAA and SOA unchanged")
        << QByteArray(R"({"Status":0,"Answer":[{"type":28,"data":"2001:DB8::1"},{"type":6,"data":"NS1.Example.com. Hostmaster.example.com. 1 7200 3600 1209600 3600"},{"type":1,"data":" 192.0.2.1"}]})")
        << ok << QStringList{"AAAA 2001:DB8::1", "SOA NS1.Example.com. Hostmaster.example.com. 1 7200 3600 1209600 3600", "A  192.0.2.1"};
    QTest::newRow("HTML error page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << failure << QStringList();
    QTest::newRow("empty body") << QByteArray() << failure << QStringList();
    QTest::newRow("Status missing") << QByteArray(R"({"Answer":[]})") << failure << QStringList();
    // Keys are matched by exact case, so this body counts as having no Status.
    QTest::newRow("status in lower case") << QByteArray(R"({"status":0})") << failure << QStringList();
    QTest::newRow("Status as text") << QByteArray(R"({"Status":"0"})") << failure << QStringList();
    // Cutting 0.5 down to 0 would turn a malformed reply into status ok.
    QTest::newRow("Status with a fraction") << QByteArray(R"({"Status":0.5})") << failure << QStringList();
    // In C++, converting a double to an integer type that cannot hold it is undefined, so the
    // range has to be checked before any conversion.
    QTest::newRow("Status far beyond any integer") << QByteArray(R"({"Status":3.3e99})") << failure << QStringList();
    QTest::newRow("Status far below any integer") << QByteArray(R"({"Status":-1e300})") << failure << QStringList();
    // A type that is no usable integer fails the whole answer, whereas an unknown but valid number
    // is merely skipped.
    QTest::newRow("type far beyond any integer")
        << QByteArray(R"({"Status":0,"Answer":[{"type":1e40,"data":"192.0.2.1"}]})") << failure << QStringList();
    // One record without data discards the good one before it too; no partial list is returned.
    QTest::newRow("record without data") << QByteArray(R"({"Status":0,"Answer":[{"type":1,"data":"192.0.2.1"},{"type":1}]})")
                                         << failure << QStringList();
    QTest::newRow("record with numeric data") << QByteArray(R"({"Status":0,"Answer":[{"type":1,"data":5}]})") << failure << QStringList();
    QTest::newRow("Answer not a list") << QByteArray(R"({"Status":0,"Answer":{"type":1,"data":"x"}})") << failure << QStringList();
    QTest::newRow("top level is a list") << QByteArray(R"([{"Status":0}])") << failure << QStringList();
}

void TestDNSClient::parseResponse()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QStringList, records);
    const DNSAnswer answer = DNSClient::parseResponse(body);
    QCOMPARE(int(answer.status), status);
    QCOMPARE(lines(answer), records);
}

void TestDNSClient::valuesPicksOneType()
{
    const DNSAnswer answer = DNSClient::parseResponse(R"({"Status":0,"Answer":[
        {"type":5,"data":"Alias.Example.NET."},{"type":1,"data":"192.0.2.10"},{"type":1,"data":"192.0.2.11"}]})");
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments;
    // the one-element list below needs none.
    QCOMPARE(answer.values(DNSRecordType::a), (QStringList{"192.0.2.10", "192.0.2.11"}));
    QCOMPARE(answer.values(DNSRecordType::cname), QStringList{"alias.example.net"});
    QVERIFY(answer.values(DNSRecordType::mx).isEmpty());
}

void TestDNSClient::queryRequest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<DNSRecordType>("type");
    QTest::addColumn<QByteArray>("rawQuery");

    QTest::newRow("NS") << "example.com" << DNSRecordType::ns << QByteArray("name=example.com&type=NS");
    // Case and a trailing dot are sent unchanged. Lowercasing and trimming apply to names in
    // answers, not to the name asked for.
    QTest::newRow("name sent as given") << "_dmarc.Example.COM" << DNSRecordType::txt << QByteArray("name=_dmarc.Example.COM&type=TXT");
    QTest::newRow("DKIM selector") << "selector1._domainkey.example.com" << DNSRecordType::txt
                                   << QByteArray("name=selector1._domainkey.example.com&type=TXT");
    QTest::newRow("trailing dot kept") << "www.example.com." << DNSRecordType::cname << QByteArray("name=www.example.com.&type=CNAME");
    // Left bare, the ampersand would start a second type parameter, the hash would cut off the
    // query, and a server may read plus as a blank. So + becomes %2B, blank %20, & %26, = %3D and
    // # %23.
    QTest::newRow("plus, blank, ampersand, hash")
        << "a+b c&type=MX#x.example" << DNSRecordType::aaaa << QByteArray("name=a%2Bb%20c%26type%3DMX%23x.example&type=AAAA");
    // The name goes out as percent-encoded UTF-8, ü being the bytes C3 BC, and not in its xn--
    // form.
    QTest::newRow("non-ASCII") << "bücher.example" << DNSRecordType::a << QByteArray("name=b%C3%BCcher.example&type=A");
}

void TestDNSClient::queryRequest()
{
    QFETCH(QString, name);
    QFETCH(DNSRecordType, type);
    QFETCH(QByteArray, rawQuery);
    // Every row gets the same A record, whatever type it asks for; this test looks at the request
    // and needs only a valid reply.
    m_server->route("GET", QStringLiteral("/dns-query"),
                    FakeHttpResponse::json(R"({"Status":0,"Answer":[{"type":1,"data":"192.0.2.1"}]})")
                        .withHeader("Content-Type", "application/dns-json"));
    const auto answer = Wait::forTask(m_client->query(name, type));
    QVERIFY(answer);
    QCOMPARE(answer->status, DNSAnswer::Status::ok);
    // Exactly one request: a repeated or additional lookup would show here.
    QCOMPARE(m_server->requestCount(), 1);
    const FakeHttpRequest request = m_server->lastRequest();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.path, QStringLiteral("/dns-query"));
    // The raw text pins down the exact encoding; the decoded value below shows that the server
    // gets the original name back.
    QCOMPARE(request.rawQuery, rawQuery);
    QCOMPARE(request.query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), name);
    QCOMPARE(request.header("Accept"), QByteArray("application/dns-json"));
}

void TestDNSClient::queryIgnoresTheHttpStatus_data()
{
    QTest::addColumn<int>("httpStatus");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    // The HTTP code and the DNS status are crossed on purpose: a 500 with a valid body is ok and a
    // 200 with HTML is a failure, so only the body counts.
    QTest::newRow("200 NXDOMAIN") << 200 << QByteArray(R"({"Status":3})") << int(DNSAnswer::Status::nxdomain);
    QTest::newRow("500 with an answer") << 500 << QByteArray(R"({"Status":0,"Answer":[]})") << int(DNSAnswer::Status::ok);
    QTest::newRow("400 HTML") << 400 << QByteArray("<html>Bad Request</html>") << int(DNSAnswer::Status::failure);
    QTest::newRow("200 HTML") << 200 << QByteArray("<!DOCTYPE html><html></html>") << int(DNSAnswer::Status::failure);
}

void TestDNSClient::queryIgnoresTheHttpStatus()
{
    QFETCH(int, httpStatus);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    m_server->route("GET", QStringLiteral("/dns-query"), FakeHttpResponse::json(body, httpStatus));
    const auto answer = Wait::forTask(m_client->query(QStringLiteral("example.com"), DNSRecordType::a));
    QVERIFY(answer);
    QCOMPARE(int(answer->status), status);
}

void TestDNSClient::queryFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("never answers") << "silent";
    QTest::newRow("connection dropped") << "drop";
    QTest::newRow("endless body") << "endless";
    QTest::newRow("nobody listening") << "closed";
}

void TestDNSClient::queryFailures()
{
    QFETCH(QString, kind);
    const QString path = QStringLiteral("/dns-query");
    if (kind == QLatin1String("silent"))
        m_server->route("GET", path, FakeHttpResponse::neverAnswer());
    else if (kind == QLatin1String("drop"))
        m_server->route("GET", path, FakeHttpResponse::dropConnection());
    else if (kind == QLatin1String("endless"))
        m_server->route("GET", path, FakeHttpResponse::endlessBody("application/dns-json", R"({"Status":0,"Answer":[)"));
    else
        m_server->close();

    // The fixture's 300 ms would end the endless body before its size could, so the query runs on
    // a second client with its own copy of the configuration.
    DNSClient::Config config = m_client->config();
    if (kind == QLatin1String("endless"))
        config.timeout = 10s; // the cap, not the clock, must end it
    const DNSClient client(m_manager.get(), config);
    const auto answer = Wait::forTask(client.query(QStringLiteral("example.com"), DNSRecordType::ns), 12000);
    QVERIFY(answer);
    QCOMPARE(answer->status, DNSAnswer::Status::failure);
    // The endless row's body starts with Status 0, so this also makes sure that a reply cut short
    // is not passed on as an answer.
    QVERIFY(answer->records.isEmpty());
}

void TestDNSClient::queryRefusesControlCharacters()
{
    // The explicit length lets the NUL into the string: 7 characters, the NUL and 4 more make 12.
    // Without it, fromUtf16() would stop at the NUL and leave the harmless name "example".
    for (const QString &name : {QStringLiteral("example.com\r\n"), QStringLiteral("exa\tmple.com"),
                                QString::fromUtf16(u"example\u0000.com", 12)}) {
        const auto answer = Wait::forTask(m_client->query(name, DNSRecordType::a));
        QVERIFY(answer);
        QCOMPARE(answer->status, DNSAnswer::Status::failure);
    }
    // The names are refused before anything is sent; a failure reported by the server would have
    // raised this count.
    QCOMPARE(m_server->requestCount(), 0);
}

void TestDNSClient::queryCancel()
{
    m_server->route("GET", QStringLiteral("/dns-query"), FakeHttpResponse::neverAnswer());
    DNSClient::Config config = m_client->config();
    // Long enough that the query's own time limit cannot be what ends it within the shorter wait
    // below.
    config.timeout = 10s;
    const DNSClient client(m_manager.get(), config);
    const CancelTokenPtr cancel = CancelToken::create();
    // Cancelling when the server has received the request makes sure that the query is under way,
    // not merely prepared.
    connect(m_server.get(), &FakeHttpServer::requestReceived, cancel.get(), &CancelToken::cancel);
    const auto answer = Wait::forTask(client.query(QStringLiteral("example.com"), DNSRecordType::a, cancel), 3000);
    QVERIFY(answer);
    QCOMPARE(answer->status, DNSAnswer::Status::failure);
    // A failure status alone could be returned with the connection left open; the server's count
    // falling to 0 shows that the request itself has ended.
    QVERIFY(Wait::until([&] { return m_server->inFlight() == 0; }));
}

QTEST_GUILESS_MAIN(TestDNSClient)
#include "tst_dnsclient.moc"
