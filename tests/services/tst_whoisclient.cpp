#include "FakeTcpServer.h"
#include "FixedClock.h"
#include "ReferenceFiles.h"
#include "Wait.h"
#include "WhoisClient.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

const QDateTime testNow = utc(2025, 6, 1, 9);

// What IANA says about a top-level domain, pointing at our registry fake.
QByteArray ianaReply(const QString &tld)
{
    return QStringLiteral("% IANA WHOIS server\r\n\r\nrefer:        127.0.0.1\r\n\r\ndomain:       %1\r\n\r\n"
                          "organisation: Registry of %1\r\n\r\nwhois:        127.0.0.1\r\n\r\nstatus:       ACTIVE\r\n")
        .arg(tld.toUpper())
        .toUtf8();
}

} // namespace

class TestWhoisClient : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parse_data();
    void parse();
    void referenceReplies_data();
    void referenceReplies();
    void refusalsAndUnreadableRepliesAreErrors_data();
    void refusalsAndUnreadableRepliesAreErrors();

    void lookupAsksTheRegistry();
    void referralIsCachedUnderTheExtension();
    void referralReplies_data();
    void referralReplies();
    void emptyReplyIsAnError_data();
    void emptyReplyIsAnError();
    void replyComesInPieces();
    void hugeReplyIsCutAtOneMiB();
    void silentServerTimesOut_data();
    void silentServerTimesOut();
    void refusedConnectionFailsAtOnce();
    void invalidUtf8IsReplaced();
    void controlCharactersNeverReachTheWire_data();
    void controlCharactersNeverReachTheWire();
    void cancelClosesTheConnection();

private:
    WhoisClient client(std::chrono::milliseconds timeout = 400ms) const;

    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<FakeTcpServer> m_iana;
    std::unique_ptr<FakeTcpServer> m_registry;
    std::unique_ptr<ServerCache> m_cache;
};

void TestWhoisClient::init()
{
    m_clock = std::make_unique<FixedClock>(testNow);
    m_iana = std::make_unique<FakeTcpServer>();
    m_registry = std::make_unique<FakeTcpServer>();
    QVERIFY(m_iana->listen());
    QVERIFY(m_registry->listen());
    m_iana->setHandler([](const QString &query) { return FakeTcpReply::text(ianaReply(query)); });
    m_cache = std::make_unique<ServerCache>();
}

void TestWhoisClient::cleanup()
{
    m_cache.reset();
    m_registry.reset();
    m_iana.reset();
    m_clock.reset();
}

WhoisClient TestWhoisClient::client(std::chrono::milliseconds timeout) const
{
    WhoisClient::Config config;
    config.referralHost = m_iana->host();
    config.referralPort = m_iana->port();
    config.serverPort = m_registry->port();
    config.timeout = timeout;
    return WhoisClient(*m_cache, config);
}

void TestWhoisClient::parse_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("availability");
    QTest::addColumn<QString>("message");   // empty: none
    QTest::addColumn<QString>("registrar"); // empty: none
    QTest::addColumn<QDateTime>("createdAt");
    QTest::addColumn<QDateTime>("expiresAt");
    QTest::addColumn<QDateTime>("updatedAt");
    QTest::addColumn<QStringList>("statuses");
    QTest::addColumn<QStringList>("nameservers");

    const int available = int(Availability::available);
    const int registered = int(Availability::registered);
    const int unavailable = int(Availability::unavailable);
    const int error = int(Availability::error);
    const QDateTime none;

    QTest::newRow("no match") << "No match for domain \"ACME.COM\".\r\n>>> Last update of WHOIS database <<<\r\n"
                              << available << "" << "" << none << none << none << QStringList() << QStringList();
    QTest::newRow("not found phrase in any case") << "%% NOT FOUND\n" << available << "" << "" << none << none << none
                                                  << QStringList() << QStringList();
    QTest::newRow("no object found") << "Domain Status: No Object Found\n" << available << "" << "" << none << none
                                     << none << QStringList() << QStringList();
    QTest::newRow("marker wins over no match") << "Registrar: Example Registrar\nNo match in the other database\n"
                                               << registered << "" << "Example Registrar" << none << none << none
                                               << QStringList() << QStringList();
    QTest::newRow("reserved") << "This name is reserved by the registry.\n" << unavailable << "Reserved by the registry"
                              << "" << none << none << none << QStringList() << QStringList();
    QTest::newRow("blocked") << "Domain blocked\n" << unavailable << "Reserved by the registry" << "" << none << none
                             << none << QStringList() << QStringList();
    QTest::newRow("not found wins over reserved") << "Not found. All rights reserved.\n" << available << "" << ""
                                                  << none << none << none << QStringList() << QStringList();
    QTest::newRow("first registrar wins") << "Registrar: First Registrar\nRegistrar: Second Registrar\n" << registered
                                          << "" << "First Registrar" << none << none << none << QStringList()
                                          << QStringList();
    QTest::newRow("empty registrar line skipped") << "Registrar:\nSponsoring Registrar:   Later Registrar  \n"
                                                  << registered << "" << "Later Registrar" << none << none << none
                                                  << QStringList() << QStringList();
    QTest::newRow("blanks before the colon") << "Registrar   : Spaced\n" << registered << "" << "Spaced" << none
                                             << none << none << QStringList() << QStringList();
    QTest::newRow("dates") << "Domain Name: ACME.COM\r\nRegistry Expiry Date: 2026-03-01T12:00:00Z\r\n"
                              "Creation Date: 1997-09-15T04:00:00Z\r\nUpdated Date: 2024-08-14T07:01:34Z\r\n"
                           << registered << "" << "" << utc(1997, 9, 15, 4) << utc(2026, 3, 1, 12)
                           << utc(2024, 8, 14, 7, 1, 34) << QStringList() << QStringList();
    QTest::newRow("unparseable date leaves room for a later one")
        << "created: 2001-02-03\nExpiry date: 01-Mar-2026\npaid-till: 2026-03-01\nexpires: 2027-01-01\n" << registered
        << "" << "" << utc(2001, 2, 3) << utc(2026, 3, 1) << none << QStringList() << QStringList();
    QTest::newRow("statuses keep case and the first word")
        << "Registrar: R\nDomain Status: clientTransferProhibited https://icann.org/epp#clientTransferProhibited\n"
           "Domain Status: clientTransferProhibited https://icann.org/epp#clientTransferProhibited\nstatus: ACTIVE\n"
        << registered << "" << "R" << none << none << none
        << QStringList{"clientTransferProhibited", "clientTransferProhibited", "ACTIVE"} << QStringList();
    QTest::newRow("nameservers lowercased, deduplicated, sorted")
        << "Registrar: R\r\nName Server: NS2.EXAMPLE.NET\r\nnserver: ns1.example.net 192.0.2.1\r\n"
           "Name Server: ns2.example.net\r\nnameserver: ns0.example.net.\r\n"
        << registered << "" << "R" << none << none << none << QStringList()
        << QStringList{"ns0.example.net.", "ns1.example.net", "ns2.example.net"};
    QTest::newRow("lines split at every line break")
        << QString::fromUtf16(u"Registrar: R\rcreated: 2001-02-03\u2028Name Server: NS1.X\u0085status: ok\fchanged: 2020-01-01")
        << registered << "" << "R" << utc(2001, 2, 3) << none << utc(2020, 1, 1) << QStringList{"ok"}
        << QStringList{"ns1.x"};
    QTest::newRow("unrecognised text") << "Welcome to the registry WHOIS service.\n" << error
                                       << WhoisClient::unreadableReplyText() << "" << none << none << none
                                       << QStringList() << QStringList();
    QTest::newRow("empty") << "" << error << WhoisClient::unreadableReplyText() << "" << none << none << none
                           << QStringList() << QStringList();
    QTest::newRow("reply code") << "% Query acme.com\n\n220 Available\n" << available << "" << "" << none << none << none
                                << QStringList() << QStringList();
    QTest::newRow("padded status") << "Domain: acme.com\nStatus:\t\t   AVAILABLE\n" << available << "" << "" << none
                                   << none << none << QStringList() << QStringList();
    QTest::newRow("not-found words inside the terms count for nothing")
        << "Welcome.\nBy querying you agree that data is not found or\nno match is available for registration here.\n"
        << error << WhoisClient::unreadableReplyText() << "" << none << none << none << QStringList() << QStringList();
    QTest::newRow("placeholders are no registration")
        << "Domain Name: acme.com\nCreation Date: N/A\nRegistrar: -\n" << error << WhoisClient::unreadableReplyText()
        << "" << none << none << none << QStringList() << QStringList();
    QTest::newRow("refusal as a status") << "Domain Name: acme.com\nDomain Status: query rate limit exceeded\n" << error
                                         << "Domain Status: query rate limit exceeded" << "" << none << none << none
                                         << QStringList() << QStringList();
    QTest::newRow("all rights reserved is no reservation") << "Example Registry WHOIS\n\nAll rights reserved.\n"
                                                           << error << WhoisClient::unreadableReplyText() << "" << none
                                                           << none << none << QStringList() << QStringList();
}

void TestWhoisClient::parse()
{
    QFETCH(QString, reply);
    QFETCH(int, availability);
    QFETCH(QString, message);
    QFETCH(QString, registrar);
    QFETCH(QDateTime, createdAt);
    QFETCH(QDateTime, expiresAt);
    QFETCH(QDateTime, updatedAt);
    QFETCH(QStringList, statuses);
    QFETCH(QStringList, nameservers);

    const auto optionalText = [](const QString &t) { return t.isEmpty() ? std::optional<QString>() : std::optional<QString>(t); };
    const auto optionalDate = [](const QDateTime &d) { return d.isValid() ? std::optional<QDateTime>(d) : std::optional<QDateTime>(); };

    const DomainLookup lookup = WhoisClient::parse(reply, QStringLiteral("acme.com"));
    QCOMPARE(lookup.domain, QStringLiteral("acme.com"));
    QCOMPARE(lookup.source, QStringLiteral("WHOIS"));
    QCOMPARE(lookup.checkedAt, testNow);
    QCOMPARE(int(lookup.availability), availability);
    QCOMPARE(lookup.message, optionalText(message));
    QCOMPARE(lookup.registrar, optionalText(registrar));
    QCOMPARE(lookup.createdAt, optionalDate(createdAt));
    QCOMPARE(lookup.expiresAt, optionalDate(expiresAt));
    QCOMPARE(lookup.updatedAt, optionalDate(updatedAt));
    QCOMPARE(lookup.statuses, statuses);
    QCOMPARE(lookup.nameservers, nameservers);
}

void TestWhoisClient::referenceReplies_data()
{
    QTest::addColumn<QString>("input");
    const QString folder = QFINDTESTDATA("data/whois");
    QVERIFY(!folder.isEmpty());
    const QStringList inputs = ReferenceFiles::inputs(folder, QStringLiteral(".txt"));
    QVERIFY(!inputs.isEmpty());
    for (const QString &input : inputs)
        QTest::newRow(qPrintable(QFileInfo(input).completeBaseName())) << input;
}

// Each file is a reply in the shape one registry family sends; its name ends in "@" and the
// domain that was asked about.
void TestWhoisClient::referenceReplies()
{
    QFETCH(QString, input);
    QFile file(input);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString base = QFileInfo(input).completeBaseName();
    const QString domain = base.mid(base.indexOf(QLatin1Char('@')) + 1);
    const DomainLookup lookup = WhoisClient::parse(QString::fromUtf8(file.readAll()), domain);
    QCOMPARE(lookup.source, QStringLiteral("WHOIS"));
    QCOMPARE(lookup.domain, domain);
    const QString diff = ReferenceFiles::mismatch(input, ReferenceFiles::lookupText(lookup));
    if (!diff.isEmpty())
        QFAIL(qPrintable(diff));
}

void TestWhoisClient::refusalsAndUnreadableRepliesAreErrors_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("rate limit") << QByteArray("% Error: 55000000002 Connection refused; access control limit reached.\r\n")
                                << int(ServiceError::Kind::refused)
                                << "Error: 55000000002 Connection refused; access control limit reached.";
    QTest::newRow("invalid name") << QByteArray("Domain: acme.com\nStatus: invalid\n") << int(ServiceError::Kind::refused)
                                  << "Status: invalid";
    QTest::newRow("junk") << QByteArray("\x01\x02binary junk\n") << int(ServiceError::Kind::invalidData)
                          << WhoisClient::unreadableReplyText();
}

// The pipeline falls back to DNS on a failed WHOIS lookup, so these must be failures, not results.
void TestWhoisClient::refusalsAndUnreadableRepliesAreErrors()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, kind);
    QFETCH(QString, message);
    m_registry->setReply(FakeTcpReply::text(reply));
    const auto result = Wait::forTask(client().lookup(QStringLiteral("acme.com")));
    QVERIFY(result && !*result);
    QCOMPARE(int(result->error().kind), kind);
    QCOMPARE(result->error().message, message);
}

void TestWhoisClient::lookupAsksTheRegistry()
{
    m_registry->setReply(QStringLiteral("acme.com"),
                         FakeTcpReply::text("Domain Name: ACME.COM\r\nRegistrar: Example Registrar\r\n"
                                            "Registry Expiry Date: 2026-03-01T12:00:00Z\r\n"));
    const auto result = Wait::forTask(client().lookup(QStringLiteral("acme.com")));
    QVERIFY(result);
    QVERIFY2(*result, qPrintable(result->ok() ? QString() : result->error().message));
    QCOMPARE(result->value().availability, Availability::registered);
    QCOMPARE(result->value().registrar, QStringLiteral("Example Registrar"));
    QCOMPARE(result->value().expiresAt, utc(2026, 3, 1, 12));
    QCOMPARE(m_iana->rawQueries(), QList<QByteArray>{"com\r\n"});
    QCOMPARE(m_registry->rawQueries(), QList<QByteArray>{"acme.com\r\n"});
}

void TestWhoisClient::referralIsCachedUnderTheExtension()
{
    m_registry->setReply(FakeTcpReply::text("No match for this domain.\r\n"));
    const WhoisClient whois = client();

    const auto first = Wait::forTask(whois.lookup(QStringLiteral("acme.co.uk")));
    QVERIFY(first && *first);
    QCOMPARE(first->value().availability, Availability::available);
    QCOMPARE(m_iana->queries(), QStringList{"uk"});          // IANA is asked about the top level...
    QCOMPARE(m_cache->server(QStringLiteral("co.uk")), QStringLiteral("127.0.0.1")); // ...stored under co.uk
    QCOMPARE(m_cache->server(QStringLiteral("uk")), std::nullopt);

    const auto second = Wait::forTask(whois.lookup(QStringLiteral("other.co.uk")));
    QVERIFY(second && *second);
    QCOMPARE(m_iana->queryCount(), 1);
    QCOMPARE(m_registry->queries(), (QStringList{"acme.co.uk", "other.co.uk"}));

    // uk itself is another extension and needs its own referral.
    QVERIFY(Wait::forTask(whois.lookup(QStringLiteral("acme.uk"))).value());
    QCOMPARE(m_iana->queries(), (QStringList{"uk", "uk"}));

    // The cache is shared by every client built on it.
    QVERIFY(Wait::forTask(client().lookup(QStringLiteral("third.co.uk"))).value());
    QCOMPARE(m_iana->queryCount(), 2);
}

void TestWhoisClient::referralReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("host"); // empty: no server

    QTest::newRow("first whois line, trimmed") << QByteArray("domain: X\nwhois:   127.0.0.1  \nwhois: 127.0.0.2\n") << "127.0.0.1";
    QTest::newRow("label in capitals") << QByteArray("WHOIS: 127.0.0.1\r\n") << "127.0.0.1";
    QTest::newRow("no whois line") << QByteArray("domain: X\r\nstatus: ACTIVE\r\n") << "";
    QTest::newRow("empty whois line; later ones not read") << QByteArray("whois:\r\nwhois: 127.0.0.1\r\n") << "";
    QTest::newRow("indented line does not count") << QByteArray("  whois: 127.0.0.1\r\n") << "";
    QTest::newRow("empty reply") << QByteArray() << "";
}

void TestWhoisClient::referralReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, host);
    m_iana->setHandler({});
    m_iana->setReply(FakeTcpReply::text(reply));
    const WhoisClient whois = client();
    const auto result = Wait::forTask(whois.server(QStringLiteral("zz")));
    QVERIFY(result);
    if (host.isEmpty()) {
        QVERIFY(!*result);
        QCOMPARE(result->error().kind, ServiceError::Kind::hostNotFound);
        QCOMPARE(m_cache->size(), 0);
        // A failure is not remembered: the next lookup asks again.
        QVERIFY(!Wait::forTask(whois.lookup(QStringLiteral("acme.zz"))).value());
        QCOMPARE(m_iana->queryCount(), 2);
        QCOMPARE(m_registry->queryCount(), 0);
    } else {
        QVERIFY(*result);
        QCOMPARE(result->value(), host);
        QCOMPARE(m_cache->server(QStringLiteral("zz")), host);
    }
}

void TestWhoisClient::emptyReplyIsAnError_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("closed without a word") << QByteArray();
    QTest::newRow("only line breaks") << QByteArray("\r\n\r\n");
}

void TestWhoisClient::emptyReplyIsAnError()
{
    QFETCH(QByteArray, reply);
    m_registry->setReply(FakeTcpReply::text(reply));
    const auto result = Wait::forTask(client().lookup(QStringLiteral("acme.com")));
    QVERIFY(result && !*result);
    QCOMPARE(result->error().kind, ServiceError::Kind::emptyReply);
    QCOMPARE(result->error().message, QStringLiteral("Empty WHOIS reply"));
}

void TestWhoisClient::replyComesInPieces()
{
    const QByteArray text = "Domain Name: ACME.COM\r\nRegistrar: Piecewise Registrar\r\nName Server: NS1.ACME.COM\r\n";
    m_registry->setReply(FakeTcpReply::text(text).withDelay(50).withTrickle(7, 5));
    const WhoisClient whois = client(5s);
    const auto reply = Wait::forTask(whois.query(QStringLiteral("acme.com"), m_registry->host(), m_registry->port()));
    QVERIFY(reply && *reply);
    QCOMPARE(reply->value(), QString::fromUtf8(text));
}

void TestWhoisClient::hugeReplyIsCutAtOneMiB()
{
    // 3 MiB: a registrar line at the start, an expiry line only after the first MiB.
    QByteArray big = "Registrar: Big Registrar\r\n";
    const QByteArray filler = "Remark: " + QByteArray(70, 'x') + "\r\n";
    while (big.size() < 3 * 1024 * 1024)
        big += filler;
    big += "Registry Expiry Date: 2026-03-01T12:00:00Z\r\n";
    m_registry->setReply(FakeTcpReply::text(big));
    const WhoisClient whois = client(5s);

    const auto reply = Wait::forTask(whois.query(QStringLiteral("big.com"), m_registry->host(), m_registry->port()));
    QVERIFY(reply && *reply);
    QCOMPARE(reply->value().size(), 1024 * 1024);
    QCOMPARE(reply->value(), QString::fromUtf8(big.left(1024 * 1024)));

    const auto result = Wait::forTask(whois.lookup(QStringLiteral("big.com")));
    QVERIFY(result && *result);
    QCOMPARE(result->value().registrar, QStringLiteral("Big Registrar"));
    QCOMPARE(result->value().expiresAt, std::nullopt);
}

void TestWhoisClient::silentServerTimesOut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("never answers") << "silent";
    QTest::newRow("answers but never closes") << "open";
    QTest::newRow("trickles past the time-out") << "trickle";
}

void TestWhoisClient::silentServerTimesOut()
{
    QFETCH(QString, kind);
    if (kind == QLatin1String("silent"))
        m_registry->setReply(FakeTcpReply::silent());
    else if (kind == QLatin1String("open"))
        m_registry->setReply(FakeTcpReply::text("Registrar: R\r\n").withKeepOpen());
    else
        m_registry->setReply(FakeTcpReply::text(QByteArray(400, 'x')).withTrickle(1, 20));

    const auto result = Wait::forTask(client(300ms).lookup(QStringLiteral("acme.com")), 3000);
    QVERIFY(result && !*result);
    QCOMPARE(result->error().kind, ServiceError::Kind::timedOut);
    QVERIFY(Wait::until([&] { return m_registry->openConnections() == 0; }));
}

void TestWhoisClient::refusedConnectionFailsAtOnce()
{
    // Nothing listens on the registry port: the refusal is reported as it comes, not at the
    // time-out.
    WhoisClient::Config config;
    config.referralHost = m_iana->host();
    config.referralPort = m_iana->port();
    config.serverPort = FakeTcpServer::closedPort();
    const WhoisClient whois(*m_cache, config); // the full 12 s time-out
    const auto result = Wait::forTask(whois.lookup(QStringLiteral("acme.com")), 5000);
    QVERIFY(result && !*result);
    QCOMPARE(result->error().kind, ServiceError::Kind::network);
    QVERIFY(!result->error().message.isEmpty());
}

void TestWhoisClient::invalidUtf8IsReplaced()
{
    m_registry->setReply(FakeTcpReply::text("Registrar: Caf\xc3\xa9 \xff Registrar\r\n"));
    const auto result = Wait::forTask(client().lookup(QStringLiteral("acme.com")));
    QVERIFY(result && *result);
    QCOMPARE(result->value().registrar, QString::fromUtf16(u"Caf\u00e9 \ufffd Registrar"));
}

void TestWhoisClient::controlCharactersNeverReachTheWire_data()
{
    QTest::addColumn<QString>("domain");
    QTest::newRow("CR LF in the extension") << QStringLiteral("acme.com\r\nnet");
    QTest::newRow("LF in the label") << QStringLiteral("ac\nme.com");
    QTest::newRow("NUL") << QString::fromUtf16(u"acme\u0000.com", 9);
    QTest::newRow("ESC") << QStringLiteral("acme\x1b.com");
}

void TestWhoisClient::controlCharactersNeverReachTheWire()
{
    QFETCH(QString, domain);
    m_registry->setReply(FakeTcpReply::text("Registrar: R\r\n"));
    const auto result = Wait::forTask(client().lookup(domain));
    QVERIFY(result && !*result);
    QCOMPARE(result->error().kind, ServiceError::Kind::invalidQuery);
    QCOMPARE(m_iana->connectionCount(), 0);
    QCOMPARE(m_registry->connectionCount(), 0);

    const auto direct = Wait::forTask(client().query(domain, m_registry->host(), m_registry->port()));
    QVERIFY(direct && !*direct);
    QCOMPARE(m_registry->connectionCount(), 0);
}

void TestWhoisClient::cancelClosesTheConnection()
{
    m_registry->setReply(FakeTcpReply::silent());
    const CancelTokenPtr cancel = CancelToken::create();
    connect(m_registry.get(), &FakeTcpServer::queryReceived, cancel.get(), &CancelToken::cancel);
    const WhoisClient whois = client(10s);
    const auto result = Wait::forTask(whois.lookup(QStringLiteral("acme.com"), cancel), 5000);
    QVERIFY(result && !*result);
    QCOMPARE(result->error().kind, ServiceError::Kind::cancelled);
    QVERIFY(Wait::until([&] { return m_registry->openConnections() == 0; }));
}

QTEST_GUILESS_MAIN(TestWhoisClient)
#include "tst_whoisclient.moc"
