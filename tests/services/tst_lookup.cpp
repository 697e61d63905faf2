/*
 * Exercises the lookup pipeline from a domain name to its final verdict, with loopback servers in
 * place of the registries and the resolver. A test starts a LookupFixture, programs its replies,
 * calls makeService() and sends names through runLookup(), then compares both the result and the
 * number of requests the fakes saw. The request counts matter as much as the verdict, because they
 * show which sources were skipped and when the cache answered. A FixedClock, where present, sets
 * the time that checkedAt and cache ages are measured by. Changes to the fixture's config or
 * extension lists have to be in place before the lookup that relies on them.
 */
#include <QtTest>

#include "DomainLookupService.h"
#include "DomainName.h"
#include "FixedClock.h"
#include "Wait.h"
#include "tst_lookup_fixture.h"

namespace {

// Built in UTC so that checkedAt comparisons do not depend on the time zone of the machine running
// the tests.
const QDateTime start(QDate(2025, 3, 10), QTime(12, 0), QTimeZone::utc());

// Runs the lookup coroutine to its end and unwraps the result. If it does not finish, the failure
// is recorded and a default DomainLookup comes back, so the calling test carries on into its own
// comparisons and may report further failures.
DomainLookup runLookup(DomainLookupService &service, const QString &domain, bool force = false)
{
    auto result = Wait::forTask(service.lookup(domain, force), 10000);
    if (!result) {
        // QFAIL cannot be used here: the macro contains a plain return, which does not compile in
        // a function that returns a value.
        QTest::qFail("the lookup did not finish", __FILE__, __LINE__);
        return {};
    }
    return *result;
}

} // namespace

// Qt Test runs the private slots in declaration order and feeds each X() from the table in
// X_data(). The class has no data members, so nothing carries over from one test to the next.
// Q_OBJECT in a .cpp file is the reason the .moc file is included at the end.
class TestLookup : public QObject
{
    Q_OBJECT
private slots:
    // Two kinds of refusal: a one-character name under certain extensions is well formed and
    // carries the source "Rules", while a malformed name has an empty source and the invalidName
    // text.
    void namingRulesAskNobody_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message");

        const QString invalid = LookupText::invalidName;
        const QString single = LookupText::singleCharacter;
        QTest::newRow("x.com") << "x.com" << "Rules" << single;
        // The rule ignores case, but the result must still carry the name as typed, since the test
        // compares result.domain with this spelling.
        QTest::newRow("X.COM") << "X.COM" << "Rules" << single;
        QTest::newRow("x.net") << "x.net" << "Rules" << single;
        QTest::newRow("x.org") << "x.org" << "Rules" << single;
        QTest::newRow("x.ai") << "x.ai" << "Rules" << single;
        QTest::newRow("x.io") << "x.io" << "Rules" << single;
        // A digit counts as a single character just as a letter does.
        QTest::newRow("7.co") << "7.co" << "Rules" << single;
        QTest::newRow("no dot") << "acme" << "" << invalid;
        QTest::newRow("empty") << "" << "" << invalid;
        QTest::newRow("leading hyphen") << "-acme.com" << "" << invalid;
        QTest::newRow("trailing hyphen") << "acme-.com" << "" << invalid;
        QTest::newRow("underscore") << "ac_me.com" << "" << invalid;
        // Accented letters are refused as they stand; the name is not turned into its xn-- form
        // first.
        QTest::newRow("accented label") << "caf\u00e9.com" << "" << invalid;
        // A DNS label holds at most 63 characters, so 64 is the first length to fail;
        // validNamesGoToRDAP_data has the 63 that passes.
        QTest::newRow("64 characters") << QString(64, 'a') + ".com" << "" << invalid;
        // The extension is a host name too: pasted extension lists must not carry protocol text.
        QTest::newRow("digit in extension") << "acme.c0m" << "" << invalid;
        // A WHOIS query is one line ended by CR LF, so a line break inside the name would cut the
        // query in two.
        QTest::newRow("CR LF in extension") << "acme.com\r\nnet" << "" << invalid;
        QTest::newRow("blank in extension") << "acme.co m" << "" << invalid;
        QTest::newRow("port") << "acme.com:8080" << "" << invalid;
        // The prefix alone encodes nothing. The complete form acme.xn--p1ai is accepted in
        // validNamesGoToRDAP_data.
        QTest::newRow("bare xn--") << "acme.xn--" << "" << invalid;
        QTest::newRow("xn-- with symbols") << "acme.xn--p1ai?x" << "" << invalid;
        // Some WHOIS servers read words starting with a hyphen in the query line as options.
        QTest::newRow("WHOIS flag") << "acme.com -h" << "" << invalid;
        // The tab sits in the leftmost label, in front of a valid acme.com, so checking only the
        // last two labels would let it through.
        QTest::newRow("control character before the label") << "a\tb.acme.com" << "" << invalid;
    }

    void namingRulesAskNobody()
    {
        QFETCH(QString, domain);
        QFETCH(QString, source);
        QFETCH(QString, message);
        // Declared before the fixture and therefore destroyed after it, so the fixed time outlasts
        // the service that the fixture owns.
        FixedClock clock(start);
        LookupFixture fx;
        QVERIFY(fx.start());
        auto &service = fx.makeService();

        const DomainLookup result = runLookup(service, domain);
        QCOMPARE(result.domain, domain);
        QCOMPARE(result.availability, Availability::unavailable);
        QCOMPARE(result.source, source);
        // Wrapped in an optional because a missing message and an empty one are different results;
        // a bare refusal without text fails here.
        QCOMPARE(result.message, std::optional<QString>(message));
        // The time is filled in even though no source was asked.
        QCOMPARE(result.checkedAt, start);
        QVERIFY(!result.registrar && !result.createdAt && !result.expiresAt && !result.updatedAt);
        QVERIFY(result.statuses.isEmpty() && result.nameservers.isEmpty());
        // allRequests() leaves the bootstrap download out, hence the separate check of the RDAP
        // server's total.
        QCOMPARE(fx.allRequests(), 0);
        QCOMPARE(fx.rdap.requestCount(), 0); // not even the bootstrap file
        // Like any other non-error answer, it is kept.
        QCOMPARE(service.cache().size(), 1);
    }

    void validNamesGoToRDAP_data()
    {
        QTest::addColumn<QString>("domain");
        // The single-character refusal depends on the extension: x.com is refused without a
        // request, x.dev is looked up.
        QTest::newRow("x.dev") << "x.dev";
        QTest::newRow("xy.com") << "xy.com";
        // 7.co is refused but x.co.uk is not. The fixture's bootstrap lists "uk" and not "co.uk",
        // so the RDAP service has to be found through the last label.
        QTest::newRow("x.co.uk") << "x.co.uk";
        QTest::newRow("internationalised extension") << "acme.xn--p1ai";
        QTest::newRow("63 characters") << QString(63, 'a') + ".com";
        QTest::newRow("subdomain") << "www.acme.com";
    }

    // No route is set per name; the fixture's catch-all 404 for RDAP domains is what makes these
    // names available.
    void validNamesGoToRDAP()
    {
        QFETCH(QString, domain);
        LookupFixture fx;
        QVERIFY(fx.start());
        auto &service = fx.makeService();

        const DomainLookup result = runLookup(service, domain);
        QCOMPARE(result.availability, Availability::available);
        QCOMPARE(result.source, QStringLiteral("RDAP"));
        QCOMPARE(result.domain, domain);
        QCOMPARE(fx.rdapRequests(domain), 1);
        // The sum covers the IANA referral server and the registry, so zero means the WHOIS step
        // was not even begun.
        QCOMPARE(fx.whoisQueries(), 0);
        QCOMPARE(fx.dnsQueries(), 0);
    }

    // RDAP first, WHOIS only when RDAP failed, NS records only when WHOIS failed too; the
    // message of an unanswered check is the RDAP error unless RDAP simply has no service.
    void fallbackChain_data()
    {
        // The rdap, whois and dns columns hold keywords that fallbackChain() turns into server
        // replies. Where a source should not be reached, its reply mostly contradicts the expected
        // verdict, so asking it by mistake can show up in the availability as well as in the
        // request flags.
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("rdap");  // 404, 422, 200, 429, 503, or none (no RDAP service)
        QTest::addColumn<QString>("whois"); // nomatch, record, reserved, refused, unreadable, silent, noserver
        QTest::addColumn<QString>("dns");   // ns, nxdomain, empty, failure
        QTest::addColumn<Availability>("availability");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("message"); // "-" for none
        QTest::addColumn<bool>("askedWhois");
        QTest::addColumn<bool>("askedDNS");

        const QString rateLimited = QStringLiteral("The registry is rate limiting lookups");
        const QString whoisTimeout = QStringLiteral("The WHOIS server did not answer in time");
        // The WHOIS record and the NS entries would both say registered; the 404 has to win
        // without either being asked.
        QTest::newRow("RDAP 404") << "acme.dev" << "404" << "record" << "ns"
                                  << Availability::available << "RDAP" << "-" << false << false;
        // Unlike 429 and 503, which pass the question on, 422 is a verdict on the name:
        // unavailable, not error, although it carries a message.
        QTest::newRow("RDAP 422 is final") << "acme.com" << "422" << "nomatch" << "ns"
                                           << Availability::unavailable << "RDAP"
                                           << "The registry rejected this name" << false << false;
        QTest::newRow("RDAP 200") << "acme.com" << "200" << "nomatch" << "ns"
                                  << Availability::registered << "RDAP" << "-" << false << false;
        // The fixture lists "test" for WHOIS but not in the RDAP bootstrap, which makes it the
        // natural extension for rows without RDAP.
        QTest::newRow("no RDAP, WHOIS not found") << "acme.test" << "none" << "nomatch" << "ns"
                                                  << Availability::available << "WHOIS" << "-" << true << false;
        QTest::newRow("RDAP 503, WHOIS record") << "acme.com" << "503" << "record" << "nxdomain"
                                                << Availability::registered << "WHOIS" << "-" << true << false;
        // Two sources failed and the RDAP text is the one kept. An empty NS answer does not prove
        // that a name is free, so the result is an error and not available.
        QTest::newRow("rate limited, WHOIS time-out, no NS")
            << "acme.com" << "429" << "silent" << "empty" << Availability::error << "" << rateLimited << true << true;
        // "zz" is in neither extension list, so the bootstrap has no service for it and the IANA
        // reply names no server.
        QTest::newRow("no RDAP, no WHOIS server, NS found")
            << "acme.zz" << "none" << "noserver" << "ns" << Availability::registered << "DNS"
            << LookupText::inferredFromDNS << true << true;
        // Even NXDOMAIN is not read as available, since a registered name can lack a delegation.
        // With no RDAP service, the WHOIS time-out supplies the message.
        QTest::newRow("no RDAP, WHOIS time-out, NXDOMAIN")
            << "acme.test" << "none" << "silent" << "nxdomain" << Availability::error << "" << whoisTimeout << true << true;
        QTest::newRow("RDAP 503, WHOIS time-out, DNS failure")
            << "acme.com" << "503" << "silent" << "failure" << Availability::error << ""
            << "Registry responded with HTTP 503" << true << true;
        // A registry that refuses to answer has said nothing about the domain: DNS is asked, and
        // without nameservers the registry's own words are the message.
        QTest::newRow("no RDAP, WHOIS refuses, NS found")
            << "acme.test" << "none" << "refused" << "ns" << Availability::registered << "DNS"
            << LookupText::inferredFromDNS << true << true;
        // The expected text is the registry's reply without its leading "% " and the line end.
        QTest::newRow("no RDAP, WHOIS refuses, no NS")
            << "acme.test" << "none" << "refused" << "empty" << Availability::error << ""
            << "Query rate limit exceeded. Try again later." << true << true;
        // A reply that cannot be read is no verdict: DNS is asked, and without nameservers the
        // row says so in plain words.
        QTest::newRow("no RDAP, WHOIS unreadable, NS found")
            << "acme.test" << "none" << "unreadable" << "ns" << Availability::registered << "DNS"
            << LookupText::inferredFromDNS << true << true;
        QTest::newRow("no RDAP, WHOIS unreadable, no NS")
            << "acme.test" << "none" << "unreadable" << "nxdomain" << Availability::error << ""
            << "Couldn't read the registry's reply" << true << true;
        // Once DNS gives a verdict, its inferred-status text takes the place of the HTTP 503
        // message.
        QTest::newRow("NS found after RDAP 503") << "acme.com" << "503" << "silent" << "ns"
                                                 << Availability::registered << "DNS" << LookupText::inferredFromDNS
                                                 << true << true;
    }

    // Translates the keywords of a row into routes, replies and extension lists, runs one lookup
    // and checks the verdict together with the sources that were asked.
    void fallbackChain()
    {
        QFETCH(QString, domain);
        QFETCH(QString, rdap);
        QFETCH(QString, whois);
        QFETCH(QString, dns);
        QFETCH(Availability, availability);
        QFETCH(QString, source);
        QFETCH(QString, message);
        QFETCH(bool, askedWhois);
        QFETCH(bool, askedDNS);

        FixedClock clock(start);
        LookupFixture fx;
        QVERIFY(fx.start());
        if (rdap == "200")
            fx.rdapAnswers(domain, FakeHttpResponse::json(rdapDomainBody(domain)));
        else if (rdap != "none")
            fx.rdapAnswers(domain, FakeHttpResponse::status(rdap.toInt()));
        // The split result is dereferenced unchecked, so a domain added to the table must be one
        // that DomainName::split() accepts.
        if (rdap == "none")
            fx.rdapExtensions.removeAll(DomainName::split(domain)->extension);
        // start() has already serialised the bootstrap file from the old list, so it must be
        // served anew for the removal to count. The WHOIS list needs no such step: the IANA
        // handler reads it at each query.
        fx.rdap.route("GET", "/rdap/dns.json", FakeHttpResponse::json(fx.bootstrapFile()));
        // Appending an extension that is already listed does no harm, because the handler only
        // asks whether the list contains it.
        if (whois == "noserver")
            fx.whoisExtensions.removeAll(DomainName::split(domain)->extension);
        else
            fx.whoisExtensions.append(DomainName::split(domain)->extension);
        // For acme.test the reply reads: No match for "ACME.TEST".
        if (whois == "nomatch")
            fx.registry.setReply(domain, FakeTcpReply::text("No match for \"" + domain.toUpper().toUtf8() + "\".\r\n"));
        else if (whois == "record")
            fx.registry.setReply(domain, FakeTcpReply::text("Domain Name: X\r\nRegistrar: Example Registrar\r\n"));
        else if (whois == "refused")
            fx.registry.setReply(domain, FakeTcpReply::text("% Query rate limit exceeded. Try again later.\r\n"));
        else if (whois == "unreadable")
            fx.registry.setReply(domain, FakeTcpReply::text("Welcome to the registry's WHOIS service.\r\n"));
        else if (whois == "silent")
            fx.registry.setReply(domain, FakeTcpReply::silent());
        // "nxdomain" has no branch because the resolver's fallback already answers Status 3. The
        // NS records (type 2) come in reverse order, in mixed case and with a trailing dot, to
        // give the clean-up something to do.
        if (dns == "ns")
            fx.dnsAnswers(domain, "NS", {{2, "NS2.Example.NET."}, {2, "ns1.example.net."}});
        else if (dns == "empty")
            fx.dnsAnswers(domain, "NS", {});
        else if (dns == "failure")
            fx.dnsStatus(domain, "NS", 2);
        auto &service = fx.makeService();

        const DomainLookup result = runLookup(service, domain);
        QCOMPARE(result.domain, domain);
        QCOMPARE(result.availability, availability);
        QCOMPARE(result.source, source);
        QCOMPARE(result.message, message == "-" ? std::nullopt : std::optional<QString>(message));
        // Only whether WHOIS was asked is compared, not how often: the count includes the IANA
        // query, so a row without a WHOIS server still expects true.
        QCOMPARE(fx.whoisQueries() > 0, askedWhois);
        QCOMPARE(fx.dnsQueries() > 0, askedDNS);
        if (source == "DNS") {
            // NS2.Example.NET. and ns1.example.net. must come out in lower case, without the final
            // dot and sorted.
            QCOMPARE(result.nameservers, QStringList({"ns1.example.net", "ns2.example.net"}));
            QCOMPARE(result.checkedAt, start);
            QVERIFY(result.statuses.isEmpty() && !result.registrar && !result.expiresAt);
        }
        if (source.isEmpty())
            QVERIFY(result.nameservers.isEmpty() && result.statuses.isEmpty());
    }

    // With no network every source fails to connect: the result says so in plain words, once,
    // and keeps the first failure's technical reason after it. A source that answers (an HTTP
    // error, a time-out) is not the network being gone.
    void noNetworkSaysOffline_data()
    {
        QTest::addColumn<bool>("rdapAnswers"); // else the bootstrap download's connection drops
        QTest::addColumn<bool>("offline");
        QTest::newRow("nothing connects") << false << true;
        QTest::newRow("the registry answers 503") << true << false;
    }

    // Cuts off all three sources in the offline row. In the other row WHOIS and DNS still fail to
    // connect, but the 503 from RDAP proves that the network is there, so the offline text must
    // not appear.
    void noNetworkSaysOffline()
    {
        QFETCH(bool, rdapAnswers);
        QFETCH(bool, offline);
        LookupFixture fx;
        QVERIFY(fx.start());
        if (rdapAnswers)
            fx.rdapAnswers("acme.com", FakeHttpResponse::status(503));
        else
            fx.rdap.route("GET", "/rdap/dns.json", FakeHttpResponse::dropConnection());
        // This belongs before makeService(), which hands the config to the service.
        fx.config.whois.referralPort = FakeTcpServer::closedPort();
        // Replaces the fixture's NXDOMAIN fallback; an NXDOMAIN would count as an answer from the
        // network.
        fx.doh.setFallback([](const FakeHttpRequest &) { return FakeHttpResponse::dropConnection(); });
        auto &service = fx.makeService();

        const DomainLookup result = runLookup(service, "acme.com");
        QCOMPARE(result.availability, Availability::error);
        QVERIFY(result.message);
        QCOMPARE(result.message->startsWith(LookupText::offline), offline);
        // A blank and two brackets take 3 characters, so a reason of one character, 4 more than
        // the plain text, is the shortest that passes.
        if (offline) {
            // The technical reason stays, in brackets after the plain words.
            QVERIFY2(result.message->size() > LookupText::offline.size() + 3, qPrintable(*result.message));
            QVERIFY(result.message->endsWith(QLatin1Char(')')));
            const std::optional<QString> reason = LookupText::offlineReason(*result.message);
            QVERIFY(reason);
            // The reason must not hold the offline text again, which would happen if an already
            // wrapped message were wrapped a second time.
            QVERIFY2(!reason->isEmpty() && !reason->contains(LookupText::offline), qPrintable(*reason));
        } else {
            QVERIFY(!LookupText::offlineReason(*result.message));
        }
    }

    // A screen that says "offline" once shows each row only the reason inside the message.
    void offlineReasonIsTheTextInBrackets_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("reason");
        QTest::newRow("built") << LookupText::offlineMessage("Host rdap.example not found") << true
                               << "Host rdap.example not found";
        // The built message ends in two closing brackets; only the outer one may be removed, or
        // the reason would lose the end of "(111)".
        QTest::newRow("reason with brackets") << LookupText::offlineMessage("Connection refused (111)") << true
                                              << "Connection refused (111)";
        // An empty reason is still an offline message: the optional holds "" and is not nullopt.
        QTest::newRow("empty reason") << LookupText::offlineMessage("") << true << "";
        QTest::newRow("bare offline text") << LookupText::offline << true << "";
        QTest::newRow("other failure") << "The registry did not answer" << false << "";
        // The offline text counts only at the start of a message.
        QTest::newRow("offline words later") << "Error: " + LookupText::offline << false << "";
    }

    void offlineReasonIsTheTextInBrackets()
    {
        QFETCH(QString, message);
        QFETCH(bool, offline);
        QFETCH(QString, reason);
        const std::optional<QString> found = LookupText::offlineReason(message);
        QCOMPARE(found.has_value(), offline);
        if (offline)
            QCOMPARE(*found, reason);
    }

    void inferredMessageHasAnEmDash()
    {
        // The dash is written as its three UTF-8 bytes, so the check does not depend on the
        // encoding of this source file. The blank after \x94 also ends the escape, which would
        // otherwise take in any hex digits that follow.
        QCOMPARE(LookupText::inferredFromDNS,
                 QString::fromUtf8("Registry unreachable \xE2\x80\x94 status inferred from DNS"));
    }

    // With "test" in neither list and no nameservers, all three sources come up empty. The message
    // must then come from the WHOIS step, as "no RDAP service" would not explain the failure.
    void noRDAPServiceGivesWayToTheWhoisError()
    {
        LookupFixture fx;
        QVERIFY(fx.start());
        fx.whoisExtensions.removeAll("test");
        fx.dnsAnswers("acme.test", "NS", {});
        auto &service = fx.makeService();

        const DomainLookup result = runLookup(service, "acme.test");
        QCOMPARE(result.availability, Availability::error);
        QVERIFY(result.message);
        QVERIFY(!result.message->isEmpty());
        QVERIFY(*result.message != LookupText::noRDAPService);
        // IANA is asked about the extension alone, not the whole domain, and only once.
        QCOMPARE(fx.iana.queryCount("test"), 1);
    }

    // Walks one entry across its age limit: at 599 seconds it is served, at exactly 600 it is
    // looked up again.
    void cacheHitWithin600Seconds()
    {
        FixedClock clock(start);
        LookupFixture fx;
        QVERIFY(fx.start());
        fx.rdapAnswers("acme.com", FakeHttpResponse::json(rdapDomainBody("acme.com")));
        auto &service = fx.makeService();

        const DomainLookup first = runLookup(service, "acme.com");
        QCOMPARE(first.availability, Availability::registered);
        QCOMPARE(fx.rdapRequests(), 1);

        clock.advance(599);
        const DomainLookup second = runLookup(service, "acme.com");
        QCOMPARE(second, first); // checkedAt included
        QCOMPARE(fx.rdapRequests(), 1);

        clock.advance(1);
        const DomainLookup third = runLookup(service, "acme.com");
        QCOMPARE(fx.rdapRequests(), 2);
        QCOMPARE(third.checkedAt, start.addSecs(600));

        // The new result replaced the old entry.
        clock.advance(300);
        // The clock now stands at 900 seconds. The first result would be too old, but the one
        // stored at 600 is only 300 seconds old and is served.
        QCOMPARE(runLookup(service, "acme.com"), third);
        QCOMPARE(fx.rdapRequests(), 2);
    }

    // After 10 seconds the entry is still fresh, so the second request can only come from the
    // force flag. The plain lookup at 20 seconds then returns the forced result, whose checkedAt
    // is 10 seconds after the start.
    void forcedLookupBypassesAndReplacesTheEntry()
    {
        FixedClock clock(start);
        LookupFixture fx;
        QVERIFY(fx.start());
        auto &service = fx.makeService();

        const DomainLookup first = runLookup(service, "acme.com");
        clock.advance(10);
        const DomainLookup forced = runLookup(service, "acme.com", true);
        QCOMPARE(fx.rdapRequests(), 2);
        QCOMPARE(forced.checkedAt, start.addSecs(10));
        clock.advance(10);
        QCOMPARE(runLookup(service, "acme.com"), forced);
        QCOMPARE(fx.rdapRequests(), 2);
    }

    // With RDAP at 503, a silent registry and NXDOMAIN from the resolver, each lookup ends in an
    // error. The second call must go through the sources again, hence two requests at both
    // servers.
    void errorsAreNotCached()
    {
        FixedClock clock(start);
        LookupFixture fx;
        QVERIFY(fx.start());
        fx.rdapAnswers("acme.com", FakeHttpResponse::status(503));
        fx.registry.setReply("acme.com", FakeTcpReply::silent());
        auto &service = fx.makeService();

        const DomainLookup first = runLookup(service, "acme.com");
        QCOMPARE(first.availability, Availability::error);
        QCOMPARE(service.cache().size(), 0);
        QCOMPARE(runLookup(service, "acme.com").availability, Availability::error);
        QCOMPARE(fx.rdapRequests(), 2);
        QCOMPARE(fx.registry.queryCount("acme.com"), 2);
    }

    void errorLeavesAnOlderEntryAlone()
    {
        FixedClock clock(start);
        LookupFixture fx;
        QVERIFY(fx.start());
        // Not reached by the first lookup, which RDAP settles with its default 404; it matters
        // once the route changes to 503.
        fx.registry.setReply("acme.com", FakeTcpReply::silent());
        auto &service = fx.makeService();

        const DomainLookup good = runLookup(service, "acme.com");
        QCOMPARE(good.availability, Availability::available);
        // The fake consults its routes at each request, so a reply can be changed while the
        // service is running.
        fx.rdapAnswers("acme.com", FakeHttpResponse::status(503));
        clock.advance(60);
        QCOMPARE(runLookup(service, "acme.com", true).availability, Availability::error);
        // The forced error must neither overwrite nor remove the entry: the plain lookup returns
        // the 60-second-old result, and the RDAP count stays at 2.
        QCOMPARE(runLookup(service, "acme.com"), good);
        QCOMPARE(fx.rdapRequests(), 2);
    }

    // Cache keys are case-sensitive, so two spellings cost two requests and two entries. Sharing
    // one entry would hand a caller a result whose domain differs from the name it asked for.
    void keysKeepTheCallersSpelling()
    {
        FixedClock clock(start);
        LookupFixture fx;
        QVERIFY(fx.start());
        auto &service = fx.makeService();

        const DomainLookup lower = runLookup(service, "acme.com");
        const DomainLookup mixed = runLookup(service, "Acme.com");
        QCOMPARE(lower.domain, QStringLiteral("acme.com"));
        QCOMPARE(mixed.domain, QStringLiteral("Acme.com"));
        QCOMPARE(fx.rdapRequests(), 2);
        QCOMPARE(service.cache().size(), 2);
        runLookup(service, "Acme.com");
        QCOMPARE(fx.rdapRequests(), 2);
    }

    // Tests the cache without a service. The age has to be strictly below the maximum passed in:
    // at 600 seconds a limit of 600 misses and 601 hits. Since the limit comes with each call,
    // reading with a small one must not delete the entry.
    void cacheValueRespectsTheMaximumAge()
    {
        FixedClock clock(start);
        LookupCache cache;
        DomainLookup lookup;
        lookup.domain = "acme.com";
        lookup.availability = Availability::available;
        lookup.checkedAt = start;
        cache.store("acme.com", lookup);
        QCOMPARE(cache.value("acme.com", 600), std::optional(lookup));
        QCOMPARE(cache.value("ACME.COM", 600), std::nullopt);
        clock.advance(600);
        QCOMPARE(cache.value("acme.com", 600), std::nullopt);
        QCOMPARE(cache.value("acme.com", 601), std::optional(lookup));
        QCOMPARE(cache.size(), 1); // a stale entry stays
    }

    // A test double needs only perform() and the snapshots; the cache comes with the base class.
    void substituteServiceSharesTheCache()
    {
        // Replaces the network part and keeps the inherited lookup(), which decides between the
        // cache and perform(); the counter shows how often it chose perform().
        class TableService : public DomainLookupService
        {
        public:
            int performed = 0;
            // The domain is taken by value because a coroutine copies its parameters into its
            // frame; a reference could dangle after a suspension.
            QCoro::Task<DomainLookup> perform(QString domain, CancelTokenPtr) override
            {
                ++performed;
                DomainLookup lookup;
                lookup.domain = domain;
                // Names starting with "down" give the error result, which must not be cached.
                lookup.availability = domain.startsWith("down") ? Availability::error : Availability::available;
                co_return lookup;
            }
            QCoro::Task<DNSSnapshot> quickSnapshot(QString, CancelTokenPtr) override { co_return DNSSnapshot{}; }
            QCoro::Task<DNSSnapshot> snapshot(QString, CancelTokenPtr) override { co_return DNSSnapshot{}; }
        };
        FixedClock clock(start);
        TableService service;
        runLookup(service, "acme.com");
        runLookup(service, "acme.com");
        runLookup(service, "down.com");
        runLookup(service, "down.com");
        // One call for acme.com, whose repeat comes from the cache, plus two for down.com, whose
        // errors are not kept.
        QCOMPARE(service.performed, 3);
    }
};

// Creates a QCoreApplication, which provides the event loop that sockets and timers need, without
// requiring a display.
QTEST_GUILESS_MAIN(TestLookup)
#include "tst_lookup.moc"
