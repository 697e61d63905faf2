/*
 * Drives a portfolio domain check from end to end against faked registry, DNS, website and health
 * answers, then compares the stored domain fields, the events raised, the notifications posted and
 * the number of saves. Most tests start from a domain with an earlier check behind it, change one
 * answer, run the check and look at what differs. The earlier state and the fake answers are set
 * to agree, so an event can be traced to the answer a test changed. Events are taken from the
 * fixture once, so a later take shows just what came since. Clock, settings and answers belong to
 * one fixture that is rebuilt for each test row.
 */
#include <QtTest>

#include "DayHelpers.h"
#include "MonitorFixture.h"

using Question = DNSSnapshot::Question;

namespace {

// The fakes are keyed by this name, and expected titles and notified keys spell it out, so
// changing it means changing those strings as well.
const QString acme = QStringLiteral("acme.com");
const QStringList nameservers{QStringLiteral("ns1.host.example"), QStringLiteral("ns2.host.example")};
// The IP addresses used here come from ranges reserved for documentation.
const QStringList addresses{QStringLiteral("192.0.2.10")};
const QStringList mx{QStringLiteral("10 mx.acme.com")};

// Without arguments the answer carries no expiry and an empty status list. Against a domain that
// already has statuses, that empty list is itself a change, so callers that want quiet pass the
// stored statuses back in.
DomainLookup registeredLookup(std::optional<QDateTime> expiresAt = std::nullopt, QStringList statuses = {})
{
    DomainLookup lookup = FakeMonitorServices::registered(acme);
    lookup.expiresAt = expiresAt;
    lookup.statuses = statuses;
    lookup.nameservers = nameservers;
    return lookup;
}

// Builds an answer without registrar, dates, statuses or nameservers. An error also has an empty
// source and carries a message, while other availabilities claim RDAP as their source.
DomainLookup lookupWith(Availability availability)
{
    DomainLookup lookup;
    lookup.domain = acme;
    lookup.availability = availability;
    lookup.source = availability == Availability::error ? QString() : QStringLiteral("RDAP");
    if (availability == Availability::error)
        lookup.message = QStringLiteral("The registry is rate limiting lookups");
    return lookup;
}

// The first part of the inspection stays empty; tests that need a certificate problem set the ssl
// health check directly instead.
MonitorServices::Inspection website(bool reachable, std::optional<QString> error = std::nullopt)
{
    HTTPInfo http;
    http.reachable = reachable;
    http.error = error;
    return {std::nullopt, http};
}

// Marks the questions as failed and empties the lists they would have filled, as a resolver that
// gave no answer would leave them. The snapshot's overall status is not touched, so a test that
// wants the whole snapshot to fail sets that itself. The argument is a copy, which lets callers
// keep the unbroken snapshot for comparison.
DNSSnapshot failing(DNSSnapshot dns, std::initializer_list<Question> questions)
{
    for (const Question question : questions) {
        dns.failed.insert(question);
        switch (question) {
        case Question::ns:
            dns.nameservers.clear();
            break;
        case Question::a:
            dns.addresses.clear();
            break;
        case Question::aaaa:
            dns.ipv6.clear();
            break;
        case Question::mx:
            dns.mx.clear();
            break;
        // Other questions are marked as failed, but no list is emptied for them.
        default:
            break;
        }
    }
    return dns;
}

} // namespace

// QtTest runs each private slot as a test, apart from init and cleanup, which wrap every row. A
// slot with the suffix _data supplies the rows for the slot of the same name, and QFETCH reads a
// column by the name and type it was added with.
class TestOwnedCheck : public QObject
{
    Q_OBJECT

private:
    // Set by init() and null again after cleanup(), so nothing here may be used while a _data slot
    // builds its rows.
    std::unique_ptr<MonitorFixture> f;

    // Reads the fixture's clock rather than the system's, so two calls give the same time until a
    // test moves the clock.
    QDateTime now() const { return f->clock.now(); }

    // An owned domain as an earlier check left it: registrar, renewal date and statuses known,
    // a resolving, reachable website with mail.
    OwnedDomain *checkedBefore(const DNSSnapshot &dns = dnsWith(nameservers, addresses, mx), bool reachable = true)
    {
        // The item's own nameserver list is left unset; the nameservers are known through the
        // stored DNS snapshot alone until a check fills the field.
        OwnedDomain *item = f->addOwned(acme);
        item->setRegistrar(QStringLiteral("Example Registrar"));
        item->setRegisteredAt(now().addYears(-3));
        item->setRenewalDate(now().addDays(200));
        item->setStatuses({QStringLiteral("clientTransferProhibited")});
        HealthSnapshot snapshot;
        snapshot.checkedAt = now().addDays(-1);
        snapshot.dns = dns;
        snapshot.http.reachable = reachable;
        item->setSnapshot(snapshot);
        // With a last check and a snapshot on record, the next check is not a first one and raises
        // no "Added to portfolio".
        item->setLastCheckedAt(now().addDays(-1));
        f->context().save();
        // Reset after the setup's own save, so that the counter covers just what the check under
        // test writes.
        f->saves = 0;
        // From here the fakes repeat what was stored: same expiry, status, DNS and reachability. A
        // test that overrides nothing gets a check without events.
        f->services->setLookup(registeredLookup(now().addDays(200), {QStringLiteral("clientTransferProhibited")}));
        f->services->setSnapshot(acme, dns);
        f->services->setInspection(acme, website(reachable));
        return item;
    }

    // For checks that run straight through. Tests that must act while the requests are still open
    // call checkOwned themselves, keep the task and hand it to the fixture's run later.
    bool check(OwnedDomain *item) { return f->run(f->monitor->checkOwned(item)); }

    // Takes the events, so a second call returns just newer ones. Each entry joins title and
    // detail, for example "acme.com is unreachable | Connection refused", which lets one
    // comparison cover number, order and text.
    QStringList titlesAndDetails()
    {
        QStringList list;
        for (const DomainEvent *event : f->takeEvents())
            list.append(event->title() + QStringLiteral(" | ") + event->detail());
        return list;
    }

private slots:
    void init() { f = std::make_unique<MonitorFixture>(); }
    void cleanup() { f.reset(); }

    // A first check fills the empty registry fields and stores the snapshot in a single save, and
    // reports the result as one informational event without a notification.
    void firstCheckOfRegisteredDomain()
    {
        OwnedDomain *item = f->addOwned(acme);
        const QDateTime expiry = now().addDays(300);
        // The stored date is a year before the registry's, a gap that would be reported as
        // "Renewed" on a later check. On the first one the date is just taken over.
        item->setRenewalDate(expiry.addYears(-1));
        f->context().save();
        f->saves = 0;
        DomainLookup lookup = registeredLookup(expiry, {QStringLiteral("clientTransferProhibited")});
        lookup.registrar = QStringLiteral("Example Registrar");
        lookup.createdAt = now().addYears(-2);
        f->services->setLookup(lookup);
        f->services->setSnapshot(acme, dnsWith(nameservers, addresses, mx));
        f->services->setInspection(acme, website(true));
        // Three of the eight checks are set to something other than passing, two warnings and one
        // bad, which gives the "5 of 8" expected below. A warning counts as not passing.
        f->services->setCheck(HealthCheck::Kind::spf, HealthState::warning, QStringLiteral("No SPF record"));
        f->services->setCheck(HealthCheck::Kind::dkim, HealthState::warning, QStringLiteral("No DKIM key"));
        f->services->setCheck(HealthCheck::Kind::dmarc, HealthState::bad, QStringLiteral("No DMARC policy"));

        QVERIFY(check(item));

        QCOMPARE(f->saves, 1);
        // One lookup was made, and it was asked for with force set.
        QCOMPARE(f->services->lookupForces(acme), QList<bool>{true});
        QCOMPARE(f->services->snapshotCount(acme), 1);
        QCOMPARE(f->services->inspectCount(acme), 1);
        const QList<DomainEvent *> events = f->takeEvents();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]->title(), QStringLiteral("Added to portfolio"));
        QCOMPARE(events[0]->detail(), QStringLiteral("Health: 5 of 8 checks passing"));
        QCOMPARE(events[0]->kindRaw(), QStringLiteral("info"));
        QCOMPARE(events[0]->sourceRaw(), QStringLiteral("portfolio"));
        QVERIFY(f->notifier.posts.isEmpty());

        QCOMPARE(item->renewalDate(), expiry);
        QCOMPARE(item->registrar(), QStringLiteral("Example Registrar"));
        QCOMPARE(item->registeredAt(), now().addYears(-2));
        QCOMPARE(item->statuses(), QStringList{QStringLiteral("clientTransferProhibited")});
        QCOMPARE(item->nameservers(), nameservers);
        QCOMPARE(item->lastCheckedAt(), now());
        const std::optional<HealthSnapshot> stored = item->snapshot();
        QVERIFY(stored);
        QCOMPARE(stored->checkedAt, now());
        QCOMPARE(stored->dns, dnsWith(nameservers, addresses, mx));
        QCOMPARE(stored->checks.size(), 8);
        // The stored checks must follow the order of allKinds(), not the order in which the
        // answers were set.
        for (int i = 0; i < 8; ++i)
            QCOMPARE(stored->checks[i].kind, HealthCheck::allKinds()[i]);
        QVERIFY(f->monitor->inFlight().isEmpty());
    }

    // A later expiry is reported when it moves by more than one day. Exactly 86400 seconds is
    // still quiet; 86401 is reported.
    void renewed_data()
    {
        QTest::addColumn<qint64>("shift");
        QTest::addColumn<QStringList>("events");
        // Worked out from the fixture's default time because no fixture exists while rows are
        // built. It has to equal the renewal date checkedBefore() stores, 200 days after the
        // clock's start, or the expected dates would not match.
        const QDateTime stored = MonitorFixture::defaultNow().addDays(200);
        QTest::newRow("exactly one day later") << qint64(86400) << QStringList{};
        QTest::newRow("a day and a second later")
            << qint64(86401) << QStringList{"Renewed | Now renews " + abbreviatedDate(stored.addSecs(86401))};
        QTest::newRow("a year later") << qint64(365 * 86400)
                                      << QStringList{"Renewed | Now renews " + abbreviatedDate(stored.addDays(365))};
        // Ten days earlier leaves 190 days to go, far enough away that no renewal reminder mixes
        // into the result.
        QTest::newRow("earlier") << qint64(-10 * 86400) << QStringList{};
    }

    void renewed()
    {
        QFETCH(qint64, shift);
        QFETCH(QStringList, events);
        OwnedDomain *item = checkedBefore();
        const QDateTime expiry = item->renewalDate().addSecs(shift);
        f->services->setLookup(registeredLookup(expiry, {QStringLiteral("clientTransferProhibited")}));

        QVERIFY(check(item));

        QCOMPARE(titlesAndDetails(), events);
        // The registry's date is stored in every row, also when the move is too small or goes
        // backwards and no event is raised.
        QCOMPARE(item->renewalDate(), expiry);
        QVERIFY(f->notifier.posts.isEmpty());
    }

    // An answer without an expiry must not wipe a renewal date that is already known.
    void renewalDateNeedsAnExpiry()
    {
        OwnedDomain *item = checkedBefore();
        const QDateTime stored = item->renewalDate();
        f->services->setLookup(registeredLookup(std::nullopt, {QStringLiteral("clientTransferProhibited")}));
        QVERIFY(check(item));
        QCOMPARE(item->renewalDate(), stored);
    }

    // Registrar and registration date are written only when the domain has none, so values already
    // there win over what the registry says. The renewal date and the statuses, by contrast,
    // follow the registry.
    void registrationFactsAreFilledNotReplaced()
    {
        OwnedDomain *item = checkedBefore();
        DomainLookup lookup = registeredLookup(item->renewalDate(), item->statuses());
        lookup.registrar = QStringLiteral("Other Registrar");
        lookup.createdAt = now().addYears(-1);
        f->services->setLookup(lookup);
        QVERIFY(check(item));
        QCOMPARE(item->registrar(), QStringLiteral("Example Registrar"));
        QCOMPARE(item->registeredAt(), now().addYears(-3));

        // Empty stays empty when the registry names nobody.
        item->setRegistrar(QString());
        lookup.registrar.reset();
        f->services->setLookup(lookup);
        QVERIFY(check(item));
        QCOMPARE(item->registrar(), QString());
    }

    // Each row is compared with the stored "clientTransferProhibited". An empty kind means that no
    // event is expected. Holds, redemption and pending deletion call for attention; other changes
    // are informational.
    void statusChanges_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("detail");
        // Letter case and repeats do not count as a change, though the list is still stored
        // exactly as the registry sent it.
        QTest::newRow("letter case only") << QStringList{"CLIENTTRANSFERPROHIBITED"} << "" << "";
        QTest::newRow("repeated") << QStringList{"clientTransferProhibited", "clientTransferProhibited"} << "" << "";
        // The web address that follows a status code is dropped from the detail text, and the code
        // is split into words.
        QTest::newRow("client hold with address")
            << QStringList{"clientTransferProhibited", "clientHold https://icann.org/epp#clientHold"} << "attention"
            << "client transfer prohibited, client hold";
        QTest::newRow("server hold") << QStringList{"serverHold"} << "attention" << "server hold";
        // The expected text comes from statusLabel itself, so this row tests that the hold is
        // recognised in this spelling and not how the label reads.
        QTest::newRow("hold in capitals") << QStringList{"CLIENT_HOLD"} << "attention" << DomainLookup::statusLabel("CLIENT_HOLD");
        QTest::newRow("redemption period") << QStringList{"redemption period"} << "attention" << "redemption period";
        QTest::newRow("pending delete") << QStringList{"pendingDelete"} << "attention" << "pending delete";
        QTest::newRow("other change") << QStringList{"clientUpdateProhibited"} << "info" << "client update prohibited";
        // Losing the last status is reported too, with an empty detail.
        QTest::newRow("all removed") << QStringList{} << "info" << "";
    }

    void statusChanges()
    {
        QFETCH(QStringList, statuses);
        QFETCH(QString, kind);
        QFETCH(QString, detail);
        OwnedDomain *item = checkedBefore();
        f->services->setLookup(registeredLookup(item->renewalDate(), statuses));

        QVERIFY(check(item));

        const QList<DomainEvent *> events = f->takeEvents();
        QCOMPARE(item->statuses(), statuses);
        if (kind.isEmpty()) {
            QVERIFY(events.isEmpty());
            return;
        }
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]->title(), QStringLiteral("Domain status changed"));
        QCOMPARE(events[0]->kindRaw(), kind);
        QCOMPARE(events[0]->detail(), detail);
        // Attention events are alerts and post one notification each; informational ones reach the
        // event list but post nothing.
        QCOMPARE(events[0]->isAlert(), kind == QLatin1String("attention"));
        QCOMPARE(f->notifier.posts.size(), kind == QLatin1String("attention") ? 1 : 0);
    }

    // Checks that could not be made count neither as passing nor as failing.
    void firstCheckSaysWhatCouldNotBeChecked_data()
    {
        QTest::addColumn<int>("unknown"); // the last checks in kind order
        QTest::addColumn<QString>("detail");
        QTest::newRow("none") << 0 << "Health: 8 of 8 checks passing";
        // Unknown checks leave both numbers: with 3 of 8 unknown, the count reads 5 of 5 and not 5
        // of 8, and the 3 are named separately.
        QTest::newRow("some") << 3 << "Health: 5 of 5 checks passing \u00B7 3 couldn't be checked";
        QTest::newRow("all, offline") << 8 << "Health couldn't be checked";
    }
    void firstCheckSaysWhatCouldNotBeChecked()
    {
        QFETCH(int, unknown);
        QFETCH(QString, detail);
        OwnedDomain *item = f->addOwned(acme);
        f->services->setLookup(registeredLookup(now().addDays(300)));
        const QList<HealthCheck::Kind> kinds = HealthCheck::allKinds();
        for (int i = 0; i < kinds.size(); ++i) {
            // Picks the last kinds in order. With 8 kinds and 3 unknown, that is indexes 5, 6 and
            // 7.
            if (i >= kinds.size() - unknown)
                f->services->setCheck(kinds.at(i), HealthState::unknown, QStringLiteral("DNS lookup failed"));
        }
        QVERIFY(check(item));
        const QList<DomainEvent *> events = f->takeEvents();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]->detail(), detail);
    }

    // An unregistered domain still gets its first-check event, preceded by the warning. The
    // registry fields stay empty because there is nothing to fill them from.
    void firstCheckOfUnregisteredDomain()
    {
        OwnedDomain *item = f->addOwned(acme);
        f->services->setLookup(lookupWith(Availability::available));
        f->services->setSnapshot(acme, dnsWith({}, {}));
        QVERIFY(check(item));
        QCOMPARE(f->takeTitles(), (QStringList{QStringLiteral("acme.com appears to be unregistered"),
                                               QStringLiteral("Added to portfolio")}));
        // The key holds the UTC day, so the fixture's clock has to start on that day for this to
        // match.
        QCOMPARE(item->notifiedKeys(), QStringList{QStringLiteral("unregistered:2026-03-07")});
        QCOMPARE(item->registrar(), QString());
        QVERIFY(!item->renewalDate().isValid());
        QVERIFY(item->nameservers().isEmpty());

        // Once per UTC day.
        f->clock.advance(3600);
        // One hour on is still the same UTC day, so the stored key keeps the warning from being
        // raised again.
        QVERIFY(check(item));
        QVERIFY(f->takeEvents().isEmpty());
        f->clock.advance(86400);
        // A further day on, the key has a new date, so the warning comes back and a second key is
        // stored beside the first.
        QVERIFY(check(item));
        QCOMPARE(f->takeTitles(), QStringList{QStringLiteral("acme.com appears to be unregistered")});
        QCOMPARE(item->notifiedKeys().size(), 2);
    }

    // Both cases mean that the registry said nothing usable. This must not be read as an
    // unregistered domain or as a domain without statuses.
    void lookupWithoutAnswerLeavesRegistryFields_data()
    {
        QTest::addColumn<int>("availability");
        QTest::newRow("error") << int(Availability::error);
        QTest::newRow("unavailable") << int(Availability::unavailable);
    }

    void lookupWithoutAnswerLeavesRegistryFields()
    {
        QFETCH(int, availability);
        OwnedDomain *item = checkedBefore();
        // Differs from the nameservers DNS will return. The stored list must survive, which shows
        // that the fallback to DNS nameservers does not apply when the lookup gave no answer.
        item->setNameservers({QStringLiteral("ns.stored.example")});
        f->context().save();
        f->services->setLookup(lookupWith(Availability(availability)));
        f->services->setSnapshot(acme, dnsWith(nameservers, {QStringLiteral("192.0.2.99")}, mx));

        QVERIFY(check(item));

        QCOMPARE(item->statuses(), QStringList{QStringLiteral("clientTransferProhibited")});
        QCOMPARE(item->nameservers(), QStringList{QStringLiteral("ns.stored.example")});
        QCOMPARE(item->renewalDate(), now().addDays(200));
        // The check counts as done even though the registry part failed, and the new DNS snapshot
        // is stored.
        QCOMPARE(item->lastCheckedAt(), now());
        QCOMPARE(item->snapshot()->dns.addresses, QStringList{QStringLiteral("192.0.2.99")});
        // DNS events still run.
        QCOMPARE(f->takeTitles(), QStringList{QStringLiteral("DNS records changed for acme.com")});
    }

    // A registry that could not be reached leaves only DNS's "registered": its empty status
    // list is no status change.
    void inferredLookupKeepsStatuses()
    {
        OwnedDomain *item = checkedBefore();
        DomainLookup lookup = FakeMonitorServices::registered(acme);
        lookup.source = QStringLiteral("DNS");
        lookup.message = QStringLiteral("Registry unreachable \u2014 status inferred from DNS");
        lookup.nameservers = {QStringLiteral("ns1.host.example"), QStringLiteral("ns3.host.example")};
        f->services->setLookup(lookup);

        QVERIFY(check(item));

        QCOMPARE(item->statuses(), QStringList{QStringLiteral("clientTransferProhibited")});
        // The nameservers of an inferred answer are taken over, unlike its empty status list. The
        // change from ns2 to ns3 raises no event, because nameserver events come from comparing
        // DNS snapshots, and those are equal here.
        QCOMPARE(item->nameservers(), lookup.nameservers);
        QCOMPARE(item->registrar(), QStringLiteral("Example Registrar"));
        QVERIFY(f->takeEvents().isEmpty());

        // The registry answers again with the same statuses: still nothing to report.
        f->services->setLookup(registeredLookup(item->renewalDate(), {QStringLiteral("clientTransferProhibited")}));
        QVERIFY(check(item));
        QVERIFY(f->takeEvents().isEmpty());
        QVERIFY(f->notifier.posts.isEmpty());
    }

    // When the registry answers but lists no nameservers, the ones found through DNS fill the
    // field.
    void nameserversFallBackToDns()
    {
        OwnedDomain *item = checkedBefore();
        DomainLookup lookup = registeredLookup(item->renewalDate(), item->statuses());
        lookup.nameservers.clear();
        f->services->setLookup(lookup);
        f->services->setSnapshot(acme, dnsWith({QStringLiteral("ns9.dns.example")}, addresses, mx));
        QVERIFY(check(item));
        QCOMPARE(item->nameservers(), QStringList{QStringLiteral("ns9.dns.example")});

        // Unless the nameserver question failed: then the stored list stays.
        f->services->setSnapshot(acme, failing(dnsWith(nameservers, addresses, mx), {Question::ns}));
        QVERIFY(check(item));
        QCOMPARE(item->nameservers(), QStringList{QStringLiteral("ns9.dns.example")});
    }

    // A check raises at most one DNS event in these rows. Loss of all addresses comes first, then
    // changed nameservers, then changed A or MX records.
    void dnsChanges_data()
    {
        QTest::addColumn<DNSSnapshot>("before");
        QTest::addColumn<DNSSnapshot>("after");
        QTest::addColumn<QStringList>("events");
        const DNSSnapshot base = dnsWith(nameservers, addresses, mx, {QStringLiteral("2001:db8::1")});
        const QStringList otherNs{QStringLiteral("ns1.other.example"), QStringLiteral("ns2.other.example")};
        QTest::newRow("no change") << base << base << QStringList{};
        // Both lists differ, but the nameserver event stands for both; no second event mentions
        // the new address.
        QTest::newRow("nameservers and addresses change")
            << base << dnsWith(otherNs, {QStringLiteral("192.0.2.20")}, mx, base.ipv6)
            << QStringList{"Nameservers changed for acme.com | ns1.other.example, ns2.other.example"};
        // An empty earlier list counts as unknown, so the first nameservers seen are not a change.
        QTest::newRow("nameservers unknown before")
            << dnsWith({}, addresses, mx) << dnsWith(otherNs, addresses, mx) << QStringList{};
        // A changed IPv6 address alone is not reported, though the new snapshot is stored.
        QTest::newRow("only IPv6 changes") << base << dnsWith(nameservers, addresses, mx, {QStringLiteral("2001:db8::2")})
                                           << QStringList{};
        // One IPv6 address is enough for the domain to count as resolving. The A list is empty,
        // hence the two spaces in the expected text, and MX is shown as a count.
        QTest::newRow("IPv4 gone, IPv6 left") << base << dnsWith(nameservers, {}, mx, base.ipv6)
                                              << QStringList{"DNS records changed for acme.com | A:  \u00B7 MX: 1"};
        QTest::newRow("MX changed") << base << dnsWith(nameservers, addresses, {QStringLiteral("10 mx1.acme.com"), QStringLiteral("20 mx2.acme.com")}, base.ipv6)
                                    << QStringList{"DNS records changed for acme.com | A: 192.0.2.10 \u00B7 MX: 2"};
        QTest::newRow("IPv4 changed") << base << dnsWith(nameservers, {QStringLiteral("192.0.2.11"), QStringLiteral("192.0.2.12")}, mx, base.ipv6)
                                      << QStringList{"DNS records changed for acme.com | A: 192.0.2.11, 192.0.2.12 \u00B7 MX: 1"};
        // No IPv4 and no IPv6 are left, and the nameservers differ as well; the more serious event
        // is the one reported.
        QTest::newRow("stopped resolving, nameservers changed too")
            << base << dnsWith(otherNs, {}, mx)
            << QStringList{"acme.com stopped resolving | No A or AAAA records were returned."};
    }

    void dnsChanges()
    {
        QFETCH(DNSSnapshot, before);
        QFETCH(DNSSnapshot, after);
        QFETCH(QStringList, events);
        OwnedDomain *item = checkedBefore(before);
        f->services->setSnapshot(acme, after);
        QVERIFY(check(item));
        QCOMPARE(titlesAndDetails(), events);
        // Stored whether or not an event was raised, so that the next check compares with the
        // newest answer.
        QCOMPARE(item->snapshot()->dns, after);
        for (const DomainEvent *event : f->events()) {
            QCOMPARE(event->kindRaw(), QStringLiteral("dns"));
            QCOMPARE(event->sourceRaw(), QStringLiteral("portfolio"));
        }
    }

    // When the snapshot as a whole failed, missing addresses and an unreachable website say
    // nothing about the domain. Neither "stopped resolving" nor "is unreachable" may be raised.
    void failedSnapshotIsStoredWithoutEvents()
    {
        OwnedDomain *item = checkedBefore();
        DNSSnapshot dns = failing(DNSSnapshot{}, {Question::ns, Question::a});
        dns.status = DNSSnapshot::Status::error;
        f->services->setSnapshot(acme, dns);
        f->services->setInspection(acme, website(false));

        QVERIFY(check(item));

        QVERIFY(f->takeEvents().isEmpty());
        QCOMPARE(item->snapshot()->dns.status, DNSSnapshot::Status::error);
        QCOMPARE(item->snapshot()->checkedAt, now());
    }

    // One question timing out at the resolver is not a change of the domain's DNS: the list it
    // would have given stays as it was known, for this comparison and the next.
    void oneFailedQuestionIsNoChange_data()
    {
        QTest::addColumn<int>("question");
        QTest::newRow("MX") << int(Question::mx);
        QTest::newRow("A") << int(Question::a);
        QTest::newRow("AAAA") << int(Question::aaaa);
        QTest::newRow("NS") << int(Question::ns);
    }

    void oneFailedQuestionIsNoChange()
    {
        QFETCH(int, question);
        const DNSSnapshot base = dnsWith(nameservers, addresses, mx, {QStringLiteral("2001:db8::1")});
        OwnedDomain *item = checkedBefore(base);
        f->services->setSnapshot(acme, failing(base, {Question(question)}));

        QVERIFY(check(item));

        QVERIFY(f->takeEvents().isEmpty());
        QVERIFY(f->notifier.posts.isEmpty());
        const DNSSnapshot kept = item->snapshot()->dns;
        QCOMPARE(kept.nameservers, base.nameservers);
        QCOMPARE(kept.addresses, base.addresses);
        QCOMPARE(kept.ipv6, base.ipv6);
        // failing() emptied one of these four lists in the new answer, so finding it filled proves
        // that it was carried over from the stored snapshot.
        QCOMPARE(kept.mx, base.mx);
        // Kept, but marked: the stored picture never passes the old list off as this check's.
        QCOMPARE(kept.failed, QSet<Question>{Question(question)});
        QCOMPARE(kept.carried, QSet<Question>{Question(question)});

        // The full answer is now compared with the carried list. Had the empty one been stored,
        // the return of the records could have looked like a change.
        f->services->setSnapshot(acme, base);
        QVERIFY(check(item));
        QVERIFY(f->takeEvents().isEmpty());
    }

    // However many checks in a row the resolver fails, the last answered lists stay, and a real
    // change afterwards is still reported.
    void outagesInARowKeepTheLastAnswer_data()
    {
        QTest::addColumn<bool>("wholeSnapshotFails");
        QTest::newRow("resolver down") << true;
        QTest::newRow("nameserver and address questions fail") << false;
    }

    // Covers both ways of failing: the whole snapshot marked as an error, or just the nameserver
    // and address questions marked as failed.
    void outagesInARowKeepTheLastAnswer()
    {
        QFETCH(bool, wholeSnapshotFails);
        const DNSSnapshot base = dnsWith(nameservers, addresses, mx);
        OwnedDomain *item = checkedBefore(base);
        DNSSnapshot outage = failing(base, {Question::ns, Question::a});
        if (wholeSnapshotFails)
            outage.status = DNSSnapshot::Status::error;
        f->services->setSnapshot(acme, outage);
        // Three rounds, because from the second one on the stored snapshot already holds carried
        // lists. They must be passed on again and still be marked as carried.
        for (int i = 0; i < 3; ++i) {
            f->clock.advance(3600);
            QVERIFY(check(item));
            const DNSSnapshot stored = item->snapshot()->dns;
            QCOMPARE(stored.nameservers, nameservers);
            QCOMPARE(stored.addresses, addresses);
            QVERIFY(stored.carried.contains(Question::ns) && stored.carried.contains(Question::a));
        }
        QVERIFY(f->takeEvents().isEmpty());

        const QStringList moved{QStringLiteral("ns1.new.example"), QStringLiteral("ns2.new.example")};
        // Only the nameservers move, so a single event is expected. It can be raised only if the
        // lists from before the outages are still there to compare with.
        f->services->setSnapshot(acme, dnsWith(moved, addresses, mx));
        QVERIFY(check(item));
        QCOMPARE(f->takeTitles(), QStringList{QStringLiteral("Nameservers changed for acme.com")});
        // A full answer clears the marks, since nothing in the stored snapshot is old any more.
        QVERIFY(item->snapshot()->dns.carried.isEmpty());
    }

    // The stored snapshot has empty MX and address lists because those questions failed then, with
    // no older answer behind them. Their first real answer is therefore news to the store, not a
    // change of the domain.
    void listNotKnownBeforeIsNotCompared()
    {
        const DNSSnapshot base = dnsWith(nameservers, addresses, mx);
        OwnedDomain *item = checkedBefore(failing(base, {Question::mx, Question::a}));
        f->services->setSnapshot(acme, base);
        QVERIFY(check(item));
        QVERIFY(f->takeEvents().isEmpty());
        QVERIFY(item->snapshot()->dns.failed.isEmpty());
    }

    // With no stored snapshot there is nothing to carry over. The check must still finish and keep
    // the mark that says why the address list is empty.
    void addressesFailedWithNothingKnownBefore()
    {
        const DNSSnapshot base = dnsWith(nameservers, addresses, mx);
        OwnedDomain *item = checkedBefore(base);
        item->setSnapshot(std::nullopt);
        f->context().save();
        f->services->setSnapshot(acme, failing(base, {Question::a}));
        QVERIFY(check(item));
        QCOMPARE(item->snapshot()->dns.failed, QSet<Question>{Question::a});
    }

    // The event marks the step from reachable to unreachable. A site that was already down is not
    // reported again, and one without addresses gets the DNS event instead of both.
    void websiteUnreachable_data()
    {
        QTest::addColumn<bool>("reachableBefore");
        QTest::addColumn<QVariant>("error");
        QTest::addColumn<bool>("resolves");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("with error") << true << QVariant(QStringLiteral("Connection refused")) << true
                                    << QStringList{"acme.com is unreachable | Connection refused"};
        QTest::newRow("without error") << true << QVariant() << true
                                       << QStringList{"acme.com is unreachable | The website didn't respond."};
        QTest::newRow("was unreachable") << false << QVariant() << true << QStringList{};
        QTest::newRow("no addresses") << true << QVariant() << false
                                      << QStringList{"acme.com stopped resolving | No A or AAAA records were returned."};
    }

    void websiteUnreachable()
    {
        QFETCH(bool, reachableBefore);
        QFETCH(QVariant, error);
        QFETCH(bool, resolves);
        QFETCH(QStringList, events);
        OwnedDomain *item = checkedBefore(dnsWith(nameservers, addresses, mx), reachableBefore);
        f->services->setSnapshot(acme, dnsWith(nameservers, resolves ? addresses : QStringList{}, mx));
        // A null QVariant stands for no error text, since a test column cannot leave its value
        // out. The event then falls back to a general sentence.
        f->services->setInspection(acme, website(false, error.isNull() ? std::nullopt : std::optional<QString>(error.toString())));
        QVERIFY(check(item));
        QCOMPARE(titlesAndDetails(), events);
    }

    // The issue's text is part of the notified key. The same text is reported once, and a changed
    // one counts as a new issue.
    void certificateIssueOncePerText()
    {
        OwnedDomain *item = checkedBefore();
        f->services->setCheck(HealthCheck::Kind::ssl, HealthState::warning, QStringLiteral("Certificate expires in 5 days"));
        QVERIFY(check(item));
        const QList<DomainEvent *> events = f->takeEvents();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]->kindRaw(), QStringLiteral("ssl"));
        QCOMPARE(events[0]->title(), QStringLiteral("SSL issue on acme.com"));
        QCOMPARE(events[0]->detail(), QStringLiteral("Certificate expires in 5 days"));
        QCOMPARE(item->notifiedKeys(), QStringList{QStringLiteral("ssl:Certificate expires in 5 days")});

        QVERIFY(check(item));
        QVERIFY(f->takeEvents().isEmpty());

        // Going from 5 to 4 days changes the text and so the key, which raises the event again;
        // the state also moves from warning to bad.
        f->services->setCheck(HealthCheck::Kind::ssl, HealthState::bad, QStringLiteral("Certificate expires in 4 days"));
        QVERIFY(check(item));
        QCOMPARE(f->takeTitles(), QStringList{QStringLiteral("SSL issue on acme.com")});

        // An unknown result is no issue, even though its text has not been seen before.
        f->services->setCheck(HealthCheck::Kind::ssl, HealthState::unknown, QStringLiteral("No website to check"));
        QVERIFY(check(item));
        QVERIFY(f->takeEvents().isEmpty());
    }

    // With a window of 30, day 20 raises "window", day 5 raises "7" and day 0 raises "due"; days
    // 40, 19, 3 and -2 add nothing. With a window of 5, day 5 falls inside both limits but raises
    // just "7". A date long past gives one "due".
    void renewalStages_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QList<int>>("daysAway");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("window 30") << 30 << QList<int>{40, 20, 19, 5, 3, 0, -2} << QStringList{"window", "7", "due"};
        QTest::newRow("window 5") << 5 << QList<int>{20, 5, 0} << QStringList{"7", "due"};
        QTest::newRow("far past") << 30 << QList<int>{-400, -399} << QStringList{"due"};
    }

    // The clock moves towards a fixed renewal date; each stage is raised once.
    void renewalStages()
    {
        QFETCH(int, window);
        QFETCH(QList<int>, daysAway);
        QFETCH(QStringList, keys);
        f->set(SettingsKey::renewalWarningDays, window);
        OwnedDomain *item = checkedBefore();
        // The first entry fixes the renewal date relative to the starting time; the loop then
        // moves the clock and leaves the date alone.
        const QDateTime renewal = now().addDays(daysAway.constFirst());
        item->setRenewalDate(renewal);
        f->context().save();
        f->services->setLookup(lookupWith(Availability::error)); // leaves the renewal date alone

        QStringList raised;
        for (const int days : daysAway) {
            // Minus days puts the clock before the renewal date, so an entry of -2 means two days
            // after it.
            f->clock.set(renewal.addDays(-days));
            QVERIFY(check(item));
            for (const DomainEvent *event : f->takeEvents()) {
                QCOMPARE(event->kindRaw(), QStringLiteral("renewal"));
                raised.append(event->title());
            }
        }

        QStringList expectedKeys;
        for (const QString &stage : keys)
            expectedKeys.append(QStringLiteral("renew:") + Date::isoDayString(renewal) + QLatin1Char(':') + stage);
        // The keys contain the renewal day and stay in the order in which the stages were raised.
        QCOMPARE(item->notifiedKeys(), expectedKeys);
        QCOMPARE(raised.size(), keys.size());
    }

    void renewalReminderTitles()
    {
        OwnedDomain *item = checkedBefore();
        // Cost and auto-renew are set because the reminder's detail is built from them.
        item->setRenewalCost(12);
        item->setAutoRenew(false);
        const QDateTime renewal = now().addDays(20);
        // The stored date was 200 days away, so 20 days is a move backwards: no "Renewed" event,
        // just the reminder for the new date.
        f->services->setLookup(registeredLookup(renewal, item->statuses()));
        QVERIFY(check(item));
        QCOMPARE(titlesAndDetails(), QStringList{"acme.com renews in 20 days | Auto-renew is off \u00B7 $12.00"});

        // The registry moves the date: all stages can be raised again for the new one.
        f->services->setLookup(registeredLookup(renewal.addDays(-1), item->statuses()));
        QVERIFY(check(item));
        // The stage was already raised for the old date. Its key holds that day, so the new date
        // has a key of its own and the reminder comes again.
        QCOMPARE(f->takeTitles(), QStringList{QStringLiteral("acme.com renews in 19 days")});
    }

    // Triggers five kinds of event in one check to pin their order: registry status, DNS, website,
    // certificate, renewal. The addresses stay and just the MX list empties, because a domain that
    // stopped resolving would not also be reported as unreachable.
    void eventOrder()
    {
        OwnedDomain *item = checkedBefore();
        f->services->setLookup(registeredLookup(now().addDays(10), {QStringLiteral("clientHold")}));
        f->services->setSnapshot(acme, dnsWith(nameservers, addresses, {}));
        f->services->setInspection(acme, website(false));
        f->services->setCheck(HealthCheck::Kind::ssl, HealthState::bad, QStringLiteral("Certificate is not trusted"));
        // Renewal date 200 days ahead; the registry now says 10: earlier, so no "Renewed".
        QVERIFY(check(item));
        QCOMPARE(f->takeTitles(), (QStringList{QStringLiteral("Domain status changed"),
                                               QStringLiteral("DNS records changed for acme.com"),
                                               QStringLiteral("acme.com is unreachable"),
                                               QStringLiteral("SSL issue on acme.com"),
                                               QStringLiteral("acme.com renews in 10 days")}));
    }

    // The domain is removed while its requests are still open. The check has to notice this when
    // the answers arrive and finish without touching the object or the store.
    void deletedDuringRequestsGetsNoWrite()
    {
        OwnedDomain *item = checkedBefore();
        // An unregistered answer would normally add an event and a notified key, so a write that
        // slipped through would show up in the checks at the end.
        f->services->setLookup(lookupWith(Availability::available));
        const QDateTime lastChecked = item->lastCheckedAt();
        // Must come before checkOwned is called, so that the check stays open until release().
        f->services->hold(acme);
        QCoro::Task<> running = f->monitor->checkOwned(item);
        QVERIFY(f->monitor->inFlight().contains(acme));

        f->context().remove(item);
        QVERIFY(f->context().save());
        // The save that completes the removal is the test's own and must not count.
        f->saves = 0;
        f->services->release(acme);
        QVERIFY(f->run(std::move(running)));

        QVERIFY(!f->context().hasChanges());
        QCOMPARE(f->saves, 0);
        QCOMPARE(item->lastCheckedAt(), lastChecked); // not even the object in memory
        QVERIFY(item->notifiedKeys().isEmpty());
        QVERIFY(f->monitor->inFlight().isEmpty());
        QVERIFY(f->events().isEmpty());
        QVERIFY(f->notifier.posts.isEmpty());
    }

    // Being first depends on a finished check, not on a started one. The second request finds the
    // domain in flight and returns without a lookup, and it must not use up the "Added to
    // portfolio" event.
    void stillFirstUntilAFinishedCheck()
    {
        OwnedDomain *item = f->addOwned(acme);
        f->services->hold(acme);
        QCoro::Task<> running = f->monitor->checkOwned(item);
        // A second request ends at once and leaves the domain as it was.
        QVERIFY(f->run(f->monitor->checkOwned(item)));
        QCOMPARE(f->services->lookupCount(acme), 1);
        f->services->release(acme);
        QVERIFY(f->run(std::move(running)));
        // Raised by the held check once it finishes, and just once despite two requests.
        QCOMPARE(f->takeTitles(), QStringList{QStringLiteral("Added to portfolio")});
        QVERIFY(check(item));
        QVERIFY(f->takeEvents().isEmpty());
        // Two lookups for three requests: the held check and the one after it. The request made in
        // between added none.
        QCOMPARE(f->services->lookupCount(acme), 2);
    }
};

// Runs with a core application and no GUI. The moc output is included below because the class with
// Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOwnedCheck)
#include "tst_ownedcheck.moc"
