/*
 * Checks how DNS answers for a domain become a DNSSnapshot: which questions are asked, how record
 * texts are normalised and ordered, and how a failed question differs from an empty one. Apart
 * from the DKIM recognition check, a test starts a LookupFixture, programs the answers it needs,
 * makes the service and takes its snapshots through it. A name left unprogrammed comes back as
 * NXDOMAIN, which counts as an answer, unless the fallback is replaced. The fixture is local to
 * the test function, so query counts start afresh for each test and data row.
 */
#include <QtTest>

#include "DNSSnapshotService.h"
#include "DomainLookupService.h"
#include "Wait.h"
#include "tst_lookup_fixture.h"

namespace {

// Standard DNS type numbers. A record carries its own type beside the type of the question,
// because the two can differ, as with a CNAME inside the answer to an A question.
constexpr int A = 1, NS = 2, CNAME = 5, MX = 15, TXT = 16, AAAA = 28;

using Question = DNSSnapshot::Question;

// Turns the asynchronous call into a blocking one by waiting up to 10000 ms for the task. On a
// time-out the test is marked as failed and a default snapshot is returned, so callers need no
// check of their own.
DNSSnapshot takeSnapshot(DomainLookupService &service, const QString &domain, bool quick = false)
{
    auto result = Wait::forTask(quick ? service.quickSnapshot(domain) : service.snapshot(domain), 10000);
    if (!result) {
        // The QFAIL macro ends in a plain return, which cannot compile in a function that returns
        // a value. Calling qFail directly only records the failure: the calling test runs on until
        // its next failing check.
        QTest::qFail("the snapshot did not finish", __FILE__, __LINE__);
        return {};
    }
    return *result;
}

// The answer of one DNS question, as the resolver gives it.
enum class Reply { ok, nxdomain, failure };

// Programs one question from a data row. The records matter only for Reply::ok; the other two
// kinds send a bare DNS status, 3 for NXDOMAIN and 2 for a server failure, so a caller can pass
// its records whatever the kind.
void reply(LookupFixture &fx, const QString &name, const QString &type, Reply kind, const QList<DnsRecord> &records = {})
{
    switch (kind) {
    case Reply::ok: fx.dnsAnswers(name, type, records); break;
    case Reply::nxdomain: fx.dnsStatus(name, type, 3); break;
    case Reply::failure: fx.dnsStatus(name, type, 2); break;
    }
}

} // namespace

// Lets Reply be used as a test data column. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Reply)

class TestSnapshot : public QObject
{
    Q_OBJECT
private slots:
    void fullSnapshotAsksEverythingAtOnce()
    {
        LookupFixture fx;
        QVERIFY(fx.start());
        auto &service = fx.makeService();
        const DNSSnapshot snapshot = takeSnapshot(service, "acme.com");

        // Seven fixed questions plus one TXT question per DKIM selector: 21 means 14 selectors to
        // probe. Adding or removing a selector changes this total.
        QCOMPARE(fx.dnsQueries(), 21);
        for (const auto &[name, type] : QList<std::pair<QString, QString>>{
                 {"acme.com", "NS"}, {"acme.com", "A"}, {"acme.com", "AAAA"}, {"acme.com", "MX"},
                 {"acme.com", "TXT"}, {"www.acme.com", "CNAME"}, {"_dmarc.acme.com", "TXT"}})
            QCOMPARE(fx.dnsQueries(name, type), 1);
        for (const QString &selector : dkimProbeSelectors())
            QCOMPARE(fx.dnsQueries(selector + "._domainkey.acme.com", "TXT"), 1);
        // Nothing was programmed, so NS and A both got NXDOMAIN. That is a definite answer, hence
        // the empty set of failed questions.
        QCOMPARE(snapshot.status, DNSSnapshot::Status::nxdomain);
        QVERIFY(snapshot.failed.isEmpty());
    }

    void fullSnapshotFields()
    {
        LookupFixture fx;
        QVERIFY(fx.start());
        const QString d = "acme.com";
        // Capitals, trailing dots and reversed order are deliberate here and below: they show
        // which fields are lower-cased, trimmed and sorted, and which keep the order of the
        // answer.
        fx.dnsAnswers(d, "NS", {{NS, "NS2.Example.NET."}, {NS, "ns1.example.net."}});
        fx.dnsAnswers(d, "A", {{A, "9.9.9.9"}, {A, "10.0.0.1"}});
        fx.dnsAnswers(d, "AAAA", {{AAAA, "2001:db8::2"}, {AAAA, "2001:db8::1"}});
        fx.dnsAnswers(d, "MX", {{MX, "5 MX2.acme.com."}, {MX, "10 mx1.acme.com."}});
        fx.dnsAnswers(d, "TXT", {{TXT, "\"google-site-verification=x\""},
                                 {TXT, "\"see v=spf1 elsewhere\""},
                                 {TXT, "\"V=SPF1 include:_spf.acme.com \" \"-all\""},
                                 {TXT, "\"v=spf1 -all\""},
                                 {TXT, "\"v=DMARC1; p=reject\""}});
        fx.dnsAnswers("www." + d, "CNAME", {{CNAME, "Edge.CDN.example."}, {CNAME, "b.cdn.example."}});
        fx.dnsAnswers("_dmarc." + d, "TXT", {{TXT, "\"not dmarc\""}, {TXT, "\"V=DMARC1; p=quarantine\""}});
        fx.dnsAnswers("selector1._domainkey." + d, "TXT", {{TXT, "\"k=rsa; p=MIGf\""}});
        fx.dnsAnswers("google._domainkey." + d, "TXT", {{TXT, "\"V=DKIM1; k=rsa\""}});
        fx.dnsAnswers("k1._domainkey." + d, "TXT", {{TXT, "\"v=DKIM1; P=abc\""}});
        // The probe gets an answer here, but the text is no DKIM record, so the selector must not
        // be listed.
        fx.dnsAnswers("mail._domainkey." + d, "TXT", {{TXT, "\"unrelated\""}});
        fx.dnsAnswers("s1._domainkey." + d, "TXT", {{TXT, "\"P=upper case tag only\""}});
        auto &service = fx.makeService();

        const DNSSnapshot s = takeSnapshot(service, d);
        QCOMPARE(s.status, DNSSnapshot::Status::ok);
        QCOMPARE(s.nameservers, QStringList({"ns1.example.net", "ns2.example.net"}));
        QCOMPARE(s.addresses, QStringList({"10.0.0.1", "9.9.9.9"}));
        QCOMPARE(s.ipv6, QStringList({"2001:db8::1", "2001:db8::2"}));
        QCOMPARE(s.mx, QStringList({"10 mx1.acme.com", "5 mx2.acme.com"}));
        // TXT values keep the order of the answer as well as their capitals; only the quotes go.
        QCOMPARE(s.txt, QStringList({"google-site-verification=x", "see v=spf1 elsewhere",
                                     "V=SPF1 include:_spf.acme.com -all", "v=spf1 -all", "v=DMARC1; p=reject"}));
        // The CNAME chain stays in answer order, since sorting would put b.cdn.example first and
        // lose the sequence of hops.
        QCOMPARE(s.wwwCNAME, QStringList({"edge.cdn.example", "b.cdn.example"}));
        // The first record that begins with v=spf1 in any case wins. The earlier "see v=spf1
        // elsewhere" is passed over because the tag is not at its start, and the later "v=spf1
        // -all" comes too late.
        QCOMPARE(s.spf, std::optional<QString>("V=SPF1 include:_spf.acme.com -all"));
        QCOMPARE(s.dmarc, std::optional<QString>("V=DMARC1; p=quarantine"));
        // k1 qualifies through its version tag although its P is a capital; s1 has nothing but a
        // capital P and is left out.
        QCOMPARE(s.dkimSelectors, QStringList({"google", "k1", "selector1"}));
        QVERIFY(s.failed.isEmpty());
    }

    void dmarcOnlyFromItsOwnName()
    {
        LookupFixture fx;
        QVERIFY(fx.start());
        // A DMARC text on the domain itself must stay an ordinary TXT value and not fill the dmarc
        // field.
        fx.dnsAnswers("acme.com", "TXT", {{TXT, "v=DMARC1; p=reject"}});
        auto &service = fx.makeService();
        const DNSSnapshot s = takeSnapshot(service, "acme.com");
        QCOMPARE(s.dmarc, std::nullopt);
        QCOMPARE(s.spf, std::nullopt);
        QVERIFY(s.answered(Question::dmarc)); // NXDOMAIN for _dmarc is an answer
    }

    // The rule behind the rows: NXDOMAIN from either NS or A decides the status, even beside a
    // failure. Otherwise one good answer is enough for ok, and only two failures give error.
    void statusRule_data()
    {
        QTest::addColumn<Reply>("ns");
        QTest::addColumn<Reply>("a");
        QTest::addColumn<DNSSnapshot::Status>("status");
        QTest::newRow("both ok") << Reply::ok << Reply::ok << DNSSnapshot::Status::ok;
        QTest::newRow("NS nxdomain") << Reply::nxdomain << Reply::ok << DNSSnapshot::Status::nxdomain;
        QTest::newRow("A nxdomain") << Reply::ok << Reply::nxdomain << DNSSnapshot::Status::nxdomain;
        QTest::newRow("nxdomain beats failure") << Reply::failure << Reply::nxdomain << DNSSnapshot::Status::nxdomain;
        QTest::newRow("NS failed") << Reply::failure << Reply::ok << DNSSnapshot::Status::ok;
        QTest::newRow("A failed") << Reply::ok << Reply::failure << DNSSnapshot::Status::ok;
        QTest::newRow("both failed") << Reply::failure << Reply::failure << DNSSnapshot::Status::error;
    }

    void statusRule()
    {
        QFETCH(Reply, ns);
        QFETCH(Reply, a);
        QFETCH(DNSSnapshot::Status, status);
        LookupFixture fx;
        QVERIFY(fx.start());
        reply(fx, "acme.com", "NS", ns, {{NS, "ns1.acme.net"}});
        reply(fx, "acme.com", "A", a, {{A, "192.0.2.7"}, {A, "192.0.2.10"}});
        fx.dnsAnswers("acme.com", "MX", {{MX, "10 mx.acme.com"}});
        auto &service = fx.makeService();

        // Quick and full snapshots have to agree on status, nameservers and addresses; they differ
        // here only in MX, which the quick one does not ask for.
        for (const bool quick : {true, false}) {
            const DNSSnapshot s = takeSnapshot(service, "acme.com", quick);
            QCOMPARE(s.status, status);
            QCOMPARE(s.answered(Question::ns), ns != Reply::failure);
            QCOMPARE(s.answered(Question::a), a != Reply::failure);
            const QStringList nameservers = ns == Reply::ok ? QStringList{"ns1.acme.net"} : QStringList();
            const QStringList addresses = a == Reply::ok ? QStringList{"192.0.2.10", "192.0.2.7"} : QStringList();
            const QStringList mx = quick ? QStringList() : QStringList{"10 mx.acme.com"};
            QCOMPARE(s.nameservers, nameservers);
            QCOMPARE(s.addresses, addresses);
            // The other questions keep their own answers whatever the status.
            QCOMPARE(s.mx, mx);
        }
    }

    void failedQuestionsAreRecorded()
    {
        LookupFixture fx;
        QVERIFY(fx.start());
        fx.dnsAnswers("acme.com", "NS", {{NS, "ns1.acme.net"}});
        fx.dnsAnswers("acme.com", "A", {{A, "192.0.2.1"}});
        fx.dnsStatus("acme.com", "MX", 2);
        // An HTTP success whose body is not a DNS answer must count as a failed question, not as
        // an empty TXT list.
        fx.doh.route("GET", "/dns-query", LookupFixture::question("acme.com", "TXT"),
                     FakeHttpResponse::ok("<html>oops</html>", "text/html"));
        fx.dnsStatus("_dmarc.acme.com", "TXT", 5);
        // One failing selector marks the whole DKIM question as failed, yet the google selector
        // that did answer is still reported. A partial list can therefore stand beside a failed
        // mark.
        fx.dnsStatus("smtp._domainkey.acme.com", "TXT", 2);
        fx.dnsAnswers("google._domainkey.acme.com", "TXT", {{TXT, "p=abc"}});
        auto &service = fx.makeService();

        const DNSSnapshot s = takeSnapshot(service, "acme.com");
        QCOMPARE(s.status, DNSSnapshot::Status::ok);
        QCOMPARE(s.failed, QSet<Question>({Question::mx, Question::txt, Question::dmarc, Question::dkim}));
        QVERIFY(s.answered(Question::aaaa) && s.answered(Question::wwwCname));
        QCOMPARE(s.dkimSelectors, QStringList{"google"});
        // The record survives storage with its per-question outcome.
        QCOMPARE(DNSSnapshot::fromJson(s.toJson()), std::optional(s));
    }

    void quickSnapshotAsksTwoQuestions()
    {
        LookupFixture fx;
        QVERIFY(fx.start());
        fx.dnsAnswers("acme.com", "NS", {{NS, "b.ns.net"}, {NS, "a.ns.net"}});
        // Resolvers put the alias in front of the addresses it leads to. The CNAME entry must be
        // filtered out by record type, or edge.acme.net would show up among the addresses.
        fx.dnsAnswers("acme.com", "A", {{CNAME, "edge.acme.net"}, {A, "192.0.2.9"}, {A, "192.0.2.10"}});
        auto &service = fx.makeService();

        const DNSSnapshot s = takeSnapshot(service, "acme.com", true);
        QCOMPARE(fx.dnsQueries(), 2);
        QCOMPARE(s.status, DNSSnapshot::Status::ok);
        QCOMPARE(s.nameservers, QStringList({"a.ns.net", "b.ns.net"}));
        QCOMPARE(s.addresses, QStringList({"192.0.2.10", "192.0.2.9"}));
        QVERIFY(s.ipv6.isEmpty() && s.mx.isEmpty() && s.txt.isEmpty() && s.wwwCNAME.isEmpty());
        QVERIFY(!s.spf && !s.dmarc && s.dkimSelectors.isEmpty());
    }

    void dkimRecognition_data()
    {
        QTest::addColumn<QString>("txt");
        QTest::addColumn<bool>("found");
        // Either sign is enough: a version tag in any case, or a lower-case p= tag. That makes
        // "V=DKIM1" a match and "P=abc" none.
        QTest::newRow("key without version") << "k=rsa; p=MIGfMA0" << true;
        QTest::newRow("version in capitals only") << "V=DKIM1" << true;
        QTest::newRow("empty key tag") << "v=DKIM1; p=" << true;
        QTest::newRow("capital P only") << "P=abc" << false;
        QTest::newRow("neither") << "hello" << false;
    }

    void dkimRecognition()
    {
        QFETCH(QString, txt);
        QFETCH(bool, found);
        QCOMPARE(DNSSnapshotService::isDkimRecord(txt), found);
    }

    void cancelledSnapshotEndsAsFailures()
    {
        LookupFixture fx;
        QVERIFY(fx.start());
        fx.doh.setFallback([](const FakeHttpRequest &) { return FakeHttpResponse::neverAnswer(); });
        // Far longer than the 3000 ms wait below, so only the cancellation can end the snapshot in
        // time.
        fx.config.dns.timeout = std::chrono::milliseconds(30000);
        auto &service = fx.makeService();
        auto cancel = CancelToken::create();
        auto task = service.snapshot("acme.com", cancel);
        // Fires while Wait::forTask is processing events, when the questions are already out and
        // unanswered.
        QTimer::singleShot(100, cancel.get(), &CancelToken::cancel);
        const auto s = Wait::forTask(std::move(task), 3000);
        QVERIFY(s);
        QCOMPARE(s->status, DNSSnapshot::Status::error);
        // Cancellation is not a separate outcome: the task still yields a snapshot, with every
        // question recorded as failed.
        const QList<Question> all = DNSSnapshot::allQuestions();
        QCOMPARE(s->failed, QSet<Question>(all.begin(), all.end()));
    }

    void recordRowsOfATakenSnapshot()
    {
        LookupFixture fx;
        QVERIFY(fx.start());
        fx.dnsAnswers("acme.com", "NS", {{NS, "ns1.acme.net"}});
        fx.dnsAnswers("acme.com", "A", {{A, "192.0.2.1"}});
        fx.dnsAnswers("acme.com", "MX", {{MX, "10 mx.acme.com"}});
        // The same text twice, to show that duplicates are kept as separate rows.
        fx.dnsAnswers("acme.com", "TXT", {{TXT, "v=spf1 -all"}, {TXT, "v=spf1 -all"}});
        fx.dnsAnswers("www.acme.com", "CNAME", {{CNAME, "acme.com"}});
        auto &service = fx.makeService();
        const DNSSnapshot s = takeSnapshot(service, "acme.com");
        const QList<DNSRecordRow> rows = DNSSnapshot::recordRows(s, "acme.com");
        // Rows come in a fixed order of types, and the CNAME row carries the www name instead of
        // the domain. AAAA had no records and adds no row.
        QCOMPARE(rows, QList<DNSRecordRow>({{"NS", "acme.com", "ns1.acme.net"},
                                            {"A", "acme.com", "192.0.2.1"},
                                            {"CNAME", "www.acme.com", "acme.com"},
                                            {"MX", "acme.com", "10 mx.acme.com"},
                                            {"TXT", "acme.com", "v=spf1 -all"},
                                            {"TXT", "acme.com", "v=spf1 -all"}}));
        // The id depends on content, not position, so equal rows share one and it cannot serve as
        // a unique key within a list.
        QCOMPARE(rows.at(4).id(), rows.at(5).id());
    }
};

QTEST_GUILESS_MAIN(TestSnapshot)
#include "tst_snapshot.moc"
