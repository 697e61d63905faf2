/*
 * Grades a domain's health from three inputs: a DNS snapshot, an optional certificate and the
 * result of an HTTP probe. The data functions start from healthy inputs, change what the row is
 * about and add it through row(); the paired test hands the row to check(), which evaluates one
 * kind and compares state and text. The later tests build whole snapshots and look at order,
 * score, issues and JSON. The clock is held at a fixed moment while grading, so rows that count
 * days give the same result on every run.
 */
#include <QtTest>

#include "FixedClock.h"
#include "HealthEvaluation.h"
#include "Settings.h"
#include "TempSettings.h"

namespace {

using Kind = HealthCheck::Kind;
using Question = DNSSnapshot::Question;

// Noon UTC leaves room on both sides: an hour later is still the same day, and a day earlier or
// later is clearly another.
const QDateTime now(QDate(2025, 3, 10), QTime(12, 0), QTimeZone::utc());

// The baseline has nameservers and one IPv4 address but no MX, SPF, DKIM or DMARC data. Those
// kinds therefore start from their "nothing found" warning, and a row has to add the record it
// wants graded.
DNSSnapshot resolving()
{
    DNSSnapshot s;
    s.nameservers = {"ns1.acme.net", "ns2.acme.net"};
    s.addresses = {"192.0.2.1"};
    return s;
}

// The snapshot is taken by value, so the change touches a copy and rows can't affect each other.
// Calls nest: failing({Question::a}, with(...)) clears the addresses first and then marks the
// question as failed.
DNSSnapshot with(std::function<void(DNSSnapshot &)> change, DNSSnapshot s = resolving())
{
    change(s);
    return s;
}

// Marks single questions as unanswered and leaves the status alone. This differs from
// Status::error, which stands for the lookup as a whole.
DNSSnapshot failing(std::initializer_list<Question> questions, DNSSnapshot s = resolving())
{
    for (Question q : questions)
        s.failed.insert(q);
    return s;
}

// The fields are set independently, so a row can combine a valid flag with a past expiry, or an
// error text with a date.
SSLInfo certificate(bool valid, std::optional<QString> error = {}, std::optional<QDateTime> expiresAt = {})
{
    SSLInfo info;
    info.valid = valid;
    info.error = error;
    info.expiresAt = expiresAt;
    return info;
}

// The redirect answer has three values: true, false, and unset when plain HTTP gave no answer. A
// status code is set just for a reachable site.
HTTPInfo site(bool reachable, std::optional<bool> redirects = true, std::optional<QString> finalURL = {})
{
    HTTPInfo info;
    info.reachable = reachable;
    info.redirectsToHTTPS = redirects;
    info.finalURL = finalURL;
    if (reachable)
        info.statusCode = 200;
    return info;
}

const QString lookupFailed = QStringLiteral("DNS lookup failed");

} // namespace

// Qt Test keeps column values by metatype, so a custom column type has to be known to Qt's type
// system.
Q_DECLARE_METATYPE(HealthState)
Q_DECLARE_METATYPE(HealthCheck::Kind)

class TestHealth : public QObject
{
    Q_OBJECT

    void addColumns()
    {
        // The optional certificate is split into two columns, hasSSL and ssl; check() joins them
        // again. The order here must match the order in which row() streams its values.
        QTest::addColumn<int>("kind");
        QTest::addColumn<DNSSnapshot>("dns");
        QTest::addColumn<bool>("hasSSL");
        QTest::addColumn<SSLInfo>("ssl");
        QTest::addColumn<HTTPInfo>("http");
        QTest::addColumn<HealthState>("state");
        QTest::addColumn<QString>("detail");
    }

    // Needs addColumns() to have run first in the same data function. The defaults, a valid
    // certificate and a reachable site that redirects, let DNS rows leave both out.
    void row(const char *name, Kind kind, const DNSSnapshot &dns, HealthState state, const QString &detail,
             std::optional<SSLInfo> ssl = certificate(true), HTTPInfo http = site(true))
    {
        // The empty SSLInfo merely fills the column. With hasSSL false, check() passes nullopt and
        // the filler is never graded.
        QTest::newRow(name) << int(kind) << dns << ssl.has_value() << ssl.value_or(SSLInfo{}) << http << state << detail;
    }

    // Not a slot, so Qt Test doesn't run it as a test of its own. QFETCH reads the current row of
    // whichever test calls it. A failed comparison returns from here only, so it should stay the
    // last call in each test.
    void check()
    {
        QFETCH(int, kind);
        QFETCH(DNSSnapshot, dns);
        QFETCH(bool, hasSSL);
        QFETCH(SSLInfo, ssl);
        QFETCH(HTTPInfo, http);
        QFETCH(HealthState, state);
        QFETCH(QString, detail);
        // Both objects must exist before evaluate() runs and live until it returns, because
        // grading reads the time and the warning limit while it runs and gets neither as an
        // argument.
        TempSettings settings;
        FixedClock clock(now);
        const HealthCheck check = HealthEvaluation::evaluate(Kind(kind), dns, hasSSL ? std::optional(ssl) : std::nullopt, http);
        QCOMPARE(check.kind, Kind(kind));
        QCOMPARE(check.detail, detail);
        QCOMPARE(check.state, state);
    }

private slots:
    // Expiry dates are written in the locale's format. Without a fixed locale, "Mar 25, 2025"
    // would depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void dns_data()
    {
        addColumns();
        const auto k = Kind::dns;
        // A missing domain is a definite answer and so bad; a lookup error in the next row says
        // nothing about the domain and is unknown.
        row("nxdomain", k, with([](auto &s) { s.status = DNSSnapshot::Status::nxdomain; s.addresses.clear(); }),
            HealthState::bad, "Domain does not exist in DNS");
        // The address from resolving() is still present here, so the row also shows that an error
        // status outweighs addresses.
        row("error", k, with([](auto &s) { s.status = DNSSnapshot::Status::error; }), HealthState::unknown, lookupFailed);
        row("no addresses", k, with([](auto &s) { s.addresses.clear(); }), HealthState::bad,
            "Not resolving \u2014 no A or AAAA records");
        row("one address", k, resolving(), HealthState::good, "Resolves to 192.0.2.1");
        row("one IPv6 address only", k, with([](auto &s) { s.addresses.clear(); s.ipv6 = {"2001:db8::1"}; }),
            HealthState::good, "Resolves to 2001:db8::1");
        // One address is named and the others are counted across both families: three in total, so
        // the first IPv4 address and "+2".
        row("two IPv4 and one IPv6", k,
            with([](auto &s) { s.addresses = {"10.0.0.1", "9.9.9.9"}; s.ipv6 = {"2001:db8::1"}; }),
            HealthState::good, "Resolves to 10.0.0.1 +2");
        // A failed address question is not "no records".
        row("A failed, nothing else", k, failing({Question::a}, with([](auto &s) { s.addresses.clear(); })),
            HealthState::unknown, lookupFailed);
        // The A question was answered with nothing, but the failed AAAA question might have had an
        // address, so the result stays unknown.
        row("AAAA failed, no IPv4", k, failing({Question::aaaa}, with([](auto &s) { s.addresses.clear(); })),
            HealthState::unknown, lookupFailed);
        // One address found is enough: the failed question can no longer change the fact that the
        // domain resolves.
        row("A failed but IPv6 found", k,
            failing({Question::a}, with([](auto &s) { s.addresses.clear(); s.ipv6 = {"2001:db8::1"}; })),
            HealthState::good, "Resolves to 2001:db8::1");
    }
    void dns() { check(); }

    void ssl_data()
    {
        addColumns();
        const auto k = Kind::ssl;
        // Without an address there is no site that could have a certificate, so its absence is
        // unknown rather than bad.
        const auto noAddresses = with([](auto &s) { s.addresses.clear(); });
        row("no certificate, addresses", k, resolving(), HealthState::bad, "No HTTPS certificate found", std::nullopt);
        row("no certificate, no addresses", k, noAddresses, HealthState::unknown, "No website to check", std::nullopt);
        // IPv6 counts as having a website too; looking at the IPv4 list alone would give unknown
        // here.
        row("no certificate, only IPv6", k, with([](auto &s) { s.addresses.clear(); s.ipv6 = {"2001:db8::1"}; }),
            HealthState::bad, "No HTTPS certificate found", std::nullopt);
        // The error text is passed on as it stands and wins over the date, which by itself would
        // read as expired 3 days ago.
        row("untrusted with error text", k, resolving(), HealthState::bad,
            "The certificate has expired", certificate(false, QString("The certificate has expired"), now.addDays(-3)));
        row("untrusted without error text", k, resolving(), HealthState::bad, "Certificate is not trusted",
            certificate(false));
        row("valid, no expiry", k, resolving(), HealthState::good, "Valid certificate", certificate(true));
        // The valid flag doesn't settle it: a past expiry makes the result bad even when the
        // certificate was reported valid.
        row("expired yesterday", k, resolving(), HealthState::bad, "Certificate expired yesterday",
            certificate(true, {}, now.addDays(-1)));
        row("expired long ago", k, resolving(), HealthState::bad, "Certificate expired 40 days ago",
            certificate(true, {}, now.addDays(-40)));
        // 3600 seconds after noon is 13:00 on the same day. No full day is left, yet the
        // certificate hasn't expired, so this is a warning and not bad.
        row("expires later today", k, resolving(), HealthState::warning, "Certificate expires today",
            certificate(true, {}, now.addSecs(3600)));
        row("expires tomorrow", k, resolving(), HealthState::warning, "Certificate expires tomorrow",
            certificate(true, {}, now.addDays(1)));
        // The limit is inclusive: 14 days left still warns, while 15 days, 10 March to 25 March,
        // is good and shows the date instead of a count.
        row("expires at the warning limit", k, resolving(), HealthState::warning, "Certificate expires in 14 days",
            certificate(true, {}, now.addDays(14)));
        row("expires a day past the limit", k, resolving(), HealthState::good, "Valid \u00b7 expires Mar 25, 2025",
            certificate(true, {}, now.addDays(15)));
    }
    void ssl() { check(); }

    void sslWarningDaysIsReadWhenGrading()
    {
        TempSettings settings;
        FixedClock clock(now);
        // The same certificate is graded twice with 20 days left: good under the default limit of
        // 14, a warning once the limit is 30. A limit cached at the first call would fail the
        // second comparison.
        const auto cert = std::optional(certificate(true, {}, now.addDays(20)));
        QCOMPARE(HealthEvaluation::evaluate(Kind::ssl, resolving(), cert, site(true)).state, HealthState::good);
        Settings::instance()->setValue(SettingsKey::sslWarningDays, 30);
        const HealthCheck later = HealthEvaluation::evaluate(Kind::ssl, resolving(), cert, site(true));
        QCOMPARE(later.state, HealthState::warning);
        QCOMPARE(later.detail, QStringLiteral("Certificate expires in 20 days"));
    }

    void nameservers_data()
    {
        addColumns();
        const auto k = Kind::nameservers;
        const QString none = "No nameservers delegated";
        // The text is the same in these three rows; the status decides the state. After a lookup
        // error the empty list proves nothing, otherwise it is a real finding.
        row("none, DNS error", k, with([](auto &s) { s.nameservers.clear(); s.status = DNSSnapshot::Status::error; }),
            HealthState::unknown, none);
        row("none, nxdomain", k, with([](auto &s) { s.nameservers.clear(); s.status = DNSSnapshot::Status::nxdomain; }),
            HealthState::bad, none);
        row("none, ok", k, with([](auto &s) { s.nameservers.clear(); }), HealthState::bad, none);
        row("one", k, with([](auto &s) { s.nameservers = {"ns1.acme.net"}; }), HealthState::warning,
            "Only one nameserver: ns1.acme.net");
        // The text gives the count and the first name in the list.
        row("three", k, with([](auto &s) { s.nameservers = {"a.ns.net", "b.ns.net", "c.ns.net"}; }),
            HealthState::good, "3 nameservers \u00b7 a.ns.net");
        // A failure of the NS question itself changes the text as well, unlike the error status
        // above, which keeps the "none" wording.
        row("NS question failed", k, failing({Question::ns}, with([](auto &s) { s.nameservers.clear(); })),
            HealthState::unknown, lookupFailed);
    }
    void nameservers() { check(); }

    void email_data()
    {
        addColumns();
        const auto k = Kind::email;
        // Having no MX is a warning and not bad, since a domain may do without mail.
        row("no MX", k, resolving(), HealthState::warning, "No MX records \u2014 domain can't receive email");
        // The preference number is split off, so "10 mx.acme.com" shows as the host alone.
        row("one MX", k, with([](auto &s) { s.mx = {"10 mx.acme.com"}; }), HealthState::good, "1 MX record \u00b7 mx.acme.com");
        // Text order, not preference: "10 ..." sorts before "5 ...".
        row("preferences 10 and 5", k, with([](auto &s) { s.mx = {"10 mx10.acme.com", "5 mx5.acme.com"}; }),
            HealthState::good, "2 MX records \u00b7 mx10.acme.com");
        // An entry without a number is taken whole as the host.
        row("no preference", k, with([](auto &s) { s.mx = {"mx.acme.com"}; }), HealthState::good,
            "1 MX record \u00b7 mx.acme.com");
        // Blanks hold no host to pick out, so the entry is shown as it is; the text ends in those
        // two blanks after the separator and its own space.
        row("only blanks", k, with([](auto &s) { s.mx = {"  "}; }), HealthState::good, "1 MX record \u00b7   ");
        row("MX question failed", k, failing({Question::mx}), HealthState::unknown, lookupFailed);
        // A null MX has preference 0 and the root as its host. It is recognised whether the root
        // dot is kept or already stripped.
        row("null MX", k, with([](auto &s) { s.mx = {"0"}; }), HealthState::warning,
            "Null MX \u2014 domain accepts no email");
        row("null MX with its root dot", k, with([](auto &s) { s.mx = {"0 ."}; }), HealthState::warning,
            "Null MX \u2014 domain accepts no email");
        // The null entry is dropped before counting, so two entries give "1 MX record".
        row("null MX beside a real one counts only the real one", k,
            with([](auto &s) { s.mx = {"0", "10 mx.acme.com"}; }), HealthState::good, "1 MX record \u00b7 mx.acme.com");
    }
    void email() { check(); }

    void redirects_data()
    {
        addColumns();
        const auto k = Kind::redirects;
        const auto noAddresses = with([](auto &s) { s.addresses.clear(); });
        // Without addresses an unreachable site is to be expected and stays unknown; with
        // addresses, in the next row, something should have answered and the state is bad.
        row("unreachable, no addresses", k, noAddresses, HealthState::unknown, "Website unreachable",
            std::nullopt, site(false, std::nullopt));
        row("unreachable, addresses", k, resolving(), HealthState::bad, "Website unreachable",
            std::nullopt, site(false, std::nullopt));
        // The final host isn't mentioned here: a definite "no redirect" decides both state and
        // text.
        row("no redirect", k, resolving(), HealthState::warning, "HTTP doesn't redirect to HTTPS",
            certificate(true), site(true, false, QString("http://acme.com/")));
        row("redirects, final host", k, resolving(), HealthState::good, "Serves www.acme.com",
            certificate(true), site(true, true, QString("https://www.acme.com/home")));
        // An unset redirect answer is not the same as false. Nothing answers on plain HTTP, so
        // there is no insecure page to warn about.
        row("plain http gave nothing", k, resolving(), HealthState::good, "Serves acme.com",
            certificate(true), site(true, std::nullopt, QString("https://acme.com/")));
        // The host is shown in its ASCII form, so the accented name appears as Punycode.
        row("international host", k, resolving(), HealthState::good, "Serves xn--caf-dma.example",
            certificate(true), site(true, true, QString("https://caf\u00e9.example/")));
        row("no final address", k, resolving(), HealthState::good, "Reachable", certificate(true), site(true, true));
        // The address parses as a URL but has no host, so the text falls back to "Reachable"
        // instead of ending in an empty name.
        row("final address without host", k, resolving(), HealthState::good, "Reachable",
            certificate(true), site(true, true, QString("mailto:someone")));
    }
    void redirects() { check(); }

    void spf_data()
    {
        addColumns();
        const auto k = Kind::spf;
        // Fills both places where the record appears, the parsed field and the raw TXT list, as a
        // snapshot with an SPF record would have them.
        const auto spf = [](const QString &record) {
            return with([record](auto &s) { s.spf = record; s.txt = {record}; });
        };
        const QString configured = "SPF configured";
        const QString permissive = "SPF allows any sender (+all)";
        const QString loose = "SPF has no restrictive policy";
        row("no record", k, resolving(), HealthState::warning, "No SPF record");
        // SPF lives in TXT records, so the question that can fail is the TXT one. Without this
        // case a failed lookup would look like a missing record.
        row("TXT question failed", k, failing({Question::txt}), HealthState::unknown, lookupFailed);
        row("hard fail", k, spf("v=spf1 include:_spf.acme.com -all"), HealthState::good, configured);
        row("soft fail", k, spf("v=spf1 mx ~all"), HealthState::good, configured);
        // Version, mechanisms and the all term are matched without regard to case.
        row("capitals", k, spf("V=SPF1 MX -ALL"), HealthState::good, configured);
        row("plus all", k, spf("v=spf1 +all"), HealthState::bad, permissive);
        // SPF reads a term without a qualifier as "+", so a bare "all" lets any sender pass just
        // as "+all" does.
        row("bare all", k, spf("v=spf1 a all"), HealthState::bad, permissive);
        // The permissive term decides even though "-all" comes first in the record.
        row("both plus and minus", k, spf("v=spf1 -all +all"), HealthState::bad, permissive);
        // A neutral "?all" and a missing all term are graded alike: neither turns any sender away.
        row("neutral", k, spf("v=spf1 ?all"), HealthState::warning, loose);
        row("no all term", k, spf("v=spf1 include:_spf.acme.com"), HealthState::warning, loose);
        // Read by term: "-all" and "+all" inside a mechanism's domain are not the all term.
        row("soft fail after an -all domain", k, spf("v=spf1 include:spf-all.example ~all"), HealthState::good,
            configured);
        row("-all only inside a domain", k, spf("v=spf1 include:spf-all.example"), HealthState::warning, loose);
        row("+all only inside a domain", k, spf("v=spf1 include:x+all.example ?all"), HealthState::warning, loose);
        // Terms may be separated by tabs; splitting at spaces alone would see one long term and
        // miss "-all".
        row("tab separated", k, spf("v=spf1\tmx\t-all"), HealthState::good, configured);
    }
    void spf() { check(); }

    void dkim_data()
    {
        addColumns();
        const auto k = Kind::dkim;
        // Just a warning, because only common selectors are tried and a key may exist under
        // another name.
        row("none", k, resolving(), HealthState::warning, "No DKIM key found on common selectors");
        row("one", k, with([](auto &s) { s.dkimSelectors = {"google"}; }), HealthState::good, "Selector: google");
        row("two", k, with([](auto &s) { s.dkimSelectors = {"google", "k1"}; }), HealthState::good,
            "Selectors: google, k1");
        // A failed probe with no key found is unknown, but in the next row one selector found is
        // proof enough in spite of the failure.
        row("probe failed, none found", k, failing({Question::dkim}), HealthState::unknown, lookupFailed);
        row("probe partly failed, one found", k, failing({Question::dkim}, with([](auto &s) { s.dkimSelectors = {"s1"}; })),
            HealthState::good, "Selector: s1");
    }
    void dkim() { check(); }

    void dmarc_data()
    {
        addColumns();
        const auto k = Kind::dmarc;
        const auto dmarc = [](const QString &record) { return with([record](auto &s) { s.dmarc = record; }); };
        const QString none = "Policy: none (monitoring only)";
        row("no record", k, resolving(), HealthState::warning, "No DMARC policy");
        row("DMARC question failed", k, failing({Question::dmarc}), HealthState::unknown, lookupFailed);
        row("reject", k, dmarc("v=DMARC1; p=reject; rua=mailto:d@acme.com"), HealthState::good, "Policy: reject");
        // Tags are split at the semicolon, with or without blanks after it, and tags such as pct
        // don't change the grade.
        row("quarantine", k, dmarc("v=DMARC1;p=quarantine;pct=50"), HealthState::good, "Policy: quarantine");
        // Blanks around the name and value are trimmed and case is ignored, so "P = Reject" reads
        // as p=reject.
        row("capitals and blanks", k, dmarc("V=DMARC1; P = Reject"), HealthState::good, "Policy: reject");
        row("none", k, dmarc("v=DMARC1; p=none"), HealthState::warning, none);
        // Read by tag: the subdomain policy is not the domain's policy.
        row("none with subdomain reject", k, dmarc("v=DMARC1; p=none; sp=reject"), HealthState::warning, none);
        // The text "p=reject" is here part of the rua value. A search through the whole record
        // would find a policy that isn't there.
        row("reject only in an address", k, dmarc("v=DMARC1; rua=mailto:p=reject@acme.com"), HealthState::warning, none);
        // A record without a p tag is graded as policy none, not as a missing record.
        row("no policy tag", k, dmarc("v=DMARC1"), HealthState::warning, none);
    }
    void dmarc() { check(); }

    void nxdomainDomain()
    {
        TempSettings settings;
        FixedClock clock(now);
        // Nothing but the status is set: no nameservers, no addresses and no failed questions.
        DNSSnapshot dns;
        dns.status = DNSSnapshot::Status::nxdomain;
        const HealthSnapshot snapshot = HealthEvaluation::makeSnapshot(now, dns, std::nullopt, site(false, std::nullopt));
        QCOMPARE(snapshot.checkedAt, now);
        QCOMPARE(snapshot.check(Kind::dns)->state, HealthState::bad);
        QCOMPARE(snapshot.check(Kind::nameservers)->state, HealthState::bad);
        QCOMPARE(snapshot.check(Kind::nameservers)->detail, QStringLiteral("No nameservers delegated"));
        QCOMPARE(snapshot.check(Kind::ssl)->state, HealthState::unknown);
        QCOMPARE(snapshot.check(Kind::ssl)->detail, QStringLiteral("No website to check"));
        QCOMPARE(snapshot.check(Kind::redirects)->state, HealthState::unknown);
        // Two checks are bad, dns and nameservers, but one issue is listed. The missing delegation
        // follows from the missing domain and would just repeat it.
        QCOMPARE(snapshot.issues(), QStringList{"Domain does not exist in DNS"});
    }

    void snapshotHoldsEveryKindInOrderAndScores()
    {
        TempSettings settings;
        FixedClock clock(now);
        DNSSnapshot dns = resolving();
        // Adds mail, SPF and a weak DMARC policy to the baseline and leaves DKIM out, so that the
        // checks end up in different states.
        dns.mx = {"10 mx.acme.com"};
        dns.spf = "v=spf1 -all";
        dns.txt = {*dns.spf};
        dns.dmarc = "v=DMARC1; p=none";
        const HealthSnapshot snapshot = HealthEvaluation::makeSnapshot(
            now, dns, certificate(true, {}, now.addDays(5)), site(true, true, QString("https://acme.com/")));
        QList<Kind> kinds;
        for (const HealthCheck &c : snapshot.checks)
            kinds.append(c.kind);
        // The checks must come in the order of allKinds(), which is compared element by element,
        // so a missing or doubled kind fails too.
        QCOMPARE(kinds, HealthCheck::allKinds());
        // good: dns, nameservers, email, redirects, spf; warning: ssl, dkim, dmarc.
        QCOMPARE(snapshot.score(), std::make_pair(5, 8));
        // Of the three warnings only the certificate's becomes an issue; the ones for DKIM and
        // DMARC lower the score but aren't listed.
        QCOMPARE(snapshot.issues(), QStringList{"Certificate expires in 5 days"});
        QCOMPARE(snapshot.check(Kind::dmarc)->detail, QStringLiteral("Policy: none (monitoring only)"));
        // Writing and reading back must give an equal snapshot. fromJson() returns an optional, so
        // the expected value is wrapped too.
        QCOMPARE(HealthSnapshot::fromJson(snapshot.toJson()), std::optional(snapshot));
    }

    void scoreAndCheckOfPartialLists()
    {
        // An empty snapshot scores 0 of 0, and asking for a kind it lacks gives nullopt, so
        // callers must test the result before using it.
        HealthSnapshot snapshot;
        QCOMPARE(snapshot.score(), std::make_pair(0, 0));
        QCOMPARE(snapshot.check(Kind::dns), std::nullopt);
        snapshot.checks = {{Kind::spf, HealthState::good, "first"}, {Kind::spf, HealthState::bad, "second"},
                           {Kind::dkim, HealthState::unknown, "x"}};
        // One of three is good: the unknown check still counts in the total, and so does the
        // second entry of the same kind.
        QCOMPARE(snapshot.score(), std::make_pair(1, 3));
        // With duplicates the first entry wins.
        QCOMPARE(snapshot.check(Kind::spf)->detail, QStringLiteral("first"));
        QCOMPARE(snapshot.check(Kind::dmarc), std::nullopt);
    }

    void unknownDNSStillReportsAnUnreachableSite()
    {
        TempSettings settings;
        FixedClock clock(now);
        // The addresses are left in place while the status says error, so the DNS check is unknown
        // even though the site could be tried.
        DNSSnapshot dns = failing({Question::ns}, resolving());
        dns.status = DNSSnapshot::Status::error;
        const HealthSnapshot snapshot = HealthEvaluation::makeSnapshot(now, dns, certificate(true), site(false, std::nullopt));
        QCOMPARE(snapshot.check(Kind::dns)->state, HealthState::unknown);
        // An unknown DNS result adds no issue of its own, and it doesn't hide the unreachable site
        // either.
        QCOMPARE(snapshot.issues(), QStringList{"Website is unreachable"});
    }

    void helpers()
    {
        // A bare "all" comes back as "+", its implied qualifier, while a record without the term
        // gives nullopt. The grading can thus tell a permissive record from one with no such term.
        QCOMPARE(HealthEvaluation::spfAllQualifier("v=spf1 ~all"), std::optional(QChar('~')));
        QCOMPARE(HealthEvaluation::spfAllQualifier("v=spf1 all"), std::optional(QChar('+')));
        QCOMPARE(HealthEvaluation::spfAllQualifier("v=spf1 mx"), std::nullopt);
        // The value comes back trimmed and in lower case, and an sp tag in front of p isn't
        // mistaken for it.
        QCOMPARE(HealthEvaluation::dmarcPolicy("v=DMARC1; sp=reject; p=Quarantine "), std::optional<QString>("quarantine"));
        QCOMPARE(HealthEvaluation::dmarcPolicy("v=DMARC1; sp=reject"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestHealth)
#include "tst_health.moc"
