/*
 * Checks the stored models WatchedDomain, OwnedDomain and DomainEvent: what a new one starts with,
 * how encoded fields read back, and which issues and day counts follow from them. Lookups,
 * histories and snapshots can be set as typed values or as raw bytes, and the typed getters must
 * cope with bytes that don't decode. Storage tests insert into a TempStore, save, and read again
 * from a reopened store. Sample data is built around the fixed now, and tests that depend on the
 * current time also hold a FixedClock, with New York as its zone where calendar days are counted.
 */
#include <QtTest>

#include "DomainEvent.h"
#include "FixedClock.h"
#include "OwnedDomain.h"
#include "TempSettings.h"
#include "TempStore.h"
#include "WatchedDomain.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Late morning in New York, so "later today" and "tomorrow" differ from the UTC day.
const QDateTime now(QDate(2026, 3, 7), QTime(15, 0), Qt::UTC);
// At now it is 10:00 here, five hours behind UTC. Clocks go forward the next morning, so
// now.addDays(1) reads 11:00 on 8 March, and day counts past that date span a 23-hour day.
const QTimeZone newYork("America/New_York");

// Built from now and the domain alone, so two calls with the same domain compare equal. Tests use
// that to rebuild the expected lookup instead of keeping a copy. The registrar and both dates are
// set, which newOwnedDomain needs in order to dereference them.
DomainLookup registeredLookup(const QString &domain)
{
    DomainLookup lookup;
    lookup.domain = domain;
    lookup.availability = Availability::registered;
    lookup.registrar = QStringLiteral("Example Registrar");
    lookup.createdAt = now.addYears(-4);
    lookup.expiresAt = now.addDays(200);
    lookup.statuses = {QStringLiteral("clientTransferProhibited https://icann.org/epp")};
    lookup.nameservers = {QStringLiteral("a.ns.example"), QStringLiteral("b.ns.example")};
    lookup.source = QStringLiteral("RDAP");
    lookup.checkedAt = now;
    return lookup;
}

// Entries run from oldest to newest, one second apart, with entry i dated now plus i seconds. The
// date is all that tells them apart, so it shows which ones were kept.
QList<CheckEntry> entries(int count)
{
    QList<CheckEntry> list;
    for (int i = 1; i <= count; ++i)
        list.append(CheckEntry{now.addSecs(i), Availability::registered, LifecycleStage::active, true, std::nullopt});
    return list;
}

// The DNS check is always there, while an SSL check is added only when a state is given. That lets
// a test tell a missing check from one whose state is unknown.
HealthSnapshot snapshotWith(HealthState dns, std::optional<HealthState> ssl)
{
    HealthSnapshot snapshot;
    snapshot.checkedAt = now;
    snapshot.http.reachable = true;
    snapshot.checks.append(HealthCheck{HealthCheck::Kind::dns, dns, QStringLiteral("DNS detail")});
    if (ssl)
        snapshot.checks.append(HealthCheck{HealthCheck::Kind::ssl, *ssl, QStringLiteral("SSL detail")});
    return snapshot;
}

} // namespace

class TestDomainModels : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so a setting written by one test is visible to later ones
    // until it is removed.
    TempSettings m_settings;

private slots:
    // ----------------------------------------------------------------------- watched domain

    void newWatchedDomain_data()
    {
        QTest::addColumn<int>("availability"); // -1: no lookup
        QTest::addColumn<bool>("stored");
        QTest::newRow("no lookup") << -1 << false;
        QTest::newRow("checking lookup is dropped") << int(Availability::checking) << false;
        QTest::newRow("registered lookup is kept") << int(Availability::registered) << true;
        QTest::newRow("error lookup is kept") << int(Availability::error) << true;
    }

    void newWatchedDomain()
    {
        QFETCH(int, availability);
        QFETCH(bool, stored);
        FixedClock clock(now);
        std::optional<DomainLookup> lookup;
        // Only the state varies between rows; -1 leaves lookup empty and must not reach the cast.
        if (availability >= 0) {
            lookup = registeredLookup(QStringLiteral("w.example"));
            lookup->availability = Availability(availability);
        }
        WatchedDomain watched(QStringLiteral("w.example"), lookup);
        QCOMPARE(watched.domain(), QStringLiteral("w.example"));
        QCOMPARE(watched.addedAt(), now);
        QCOMPARE(watched.lookupData().has_value(), stored);
        QCOMPARE(watched.lookup(), stored ? lookup : std::nullopt);
        // A new object has the text "unknown" as its stage, not an empty one, while dates that
        // haven't happened yet are invalid QDateTime values.
        QCOMPARE(watched.stageRaw(), QStringLiteral("unknown"));
        QCOMPARE(watched.stage(), LifecycleStage::unknown);
        QVERIFY(!watched.dnsResolves());
        QVERIFY(watched.dnsNameservers().isEmpty());
        QVERIFY(watched.dnsAddresses().isEmpty());
        QVERIFY(watched.notifiedKeys().isEmpty());
        QVERIFY(!watched.lastCheckedAt().isValid());
        QVERIFY(!watched.stageEnteredAt().isValid());
        QVERIFY(!watched.estimatedAvailableAt().isValid());
        QVERIFY(!watched.lastError());
        QVERIFY(watched.history().isEmpty());
    }

    // Clearing a lookup stores the JSON text null, which differs from never having had one:
    // newWatchedDomain expects lookupData() to have no value there. Both read as no lookup.
    void lookupNoneStoresJsonNull()
    {
        WatchedDomain watched(QStringLiteral("w.example"), registeredLookup(QStringLiteral("w.example")));
        watched.setLookup(std::nullopt);
        QCOMPARE(watched.lookupData(), std::optional<QByteArray>(QByteArrayLiteral("null")));
        QVERIFY(!watched.lookup());
        // Valid JSON, but the domain is a number, so it doesn't decode. The getter reports no
        // lookup rather than a partly filled one.
        watched.setLookupData(QByteArrayLiteral("{\"domain\":1}"));
        QVERIFY(!watched.lookup());
    }

    // firstKept is the number of the oldest surviving entry, counted from 1. With 250 written, 1
    // to 50 go and 51 to 250 stay, which is 200; with 200 or fewer nothing is dropped.
    void historyKeepsNewest200_data()
    {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("firstKept");
        QTest::newRow("201") << 201 << 2;
        QTest::newRow("200") << 200 << 1;
        QTest::newRow("250") << 250 << 51;
        QTest::newRow("1") << 1 << 1;
    }

    void historyKeepsNewest200()
    {
        QFETCH(int, written);
        QFETCH(int, firstKept);
        const QList<CheckEntry> all = entries(written);
        TempStore store;
        auto *watched = store->insert(new WatchedDomain(QStringLiteral("h.example")));
        watched->setHistory(all);
        QVERIFY(store->save());
        const qint64 id = watched->id();
        // Reads by id from the reopened store, so the list comes from what was saved and not from
        // the object still in hand.
        const QList<CheckEntry> kept = store.reopen().watchedDomainById(id)->history();
        // entries() counts from 1 and mid() from 0: for 201 written, mid(1) starts at entry 2.
        QCOMPARE(kept, all.mid(firstKept - 1));
    }

    // Mixes two readable entries with two unreadable ones, one without a stage and one whose stage
    // has the wrong case. A null dnsResolves is accepted and reads as no value.
    void historyReadsEntryByEntry()
    {
        const QJsonObject good = entries(1).first().toJson();
        QJsonObject nullDns = good;
        nullDns.insert(QStringLiteral("dnsResolves"), QJsonValue::Null);
        // Far earlier than the date of the entry before it, so position and date disagree about
        // which check is the latest.
        nullDns.insert(QStringLiteral("date"), 10.0);
        QJsonObject noStage = good;
        noStage.remove(QStringLiteral("stage"));
        QJsonObject wrongStage = good;
        wrongStage.insert(QStringLiteral("stage"), QStringLiteral("Redemption"));
        WatchedDomain watched;
        watched.setHistoryData(QJsonDocument(QJsonArray{good, noStage, nullDns, wrongStage}).toJson());
        const QList<CheckEntry> history = watched.history();
        // Unreadable entries are skipped rather than costing the whole history.
        QCOMPARE(history.size(), 2);
        QCOMPARE(history.at(0), entries(1).first());
        QVERIFY(!history.at(1).dnsResolves);

        // The latest check is the last one in the list, not the one with the newest date: here it
        // is the entry dated 10.0.
        QCOMPARE(watched.latestCheck(), std::optional<CheckEntry>(history.last()));

        watched.setHistoryData(QByteArrayLiteral("not json"));
        QVERIFY(watched.history().isEmpty());
        QVERIFY(!watched.latestCheck());
        // Writing a typed history replaces the unreadable bytes completely, so a broken record
        // doesn't block later checks.
        watched.setHistory(entries(3));
        QCOMPARE(watched.latestCheck(), std::optional<CheckEntry>(entries(3).last()));
    }

    // A list that fetches with its rows' encoded records decoded at once sees what objects
    // loaded one by one see, and they are edited as before.
    void prefetchedDomainsMatchLazyOnes()
    {
        // Keeps the dates set on construction the same for all 600 objects.
        FixedClock clock(now);
        TempStore store;
        QVERIFY2(store.isValid(), qPrintable(store.errorText()));
        for (int i = 0; i < 300; ++i) {
            // Padding to three digits makes text order equal to number order: d003 comes at index
            // 3 and d010 after d009. The indexes used further down depend on it.
            const QString domain = QStringLiteral("d%1.example").arg(i, 3, 10, QLatin1Char('0'));
            auto *watched = store->insert(new WatchedDomain(domain, registeredLookup(domain)));
            // Gives 0 to 3 entries in turn, so indexes 3, 7 and 11 start with three each and every
            // fourth row has no latest check.
            watched->setHistory(entries(i % 4));
            auto *owned = store->insert(new OwnedDomain(domain));
            // Cycles through three kinds of row: no snapshot, a readable one whose SSL state
            // depends on i being odd, and bytes that don't parse. Both ways of fetching have to
            // agree on each kind.
            if (i % 3 == 1)
                owned->setSnapshot(snapshotWith(HealthState::good, i % 2 ? HealthState::bad : HealthState::good));
            else if (i % 3 == 2)
                owned->setSnapshotData(QByteArrayLiteral("{broken"));
        }
        QVERIFY(store->save());
        // Reduces each row to plain values that can be compared after the context is gone. Watched
        // and owned rows are paired by index, which works because both sets hold the same domains
        // and are sorted by them. A missing score becomes -1 and a missing check an invalid date.
        auto seen = [](ModelContext &context, bool prefetch) {
            FetchDescriptor byDomain;
            byDomain.sortBy = {{"domain", Qt::AscendingOrder}};
            byDomain.prefetchEncoded = prefetch;
            QList<QVariantList> rows;
            const QList<WatchedDomain *> watched = context.fetch<WatchedDomain>(byDomain);
            const QList<OwnedDomain *> owned = context.fetch<OwnedDomain>(byDomain);
            for (qsizetype i = 0; i < watched.size(); ++i) {
                const std::optional<std::pair<int, int>> score = owned.at(i)->snapshotScore();
                rows.append({watched.at(i)->lookup() == registeredLookup(watched.at(i)->domain()),
                             watched.at(i)->latestCheck() ? watched.at(i)->latestCheck()->date : QDateTime(),
                             score ? score->first : -1, score ? score->second : -1, owned.at(i)->issues(),
                             owned.at(i)->hasHealthProblem()});
            }
            return rows;
        };
        const QList<QVariantList> lazy = seen(store.reopen(), false);
        const QList<QVariantList> prefetched = seen(store.reopen(), true);
        // Without this, two empty lists would count as equal below.
        QCOMPARE(prefetched.size(), 300);
        QCOMPARE(prefetched, lazy);

        FetchDescriptor byDomain;
        byDomain.sortBy = {{"domain", Qt::AscendingOrder}};
        byDomain.prefetchEncoded = true;
        // This is d000, which was stored without a snapshot since 0 % 3 is 0, so a score can come
        // only from the edit that follows.
        OwnedDomain *first = store->fetch<OwnedDomain>(byDomain).first();
        first->setSnapshot(snapshotWith(HealthState::bad, std::nullopt));
        // Must reflect the new snapshot at once, not what was decoded during the fetch. Its one
        // check is bad, which gives 0 out of 1.
        QCOMPARE(first->snapshotScore(), (std::optional<std::pair<int, int>>({0, 1})));
        QVERIFY(store->save());
        QCOMPARE(store.reopen().fetch<OwnedDomain>(byDomain).first()->snapshotScore(),
                 (std::optional<std::pair<int, int>>({0, 1})));

        // A list reads the watched lookups ahead of the histories: an edit of either one after
        // that keeps the other as stored.
        const QList<WatchedDomain *> listed = store->fetch<WatchedDomain>(byDomain);
        // Indexes 3, 7 and 11 all began with three history entries, so a history lost or mixed up
        // by an edit shows in the comparison.
        DomainLookup changed = registeredLookup(listed.at(3)->domain());
        changed.registrar = QStringLiteral("Another Registrar");
        listed.at(3)->setLookup(changed);
        listed.at(7)->setHistory(entries(1));
        // Touches neither the lookup nor the history, and both have to survive the save unchanged.
        listed.at(11)->setLastError(QStringLiteral("Timed out"));
        QVERIFY(store->save());
        const QList<WatchedDomain *> reread = store.reopen().fetch<WatchedDomain>(byDomain);
        QCOMPARE(reread.at(3)->lookup(), std::optional(changed));
        QCOMPARE(reread.at(3)->history(), entries(3));
        QCOMPARE(reread.at(7)->lookup(), std::optional(registeredLookup(reread.at(7)->domain())));
        QCOMPARE(reread.at(7)->history(), entries(1));
        QCOMPARE(reread.at(11)->history(), entries(3));
        QCOMPARE(reread.at(11)->lookup(), std::optional(registeredLookup(reread.at(11)->domain())));
    }

    // Text that isn't an exact stage name, including empty text, reads as unknown instead of
    // failing.
    void stageReadsExactTextOnly_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<int>("stage");
        QTest::newRow("pendingDelete") << "pendingDelete" << int(LifecycleStage::pendingDelete);
        QTest::newRow("wrong case") << "pendingdelete" << int(LifecycleStage::unknown);
        QTest::newRow("empty") << "" << int(LifecycleStage::unknown);
        QTest::newRow("redemption") << "redemption" << int(LifecycleStage::redemption);
    }

    void stageReadsExactTextOnly()
    {
        QFETCH(QString, raw);
        QFETCH(int, stage);
        WatchedDomain watched;
        watched.setStageRaw(raw);
        QCOMPARE(watched.stage(), LifecycleStage(stage));
        // Setting the typed stage replaces whatever raw text was there, here one of the row's
        // texts.
        watched.setStage(LifecycleStage::released);
        QCOMPARE(watched.stageRaw(), QStringLiteral("released"));
    }

    // An invalid QVariant means no result is expected. Days are calendar days: six hours ahead is
    // still 7 March in New York and gives 0, and a past estimate gives a negative number instead
    // of stopping at 0.
    void daysUntilAvailable_data()
    {
        QTest::addColumn<QDateTime>("estimate");
        QTest::addColumn<QVariant>("days");
        QTest::newRow("none") << QDateTime() << QVariant();
        QTest::newRow("later today") << now.addSecs(6 * 3600) << QVariant(0);
        QTest::newRow("tomorrow") << now.addDays(1) << QVariant(1);
        QTest::newRow("past") << now.addDays(-3) << QVariant(-3);
    }

    void daysUntilAvailable()
    {
        QFETCH(QDateTime, estimate);
        QFETCH(QVariant, days);
        FixedClock clock(now, newYork);
        WatchedDomain watched;
        watched.setEstimatedAvailableAt(estimate);
        const std::optional<int> result = watched.daysUntilAvailable();
        // Compares presence first, so a missing estimate isn't taken for 0 days.
        QCOMPARE(result.has_value(), days.isValid());
        if (result)
            QCOMPARE(*result, days.toInt());
    }

    // ------------------------------------------------------------------------- owned domain

    void newOwnedDomain()
    {
        FixedClock clock(now);
        const DomainLookup lookup = registeredLookup(QStringLiteral("o.example"));
        OwnedDomain from(QStringLiteral("o.example"), lookup);
        QCOMPARE(from.addedAt(), now);
        QCOMPARE(from.registrar(), *lookup.registrar);
        QCOMPARE(from.registeredAt(), *lookup.createdAt);
        QCOMPARE(from.renewalDate(), *lookup.expiresAt);
        QCOMPARE(from.statuses(), lookup.statuses);
        QCOMPARE(from.nameservers(), lookup.nameservers);
        QVERIFY(from.autoRenew());
        QCOMPARE(from.renewalCost(), 0.0);
        QVERIFY(!from.snapshot());
        QVERIFY(!from.lastCheckedAt().isValid());

        OwnedDomain bare(QStringLiteral("o.example"));
        QVERIFY(bare.registrar().isEmpty());
        QVERIFY(!bare.registeredAt().isValid());
        QVERIFY(!bare.renewalDate().isValid());
        QVERIFY(bare.statuses().isEmpty());
        QVERIFY(bare.nameservers().isEmpty());
        // The constructor that takes a domain turns auto-renew on, unlike the default constructor
        // tested at the end.
        QVERIFY(bare.autoRenew());
        QVERIFY(bare.notifiedKeys().isEmpty());

        QVERIFY(!OwnedDomain().autoRenew()); // the declared default
    }

    // The window includes its last day: 30 days ahead is reported with a window of 30, 31 is not.
    // A window of 0 still reports today, and a date in the past is reported whatever the window.
    // Today and tomorrow have their own wording, and without a date there is no issue.
    void renewalIssues_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("days"); // 9999: no renewal date
        QTest::addColumn<QStringList>("issues");
        QTest::newRow("30 ahead, window 30") << 30 << 30 << QStringList{"Renews in 30 days"};
        QTest::newRow("31 ahead, window 30") << 30 << 31 << QStringList{};
        QTest::newRow("today") << 30 << 0 << QStringList{"Renews today"};
        QTest::newRow("tomorrow") << 30 << 1 << QStringList{"Renews tomorrow"};
        QTest::newRow("yesterday") << 30 << -1 << QStringList{"Registration expired"};
        QTest::newRow("a year ago") << 30 << -365 << QStringList{"Registration expired"};
        QTest::newRow("no date") << 30 << 9999 << QStringList{};
        QTest::newRow("window 0, today") << 0 << 0 << QStringList{"Renews today"};
        QTest::newRow("window 0, tomorrow") << 0 << 1 << QStringList{};
        QTest::newRow("window 0, past") << 0 << -2 << QStringList{"Registration expired"};
    }

    void renewalIssues()
    {
        QFETCH(int, window);
        QFETCH(int, days);
        QFETCH(QStringList, issues);
        // The clock's zone decides which day it is. The change to summer time makes the span
        // between local midnights an hour short of 30 * 24, so dividing hours by 24 would give 29
        // instead of 30.
        FixedClock clock(now, newYork);
        m_settings.settings()->setValue(SettingsKey::renewalWarningDays, window);
        OwnedDomain owned(QStringLiteral("o.example"));
        // 9999 only means that no date is set; it is never added to now.
        if (days != 9999)
            owned.setRenewalDate(now.addDays(days));
        QCOMPARE(owned.daysUntilRenewal().has_value(), days != 9999);
        QCOMPARE(owned.issues(), issues);
        // Brings the default window back. issuesComeInOrder sets none of its own and needs one
        // that covers five days.
        m_settings.settings()->remove(SettingsKey::renewalWarningDays);
    }

    // Spelling, case and separators must not matter, and a link after the status must not hide it.
    // Two matching statuses still give one issue, and transfer or update prohibitions give none.
    void registryStatusIssue_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<bool>("flagged");
        QTest::newRow("client hold") << QStringList{"client hold"} << true;
        QTest::newRow("clientHold") << QStringList{"clientHold"} << true;
        QTest::newRow("CLIENT_HOLD") << QStringList{"CLIENT_HOLD"} << true;
        QTest::newRow("serverHold with link") << QStringList{"serverHold https://icann.org/epp#serverHold"} << true;
        QTest::newRow("redemptionPeriod") << QStringList{"redemptionPeriod"} << true;
        QTest::newRow("pending delete") << QStringList{"pending delete"} << true;
        QTest::newRow("prohibitions only") << QStringList{"clientTransferProhibited", "clientUpdateProhibited"} << false;
        QTest::newRow("two matches, one text") << QStringList{"clientHold", "serverHold"} << true;
        QTest::newRow("none") << QStringList{} << false;
    }

    void registryStatusIssue()
    {
        QFETCH(QStringList, statuses);
        QFETCH(bool, flagged);
        // Has no renewal date and no snapshot, so the list can hold nothing but the registry
        // issue.
        OwnedDomain owned(QStringLiteral("o.example"));
        owned.setStatuses(statuses);
        QCOMPARE(owned.issues(), flagged ? QStringList{"Registry status needs review"} : QStringList{});
    }

    // The order is fixed: renewal first, then registry status, then the snapshot's own issues in
    // their own order.
    void issuesComeInOrder()
    {
        FixedClock clock(now, newYork);
        OwnedDomain owned(QStringLiteral("o.example"));
        owned.setRenewalDate(now.addDays(5));
        owned.setStatuses({QStringLiteral("redemptionPeriod")});
        const HealthSnapshot snapshot = snapshotWith(HealthState::bad, HealthState::warning);
        // If the snapshot had no issues, the comparison below would pass without showing where
        // they go.
        QVERIFY(!snapshot.issues().isEmpty());
        owned.setSnapshot(snapshot);
        QCOMPARE(owned.issues(), QStringList({"Renews in 5 days", "Registry status needs review"}) + snapshot.issues());
    }

    // Clearing a snapshot stores the JSON text null, as for a watched domain's lookup. Bytes that
    // don't parse read as no snapshot, and the registry issue, which doesn't depend on it, is
    // still reported.
    void snapshotStorage()
    {
        OwnedDomain owned(QStringLiteral("o.example"));
        const HealthSnapshot snapshot = snapshotWith(HealthState::good, HealthState::good);
        owned.setSnapshot(snapshot);
        QCOMPARE(owned.snapshot(), std::optional<HealthSnapshot>(snapshot));
        owned.setSnapshot(std::nullopt);
        QCOMPARE(owned.snapshotData(), std::optional<QByteArray>(QByteArrayLiteral("null")));
        QVERIFY(!owned.snapshot());
        owned.setStatuses({QStringLiteral("clientHold")});
        owned.setSnapshotData(QByteArrayLiteral("{broken"));
        QVERIFY(!owned.snapshot());
        QVERIFY(!owned.hasHealthProblem());
        QCOMPARE(owned.issues(), QStringList{"Registry status needs review"});
    }

    // The two checks have different thresholds: SSL counts as a problem from warning on, DNS only
    // when bad. An unknown state, a missing SSL check and a missing snapshot are no problem.
    void hasHealthProblem_data()
    {
        QTest::addColumn<int>("dns"); // -1: no snapshot
        QTest::addColumn<int>("ssl"); // -1: no ssl check
        QTest::addColumn<bool>("problem");
        QTest::newRow("dns bad") << int(HealthState::bad) << int(HealthState::good) << true;
        QTest::newRow("ssl warning") << int(HealthState::good) << int(HealthState::warning) << true;
        QTest::newRow("ssl bad") << int(HealthState::good) << int(HealthState::bad) << true;
        QTest::newRow("dns warning, ssl good") << int(HealthState::warning) << int(HealthState::good) << false;
        QTest::newRow("both unknown") << int(HealthState::unknown) << int(HealthState::unknown) << false;
        QTest::newRow("no ssl check") << int(HealthState::good) << -1 << false;
        QTest::newRow("no snapshot") << -1 << -1 << false;
    }

    void hasHealthProblem()
    {
        QFETCH(int, dns);
        QFETCH(int, ssl);
        QFETCH(bool, problem);
        OwnedDomain owned(QStringLiteral("o.example"));
        // Leaves the domain without a snapshot when dns is -1; the ssl column is then ignored.
        if (dns >= 0)
            owned.setSnapshot(snapshotWith(HealthState(dns), ssl >= 0 ? std::optional(HealthState(ssl)) : std::nullopt));
        QCOMPARE(owned.hasHealthProblem(), problem);
    }

    // NaN and infinity are ignored, not stored as 0, so the earlier 9.5 stays and the object can
    // still be saved.
    void nonFiniteCostIsRefused()
    {
        TempStore store;
        auto *owned = store->insert(new OwnedDomain(QStringLiteral("o.example")));
        owned->setRenewalCost(9.5);
        owned->setRenewalCost(std::numeric_limits<double>::quiet_NaN());
        owned->setRenewalCost(std::numeric_limits<double>::infinity());
        QCOMPARE(owned->renewalCost(), 9.5);
        QVERIFY(store->save());
    }

    // ------------------------------------------------------------------------------- events

    void newEvent_data()
    {
        QTest::addColumn<bool>("alert");
        QTest::newRow("alert starts unread") << true;
        QTest::newRow("no alert starts read") << false;
    }

    void newEvent()
    {
        QFETCH(bool, alert);
        FixedClock clock(now);
        DomainEvent event(QStringLiteral("e.example"), EventKind::stageChange, EventSource::watch,
                          QStringLiteral("Title"), QStringLiteral("Detail"), alert);
        QCOMPARE(event.date(), now);
        QCOMPARE(event.domain(), QStringLiteral("e.example"));
        QCOMPARE(event.kindRaw(), QStringLiteral("stageChange"));
        QCOMPARE(event.sourceRaw(), QStringLiteral("watch"));
        QCOMPARE(event.title(), QStringLiteral("Title"));
        QCOMPARE(event.detail(), QStringLiteral("Detail"));
        QCOMPARE(event.isAlert(), alert);
        QCOMPARE(event.isRead(), !alert);
    }

    // Texts that aren't an exact match fall back to info for the kind and system for the source.
    // "Info" ends up as info through that fallback, since its capital keeps it from matching.
    void storedTextsReadWithFallbacks_data()
    {
        QTest::addColumn<QString>("kindRaw");
        QTest::addColumn<QString>("sourceRaw");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("source");
        QTest::newRow("exact") << "dropDay" << "portfolio" << int(EventKind::dropDay) << int(EventSource::portfolio);
        QTest::newRow("DNS, Watch") << "DNS" << "Watch" << int(EventKind::info) << int(EventSource::system);
        QTest::newRow("Info, watchlist") << "Info" << "watchlist" << int(EventKind::info) << int(EventSource::system);
        QTest::newRow("leading space") << " dns" << "" << int(EventKind::info) << int(EventSource::system);
    }

    void storedTextsReadWithFallbacks()
    {
        QFETCH(QString, kindRaw);
        QFETCH(QString, sourceRaw);
        QFETCH(int, kind);
        QFETCH(int, source);
        TempStore store;
        auto *event = store->insert(new DomainEvent);
        event->setKindRaw(kindRaw);
        event->setSourceRaw(sourceRaw);
        QVERIFY(store->save());
        const qint64 id = event->id();
        DomainEvent *stored = store.reopen().eventById(id);
        // The text is kept as it was written even when it isn't recognized; only the typed getters
        // apply the fallback, so reading doesn't change the stored record.
        QCOMPARE(stored->kindRaw(), kindRaw);
        QCOMPARE(stored->kind(), EventKind(kind));
        QCOMPARE(stored->source(), EventSource(source));
    }
};

// No GUI application is needed for models and storage. The include that follows brings in moc's
// output for the class defined above.
QTEST_GUILESS_MAIN(TestDomainModels)
#include "tst_domainmodels.moc"
