/*
 * Runs a domain monitor's check of one watched domain against fake services and a controlled
 * clock, and verifies what the check stores, logs and notifies. A test prepares a stored domain,
 * sets the lookup, DNS snapshot and estimate that the fakes will return, runs the check to its
 * end, then reads the item, the event log and the notifier. Taking events also empties the log, so
 * a later take in the same test shows just what came after. The fixture holds all this state and
 * is rebuilt around every test row, so nothing carries over from one row to the next. Expected
 * dates rest on a clock that stands at March 7, 2026.
 */
#include <QtTest>

#include "DayHelpers.h"
#include "MonitorFixture.h"

using Estimate = MonitorServices::Estimate;

namespace {

const QString acme = QStringLiteral("acme.com");

// Both optional fields are assigned even when the caller leaves them out, so registeredLookup()
// means a registered domain with neither expiry nor registrar, whatever the fake's own default
// holds.
DomainLookup registeredLookup(std::optional<QDateTime> expiresAt = std::nullopt,
                              std::optional<QString> registrar = std::nullopt)
{
    DomainLookup lookup = FakeMonitorServices::registered(acme);
    lookup.expiresAt = expiresAt;
    lookup.registrar = registrar;
    return lookup;
}

DomainLookup availableLookup()
{
    DomainLookup lookup;
    lookup.domain = acme;
    lookup.availability = Availability::available;
    lookup.source = QStringLiteral("RDAP");
    return lookup;
}

// The message matters to the tests: after a failed check it is expected as the item's last error
// and as the note of the newest history entry.
DomainLookup failedLookup(const QString &message)
{
    DomainLookup lookup;
    lookup.domain = acme;
    lookup.availability = Availability::error;
    lookup.message = message;
    return lookup;
}

// What the pipeline returns when neither RDAP nor WHOIS answered but the zone still delegates.
DomainLookup inferredLookup()
{
    // Availability is registered here too, so that field cannot tell this lookup from a registry
    // answer. What differs is the DNS source, the message, which ends up as the history note, and
    // the lack of registry dates.
    DomainLookup lookup = FakeMonitorServices::registered(acme);
    lookup.source = QStringLiteral("DNS");
    lookup.message = QStringLiteral("Registry unreachable \u2014 status inferred from DNS");
    lookup.nameservers = {QStringLiteral("ns1.host.example"), QStringLiteral("ns2.host.example")};
    return lookup;
}

// The DNS picture that checkedBefore() stores and also serves. Keep these names equal to those in
// inferredLookup(), or a test that means to show unchanged DNS would carry two different sets.
const QStringList nameservers{QStringLiteral("ns1.host.example"), QStringLiteral("ns2.host.example")};
const QStringList addresses{QStringLiteral("192.0.2.10")};

// Takes the snapshot by value, so the caller's copy stays intact. A failed question leaves an
// empty list plus a mark in the failed set, and that mark is what separates "no answer" from
// "answered with nothing". Failing ns on a full snapshot, for example, empties the nameservers and
// keeps the addresses.
DNSSnapshot failedQuestions(DNSSnapshot dns, std::initializer_list<DNSSnapshot::Question> questions)
{
    for (const DNSSnapshot::Question question : questions) {
        dns.failed.insert(question);
        if (question == DNSSnapshot::Question::ns)
            dns.nameservers.clear();
        if (question == DNSSnapshot::Question::a)
            dns.addresses.clear();
    }
    return dns;
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, with init() and cleanup() around each row.
class TestWatchedCheck : public QObject
{
    Q_OBJECT

private:
    // Exists only between init() and cleanup(). The _data slots run before init(), so they must
    // not touch it.
    std::unique_ptr<MonitorFixture> f;

    // Reads the fixture's clock. Tests compare stored times with now() after a check has finished,
    // which works because the clock does not advance by itself.
    QDateTime now() const { return f->clock.now(); }

    // A watched domain as an earlier check left it: `stage` entered a week ago, with its lookup
    // and a resolving DNS picture.
    WatchedDomain *checkedBefore(LifecycleStage stage, const DomainLookup &lookup,
                                 const std::optional<QDateTime> &estimate = std::nullopt)
    {
        // Only the DNS snapshot is set on the services here, equal to the stored one, so DNS
        // raises no event unless a test replaces it. What the next lookup and estimate return is
        // left to the test; without a call to setLookup() or setEstimate() the fake's defaults
        // apply.
        WatchedDomain *item = f->addWatched(acme);
        item->setLookup(lookup);
        item->setStage(stage);
        // A week back rather than now, so a test can tell a stage start that was kept from one
        // that the check has just set.
        item->setStageEnteredAt(now().addDays(-7));
        // A missing estimate is stored as an invalid QDateTime, the same form stageChanges()
        // expects after a check whose estimate has no date.
        item->setEstimatedAvailableAt(estimate.value_or(QDateTime()));
        item->setDnsResolves(true);
        item->setDnsNameservers(nameservers);
        item->setDnsAddresses(addresses);
        item->setLastCheckedAt(now().addDays(-1));
        // Saves the prepared state so that the check starts without pending edits, then zeroes the
        // counter, because f->saves is meant to count the saves of the check alone.
        f->context().save();
        f->saves = 0;
        f->services->setQuickSnapshot(acme, dnsWith(nameservers, addresses));
        return item;
    }

    // Hands the started check to the fixture to run to its end, so the assertions that follow see
    // the final state. deletedDuringRequestsGetsNoWrite() cannot use this helper, since it has to
    // act between the start and the end of a check.
    bool check(WatchedDomain *item) { return f->run(f->monitor->checkWatched(item)); }

private slots:
    void init() { f = std::make_unique<MonitorFixture>(); }
    void cleanup() { f.reset(); }

    // Covers the whole result of a first check: one save, one forced lookup, one snapshot, one
    // quiet event, and each stored field. Later tests look at single parts of this.
    void firstCheckOfRegisteredDomain()
    {
        WatchedDomain *item = f->addWatched(acme);
        const QDateTime expiry = now().addDays(200);
        f->services->setLookup(registeredLookup(expiry, QStringLiteral("Example Registrar")));
        f->services->setQuickSnapshot(acme, dnsWith(nameservers, addresses));
        f->services->setEstimate(acme, Estimate{LifecycleStage::active, expiry.addDays(80)});

        QVERIFY(check(item));

        // The counter is not reset in this test, so addWatched() has to leave it at zero for this
        // to hold.
        QCOMPARE(f->saves, 1);
        // The list has one entry per lookup of the domain, so this checks two things: there was a
        // single lookup, and it was forced.
        QCOMPARE(f->services->lookupForces(acme), QList<bool>{true});
        QCOMPARE(f->services->quickSnapshotCount(acme), 1);
        const QList<DomainEvent *> events = f->takeEvents();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]->title(), QStringLiteral("Started monitoring"));
        // The date is the expiry, not the estimate: March 7 plus 200 days is September 23, while
        // the estimate lies another 80 days later.
        QCOMPARE(events[0]->detail(), QStringLiteral("Registered \u00B7 expires Sep 23, 2026"));
        QCOMPARE(events[0]->kindRaw(), QStringLiteral("info"));
        QCOMPARE(events[0]->sourceRaw(), QStringLiteral("watch"));
        // The start of monitoring is an info event. It is logged but must not reach the notifier.
        QVERIFY(f->notifier.posts.isEmpty());

        QCOMPARE(item->stageRaw(), QStringLiteral("active"));
        QCOMPARE(item->stageEnteredAt(), now());
        QCOMPARE(item->estimatedAvailableAt(), expiry.addDays(80));
        QCOMPARE(item->lookup()->expiresAt, std::optional<QDateTime>(expiry));
        QCOMPARE(item->dnsResolves(), std::optional<bool>(true));
        QCOMPARE(item->dnsNameservers(), nameservers);
        QCOMPARE(item->dnsAddresses(), addresses);
        QCOMPARE(item->lastCheckedAt(), now());
        QVERIFY(!item->lastError());
        const QList<CheckEntry> history = item->history();
        QCOMPARE(history.size(), 1);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(history[0], (CheckEntry{now(), Availability::registered, LifecycleStage::active, true, std::nullopt}));
        // A domain is listed as in flight while its check runs. An entry left behind would make a
        // finished check look as if it were still running.
        QVERIFY(f->monitor->inFlight().isEmpty());
    }

    void firstCheckWithoutExpiryAndUnknownStage()
    {
        WatchedDomain *item = f->addWatched(acme);
        f->services->setLookup(registeredLookup());
        QVERIFY(check(item));
        QCOMPARE(f->takeEvents().at(0)->detail(), QStringLiteral("Registered"));

        // A domain whose estimate stays unknown takes the first-check path every time.
        f->services->setEstimate(acme, Estimate{LifecycleStage::unknown, std::nullopt});
        // This check moves the stage from active to unknown, which logs nothing. The next one
        // starts from unknown and logs the start again, so the two checks together give exactly
        // one event.
        QVERIFY(check(item));
        QCOMPARE(item->stageRaw(), QStringLiteral("unknown"));
        QVERIFY(check(item));
        const QList<DomainEvent *> events = f->takeEvents();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]->title(), QStringLiteral("Started monitoring"));
        QCOMPARE(events[0]->detail(), QStringLiteral("Unknown"));
    }

    // A domain that is already free when the watch begins gives two events in a fixed order, the
    // start and then the availability alert. Only the second is posted.
    void firstCheckOfReleasedDomain()
    {
        WatchedDomain *item = f->addWatched(acme);
        f->services->setLookup(availableLookup());
        QVERIFY(check(item));
        const QList<DomainEvent *> events = f->takeEvents();
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0]->title(), QStringLiteral("Started monitoring"));
        QCOMPARE(events[0]->detail(), QStringLiteral("Available"));
        QCOMPARE(events[1]->title(), QStringLiteral("acme.com is available"));
        QCOMPARE(events[1]->kindRaw(), QStringLiteral("available"));
        QVERIFY(events[1]->isAlert());
        QCOMPARE(f->notifier.titles(), QStringList{QStringLiteral("acme.com is available")});
        QCOMPARE(item->stageRaw(), QStringLiteral("released"));
        // Notified keys belong to the date reminders. The availability alert leaves none, since it
        // is tied to the stage and not to a day.
        QVERIFY(item->notifiedKeys().isEmpty());
    }

    // A failed lookup updates the check time, the error and the history, and leaves stage, dates,
    // stored lookup and DNS picture as they were.
    void failedLookupKeepsEverything()
    {
        const DomainLookup stored = registeredLookup(now().addDays(-3), QStringLiteral("Example Registrar"));
        const QDateTime estimate = now().addDays(77);
        WatchedDomain *item = checkedBefore(LifecycleStage::expired, stored, estimate);
        const QDateTime stageStart = item->stageEnteredAt();
        f->services->setLookup(failedLookup(QStringLiteral("The registry is rate limiting lookups")));
        // The snapshot differs from the stored DNS on purpose. If the check applied it after a
        // failed lookup, the domain would lose its stored nameservers and raise DNS events.
        f->services->setQuickSnapshot(acme, dnsWith({}, {}));

        QVERIFY(check(item));

        QCOMPARE(f->saves, 1);
        QCOMPARE(item->lastCheckedAt(), now());
        QCOMPARE(item->lastError(), std::optional<QString>(QStringLiteral("The registry is rate limiting lookups")));
        QCOMPARE(item->stageRaw(), QStringLiteral("expired"));
        QCOMPARE(item->stageEnteredAt(), stageStart);
        QCOMPARE(item->estimatedAvailableAt(), estimate);
        QCOMPARE(item->lookup(), std::optional<DomainLookup>(stored));
        QCOMPARE(item->dnsResolves(), std::optional<bool>(true));
        QCOMPARE(item->dnsNameservers(), nameservers);
        // The entry mixes old and new: the stage is the stored one, as there was no estimate,
        // while the false comes from the fresh snapshot without addresses. The item itself still
        // says that the domain resolves.
        QCOMPARE(item->history().constLast(),
                 (CheckEntry{now(), Availability::error, LifecycleStage::expired, false,
                             QStringLiteral("The registry is rate limiting lookups")}));
        QVERIFY(f->takeEvents().isEmpty());
        // A failed lookup must not reach the estimate at all, because a stage worked out from an
        // error could overwrite the stored one.
        QVERIFY(f->services->estimateCalls.isEmpty());

        // The next successful check clears the error.
        f->services->setLookup(stored);
        f->services->setEstimate(acme, Estimate{LifecycleStage::expired, estimate});
        QVERIFY(check(item));
        QVERIFY(!item->lastError());
    }

    // A registry that cannot be reached leaves only DNS's "registered": that says nothing about
    // expiry, so the stage stays as it was instead of reading as a renewal.
    void inferredLookupIsInconclusive()
    {
        const DomainLookup stored = registeredLookup(now().addDays(-10), QStringLiteral("Example Registrar"));
        const QDateTime estimate = now().addDays(70);
        WatchedDomain *item = checkedBefore(LifecycleStage::expired, stored, estimate);
        const QDateTime stageStart = item->stageEnteredAt();
        // The real estimate would call a registered lookup without expiry active.
        f->services->setEstimateFunction([estimate](const DomainLookup &lookup, LifecycleStage, const std::optional<QDateTime> &) {
            if (lookup.expiresAt && *lookup.expiresAt < Clock::now())
                return Estimate{LifecycleStage::expired, estimate};
            return FakeMonitorServices::plainEstimate(lookup);
        });
        f->services->setLookup(inferredLookup());

        QVERIFY(check(item));

        QCOMPARE(item->stageRaw(), QStringLiteral("expired"));
        QCOMPARE(item->stageEnteredAt(), stageStart);
        QCOMPARE(item->estimatedAvailableAt(), estimate);
        // The stored lookup has to survive as well. Its expiry is what later checks compare with
        // and what the reminders read, and the inferred lookup has none to offer.
        QCOMPARE(item->lookup(), std::optional<DomainLookup>(stored));
        QCOMPARE(item->lastCheckedAt(), now());
        const CheckEntry entry = item->history().constLast();
        QCOMPARE(entry.stage, LifecycleStage::expired);
        // The message of the inferred lookup becomes the note, so the history shows why this check
        // settled nothing about the stage.
        QCOMPARE(entry.note, std::optional<QString>(QStringLiteral("Registry unreachable \u2014 status inferred from DNS")));
        QVERIFY(f->takeEvents().isEmpty());
        QVERIFY(f->notifier.posts.isEmpty());

        // The registry answers again, still expired: nothing changed, nothing to report.
        f->services->setLookup(stored);
        // This passes only if the previous check kept stage and lookup. Had it stored active, the
        // expired estimate would now count as a stage change and raise an alert.
        QVERIFY(check(item));
        QCOMPARE(item->stageRaw(), QStringLiteral("expired"));
        QCOMPARE(item->stageEnteredAt(), stageStart);
        QVERIFY(f->takeEvents().isEmpty());
        QVERIFY(f->notifier.posts.isEmpty());
    }

    // Without the registry the check still does what needs no registry: the DNS picture and its
    // events, and the reminders from the stored dates.
    void inferredLookupStillWatchesDnsAndDates()
    {
        const DomainLookup stored = registeredLookup(now().addDays(10), QStringLiteral("Example Registrar"));
        WatchedDomain *item = checkedBefore(LifecycleStage::active, stored);
        const QDateTime stageStart = item->stageEnteredAt();
        const QStringList moved{QStringLiteral("ns1.new.example"), QStringLiteral("ns2.new.example")};
        f->services->setLookup(inferredLookup());
        // The inferred lookup still lists the old nameservers, so the moved ones can only come
        // from the quick snapshot. The test thereby also fixes which of the two sources feeds the
        // stored DNS picture.
        f->services->setQuickSnapshot(acme, dnsWith(moved, addresses));

        QVERIFY(check(item));

        // The order is part of the expectation: DNS events come before date reminders. The 10 days
        // are counted from the stored expiry, as the new lookup has no date.
        QCOMPARE(f->takeTitles(), (QStringList{QStringLiteral("Nameservers changed for acme.com"),
                                               QStringLiteral("acme.com expires in 10 days")}));
        QCOMPARE(item->dnsNameservers(), moved);
        QCOMPARE(item->stageRaw(), QStringLiteral("active"));
        QCOMPARE(item->stageEnteredAt(), stageStart);
        QCOMPARE(item->lookup(), std::optional<DomainLookup>(stored));
    }

    // The watch starts even when the registry is silent, with the DNS picture stored and the stage
    // left unknown, and the start is logged once.
    void inferredFirstCheckStartsTheWatchOnce()
    {
        WatchedDomain *item = f->addWatched(acme);
        f->services->setLookup(inferredLookup());
        f->services->setQuickSnapshot(acme, dnsWith(nameservers, addresses));

        QVERIFY(check(item));

        const QList<DomainEvent *> events = f->takeEvents();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]->title(), QStringLiteral("Started monitoring"));
        QCOMPARE(events[0]->detail(), QStringLiteral("Registered"));
        QCOMPARE(item->stageRaw(), QStringLiteral("unknown"));
        QCOMPARE(item->dnsNameservers(), nameservers);
        QCOMPARE(item->dnsResolves(), std::optional<bool>(true));

        // The registry answers at the next check: the watch has already started.
        const QDateTime expiry = now().addDays(200);
        f->services->setLookup(registeredLookup(expiry, QStringLiteral("Example Registrar")));
        f->services->setEstimate(acme, Estimate{LifecycleStage::active, expiry.addDays(80)});
        QVERIFY(check(item));
        // The stage was unknown before this check, yet no second start is logged.
        // firstCheckWithoutExpiryAndUnknownStage() expects the opposite for an unknown stage that
        // came from an estimate, so the stage alone cannot decide whether a check is the first.
        QVERIFY(f->takeEvents().isEmpty());
        QCOMPARE(item->stageRaw(), QStringLiteral("active"));
    }

    // However many checks in a row the resolver fails, the last answered lists stay, so a real
    // change afterwards is still reported.
    void outagesInARowKeepTheLastAnswer()
    {
        WatchedDomain *item = checkedBefore(LifecycleStage::active, registeredLookup());
        // Both questions are marked as failed. Without the marks, the same empty lists would read
        // as a domain that stopped resolving and lost its delegation.
        DNSSnapshot down = failedQuestions(DNSSnapshot{}, {DNSSnapshot::Question::ns, DNSSnapshot::Question::a});
        down.status = DNSSnapshot::Status::error;
        const DNSSnapshot nsFails = failedQuestions(dnsWith(nameservers, addresses), {DNSSnapshot::Question::ns});
        // Mixes full outages with one where only the nameserver question fails, so that the stored
        // lists have to survive repeated failures and a change in the kind of failure.
        for (const DNSSnapshot &outage : {down, down, nsFails, down}) {
            f->services->setQuickSnapshot(acme, outage);
            QVERIFY(check(item));
            QCOMPARE(item->dnsNameservers(), nameservers);
            QCOMPARE(item->dnsAddresses(), addresses);
        }
        QVERIFY(f->takeEvents().isEmpty());

        const QStringList moved{QStringLiteral("ns1.new.example"), QStringLiteral("ns2.new.example")};
        f->services->setQuickSnapshot(acme, dnsWith(moved, addresses));
        // The event depends on the stored nameservers having survived. Had an outage emptied them,
        // this would be the case "nameservers unknown before" in dnsEvents_data(), which reports
        // nothing.
        QVERIFY(check(item));
        QCOMPARE(f->takeTitles(), QStringList{QStringLiteral("Nameservers changed for acme.com")});
    }

    // An expiry counts as renewed only if it moves by more than a day: 86400 seconds give no
    // event, 86401 do. A registrar change needs a name on both sides and is compared with case, so
    // "registrar" to "Registrar" is a change.
    void renewalAndRegistrar_data()
    {
        QTest::addColumn<qint64>("expiryShift");
        QTest::addColumn<QString>("oldRegistrar");
        QTest::addColumn<QString>("newRegistrar");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("details");
        // Uses defaultNow() because the fixture does not exist yet while the table is filled. The
        // fixture's clock has to show the same day, or the expected text would name another date
        // than the check does.
        const QString later = QStringLiteral("Now expires ") + abbreviatedDate(MonitorFixture::defaultNow().addDays(100).addSecs(86401));
        QTest::newRow("exactly one day later") << qint64(86400) << "A" << "A" << QStringList{} << QStringList{};
        QTest::newRow("a day and a second later") << qint64(86401) << "A" << "A" << QStringList{"Renewed"} << QStringList{later};
        QTest::newRow("earlier") << qint64(-86400 * 30) << "A" << "A" << QStringList{} << QStringList{};
        QTest::newRow("registrar changed") << qint64(0) << "Old Registrar" << "New Registrar"
                                           << QStringList{"Registrar changed"}
                                           << QStringList{"Old Registrar \u2192 New Registrar"};
        QTest::newRow("registrar case differs") << qint64(0) << "registrar" << "Registrar" << QStringList{"Registrar changed"}
                                                << QStringList{"registrar \u2192 Registrar"};
        QTest::newRow("old registrar absent") << qint64(0) << "" << "New Registrar" << QStringList{} << QStringList{};
        QTest::newRow("new registrar absent") << qint64(0) << "Old Registrar" << "" << QStringList{} << QStringList{};
        QTest::newRow("both, renewal first") << qint64(86401) << "Old Registrar" << "New Registrar"
                                             << QStringList{"Renewed", "Registrar changed"}
                                             << QStringList{later, "Old Registrar \u2192 New Registrar"};
    }

    void renewalAndRegistrar()
    {
        QFETCH(qint64, expiryShift);
        QFETCH(QString, oldRegistrar);
        QFETCH(QString, newRegistrar);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, details);
        const QDateTime oldExpiry = now().addDays(100);
        // The table writes an absent registrar as an empty string, which is turned into an empty
        // optional here.
        auto registrar = [](const QString &name) { return name.isEmpty() ? std::nullopt : std::optional<QString>(name); };
        WatchedDomain *item = checkedBefore(LifecycleStage::active, registeredLookup(oldExpiry, registrar(oldRegistrar)));
        f->services->setLookup(registeredLookup(oldExpiry.addSecs(expiryShift), registrar(newRegistrar)));

        QVERIFY(check(item));

        QStringList gotTitles, gotDetails;
        for (const DomainEvent *event : f->takeEvents()) {
            gotTitles.append(event->title());
            gotDetails.append(event->detail());
            // Both events are plain info, in contrast to the stage changes in stageChanges(),
            // which are alerts and get posted.
            QCOMPARE(event->kindRaw(), QStringLiteral("info"));
        }
        QCOMPARE(gotTitles, titles);
        QCOMPARE(gotDetails, details);
        QVERIFY(f->notifier.posts.isEmpty());
        // The new expiry is stored in every row, also where it moved too little or backwards to be
        // reported.
        QCOMPARE(item->lookup()->expiresAt, std::optional<QDateTime>(oldExpiry.addSecs(expiryShift)));
    }

    // The expiry moves from 5 days ago to 360 days ahead, far beyond the one-day limit, so a
    // separate "Renewed" event would be due if the stage event did not already say it. No
    // registrar was stored before, so a registrar event is not possible here.
    void renewalTogetherWithStageChangeGivesOnlyTheStageEvent()
    {
        WatchedDomain *item = checkedBefore(LifecycleStage::expired, registeredLookup(now().addDays(-5)));
        f->services->setLookup(registeredLookup(now().addDays(360), QStringLiteral("Example Registrar")));
        QVERIFY(check(item));
        QCOMPARE(f->takeTitles(), QStringList{QStringLiteral("acme.com was renewed")});
    }

    // The stage before and after decides the title: active after expired is a renewal, active
    // after released a new registration. The estimate sentence is appended only where the estimate
    // has a date, and the registrar appears only in the detail of the renewal.
    void stageChanges_data()
    {
        QTest::addColumn<LifecycleStage>("previous");
        QTest::addColumn<LifecycleStage>("stage");
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<bool>("withRegistrar");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        const QString date = abbreviatedDate(MonitorFixture::defaultNow().addDays(40));
        const QString expired = QStringLiteral(
            "The registration has expired, but the current owner can still renew during the registrar's grace period.");
        const QString redemption =
            QStringLiteral("The registrar has deleted the domain. The previous owner can still restore it for a fee.");
        const QString pending = QStringLiteral("The registry will release the domain shortly. It can no longer be restored.");
        QTest::newRow("expired to active") << LifecycleStage::expired << LifecycleStage::active << false << true
                                           << "stageChange" << "acme.com was renewed" << "Registrar: Example Registrar";
        QTest::newRow("released to active") << LifecycleStage::released << LifecycleStage::active << false << false
                                            << "stageChange" << "acme.com was registered again" << "";
        QTest::newRow("active to expired") << LifecycleStage::active << LifecycleStage::expired << true << true
                                           << "stageChange" << "acme.com entered expired \u00B7 grace period"
                                           << expired + " Estimated availability: " + date + ".";
        QTest::newRow("expired to redemption, no date")
            << LifecycleStage::expired << LifecycleStage::redemption << false << true << "stageChange"
            << "acme.com entered redemption period" << redemption;
        QTest::newRow("redemption to pending delete")
            << LifecycleStage::redemption << LifecycleStage::pendingDelete << true << true << "stageChange"
            << "acme.com entered pending delete" << pending + " Estimated availability: " + date + ".";
        // This row is also served a lookup that says registered. The availability alert follows
        // from the estimated stage, not from the lookup.
        QTest::newRow("pending delete to released") << LifecycleStage::pendingDelete << LifecycleStage::released << false
                                                    << false << "available" << "acme.com is available"
                                                    << "It's no longer registered. Register it before someone else does.";
    }

    void stageChanges()
    {
        QFETCH(LifecycleStage, previous);
        QFETCH(LifecycleStage, stage);
        QFETCH(bool, withDate);
        QFETCH(bool, withRegistrar);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        // Old and new lookup share an expiry 20 days in the past, and the stored one has no
        // registrar. This rules out renewal, registrar and expiry events, and the estimate 40 days
        // ahead is too far off for a reminder, so the stage event must be the only one.
        WatchedDomain *item = checkedBefore(previous, registeredLookup(now().addDays(-20)));
        DomainLookup lookup = registeredLookup(now().addDays(-20),
                                               withRegistrar ? std::optional<QString>(QStringLiteral("Example Registrar"))
                                                             : std::nullopt);
        f->services->setLookup(lookup);
        const std::optional<QDateTime> date = withDate ? std::optional<QDateTime>(now().addDays(40)) : std::nullopt;
        f->services->setEstimate(acme, Estimate{stage, date});

        QVERIFY(check(item));

        const QList<DomainEvent *> events = f->takeEvents();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]->kindRaw(), kind);
        QCOMPARE(events[0]->title(), title);
        QCOMPARE(events[0]->detail(), detail);
        QVERIFY(events[0]->isAlert());
        QCOMPARE(f->notifier.titles(), QStringList{title});
        QCOMPARE(item->stage(), stage);
        QCOMPARE(item->stageEnteredAt(), now());
        QCOMPARE(item->estimatedAvailableAt(), date.value_or(QDateTime()));
        // The estimate was asked with what was stored before.
        QCOMPARE(f->services->estimateCalls.constLast().previous, previous);
        QCOMPARE(f->services->estimateCalls.constLast().stageStart, std::optional<QDateTime>(now().addDays(-7)));
    }

    // Seeing the same stage again must not restart it. The estimate receives the stage start as an
    // input, so a start reset at every check would feed it a wrong age.
    void stageUnchangedKeepsItsStart()
    {
        const QDateTime estimate = now().addDays(40);
        WatchedDomain *item = checkedBefore(LifecycleStage::redemption, registeredLookup(), estimate);
        f->services->setEstimate(acme, Estimate{LifecycleStage::redemption, estimate});
        QVERIFY(check(item));
        QCOMPARE(item->stageEnteredAt(), now().addDays(-7));
        QVERIFY(f->takeEvents().isEmpty());
    }

    // Turning unknown is stored with a new stage start but logged nowhere. The next check then
    // counts as a first one and takes over the DNS answer without comparing it with the old one.
    void changeToUnknownRecordsNothingAndNextCheckIsFirst()
    {
        WatchedDomain *item = checkedBefore(LifecycleStage::active, registeredLookup());
        f->services->setEstimate(acme, Estimate{LifecycleStage::unknown, std::nullopt});
        QVERIFY(check(item));
        QVERIFY(f->takeEvents().isEmpty());
        QCOMPARE(item->stageRaw(), QStringLiteral("unknown"));
        QCOMPARE(item->stageEnteredAt(), now());

        f->services->setEstimate(acme, Estimate{LifecycleStage::active, std::nullopt});
        f->services->setQuickSnapshot(acme, dnsWith({}, {})); // would be two DNS events on a later check
        QVERIFY(check(item));
        QCOMPARE(f->takeTitles(), QStringList{QStringLiteral("Started monitoring")});
    }

    // Resolution and delegation are judged apart, and each needs a known earlier state. An
    // unrecorded resolution or an empty stored nameserver list gives no event, whereas going from
    // a known list to an empty one is reported.
    void dnsEvents_data()
    {
        QTest::addColumn<QVariant>("storedResolves");
        QTest::addColumn<QStringList>("storedNameservers");
        QTest::addColumn<QStringList>("newNameservers");
        QTest::addColumn<QStringList>("newAddresses");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("details");
        const QStringList ns = nameservers;
        QTest::newRow("no change") << QVariant(true) << ns << ns << QStringList{"192.0.2.10"} << QStringList{} << QStringList{};
        QTest::newRow("stopped resolving") << QVariant(true) << ns << ns << QStringList{} << QStringList{"acme.com stopped resolving"}
                                           << QStringList{"The domain no longer has DNS address records."};
        QTest::newRow("resolving again") << QVariant(false) << ns << ns << QStringList{"192.0.2.10", "192.0.2.11"}
                                         << QStringList{"acme.com is resolving again"}
                                         << QStringList{"Now points to 192.0.2.10, 192.0.2.11"};
        // The null variant stands for a domain whose resolution was never recorded, which is not
        // the same as false. No addresses after that is a first observation, not a loss.
        QTest::newRow("never recorded") << QVariant() << ns << ns << QStringList{} << QStringList{} << QStringList{};
        // Nameservers are compared as a set, so ns2, ns1, ns2 equals ns1, ns2. The item still
        // stores the list as it was received, repeats included.
        QTest::newRow("nameservers reordered and repeated")
            << QVariant(true) << ns << QStringList{ns[1], ns[0], ns[1]} << QStringList{"192.0.2.10"} << QStringList{}
            << QStringList{};
        QTest::newRow("nameserver replaced") << QVariant(true) << ns << QStringList{ns[0], "ns3.other.example"}
                                             << QStringList{"192.0.2.10"} << QStringList{"Nameservers changed for acme.com"}
                                             << QStringList{"ns1.host.example, ns3.other.example"};
        QTest::newRow("no longer delegated") << QVariant(true) << ns << QStringList{} << QStringList{"192.0.2.10"}
                                             << QStringList{"acme.com is no longer delegated"}
                                             << QStringList{"The domain has no nameservers."};
        QTest::newRow("nameservers unknown before") << QVariant(true) << QStringList{} << ns << QStringList{"192.0.2.10"}
                                                    << QStringList{} << QStringList{};
        QTest::newRow("both, resolution first")
            << QVariant(true) << ns << QStringList{} << QStringList{}
            << QStringList{"acme.com stopped resolving", "acme.com is no longer delegated"}
            << QStringList{"The domain no longer has DNS address records.", "The domain has no nameservers."};
    }

    void dnsEvents()
    {
        QFETCH(QVariant, storedResolves);
        QFETCH(QStringList, storedNameservers);
        QFETCH(QStringList, newNameservers);
        QFETCH(QStringList, newAddresses);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, details);
        WatchedDomain *item = checkedBefore(LifecycleStage::active, registeredLookup());
        // Replaces the values that checkedBefore() put in. The variant setter is used because a
        // null must be storable alongside true and false.
        item->setDnsResolvesValue(storedResolves);
        item->setDnsNameservers(storedNameservers);
        f->context().save();
        f->services->setQuickSnapshot(acme, dnsWith(newNameservers, newAddresses));

        QVERIFY(check(item));

        QStringList gotTitles, gotDetails;
        for (const DomainEvent *event : f->takeEvents()) {
            gotTitles.append(event->title());
            gotDetails.append(event->detail());
            QCOMPARE(event->kindRaw(), QStringLiteral("dns"));
        }
        QCOMPARE(gotTitles, titles);
        QCOMPARE(gotDetails, details);
        // Resolving means having at least one address. The row "no longer delegated" has an
        // address but no nameservers and still counts as resolving.
        QCOMPARE(item->dnsResolves(), std::optional<bool>(!newAddresses.isEmpty()));
        QCOMPARE(item->dnsNameservers(), newNameservers);
        QCOMPARE(item->dnsAddresses(), newAddresses);
    }

    // With both questions failed the item keeps its last known picture, while the history entry
    // leaves the resolution empty: the entry records what this check saw, the item what is known.
    void failedSnapshotRaisesNoDnsEvent()
    {
        WatchedDomain *item = checkedBefore(LifecycleStage::active, registeredLookup());
        DNSSnapshot dns = failedQuestions(DNSSnapshot{}, {DNSSnapshot::Question::ns, DNSSnapshot::Question::a});
        dns.status = DNSSnapshot::Status::error;
        f->services->setQuickSnapshot(acme, dns);

        QVERIFY(check(item));

        QVERIFY(f->takeEvents().isEmpty());
        QCOMPARE(item->dnsResolves(), std::optional<bool>(true));
        QCOMPARE(item->dnsNameservers(), nameservers);
        QCOMPARE(item->dnsAddresses(), addresses);
        QCOMPARE(item->history().constLast().dnsResolves, std::optional<bool>());
        QCOMPARE(item->history().constLast().stage, LifecycleStage::active);
    }

    // One question timing out at the resolver is not a change of the domain's DNS.
    void oneFailedQuestionIsNoChange_data()
    {
        // The column holds the question as an int, and the test casts it back to the enum.
        QTest::addColumn<int>("question");
        QTest::newRow("address question failed") << int(DNSSnapshot::Question::a);
        QTest::newRow("nameserver question failed") << int(DNSSnapshot::Question::ns);
    }

    void oneFailedQuestionIsNoChange()
    {
        QFETCH(int, question);
        WatchedDomain *item = checkedBefore(LifecycleStage::active, registeredLookup());
        // The failed question's list is emptied while the other stays complete. If the check
        // looked at the lists alone, the two rows would give "stopped resolving" and "no longer
        // delegated".
        f->services->setQuickSnapshot(
            acme, failedQuestions(dnsWith(nameservers, addresses), {DNSSnapshot::Question(question)}));

        QVERIFY(check(item));

        QVERIFY(f->takeEvents().isEmpty());
        QVERIFY(f->notifier.posts.isEmpty());
        QCOMPARE(item->dnsResolves(), std::optional<bool>(true));
        QCOMPARE(item->dnsNameservers(), nameservers);
        QCOMPARE(item->dnsAddresses(), addresses);

        // The next full answer is the same as before: still nothing to report.
        f->services->setQuickSnapshot(acme, dnsWith(nameservers, addresses));
        QVERIFY(check(item));
        QVERIFY(f->takeEvents().isEmpty());
        QVERIFY(f->notifier.posts.isEmpty());
    }

    // An estimate four days gone gets the same reminder as one for today, so a domain whose checks
    // were missed on the day itself is still reported.
    void dropDayReminderOncePerDate_data()
    {
        QTest::addColumn<int>("daysAway");
        QTest::newRow("today") << 0;
        QTest::newRow("past") << -4;
    }

    void dropDayReminderOncePerDate()
    {
        QFETCH(int, daysAway);
        const QDateTime estimate = now().addDays(daysAway);
        WatchedDomain *item = checkedBefore(LifecycleStage::pendingDelete, registeredLookup(), estimate);
        f->services->setEstimate(acme, Estimate{LifecycleStage::pendingDelete, estimate});

        QVERIFY(check(item));
        const QList<DomainEvent *> events = f->takeEvents();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]->kindRaw(), QStringLiteral("dropDay"));
        QCOMPARE(events[0]->title(), QStringLiteral("Expected availability day for acme.com"));
        // The key holds the day of the estimate and stays on the item. The second check finds it
        // there and keeps silent.
        QCOMPARE(item->notifiedKeys(), QStringList{QStringLiteral("dropday:") + Date::isoDayString(estimate)});

        QVERIFY(check(item));
        QVERIFY(f->takeEvents().isEmpty());

        // A new estimate is a new date: reminded again.
        const QDateTime moved = estimate.addDays(-1);
        f->services->setEstimate(acme, Estimate{LifecycleStage::pendingDelete, moved});
        QVERIFY(check(item));
        QCOMPARE(f->takeTitles(), QStringList{QStringLiteral("Expected availability day for acme.com")});
        // The old key stays beside the new one, so going back to the earlier date would find its
        // key already present.
        QCOMPARE(item->notifiedKeys().size(), 2);
    }

    // An estimate for today would trigger the reminder in dropDayReminderOncePerDate(), but the
    // released stage suppresses it. The stage does not change either, so the availability alert is
    // not repeated.
    void releasedDomainGetsNoDateReminder()
    {
        WatchedDomain *item = checkedBefore(LifecycleStage::released, availableLookup());
        f->services->setLookup(availableLookup());
        f->services->setEstimate(acme, Estimate{LifecycleStage::released, now()});
        QVERIFY(check(item));
        QVERIFY(f->takeEvents().isEmpty());
        QVERIFY(item->notifiedKeys().isEmpty());
    }

    void approachingReminder()
    {
        const QDateTime estimate = now().addDays(3);
        WatchedDomain *item = checkedBefore(LifecycleStage::pendingDelete, registeredLookup(), estimate);
        f->services->setEstimate(acme, Estimate{LifecycleStage::pendingDelete, estimate});

        QVERIFY(check(item));
        const QList<DomainEvent *> events = f->takeEvents();
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0]->kindRaw(), QStringLiteral("approaching"));
        QCOMPARE(events[0]->title(), QStringLiteral("acme.com may become available in 3 days"));
        QCOMPARE(events[0]->detail(), QStringLiteral("Current stage: Pending delete. Estimated Mar 10, 2026."));
        // March 7 plus 3 days gives the day in the key. The prefix differs from that of the drop
        // day, so the reminder for the day itself is not blocked by this one when that date
        // arrives.
        QCOMPARE(item->notifiedKeys(), QStringList{QStringLiteral("approach:2026-03-10")});

        QVERIFY(check(item));
        QVERIFY(f->takeEvents().isEmpty());
    }

    // The detail shows a readable label, not the raw stage: a domain stored as "active" is called
    // "Taken".
    void approachingLabelOfActiveIsTaken()
    {
        const QDateTime estimate = now().addDays(5);
        WatchedDomain *item = checkedBefore(LifecycleStage::active, registeredLookup(), estimate);
        f->services->setEstimate(acme, Estimate{LifecycleStage::active, estimate});
        QVERIFY(check(item));
        QCOMPARE(f->takeEvents().at(0)->detail(), QStringLiteral("Current stage: Taken. Estimated Mar 12, 2026."));
    }

    // Switching a kind off mutes it but does not skip it. The event is still logged, already read
    // and without an alert, and its key is stored, so switching the kind on again does not bring
    // up a date that has passed through.
    void approachingKeyIsKeptWhileSwitchedOff()
    {
        f->set(SettingsKey::notify(EventKind::approaching), false);
        const QDateTime estimate = now().addDays(3);
        WatchedDomain *item = checkedBefore(LifecycleStage::pendingDelete, registeredLookup(), estimate);
        f->services->setEstimate(acme, Estimate{LifecycleStage::pendingDelete, estimate});

        QVERIFY(check(item));
        const QList<DomainEvent *> events = f->takeEvents();
        QCOMPARE(events.size(), 1);
        QVERIFY(!events[0]->isAlert());
        QVERIFY(events[0]->isRead());
        QVERIFY(f->notifier.posts.isEmpty());
        QCOMPARE(item->notifiedKeys(), QStringList{QStringLiteral("approach:2026-03-10")});

        f->set(SettingsKey::notify(EventKind::approaching), true);
        QVERIFY(check(item));
        QVERIFY(f->takeEvents().isEmpty());
        QVERIFY(f->notifier.posts.isEmpty());
    }

    // The window includes its last day: with 14 set, 10 days ahead is reported and 15 is not. With
    // 0 only an expiry today remains, and a past expiry is never reported. The value 200 keeps a
    // date out of the window, so that a row tests the other date alone.
    void reminderWindows_data()
    {
        QTest::addColumn<int>("approachingDays");
        QTest::addColumn<int>("estimateDays");
        QTest::addColumn<int>("expiryDays");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("expiry in 10 of 14") << 14 << 200 << 10 << QStringList{"acme.com expires in 10 days"};
        QTest::newRow("expiry in 15 of 14") << 14 << 200 << 15 << QStringList{};
        QTest::newRow("expiry past") << 14 << 200 << -1 << QStringList{};
        QTest::newRow("expiry today with 0") << 0 << 200 << 0 << QStringList{"acme.com expires today"};
        QTest::newRow("expiry tomorrow with 0") << 0 << 200 << 1 << QStringList{};
        QTest::newRow("estimate in 1 with 0") << 0 << 1 << 200 << QStringList{};
        // Each date has its own reminder, and the one for availability comes first although both
        // are found in the same check.
        QTest::newRow("both, availability first") << 14 << 3 << 10
                                                  << QStringList{"acme.com may become available in 3 days",
                                                                 "acme.com expires in 10 days"};
    }

    void reminderWindows()
    {
        QFETCH(int, approachingDays);
        QFETCH(int, estimateDays);
        QFETCH(int, expiryDays);
        QFETCH(QStringList, titles);
        f->set(SettingsKey::approachingDays, approachingDays);
        const QDateTime expiry = now().addDays(expiryDays);
        WatchedDomain *item = checkedBefore(LifecycleStage::active, registeredLookup(expiry));
        f->services->setLookup(registeredLookup(expiry));
        f->services->setEstimate(acme, Estimate{LifecycleStage::active, now().addDays(estimateDays)});

        QVERIFY(check(item));
        QCOMPARE(f->takeTitles(), titles);
        // Repeats the check with the same dates and clock. Rows with a reminder must now stay
        // silent because of the stored key, and the others because nothing has entered the window.
        QVERIFY(check(item));
        QVERIFY(f->takeEvents().isEmpty());
    }

    // Expiry reminders use their own prefix with the expiry day, here March 7 plus 10 days. An
    // expiry and an estimate on the same day therefore do not block each other.
    void expiringKeyNamesTheExpiryDay()
    {
        const QDateTime expiry = now().addDays(10);
        WatchedDomain *item = checkedBefore(LifecycleStage::active, registeredLookup(expiry));
        f->services->setLookup(registeredLookup(expiry));
        QVERIFY(check(item));
        QCOMPARE(item->notifiedKeys(), QStringList{QStringLiteral("expiring:2026-03-17")});
        QCOMPARE(f->takeEvents().at(0)->kindRaw(), QStringLiteral("expiring"));
    }

    // The first check skips the comparison with earlier state but not the reminders, which need
    // only the dates just received. The start is logged before the reminder.
    void firstCheckAlsoReminds()
    {
        WatchedDomain *item = f->addWatched(acme);
        const QDateTime estimate = now().addDays(2);
        f->services->setEstimate(acme, Estimate{LifecycleStage::pendingDelete, estimate});
        QVERIFY(check(item));
        QCOMPARE(f->takeTitles(), (QStringList{QStringLiteral("Started monitoring"),
                                               QStringLiteral("acme.com may become available in 2 days")}));
    }

    // The watched domain is removed while its requests are still open. After they return, the
    // check must notice this and write, log and post nothing.
    void deletedDuringRequestsGetsNoWrite()
    {
        WatchedDomain *item = checkedBefore(LifecycleStage::active, registeredLookup());
        // A free domain would normally change the stage and raise an alert, so a check that
        // carried on after the removal would show up in the assertions below.
        f->services->setLookup(availableLookup());
        const QDateTime lastChecked = item->lastCheckedAt();
        f->services->hold(acme);
        // The check has to be started before the removal. Its requests are held, so it stops
        // partway, and the in-flight entry shows that it really began.
        QCoro::Task<> running = f->monitor->checkWatched(item);
        QVERIFY(f->monitor->inFlight().contains(acme));

        f->context().remove(item);
        QVERIFY(f->context().save());
        // The removal was itself saved. Resetting here leaves only saves made by the resumed check
        // to be counted.
        f->saves = 0;
        f->services->release(acme);
        // The task is moved into run(), which finishes the check that was begun above instead of
        // starting another.
        QVERIFY(f->run(std::move(running)));

        QVERIFY(!f->context().hasChanges());
        QCOMPARE(f->saves, 0);
        QCOMPARE(item->lastCheckedAt(), lastChecked); // not even the object in memory
        QVERIFY(f->monitor->inFlight().isEmpty());
        QVERIFY(f->events().isEmpty());
        QVERIFY(f->notifier.posts.isEmpty());
    }

    // Good, failed and again good checks each add one history entry and save once, so an outage
    // appears in the history as an entry and not as a gap.
    void historyGrowsByOnePerCheck()
    {
        WatchedDomain *item = f->addWatched(acme);
        QVERIFY(check(item));
        f->services->setLookup(failedLookup(QStringLiteral("down")));
        QVERIFY(check(item));
        f->services->setLookup(registeredLookup());
        QVERIFY(check(item));
        QCOMPARE(item->history().size(), 3);
        QCOMPARE(f->saves, 3);
    }
};

// Generates a main() with a core application, which gives the coroutines an event loop without
// needing a display. The moc include below is required because the Q_OBJECT class is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TestWatchedCheck)
#include "tst_watchedcheck.moc"
