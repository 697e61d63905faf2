/*
 * Tests WhoisClient in two ways. The parsing tests hand a reply text to the static parse() and
 * compare the DomainLookup, with no network in between. The others run lookup(), server() or
 * query() against two fake TCP servers, one in the part of IANA and one in the part of the
 * registry: the referral from the first names the host, and the port comes from the client's
 * configuration. The servers, the cache and the fixed clock are made anew for each test row, so
 * query counts and cached referrals start from nothing.
 */
#include "FakeTcpServer.h"
#include "FixedClock.h"
#include "ReferenceFiles.h"
#include "Wait.h"
#include "WhoisClient.h"
#include "WhoisPhrases.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The time parts default to zero, so utc(2027, 3, 15) is midnight UTC, which is also what the
// parser is expected to give for a date without a usable time.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

// The moment the fixed clock shows; parse() compares it with checkedAt exactly.
const QDateTime testNow = utc(2025, 6, 1, 9);

// What IANA says about a top-level domain, pointing at our registry fake.
QByteArray ianaReply(const QString &tld)
{
    // One arg() call fills both places marked %1. The "% " at the start is no placeholder, as no
    // digit follows it. The reply gives a host without a port, so the client has to take the port
    // from Config::serverPort to reach the fake registry.
    return QStringLiteral("% IANA WHOIS server\r\n\r\nrefer:        127.0.0.1\r\n\r\ndomain:       %1\r\n\r\n"
                          "organisation: Registry of %1\r\n\r\nwhois:        127.0.0.1\r\n\r\nstatus:       ACTIVE\r\n")
        .arg(tld.toUpper())
        .toUtf8();
}

} // namespace

// Qt Test pairs each method with the one of the same name ending in _data, so the two must be
// renamed together, and runs init() and cleanup() around each row. Expected values travel through
// the tables as plain types, with a marker such as an empty string or an invalid date for "none".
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
    void nationalNotFoundReplies_data();
    void nationalNotFoundReplies();
    void registrationStatesAreRegistered_data();
    void registrationStatesAreRegistered();
    void notFoundWordsNeverMakeAFalseAvailable_data();
    void notFoundWordsNeverMakeAFalseAvailable();
    void registrarIsANameNotAHandle_data();
    void registrarIsANameNotAHandle();
    void nameServerLayouts_data();
    void nameServerLayouts();
    void expiryDateForms_data();
    void expiryDateForms();
    void phraseTableEntriesNameTheirRegistry();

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

    // Not handed to the client anywhere: creating it is enough to fix the time that parse() puts
    // into checkedAt, so it has to exist before the first parse.
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<FakeTcpServer> m_iana;
    // Plays whichever registry the referral leads to. Without a reply set for a certain query, it
    // gives the same answer to each domain asked.
    std::unique_ptr<FakeTcpServer> m_registry;
    // The clients work on this object itself and not on a copy, so tests can read from it what a
    // lookup stored, and it has to outlive the clients built on it.
    std::unique_ptr<ServerCache> m_cache;
};

// Both servers must be listening before client() reads their ports. A QVERIFY that fails here
// keeps the test row from running at all.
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

// Takes things down in the reverse order of init(), with the clock last.
void TestWhoisClient::cleanup()
{
    m_cache.reset();
    m_registry.reset();
    m_iana.reset();
    m_clock.reset();
}

// Builds a client wired to both fakes. The registry's host is left out on purpose: it has to come
// from the referral or from the cache, just its port is given. The short default time-out makes a
// lookup that hangs fail quickly; tests with slow or large replies pass a longer one.
WhoisClient TestWhoisClient::client(std::chrono::milliseconds timeout) const
{
    WhoisClient::Config config;
    config.referralHost = m_iana->host();
    config.referralPort = m_iana->port();
    config.serverPort = m_registry->port();
    config.timeout = timeout;
    return WhoisClient(*m_cache, config);
}

// Each row gives a whole reply and every field expected from it, so a row also shows which fields
// must stay empty. parse() turns the markers for "none" back into std::nullopt before it compares.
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
    // A default QDateTime is invalid, which is the marker for "no date".
    const QDateTime none;

    // The footer speaks of a last update, but that is the database's and not the domain's, so
    // updatedAt stays empty.
    QTest::newRow("no match") << "No match for domain \"ACME.COM\".\r\n>>> Last update of WHOIS database <<<\r\n"
                              << available << "" << "" << none << none << none << QStringList() << QStringList();
    // Comment signs before the phrase are passed over and its case does not matter.
    QTest::newRow("not found phrase in any case") << "%% NOT FOUND\n" << available << "" << "" << none << none << none
                                                  << QStringList() << QStringList();
    QTest::newRow("no object found") << "Domain Status: No Object Found\n" << available << "" << "" << none << none
                                     << none << QStringList() << QStringList();
    // A filled registrar line is proof of a registration, and a not-found phrase elsewhere in the
    // reply can't undo it.
    QTest::newRow("marker wins over no match") << "Registrar: Example Registrar\nNo match in the other database\n"
                                               << registered << "" << "Example Registrar" << none << none << none
                                               << QStringList() << QStringList();
    // The message is a fixed text and not the registry's own line; the "blocked" row below gets
    // the same one.
    QTest::newRow("reserved") << "This name is reserved by the registry.\n" << unavailable << "Reserved by the registry"
                              << "" << none << none << none << QStringList() << QStringList();
    QTest::newRow("blocked") << "Domain blocked\n" << unavailable << "Reserved by the registry" << "" << none << none
                             << none << QStringList() << QStringList();
    // The phrase at the start decides, although the word "reserved" follows on the same line. The
    // last row of this table has the rights notice alone, which is neither free nor reserved but
    // unreadable.
    QTest::newRow("not found wins over reserved") << "Not found. All rights reserved.\n" << available << "" << ""
                                                  << none << none << none << QStringList() << QStringList();
    QTest::newRow("first registrar wins") << "Registrar: First Registrar\nRegistrar: Second Registrar\n" << registered
                                          << "" << "First Registrar" << none << none << none << QStringList()
                                          << QStringList();
    // An empty value does not use up the field: the next registrar line still counts, and the
    // blanks around its value are cut off.
    QTest::newRow("empty registrar line skipped") << "Registrar:\nSponsoring Registrar:   Later Registrar  \n"
                                                  << registered << "" << "Later Registrar" << none << none << none
                                                  << QStringList() << QStringList();
    QTest::newRow("blanks before the colon") << "Registrar   : Spaced\n" << registered << "" << "Spaced" << none
                                             << none << none << QStringList() << QStringList();
    QTest::newRow("dates") << "Domain Name: ACME.COM\r\nRegistry Expiry Date: 2026-03-01T12:00:00Z\r\n"
                              "Creation Date: 1997-09-15T04:00:00Z\r\nUpdated Date: 2024-08-14T07:01:34Z\r\n"
                           << registered << "" << "" << utc(1997, 9, 15, 4) << utc(2026, 3, 1, 12)
                           << utc(2024, 8, 14, 7, 1, 34) << QStringList() << QStringList();
    // The first two expiry lines both mean 1 March 2026, and the later 2027-01-01 does not replace
    // it: once an expiry date is found, it stays.
    QTest::newRow("unparseable date leaves room for a later one")
        << "created: 2001-02-03\nExpiry date: 01-Mar-2026\npaid-till: 2026-03-01\nexpires: 2027-01-01\n" << registered
        << "" << "" << utc(2001, 2, 3) << utc(2026, 3, 1) << none << QStringList() << QStringList();
    // The value is cut at the first blank, which drops the address behind it. Repeated statuses
    // are kept in the order of the reply, unlike name servers, which are sorted and listed once.
    QTest::newRow("statuses keep case and the first word")
        << "Registrar: R\nDomain Status: clientTransferProhibited https://icann.org/epp#clientTransferProhibited\n"
           "Domain Status: clientTransferProhibited https://icann.org/epp#clientTransferProhibited\nstatus: ACTIVE\n"
        << registered << "" << "R" << none << none << none
        << QStringList{"clientTransferProhibited", "clientTransferProhibited", "ACTIVE"} << QStringList();
    // Four lines give three servers: NS2 and ns2 become one after lowercasing, and the address
    // behind ns1 is dropped. The dot that ends ns0 is kept as sent.
    QTest::newRow("nameservers lowercased, deduplicated, sorted")
        << "Registrar: R\r\nName Server: NS2.EXAMPLE.NET\r\nnserver: ns1.example.net 192.0.2.1\r\n"
           "Name Server: ns2.example.net\r\nnameserver: ns0.example.net.\r\n"
        << registered << "" << "R" << none << none << none << QStringList()
        << QStringList{"ns0.example.net.", "ns1.example.net", "ns2.example.net"};
    // The breaks here are a carriage return, U+2028, U+0085 and a form feed. If one of them did
    // not split, the field after it would become part of the value before it and be lost.
    QTest::newRow("lines split at every line break")
        << QString::fromUtf16(u"Registrar: R\rcreated: 2001-02-03\u2028Name Server: NS1.X\u0085status: ok\fchanged: 2020-01-01")
        << registered << "" << "R" << utc(2001, 2, 3) << none << utc(2020, 1, 1) << QStringList{"ok"}
        << QStringList{"ns1.x"};
    QTest::newRow("unrecognised text") << "Welcome to the registry WHOIS service.\n" << error
                                       << WhoisClient::unreadableReplyText() << "" << none << none << none
                                       << QStringList() << QStringList();
    // parse() treats an empty text like any other it can't read. lookup() tells the two apart and
    // reports an empty reply with an error kind of its own.
    QTest::newRow("empty") << "" << error << WhoisClient::unreadableReplyText() << "" << none << none << none
                           << QStringList() << QStringList();
    // The number before the word is passed over, so "220 Available" reads like "Available".
    QTest::newRow("reply code") << "% Query acme.com\n\n220 Available\n" << available << "" << "" << none << none << none
                                << QStringList() << QStringList();
    QTest::newRow("padded status") << "Domain: acme.com\nStatus:\t\t   AVAILABLE\n" << available << "" << "" << none
                                   << none << none << QStringList() << QStringList();
    // The third line begins with "no match", but it carries on the sentence of the line before.
    // Being first on a line is therefore not enough for a phrase to count.
    QTest::newRow("not-found words inside the terms count for nothing")
        << "Welcome.\nBy querying you agree that data is not found or\nno match is available for registration here.\n"
        << error << WhoisClient::unreadableReplyText() << "" << none << none << none << QStringList() << QStringList();
    // "N/A" and "-" count as no value. What is left is the domain name, which merely repeats the
    // question and proves no registration.
    QTest::newRow("placeholders are no registration")
        << "Domain Name: acme.com\nCreation Date: N/A\nRegistrar: -\n" << error << WhoisClient::unreadableReplyText()
        << "" << none << none << none << QStringList() << QStringList();
    // A refusal may sit in a status field. It must not be taken for a domain status, since any
    // status would make the name registered; the whole line becomes the message instead.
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

    // An empty cell stands for a field that must be absent, so a parser that returned an empty
    // string instead of nothing would fail.
    const auto optionalText = [](const QString &t) { return t.isEmpty() ? std::optional<QString>() : std::optional<QString>(t); };
    const auto optionalDate = [](const QDateTime &d) { return d.isValid() ? std::optional<QDateTime>(d) : std::optional<QDateTime>(); };

    const DomainLookup lookup = WhoisClient::parse(reply, QStringLiteral("acme.com"));
    QCOMPARE(lookup.domain, QStringLiteral("acme.com"));
    QCOMPARE(lookup.source, QStringLiteral("WHOIS"));
    // Equal to the second because init() fixed the clock.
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

// Makes one row for each .txt file in the folder, named after the file, so a new reference reply
// needs no change here. Both checks turn a missing or empty folder into a failure of its own.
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
    // The whole lookup is written out as text and compared with what is stored for the input; an
    // empty string means no difference, and anything else is shown as the failure.
    const QString diff = ReferenceFiles::mismatch(input, ReferenceFiles::lookupText(lookup));
    if (!diff.isEmpty())
        QFAIL(qPrintable(diff));
}

void TestWhoisClient::refusalsAndUnreadableRepliesAreErrors_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    // The message is the registry's line without its comment sign and line end, so the user sees
    // the reason in the registry's words.
    QTest::newRow("rate limit") << QByteArray("% Error: 55000000002 Connection refused; access control limit reached.\r\n")
                                << int(ServiceError::Kind::refused)
                                << "Error: 55000000002 Connection refused; access control limit reached.";
    // "invalid" speaks about the question and not about the domain, so it is a refusal although it
    // stands in a status field.
    QTest::newRow("invalid name") << QByteArray("Domain: acme.com\nStatus: invalid\n") << int(ServiceError::Kind::refused)
                                  << "Status: invalid";
    // Nothing in this text is a refusal or a known field, so the kind is invalidData and the
    // message the fixed one.
    QTest::newRow("junk") << QByteArray("\x01\x02binary junk\n") << int(ServiceError::Kind::invalidData)
                          << WhoisClient::unreadableReplyText();
}

// The pipeline falls back to DNS on a failed WHOIS lookup, so these must be failures, not results.
void TestWhoisClient::refusalsAndUnreadableRepliesAreErrors()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, kind);
    QFETCH(QString, message);
    // Set without a query, so it answers whatever the client sends.
    m_registry->setReply(FakeTcpReply::text(reply));
    const auto result = Wait::forTask(client().lookup(QStringLiteral("acme.com")));
    // Two layers: the outer one is empty when the task did not end in time, the inner one is false
    // when the lookup failed. Checking the outer one first keeps a hanging client from being read
    // as a failed lookup.
    QVERIFY(result && !*result);
    QCOMPARE(int(result->error().kind), kind);
    QCOMPARE(result->error().message, message);
}

// Each row pairs a reply with the domain it is about, because some phrases count only together
// with that name. "free-name.nl is free" is such a case; the same words about another name are
// expected to be an error in notFoundWordsNeverMakeAFalseAvailable().
void TestWhoisClient::nationalNotFoundReplies_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("reply");

    // Stands before several of the short replies, to show that a notice about terms of use does
    // not hide the phrase that follows it.
    const QString terms = QStringLiteral("% Use of this service is subject to the terms of use.\n%\n");
    QTest::newRow("DENIC .de") << "free-name.de" << "Domain: free-name.de\nStatus: free\n";
    // The phrase is indented and followed by a time and a long notice containing "for free";
    // neither of these may disturb the result.
    QTest::newRow("Nominet .co.uk") << "free-name.co.uk"
                                    << "\n    No match for \"free-name.co.uk\".\n\n    This domain name has not been registered.\n\n"
                                       "    WHOIS lookup made at 10:00:00 16-Dec-2024\n\n-- \nThis WHOIS information is provided "
                                       "for free by Nominet UK the central registry\nfor .uk domain names.\n";
    QTest::newRow("AFNIC .fr") << "free-name.fr" << "%%\n%% This is the AFNIC Whois server.\n%%\n\n%% No entries found in the AFNIC Database.\n";
    QTest::newRow("SIDN .nl") << "free-name.nl" << "free-name.nl is free\n";
    QTest::newRow("DNS Belgium .be") << "free-name.be" << "% .be Whois Server 6.1\n%\n\nDomain:\tfree-name.be\nStatus:\tAVAILABLE\n";
    QTest::newRow("auDA .com.au") << "free-name.com.au" << "NOT FOUND\n";
    QTest::newRow("CIRA .ca") << "free-name.ca" << "Not found: free-name.ca\n\n% Use of CIRA's WHOIS service is governed by the Terms of Use.\n";
    // The phrase itself is in a comment line, so comment lines can't simply be left out when
    // reading.
    QTest::newRow("nic.at .at") << "free-name.at" << "% Copyright (c)2024 by NIC.AT (1)\n%\n% Restricted rights.\n%\n% nothing found\n";
    QTest::newRow("DK Hostmaster .dk") << "free-name.dk" << "# Hello 192.0.2.10. Your session has been logged.\n#\n\nNo entries found for the selected source.\n";
    QTest::newRow("Norid .no") << "free-name.no" << terms + "% No match\n";
    QTest::newRow("Traficom .fi") << "free-name.fi" << "\nDomain not found\n\n>>> Last update of WHOIS database: 2024-12-16T10:00:00+02:00 <<<\n";
    QTest::newRow("EIS .ee") << "free-name.ee" << "Estonia .ee Top Level Domain WHOIS server\n\nDomain not found\n";
    QTest::newRow("NIC.LV .lv") << "free-name.lv" << "[Domain]\nDomain: free-name.lv\nStatus: free\n";
    QTest::newRow("DOMREG .lt") << "free-name.lt" << "%\n% Hello, this is the DOMREG whois service.\n%\nDomain:\t\t\tfree-name.lt\nStatus:\t\t\tavailable\n";
    QTest::newRow("CZ.NIC .cz") << "free-name.cz" << "%\n% Use of CZ.NIC Whois Server is subject to Terms and Conditions.\n%\n\n%ERROR:101: no entries found\n%\n% No entries found.\n";
    // Two languages on one line: the phrase is recognised although a second one follows after the
    // slash.
    QTest::newRow("ISZT .hu") << "free-name.hu" << "% Whois server 4.0 serving the hu ccTLD\n\nNincs találat / No match\n";
    QTest::newRow("RoTLD .ro") << "free-name.ro" << terms + "\n% No entries found for the selected source(s).\n";
    QTest::newRow("Register.bg .bg") << "free-name.bg" << "Domain name free-name.bg does not exist in database!\n";
    QTest::newRow("ARNES .si") << "free-name.si" << terms + "\n% No entries found for the selected source(s).\n";
    // "%ERROR:103:" before the phrase does not make this a failure. Compare the rate limit row of
    // the refusals, where the words after "Error:" are what make it one.
    QTest::newRow("RNIDS .rs") << "free-name.rs" << "%ERROR:103: Domain is not registered\n";
    QTest::newRow("Hostmaster .com.ua") << "free-name.com.ua" << "% Request from 192.0.2.1\n% This is the Ukrainian Whois query server #I.\n%\n\n% No entries found for free-name.com.ua\n";
    QTest::newRow("hoster.by .by") << "free-name.by" << "Object does not exist\n";
    QTest::newRow("KazNIC .kz") << "free-name.kz" << "*** Nothing found for this query.\n";
    QTest::newRow("ISOC-IL .co.il") << "free-name.co.il" << "% The data in the WHOIS database of the .il registry is provided\n% by ISOC-IL for information purposes.\n\n% No data was found to match the request criteria.\n";
    QTest::newRow("TRABIS .com.tr") << "free-name.com.tr" << "No match found for \"free-name.com.tr\"\n";
    QTest::newRow("IRNIC .ir") << "free-name.ir" << "%ERROR:101: no entries found\n%\n% This server uses UTF-8 as the encoding.\n";
    QTest::newRow("Neustar .in") << "free-name.in" << "No Data Found\nURL of the ICANN Whois Inaccuracy Complaint Form: https://www.icann.org/wicf/\n";
    QTest::newRow("PANDI .co.id") << "free-name.co.id" << "DOMAIN NOT FOUND\n";
    QTest::newRow("SGNIC .com.sg") << "free-name.com.sg" << "Domain Not Found\n";
    QTest::newRow("MYNIC .com.my") << "free-name.com.my" << "Domain Name free-name.com.my does not exist in database\n";
    QTest::newRow("THNIC .co.th") << "free-name.co.th" << "No match for \"FREE-NAME.CO.TH\".\n\n>>> Last update of whois database: 2024-12-16T10:00:00Z <<<\n";
    QTest::newRow("TWNIC .com.tw") << "free-name.com.tw" << "No Found\n";
    QTest::newRow("HKIRC .com.hk") << "free-name.com.hk" << " -------------------------------------------------------\n\nThe domain has not been registered.\n";
    QTest::newRow("ZACR .co.za") << "free-name.co.za" << "Available\n";
    QTest::newRow("NIC Argentina .com.ar") << "free-name.com.ar" << "El dominio no se encuentra registrado en NIC Argentina\n";
    QTest::newRow("NIC Chile .cl") << "free-name.cl" << "%%\n%% This is the NIC Chile Whois server (whois.nic.cl).\n%%\n\nfree-name.cl: no entries found.\n";
    QTest::newRow(".co") << "free-name.co" << "No Data Found\n>>> Last update of WHOIS database: 2024-12-16T10:00:00Z <<<\n";
    QTest::newRow("NIC.PE .pe") << "free-name.pe" << "No Object Found\n";
    // Here the name asked about comes before the phrase, without a colon or a verb.
    QTest::newRow("DNS.PT .pt") << "free-name.pt" << "free-name.pt no match\n";
    QTest::newRow("RESTENA .lu") << "free-name.lu" << terms + "% No such domain.\n";
    QTest::newRow("ISNIC .is") << "free-name.is" << terms + "% No entries found for query \"free-name.is\".\n";
    QTest::newRow("ISOC-AM .am") << "free-name.am" << "No match\n";
    QTest::newRow("SaudiNIC .com.sa") << "free-name.com.sa" << "No Match for free-name.com.sa\n";
    QTest::newRow(".ae") << "free-name.ae" << "No Data Found\n";
    QTest::newRow("NIC Maroc .ma") << "free-name.ma" << "No Object Found\n";
    QTest::newRow("ATI .tn") << "free-name.tn" << "NO OBJECT FOUND!\n";
    // A sentence about "This domain" counts as one about the name asked. The terms row of
    // parse_data() also holds "available for registration", but inside a running sentence, and is
    // expected to be unreadable.
    QTest::newRow("KG .kg") << "free-name.kg" << "This domain is available for registration.\n";
    QTest::newRow("TM .tm") << "free-name.tm" << "Domain free-name.tm is available for purchase\n";
    QTest::newRow("Identity Digital .io") << "free-name.io" << "NOT FOUND\n";
    QTest::newRow("Verisign .tv") << "free-name.tv" << "No match for \"FREE-NAME.TV\".\n>>> Last update of whois database: 2024-12-16T10:00:00Z <<<\n";
    QTest::newRow("KENIC .co.ke") << "free-name.co.ke" << "Domain not found\n";
    // The label is query_status and the value begins with a code, so both have to be seen through
    // to reach "Available".
    QTest::newRow("DNC .co.nz status") << "free-name.co.nz" << "domain_name: free-name.co.nz\nquery_status: 220 Available\n";
    QTest::newRow("Spanish, no existe") << "free-name.com.ve" << "El dominio free-name.com.ve no existe\n";
    QTest::newRow("Spanish, not found") << "free-name.com.do" << "Dominio no encontrado.\n";
    QTest::newRow("Portuguese") << "free-name.ao" << "O domínio free-name.ao não existe.\n";
    QTest::newRow("Spanish, está") << "free-name.com.uy" << "El dominio free-name.com.uy no está registrado\n";
    QTest::newRow("French") << "free-name.sn" << "Le domaine free-name.sn n'existe pas.\n";
    QTest::newRow("Galician, non existe") << "free-name.gal" << "Non existe\n";
    QTest::newRow("German") << "free-name.li" << "Die Domain free-name.li wurde nicht gefunden\n" ;
    QTest::newRow("German, nicht gefunden") << "free-name.ch" << "% nicht gefunden\n";
    QTest::newRow("Russian") << "free-name.kg" << "Домен free-name.kg не найден\n";
    QTest::newRow("Chinese, not found") << "free-name.cn" << QString::fromUtf16(u"未找到匹配记录\n");
    QTest::newRow("Chinese, not registered") << "free-name.cn" << QString::fromUtf16(u"该域名未注册\n");
    // The first line repeats the question under a label, which must not pass for a registration
    // record; the Korean sentence alone has to decide.
    QTest::newRow("KISA .kr, Korean only") << "free-name.kr" << QString::fromUtf16(u"query : free-name.kr\n\n# KOREAN(UTF8)\n\n요청하신 도메인은 등록되어 있지 않습니다.\n");
    QTest::newRow("status: not registered") << "free-name.pk" << "Domain: free-name.pk\nStatus: Not Registered\n";
}

// Each registry's not-found reply, in its own words and layout, reads as available.
void TestWhoisClient::nationalNotFoundReplies()
{
    QFETCH(QString, domain);
    QFETCH(QString, reply);
    const DomainLookup lookup = WhoisClient::parse(reply, domain);
    QCOMPARE(lookup.availability, Availability::available);
    QCOMPARE(lookup.message, std::nullopt);
    // No field may be filled by accident from the notices and footers around the phrase, some of
    // which carry dates, addresses and host names.
    QVERIFY(!lookup.registrar && !lookup.expiresAt && lookup.nameservers.isEmpty());
}

// The second column holds the names the reader settles on, not the registry's words: several
// wordings lead to the same status, so that "QUARANTINE", "in quarantine" and "Redemption Period"
// all become redemptionPeriod.
void TestWhoisClient::registrationStatesAreRegistered_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("statuses");

    QTest::newRow("DNS Belgium quarantine") << "Domain:\tacme.com\nStatus:\tQUARANTINE\n" << QStringList{"redemptionPeriod"};
    QTest::newRow("SIDN in quarantine") << "Domain name: acme.com\nStatus:      in quarantine\n" << QStringList{"redemptionPeriod"};
    QTest::newRow("redemption period in words") << "Domain Name: acme.com\nStatus: Redemption Period\n" << QStringList{"redemptionPeriod"};
    QTest::newRow("in redemption") << "domain: acme.com\nstatus: in redemption\n" << QStringList{"redemptionPeriod"};
    QTest::newRow("EPP redemption with its address")
        << "Domain Name: ACME.COM\nDomain Status: redemptionPeriod https://icann.org/epp#redemptionPeriod\n"
        << QStringList{"redemptionPeriod"};
    QTest::newRow("pendingDelete") << "Domain: acme.com\nStatus: pendingDelete\n" << QStringList{"pendingDelete"};
    QTest::newRow("to be deleted") << "Domain: acme.com\nStatus: to be deleted\n" << QStringList{"pendingDelete"};
    // Of a list divided by a slash only the first entry is kept, as the value is cut at the first
    // blank.
    QTest::newRow("Registro .it list") << "Domain:             acme.com\nStatus:             pendingDelete / redemptionPeriod\n"
                                       << QStringList{"pendingDelete"};
    QTest::newRow("in sospensione") << "Domain: acme.com\nStato: in sospensione\n" << QStringList{"suspended"};
    // A plain "hold" becomes onHold, while clientHold in the next row keeps its exact name.
    QTest::newRow("hold") << "Domain: acme.com\nStatus: hold\n" << QStringList{"onHold"};
    QTest::newRow("clientHold") << "Domain Name: acme.com\nDomain Status: clientHold\n" << QStringList{"clientHold"};
    QTest::newRow("expired") << "domain: acme.com\nstatus: expired\n" << QStringList{"expired"};
    QTest::newRow("inactive") << "Domain: acme.com\nStatus: inactive\n" << QStringList{"inactive"};
    QTest::newRow("awaiting renewal") << "Domain: acme.com\nStatus: Awaiting renewal\n" << QStringList{"expired"};
    // The Spanish label is known, but the word behind it is passed on as written and not turned
    // into "expired".
    QTest::newRow("Spanish status label") << "Dominio: acme.com\nEstado: expirado\n" << QStringList{"expirado"};
    // The comma splits the value into two statuses, and each is cut to its first word:
    // "REGISTERED" and "NOT". The "NOT" must not be mistaken for the beginning of "not
    // registered".
    QTest::newRow("TCI not delegated") << "domain: ACME.COM\nstate: REGISTERED, NOT DELEGATED\n"
                                       << QStringList{"REGISTERED", "NOT"};
    // No field at all in these last rows: a sentence naming the domain, or "This domain", is
    // enough to make it registered and give it a status.
    QTest::newRow("in a sentence: quarantine") << "acme.com is in quarantine.\n" << QStringList{"redemptionPeriod"};
    QTest::newRow("in a sentence: pending delete") << "% The domain acme.com is pending delete.\n" << QStringList{"pendingDelete"};
    QTest::newRow("in a sentence: redemption") << "This domain is in redemption period.\n" << QStringList{"redemptionPeriod"};
}

// A name in expiry, hold, grace, redemption or pending delete is registered, with its state.
void TestWhoisClient::registrationStatesAreRegistered()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, statuses);
    const DomainLookup lookup = WhoisClient::parse(reply, QStringLiteral("acme.com"));
    QCOMPARE(lookup.availability, Availability::registered);
    QCOMPARE(lookup.message, std::nullopt);
    QCOMPARE(lookup.statuses, statuses);
}

// The rows fall into two groups. In those expected to be registered, some real proof stands beside
// the not-found words and has to win. In those expected to be an error there is no proof either
// way, and the words are about something else than the name asked.
void TestWhoisClient::notFoundWordsNeverMakeAFalseAvailable_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("availability");

    const int registered = int(Availability::registered);
    const int error = int(Availability::error);
    // "NOT FOUND" even opens a paragraph here, right where a true answer would stand; the status
    // "ok" above it decides.
    QTest::newRow("terms say not found, status ok")
        << "Domain Name: ACME.COM\nDomain Status: ok\n\nNOT FOUND records are not shown; this service is\n"
           "provided as is. If a record is not found, no match is implied.\n"
        << registered;
    QTest::newRow("paragraph of terms starting with no match")
        << "Domain Name: acme.com\nCreation Date: 2001-01-01\n\nNo match for other names means nothing about them.\n" << registered;
    // A name server by itself is proof of a registration, without a domain or registrar line.
    QTest::newRow("name servers only, then a not-found line")
        << "Name Server: ns1.acme-dns.test\n\nNot registered in the trade register.\n" << registered;
    // The free status belongs to other.com. Statuses further down in the reply must not be taken
    // for that of acme.com.
    QTest::newRow("registrar only, status free in the registrar's section")
        << "Domain: acme.com\nRegistrar: Example Registrar\n\nDomain: other.com\nStatus: free\n" << registered;
    QTest::newRow("state words beat a not-found paragraph")
        << "acme.com is in quarantine.\n\nNot found in the zone.\n" << registered;
    // The same sentence with acme.com would read as available. The name has to match the one
    // passed to parse().
    QTest::newRow("another name is free") << "other.com is free\n" << error;
    QTest::newRow("the server is free to use") << "whois.registry.test is free to use for lookups.\n" << error;
    QTest::newRow("free inside a sentence") << "Welcome. Free access ends when the quota is reached\n" << error;
    // The line starts with "Available", but other words follow. A line with that word alone, as
    // one of the national replies has it, does count.
    QTest::newRow("available commands") << "Available commands: help, version\n" << error;
    QTest::newRow("not-found words after the start of the line")
        << "Queries for names that are not found return a short notice.\n" << error;
    // A status word the reader does not know still shows that there is a record, so the name is
    // registered. Known not-found words such as "free" and refusals such as "invalid" are the
    // exceptions.
    QTest::newRow("an unknown status word") << "Domain: acme.com\nStatus: unknown\n" << registered;
}

// Hard rule: when unsure, unknown (an error and the DNS fallback), never "available".
void TestWhoisClient::notFoundWordsNeverMakeAFalseAvailable()
{
    QFETCH(QString, reply);
    QFETCH(int, availability);
    const DomainLookup lookup = WhoisClient::parse(reply, QStringLiteral("acme.com"));
    QCOMPARE(int(lookup.availability), availability);
}

// Some registries print a code where others print the registrar's name. The rows show when the
// name is looked for elsewhere in the reply, when the code has to do, and which additions are cut
// off a name.
void TestWhoisClient::registrarIsANameNotAHandle_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("registrar");

    // The code stands in the domain's record, and the name in a later block that opens with the
    // same code. The first registrar line alone would give EXREG-0001.
    QTest::newRow("SK-NIC: handle, then the registrar's block")
        << "Domain: acme.com\nRegistrar: EXREG-0001\nCreated: 2000-01-01\nValid Until: 2027-01-01\n\n"
           "Registrar: EXREG-0001\nName: Example Registrar s.r.o.\nOrganization: Example Registrar s.r.o.\n"
           "Organization ID: 12345678\nCity: Bratislava\n"
        << "Example Registrar s.r.o.";
    // Comment lines between the records do not matter, and the name comes from "organization", not
    // from the "organization-loc" line below it.
    QTest::newRow("Hostmaster .ua: handle, then organization")
        << "domain: acme.com\nregistrar: ua.example\ncreated: 2000-01-01 00:00:00+02\n\n% Registrar:\n% ==========\n"
           "registrar: ua.example\norganization: Example LLC\norganization-loc: Приклад\nurl: http://www.example.test\n"
        << "Example LLC";
    QTest::newRow("handle, then a name line") << "Domain Name: acme.com\nRegistrar: R-1234\nRegistrar Name: Example Names Ltd\n"
                                              << "Example Names Ltd";
    // With no name to be found the code is still better than nothing, so it is kept.
    QTest::newRow("handle without a name anywhere") << "domain: ACME.COM\nregistrar: RU-CENTER-RU\ncreated: 2000-01-01\n"
                                                    << "RU-CENTER-RU";
    // "Created" stands between the code and the name, so the name no longer belongs to the
    // registrar. Taking it would show the holder as registrar.
    QTest::newRow("a holder's name after another field is not the registrar's")
        << "Domain: acme.com\nRegistrar: EXREG-1\nCreated: 2000-01-01\nName: John Holder\n" << "EXREG-1";
    // The value is already a name and not a code, so the name line right below it is left alone.
    QTest::newRow("a name is never replaced") << "Domain: acme.com\nRegistrar: Example Registrar\nName: Someone Else\n"
                                              << "Example Registrar";
    // The value is on the line below the heading, set further in. The tag in square brackets is
    // cut off, and the URL line is not added to the name.
    QTest::newRow("Nominet block with tag and address")
        << "    Domain name:\n        acme.com\n\n    Registrar:\n        Example Ltd t/a Example [Tag = EXAMPLE]\n"
           "        URL: https://www.example.test\n"
        << "Example Ltd t/a Example";
    QTest::newRow("tag and address on the same line") << "Registrar: Example Ltd [Tag = EXAMPLE] URL: https://www.example.test\n"
                                                      << "Example Ltd";
    QTest::newRow("address in brackets") << "Registrar: Example Registrar, Inc. (http://www.example.test)\n"
                                         << "Example Registrar, Inc.";
    QTest::newRow("address after a blank") << "Registrar: Example Registrar https://www.example.test\n" << "Example Registrar";
    QTest::newRow("www address") << "Registrar: Example Registrar www.example.test\n" << "Example Registrar";
    QTest::newRow("NIC.LV block") << "[Domain]\nDomain: acme.com\nStatus: active\n\n[Registrar]\n    Type: legal\n"
                                     "    Name: Example SIA\n    Visit: https://www.example.test\n"
                                  << "Example SIA";
    // Within the block the organization is taken and the name passed over, as the name holds a
    // code here.
    QTest::newRow("Registro .it block") << "Domain: acme.com\n\nRegistrar\n  Organization:     Example S.p.A.\n"
                                           "  Name:             EXAMPLE-REG\n  Web:              https://www.example.test\n"
                                        << "Example S.p.A.";
    // Two brackets in one value: the one with a web address is cut off, though no blank stands
    // before it, while the one that begins the name is part of it and stays.
    QTest::newRow("KISA, Korean only") << QString::fromUtf16(u"도메인이름 : acme.com\n등록대행자 : (주)예시등록(http://www.example.test)\n")
                                       << QString::fromUtf16(u"(주)예시등록");
    QTest::newRow("Authorized Agency") << "Domain Name : acme.com\nAuthorized Agency : Example Registrar, Inc.(http://www.example.test)\n"
                                       << "Example Registrar, Inc.";
    QTest::newRow("Registration Service Provider") << "Registration Service Provider: Example Corp.\n" << "Example Corp.";
    QTest::newRow("Sponsoring Registrar") << "Sponsoring Registrar: Example Co.\n" << "Example Co.";
    QTest::newRow("registrar_name") << "domain_name: acme.com\nregistrar_name: Example NZ Ltd\n" << "Example NZ Ltd";
    QTest::newRow("Spanish label") << "Dominio: acme.com\nAgente Registrador: Ejemplo S.A.\n" << "Ejemplo S.A.";
    QTest::newRow("Registrar Information block")
        << "Domain Name: acme.com\n\nRegistrar Information:\nName: Example Registrar LLC\nPhone: +1.5555550100\n"
        << "Example Registrar LLC";
}

void TestWhoisClient::registrarIsANameNotAHandle()
{
    QFETCH(QString, reply);
    QFETCH(QString, registrar);
    const DomainLookup lookup = WhoisClient::parse(reply, QStringLiteral("acme.com"));
    // Some rows have nothing but the registrar line, so under each of these labels it must be
    // proof enough of a registration.
    QCOMPARE(lookup.availability, Availability::registered);
    QCOMPARE(lookup.registrar, registrar);
}

// The expected lists are in sorted order. Whatever stands beside a server, such as addresses,
// labels or remarks, must not turn up in them.
void TestWhoisClient::nameServerLayouts_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("nameservers");

    // Shared by the rows that list both servers, to make plain that the layout alone differs.
    const QStringList two{"ns1.acme-dns.test", "ns2.acme-dns.test"};
    QTest::newRow("several on one line") << "Domain: acme.com\nName Server: ns1.acme-dns.test ns2.acme-dns.test\n" << two;
    QTest::newRow("comma separated") << "Domain: acme.com\nNameservers: ns1.acme-dns.test, ns2.acme-dns.test\n" << two;
    // There is a comma inside the brackets too, so splitting at commas has to leave the addresses
    // out and not turn them into servers.
    QTest::newRow("addresses in brackets")
        << "domain: acme.com\nnserver: ns1.acme-dns.test (192.0.2.1, 2001:db8::1)\nnserver: ns2.acme-dns.test\n" << two;
    // The second server's line has no label and belongs to the field above it. The dots that end
    // the names are kept, so this row can't use the common list.
    QTest::newRow("NASK: trailing dots, addresses, continued lines")
        << "DOMAIN NAME: acme.com\nnameservers: ns1.acme-dns.test. [192.0.2.1]\n             ns2.acme-dns.test. [192.0.2.2]\n"
        << QStringList{"ns1.acme-dns.test.", "ns2.acme-dns.test."};
    // The empty line right below the heading does not end the block; the names after it still
    // count.
    QTest::newRow("HKIRC: a blank line under the heading")
        << "Domain Name: ACME.COM\n\nName Servers Information:\n\nNS1.ACME-DNS.TEST\nNS2.ACME-DNS.TEST\n\n" << two;
    QTest::newRow("Nominet block with addresses")
        << "    Domain name:\n        acme.com\n\n    Name servers:\n        ns1.acme-dns.test         192.0.2.1\n"
           "        ns2.acme-dns.test         192.0.2.2  2001:db8::53\n\n    WHOIS lookup made at 10:00:00 16-Dec-2024\n"
        << two;
    QTest::newRow("NIC México DNS lines") << "Domain Name: acme.com\n\nName Servers:\n   DNS: ns1.acme-dns.test\n   DNS: ns2.acme-dns.test\n"
                                          << two;
    // The dots that fill up the labels are not part of them. The lines with IP addresses look much
    // like the server lines, but add nothing.
    QTest::newRow("KazNIC table")
        << "Domain Name............: acme.com\n\nPrimary server.........: ns1.acme-dns.test\nPrimary ip address.....: 192.0.2.1\n"
           "Secondary server.......: ns2.acme-dns.test\nSecondary ip address...: 192.0.2.2\n"
        << two;
    QTest::newRow("numbered labels") << "domain_name: acme.com\nns_name_01: ns1.acme-dns.test\nns_name_02: ns2.acme-dns.test\n" << two;
    QTest::newRow("numbered DNS labels") << "Domain: acme.com\nDNS1: ns1.acme-dns.test\nDNS2: ns2.acme-dns.test\n" << two;
    // Each bar begins another labelled part, which may be empty as IPv6 is here. Just the part
    // before the first bar is the server.
    QTest::newRow("bars and empty addresses")
        << "Domain: acme.com\nName Server: ns1.acme-dns.test | IPv4: 192.0.2.1 | IPv6:\nName Server: ns2.acme-dns.test | IPv4: | IPv6:\n"
        << two;
    QTest::newRow("NIC Chile heading in two languages")
        << "Domain name: acme.com\nServidores de nombre (Domain servers):\n  ns1.acme-dns.test\n  ns2.acme-dns.test\n" << two;
    // A remark in place of the list must give an empty list, not its words as servers.
    QTest::newRow("none listed") << "Domain: acme.com\nRegistrar: R\n\nName servers:\n        No name servers listed.\n"
                                 << QStringList();
    // A host name inside a sentence is no server, and the sentence does not end the block: ns2
    // below it is still read.
    QTest::newRow("a web address under the heading is no server")
        << "Domain: acme.com\nNameservers:\n  ns1.acme-dns.test\n  See www.registry.test for details\n  ns2.acme-dns.test\n" << two;
    // "DNS: acme.com" repeats the domain and is left out, although other rows accept a DNS label
    // for a server. The real ones come as "Hostname" lines under the heading.
    QTest::newRow("DK Hostmaster: DNS is the name itself")
        << "Domain: acme.com\nDNS: acme.com\n\nNameservers\nHostname: ns1.acme-dns.test\nHostname: ns2.acme-dns.test\n" << two;
    // The label begins like a name server's but ends in "Handle", so its value must not be listed.
    QTest::newRow("handles are not servers") << "Domain Name: acme.com\nName Server Handle...: NSEX1H-NORID\nName Server: ns1.acme-dns.test\nName Server: ns2.acme-dns.test\n"
                                             << two;
}

// Name servers in headed blocks, tables and lists, with addresses and trailing dots.
void TestWhoisClient::nameServerLayouts()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, nameservers);
    const DomainLookup lookup = WhoisClient::parse(reply, QStringLiteral("acme.com"));
    QCOMPARE(lookup.availability, Availability::registered);
    QCOMPARE(lookup.nameservers, nameservers);
}

// Each row is one line of a reply, label included, since the labels differ as much as the dates.
// Without an offset, any time in the line is ignored and midnight UTC is expected.
void TestWhoisClient::expiryDateForms_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QDateTime>("expiresAt"); // invalid: none

    QTest::newRow("French month, abbreviated") << "Expiry Date: 15-janv.-2027" << utc(2027, 1, 15);
    QTest::newRow("Russian month") << QString::fromUtf16(u"Expiry Date: 15 марта 2027") << utc(2027, 3, 15);
    QTest::newRow("dotted") << "Expiry Date: 15.03.2027" << utc(2027, 3, 15);
    QTest::newRow("slashed, day first") << "Expiry Date: 15/03/2027" << utc(2027, 3, 15);
    // Both orders would give a real date, 5 March or 3 May; day first wins, so the result is 5
    // March. In the next row 15 can't be a month, so 03/15 is read as month first.
    QTest::newRow("slashed, ambiguous is day first") << "Expiry Date: 05/03/2027" << utc(2027, 3, 5);
    QTest::newRow("slashed, month first when it must be") << "Expiry Date: 03/15/2027" << utc(2027, 3, 15);
    QTest::newRow("dashed, day first, time") << "validity: 15-03-2027 12:00:00" << utc(2027, 3, 15);
    QTest::newRow("Korean dotted") << QString::fromUtf16(u"사용 종료일 : 2027. 03. 15.") << utc(2027, 3, 15);
    QTest::newRow("year, month and day signs") << QString::fromUtf16(u"有効期限: 2027年03月15日") << utc(2027, 3, 15);
    QTest::newRow("Korean signs") << QString::fromUtf16(u"만료일: 2027년 03월 15일") << utc(2027, 3, 15);
    // The time and the zone name are dropped, so the result is midnight UTC and not 11:00.
    QTest::newRow("zone name after the time") << "Expiry Date: 15-Mar-2027 12:00:00 CET" << utc(2027, 3, 15);
    QTest::newRow("German") << QString::fromUtf16(u"Ablaufdatum: 15. März 2027") << utc(2027, 3, 15);
    QTest::newRow("Spanish") << QString::fromUtf16(u"Fecha de expiración: 15 de marzo de 2027") << utc(2027, 3, 15);
    QTest::newRow("Hungarian, year first") << QString::fromUtf16(u"Lejárat: 2027. március 15.") << utc(2027, 3, 15);
    QTest::newRow("Turkish") << QString::fromUtf16(u"Expires on: 15 Şubat 2027") << utc(2027, 2, 15);
    // "marraskuuta" is November but begins with "mar". Comparing the first three letters alone
    // would give March.
    QTest::newRow("Finnish, not the start of March") << "expires: 15 marraskuuta 2027" << utc(2027, 11, 15);
    QTest::newRow("Italian abbreviation") << "Scadenza: 1 set 2027" << utc(2027, 9, 1);
    // With an offset the time does count: 23:59:59 less 8 hours is 15:59:59 UTC on the same day.
    QTest::newRow("date-time with offset") << "Expiration Date: 2027-03-15T23:59:59+08:00" << utc(2027, 3, 15, 15, 59, 59);
    QTest::newRow("bracketed label") << "[Record Expired on] 15-Mar-2027" << utc(2027, 3, 15);
    // The pattern in brackets belongs to the label and must be taken off before the label is
    // looked up.
    QTest::newRow("format hint in the label") << "Expiration Date (dd/mm/yyyy): 15/03/2027" << utc(2027, 3, 15);
    QTest::newRow("expire-date") << "expire-date: 2027-03-15" << utc(2027, 3, 15);
    // 31/02 fails in both orders, as there is no 31 February and no month 31. The date is then
    // left out, not moved to a day in March.
    QTest::newRow("no such day") << "Expiry Date: 31/02/2027" << QDateTime();
    QTest::newRow("no such month") << "Expiry Date: 13/13/2027" << QDateTime();
    QTest::newRow("not a month") << "Expiry Date: 15 foo 2027" << QDateTime();
}

// Expiry dates in the forms national registries print.
void TestWhoisClient::expiryDateForms()
{
    QFETCH(QString, line);
    QFETCH(QDateTime, expiresAt);
    // The domain line in front gives each row the shape of a small record; the line under test is
    // the one sign of a registration in it.
    const DomainLookup lookup = WhoisClient::parse(QStringLiteral("Domain: acme.com\n") + line + QLatin1Char('\n'),
                                                   QStringLiteral("acme.com"));
    // This holds for the rows without a readable date too: an expiry field with some value shows a
    // registration even if the date is lost. A placeholder such as "N/A" does not, as parse_data()
    // has it.
    QCOMPARE(lookup.availability, Availability::registered);
    QCOMPARE(lookup.expiresAt, expiresAt.isValid() ? std::optional<QDateTime>(expiresAt) : std::nullopt);
}

// The phrase table is the reader's one source of registry words: each entry is matchable as
// written (lowercase, single blanks) and says where it comes from.
void TestWhoisClient::phraseTableEntriesNameTheirRegistry()
{
    // Keeps a table that came out empty or mostly missing from passing, since the loop below would
    // then check little or nothing.
    QVERIFY(WhoisPhrases::table().size() > 100);
    for (const WhoisPhrases::Phrase &entry : WhoisPhrases::table()) {
        // fromUtf16() without a length reads up to the terminating zero, so the words of an entry
        // must end in one.
        const QString words = QString::fromUtf16(entry.words);
        QVERIFY2(!words.isEmpty() && words == words.toLower() && words == words.simplified(), qPrintable(words));
        QVERIFY2(entry.registry && *entry.registry, qPrintable(words));
        // Compares two truth values, so it works both ways: an entry that says "state" needs a
        // status, and no other entry may have one.
        QCOMPARE(entry.status != nullptr, entry.says == WhoisPhrases::Says::state);
        // A phrase that matches anywhere in a text may do no more than report a refusal. If a
        // not-found phrase were allowed this form, the small print of a reply could make a taken
        // name look available.
        if (entry.form == WhoisPhrases::Form::anywhere)
            QCOMPARE(entry.says, WhoisPhrases::Says::refusal);
    }
}

// The whole way of a lookup: the top-level domain goes to IANA, the referral leads to the
// registry, the full name is asked there and the reply is parsed.
void TestWhoisClient::lookupAsksTheRegistry()
{
    m_registry->setReply(QStringLiteral("acme.com"),
                         FakeTcpReply::text("Domain Name: ACME.COM\r\nRegistrar: Example Registrar\r\n"
                                            "Registry Expiry Date: 2026-03-01T12:00:00Z\r\n"));
    const auto result = Wait::forTask(client().lookup(QStringLiteral("acme.com")));
    QVERIFY(result);
    // The ok() test keeps error() from being read on a result that has none.
    QVERIFY2(*result, qPrintable(result->ok() ? QString() : result->error().message));
    QCOMPARE(result->value().availability, Availability::registered);
    QCOMPARE(result->value().registrar, QStringLiteral("Example Registrar"));
    QCOMPARE(result->value().expiresAt, utc(2026, 3, 1, 12));
    // The raw bytes show the line end of the query as well, and that each server was asked exactly
    // once.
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
    // The question to IANA was about "uk", but the answer is filed under the extension of the
    // domain looked up, so nothing is stored for "uk" itself.
    QCOMPARE(m_cache->server(QStringLiteral("uk")), std::nullopt);

    const auto second = Wait::forTask(whois.lookup(QStringLiteral("other.co.uk")));
    QVERIFY(second && *second);
    // Still one: other.co.uk has the same extension as the first name and takes its server from
    // the cache.
    QCOMPARE(m_iana->queryCount(), 1);
    QCOMPARE(m_registry->queries(), (QStringList{"acme.co.uk", "other.co.uk"}));

    // uk itself is another extension and needs its own referral.
    QVERIFY(Wait::forTask(whois.lookup(QStringLiteral("acme.uk"))).value());
    QCOMPARE(m_iana->queries(), (QStringList{"uk", "uk"}));

    // The cache is shared by every client built on it.
    QVERIFY(Wait::forTask(client().lookup(QStringLiteral("third.co.uk"))).value());
    // Stays at 2, although this client is a new one: it finds the entry for co.uk that the first
    // client made.
    QCOMPARE(m_iana->queryCount(), 2);
}

void TestWhoisClient::referralReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("host"); // empty: no server

    QTest::newRow("first whois line, trimmed") << QByteArray("domain: X\nwhois:   127.0.0.1  \nwhois: 127.0.0.2\n") << "127.0.0.1";
    QTest::newRow("label in capitals") << QByteArray("WHOIS: 127.0.0.1\r\n") << "127.0.0.1";
    QTest::newRow("no whois line") << QByteArray("domain: X\r\nstatus: ACTIVE\r\n") << "";
    // The first whois line settles the matter even when it is empty, so the usable one below it is
    // not looked at.
    QTest::newRow("empty whois line; later ones not read") << QByteArray("whois:\r\nwhois: 127.0.0.1\r\n") << "";
    // The label has to begin in the first column. Elsewhere in a reply an indented line can be
    // read as a field; in a referral it can't.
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
    // Asks for the referral alone, without a registry query after it.
    const auto result = Wait::forTask(whois.server(QStringLiteral("zz")));
    QVERIFY(result);
    if (host.isEmpty()) {
        QVERIFY(!*result);
        QCOMPARE(result->error().kind, ServiceError::Kind::hostNotFound);
        QCOMPARE(m_cache->size(), 0);
        // A failure is not remembered: the next lookup asks again.
        QVERIFY(!Wait::forTask(whois.lookup(QStringLiteral("acme.zz"))).value());
        // One question from server() and one from the lookup. Had the failure been cached, the
        // count would be 1.
        QCOMPARE(m_iana->queryCount(), 2);
        // Without a server from the referral there is nobody to ask, so the lookup ends before the
        // registry is contacted.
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
    // Two bytes of line end, twice, are a reply without content and are treated like no bytes at
    // all.
    QTest::newRow("only line breaks") << QByteArray("\r\n\r\n");
}

void TestWhoisClient::emptyReplyIsAnError()
{
    QFETCH(QByteArray, reply);
    m_registry->setReply(FakeTcpReply::text(reply));
    const auto result = Wait::forTask(client().lookup(QStringLiteral("acme.com")));
    QVERIFY(result && !*result);
    // Has its own kind, apart from the invalidData that a text the reader does not understand
    // gives.
    QCOMPARE(result->error().kind, ServiceError::Kind::emptyReply);
    QCOMPARE(result->error().message, QStringLiteral("Empty WHOIS reply"));
}

void TestWhoisClient::replyComesInPieces()
{
    const QByteArray text = "Domain Name: ACME.COM\r\nRegistrar: Piecewise Registrar\r\nName Server: NS1.ACME.COM\r\n";
    // The 82 bytes arrive in pieces of 7, which makes 12 of them and breaks the lines in odd
    // places. query() must gather them until the server closes.
    m_registry->setReply(FakeTcpReply::text(text).withDelay(50).withTrickle(7, 5));
    const WhoisClient whois = client(5s);
    const auto reply = Wait::forTask(whois.query(QStringLiteral("acme.com"), m_registry->host(), m_registry->port()));
    QVERIFY(reply && *reply);
    // query() hands back the text as it came, with its line ends; cutting it into fields is left
    // to parse().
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
    // The text is plain ASCII, so its characters can be counted as bytes.
    QCOMPARE(reply->value().size(), 1024 * 1024);
    QCOMPARE(reply->value(), QString::fromUtf8(big.left(1024 * 1024)));

    const auto result = Wait::forTask(whois.lookup(QStringLiteral("big.com")));
    QVERIFY(result && *result);
    QCOMPARE(result->value().registrar, QStringLiteral("Big Registrar"));
    // The lookup succeeds with what stood before the cut. The lost expiry date shows as "none" and
    // not as an error.
    QCOMPARE(result->value().expiresAt, std::nullopt);
}

void TestWhoisClient::silentServerTimesOut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("never answers") << "silent";
    // The text would parse as a registration, but a WHOIS reply has no length and ends when the
    // server closes. Until then the client can't know that it has everything, so this must time
    // out.
    QTest::newRow("answers but never closes") << "open";
    // One byte each 20 ms makes 8 s for 400 bytes. The pauses are far shorter than the 300 ms
    // time-out, so the limit has to cover the whole exchange and not the silence between two
    // pieces.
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
    // The client must close its side as well. The server notices this only when the event loop
    // runs, hence the wait in place of a plain comparison.
    QVERIFY(Wait::until([&] { return m_registry->openConnections() == 0; }));
}

void TestWhoisClient::refusedConnectionFailsAtOnce()
{
    // Nothing listens on the registry port: the refusal is reported as it comes, not at the
    // time-out.
    WhoisClient::Config config;
    config.referralHost = m_iana->host();
    config.referralPort = m_iana->port();
    // The referral still works, so the failure can come from the registry connection alone.
    config.serverPort = FakeTcpServer::closedPort();
    const WhoisClient whois(*m_cache, config); // the full 12 s time-out
    // The wait of 5 s is shorter than the client's own time-out: a client that sat it out would
    // leave the result empty and fail on the next line.
    const auto result = Wait::forTask(whois.lookup(QStringLiteral("acme.com")), 5000);
    QVERIFY(result && !*result);
    QCOMPARE(result->error().kind, ServiceError::Kind::network);
    QVERIFY(!result->error().message.isEmpty());
}

void TestWhoisClient::invalidUtf8IsReplaced()
{
    // C3 A9 is a proper UTF-8 pair and becomes one character, while FF can't occur in UTF-8 and
    // becomes U+FFFD. One bad byte must not make the lookup fail or cost the rest of the line.
    m_registry->setReply(FakeTcpReply::text("Registrar: Caf\xc3\xa9 \xff Registrar\r\n"));
    const auto result = Wait::forTask(client().lookup(QStringLiteral("acme.com")));
    QVERIFY(result && *result);
    QCOMPARE(result->value().registrar, QString::fromUtf16(u"Caf\u00e9 \ufffd Registrar"));
}

void TestWhoisClient::controlCharactersNeverReachTheWire_data()
{
    QTest::addColumn<QString>("domain");
    // Sent as it is, this would make two lines, the second one a query of its own.
    QTest::newRow("CR LF in the extension") << QStringLiteral("acme.com\r\nnet");
    QTest::newRow("LF in the label") << QStringLiteral("ac\nme.com");
    // The length has to be given: 4 characters, the NUL and 4 more make 9. Without it the string
    // would end at the NUL and the row would test plain "acme".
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
    // IANA is not contacted either, so the name is checked before the referral is looked for.
    QCOMPARE(m_iana->connectionCount(), 0);
    QCOMPARE(m_registry->connectionCount(), 0);

    // query() is given its host directly and does not pass through lookup(), so it has to make the
    // check itself.
    const auto direct = Wait::forTask(client().query(domain, m_registry->host(), m_registry->port()));
    QVERIFY(direct && !*direct);
    QCOMPARE(m_registry->connectionCount(), 0);
}

void TestWhoisClient::cancelClosesTheConnection()
{
    m_registry->setReply(FakeTcpReply::silent());
    const CancelTokenPtr cancel = CancelToken::create();
    // Cancels at the moment the registry has the query, when the client is sure to be waiting for
    // a reply that won't come.
    connect(m_registry.get(), &FakeTcpServer::queryReceived, cancel.get(), &CancelToken::cancel);
    const WhoisClient whois = client(10s);
    // The wait of 5 s lies below the client's 10 s time-out, so a cancel without effect would show
    // as an empty result and not pass for an ordinary time-out.
    const auto result = Wait::forTask(whois.lookup(QStringLiteral("acme.com"), cancel), 5000);
    QVERIFY(result && !*result);
    QCOMPARE(result->error().kind, ServiceError::Kind::cancelled);
    // Ending the task is not enough: the connection to the registry has to be closed too, which
    // the server sees a little later.
    QVERIFY(Wait::until([&] { return m_registry->openConnections() == 0; }));
}

QTEST_GUILESS_MAIN(TestWhoisClient)
#include "tst_whoisclient.moc"
