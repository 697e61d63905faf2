/*
 * Fills a store with made-up rows whose number follows from a Shape. Every value is computed from
 * a loop index and a fixed base date, with no randomness or current time. build() opens the store,
 * then inserts collections before the ideas that refer to them and watched domains before the
 * events that carry their names. One save() at the end finishes the job. Changing a modulus or a
 * step shifts the mix of rows that users of the store see.
 */
#include "SeededStore.h"

#include "DomainEvent.h"
#include "Idea.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "Settings.h"
#include "WatchedDomain.h"

namespace SeededStore {
namespace {

// Fixed, so that two builds of one shape hold the same rows; it lies in the past, so that part
// of the registrations have expired long ago, as in a portfolio kept for years.
const QDateTime base(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);

// The seed decides everything: multiples of 3 are available and get no registration data, the
// others are registered. Seed 4 gives a domain created 4 days before base, expiring 4 days after
// it, updated 4 days before it and checked 4 seconds after it.
DomainLookup lookupFor(const QString &domain, int seed)
{
    DomainLookup lookup;
    lookup.domain = domain;
    lookup.availability = seed % 3 == 0 ? Availability::available : Availability::registered;
    if (lookup.availability == Availability::registered) {
        lookup.registrar = QStringLiteral("Example Registrar, LLC");
        lookup.createdAt = base.addDays(-(seed % 4000));
        lookup.expiresAt = base.addDays(seed % 700);
        lookup.updatedAt = base.addDays(-(seed % 90));
        lookup.statuses = {QStringLiteral("clientTransferProhibited https://icann.org/epp#clientTransferProhibited")};
        lookup.nameservers = {QStringLiteral("ns1.example-dns.net"), QStringLiteral("ns2.example-dns.net")};
    }
    lookup.source = QStringLiteral("RDAP");
    lookup.checkedAt = base.addSecs(seed);
    return lookup;
}

} // namespace

// Returns false when opening or saving fails, with the reason in error if the caller passed a
// pointer; error is left untouched on success.
bool build(const QString &path, const Shape &shape, QString *error)
{
    QString openError;
    auto context = ModelContext::open(path, &openError);
    if (!context) {
        if (error)
            *error = openError;
        return false;
    }
    // Leaves the writing to the one save() at the end rather than to autosaves during thousands of
    // small changes.
    context->setAutosaveEnabled(false);

    // The inserted pointers are kept in order, so the ideas below can pick a collection by index;
    // the modulus there keeps that index in range.
    QList<Project *> projects;
    for (int p = 0; p < Shape::collections; ++p)
        projects.append(context->insert(new Project(QStringLiteral("Collection %1").arg(p), {}, p % 8)));

    const QStringList extensions = defaultExtensions();
    for (int i = 0; i < shape.ideas(); ++i) {
        auto *idea = context->insert(new Idea(QStringLiteral("idea%1").arg(i), QStringLiteral("Some notes"),
                                              {QStringLiteral("tag%1").arg(i % 15)}));
        idea->setCreatedAt(base.addSecs(i * 60));
        QMap<QString, DomainLookup> lookups;
        for (int e = 0; e < Shape::lookupsPerIdea; ++e) {
            // Should there be fewer default extensions than lookups per idea, "com" fills in. The
            // names then repeat, and the map keeps just the last lookup of each.
            const QString domain = QStringLiteral("idea%1.%2").arg(i).arg(extensions.value(e, QStringLiteral("com")));
            // Seeds run on from one idea to the next, so each lookup has its own and the available
            // ones are spread over the ideas.
            lookups.insert(domain, lookupFor(domain, i * Shape::lookupsPerIdea + e));
        }
        idea->setLookups(lookups);
        idea->setLastCheckedAt(base.addSecs(i));
        // Every third idea is put in one collection, and every seventh toggles the next one. Idea
        // 21 goes through both steps, idea 7 only through the second, ideas 1 and 2 through
        // neither.
        if (i % 3 == 0)
            idea->setCollections({projects.at(i % Shape::collections)});
        if (i % 7 == 0)
            idea->toggleCollection(projects.at((i + 1) % Shape::collections));
    }

    for (int w = 0; w < shape.watched(); ++w) {
        const QString domain = QStringLiteral("watched%1.com").arg(w);
        auto *watched = context->insert(new WatchedDomain(domain, lookupFor(domain, w)));
        watched->setAddedAt(base.addSecs(w * 3600));
        watched->setStage(LifecycleStage::active);
        watched->setDnsResolves(true);
        watched->setDnsNameservers({QStringLiteral("ns1.example-dns.net"), QStringLiteral("ns2.example-dns.net")});
        // The modulus keeps the last part of the address between 0 and 249, so watched domain 250
        // has the same address as number 0.
        watched->setDnsAddresses({QStringLiteral("192.0.2.%1").arg(w % 250)});
        // Entries lie 21600 seconds, or six hours, apart, oldest first. Every fiftieth carries an
        // error text, starting with entry 0; entry 50 falls 12.5 days after base.
        QList<CheckEntry> history;
        for (int h = 0; h < Shape::historyPerWatched; ++h)
            history.append(CheckEntry{base.addSecs(h * 21600), Availability::registered, LifecycleStage::active,
                                      true, h % 50 == 0 ? std::optional<QString>(QStringLiteral("Timed out")) : std::nullopt});
        watched->setHistory(history);
        watched->setLastCheckedAt(base);
    }

    for (int o = 0; o < shape.owned(); ++o) {
        const QString domain = QStringLiteral("owned%1.com").arg(o);
        auto *owned = context->insert(new OwnedDomain(domain, lookupFor(domain, o)));
        owned->setRenewalCost(12.99);
        HealthSnapshot snapshot;
        snapshot.checkedAt = base;
        snapshot.dns.nameservers = {QStringLiteral("ns1.example-dns.net"), QStringLiteral("ns2.example-dns.net")};
        snapshot.dns.addresses = {QStringLiteral("192.0.2.1")};
        snapshot.dns.mx = {QStringLiteral("10 mx.example.net")};
        snapshot.dns.spf = QStringLiteral("v=spf1 include:_spf.example.net ~all");
        snapshot.http.reachable = true;
        snapshot.http.statusCode = 200;
        // One good result for each kind that allKinds() returns, so a newly added kind enters the
        // snapshot without a change here.
        for (HealthCheck::Kind kind : HealthCheck::allKinds())
            snapshot.checks.append(HealthCheck{kind, HealthState::good, QStringLiteral("All good")});
        owned->setSnapshot(snapshot);
        owned->setLastCheckedAt(base);
    }

    for (int e = 0; e < shape.events(); ++e) {
        // Three of every ten events are alerts: 0, 1, 2, then 10, 11, 12. The domain names wrap
        // round the watched domains made above, so a shape with events needs at least one of
        // those.
        const bool alert = e % 10 < 3;
        auto *event = context->insert(new DomainEvent(QStringLiteral("watched%1.com").arg(e % shape.watched()),
                                                      EventKind::dns, e % 2 ? EventSource::watch : EventSource::portfolio,
                                                      QStringLiteral("Nameservers changed"),
                                                      QStringLiteral("ns1.example-dns.net, ns2.example-dns.net"), alert));
        event->setDate(base.addSecs(e * 300));
        // Leaves a mix of read and unread alerts: of 0, 1, 2, 10, 11 and 12, numbers 0 and 12 are
        // not marked as read.
        if (alert && e % 3 != 0)
            event->setIsRead(true);
    }
    if (!context->save()) {
        if (error)
            *error = context->lastError();
        return false;
    }
    return true;
}

} // namespace SeededStore
