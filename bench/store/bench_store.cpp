// Store benchmark: 10,000 ideas (8 stored lookups each, some in collections), 1,000 watched
// domains (200 history entries each), 1,000 owned domains (with a health snapshot) and 100,000
// events. Reports the open and the first fetch of each list, the page check of the whole file
// (run once the window shows, as it costs more than a start can spare), single edits with their
// save, and resident memory.
//
// bench_store [store file]   builds the store when the file does not exist yet, then measures
//                            in a fresh child process so the building leaves no trace in memory.

#include "DomainEvent.h"
#include "Idea.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "Settings.h"
#include "WatchedDomain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int ideaCount = 10000;
constexpr int lookupsPerIdea = 8;
constexpr int projectCount = 20;
constexpr int watchedCount = 1000;
constexpr int historyPerWatched = 200;
constexpr int ownedCount = 1000;
constexpr int eventCount = 100000;

const QDateTime base(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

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

bool build(const QString &path)
{
    QString error;
    auto context = ModelContext::open(path, &error);
    if (!context) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    context->setAutosaveEnabled(false);
    QElapsedTimer timer;
    timer.start();

    QList<Project *> projects;
    for (int p = 0; p < projectCount; ++p)
        projects.append(context->insert(new Project(QStringLiteral("Collection %1").arg(p), {}, p % 8)));

    const QStringList extensions = defaultExtensions();
    for (int i = 0; i < ideaCount; ++i) {
        auto *idea = context->insert(new Idea(QStringLiteral("idea%1").arg(i), QStringLiteral("Some notes"),
                                              {QStringLiteral("tag%1").arg(i % 15)}));
        idea->setCreatedAt(base.addSecs(i * 60));
        QMap<QString, DomainLookup> lookups;
        for (int e = 0; e < lookupsPerIdea; ++e) {
            const QString domain = QStringLiteral("idea%1.%2").arg(i).arg(extensions.value(e, QStringLiteral("com")));
            lookups.insert(domain, lookupFor(domain, i * lookupsPerIdea + e));
        }
        idea->setLookups(lookups);
        idea->setLastCheckedAt(base.addSecs(i));
        if (i % 3 == 0)
            idea->setCollections({projects.at(i % projectCount)});
        if (i % 7 == 0)
            idea->toggleCollection(projects.at((i + 1) % projectCount));
    }

    for (int w = 0; w < watchedCount; ++w) {
        const QString domain = QStringLiteral("watched%1.com").arg(w);
        auto *watched = context->insert(new WatchedDomain(domain, lookupFor(domain, w)));
        watched->setAddedAt(base.addSecs(w * 3600));
        watched->setStage(LifecycleStage::active);
        watched->setDnsResolves(true);
        watched->setDnsNameservers({QStringLiteral("ns1.example-dns.net"), QStringLiteral("ns2.example-dns.net")});
        watched->setDnsAddresses({QStringLiteral("192.0.2.%1").arg(w % 250)});
        QList<CheckEntry> history;
        for (int h = 0; h < historyPerWatched; ++h)
            history.append(CheckEntry{base.addSecs(h * 21600), Availability::registered, LifecycleStage::active,
                                      true, h % 50 == 0 ? std::optional<QString>(QStringLiteral("Timed out")) : std::nullopt});
        watched->setHistory(history);
        watched->setLastCheckedAt(base);
    }

    for (int o = 0; o < ownedCount; ++o) {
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
        for (HealthCheck::Kind kind : HealthCheck::allKinds())
            snapshot.checks.append(HealthCheck{kind, HealthState::good, QStringLiteral("All good")});
        owned->setSnapshot(snapshot);
        owned->setLastCheckedAt(base);
    }

    for (int e = 0; e < eventCount; ++e) {
        const bool alert = e % 10 < 3;
        auto *event = context->insert(new DomainEvent(QStringLiteral("watched%1.com").arg(e % watchedCount),
                                                      EventKind::dns, e % 2 ? EventSource::watch : EventSource::portfolio,
                                                      QStringLiteral("Nameservers changed"),
                                                      QStringLiteral("ns1.example-dns.net, ns2.example-dns.net"), alert));
        event->setDate(base.addSecs(e * 300));
        if (alert && e % 3 != 0)
            event->setIsRead(true);
    }
    if (!context->save()) {
        std::fprintf(stderr, "building failed: %s\n", qPrintable(context->lastError()));
        return false;
    }
    std::printf("built the store in %.0f ms (%.1f MB on disk)\n", ms(timer),
                double(QFile(path).size() + QFile(path + QStringLiteral("-wal")).size()) / 1e6);
    return true;
}

int measure(const QString &path)
{
    const long rssBefore = statusKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    QString error;
    auto context = ModelContext::open(path, &error);
    if (!context) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(error));
        return 1;
    }
    context->setAutosaveEnabled(false);
    const double openMs = ms(timer);

    timer.restart();
    FetchDescriptor ideasList;
    ideasList.predicate = Predicate::equal("isArchived", false);
    ideasList.sortBy = {{"createdAt", Qt::DescendingOrder}};
    const QList<Idea *> ideas = context->fetch<Idea>(ideasList);
    const double ideasMs = ms(timer);

    timer.restart();
    FetchDescriptor watchList;
    watchList.sortBy = {{"addedAt", Qt::DescendingOrder}};
    const QList<WatchedDomain *> watched = context->fetch<WatchedDomain>(watchList);
    const double watchedMs = ms(timer);

    timer.restart();
    FetchDescriptor portfolio;
    portfolio.sortBy = {{"domain", Qt::AscendingOrder, true}};
    const QList<OwnedDomain *> owned = context->fetch<OwnedDomain>(portfolio);
    const double ownedMs = ms(timer);

    timer.restart();
    FetchDescriptor feed;
    feed.predicate = Predicate::equal("isAlert", true);
    feed.sortBy = {{"date", Qt::DescendingOrder}};
    feed.limit = 200;
    const QList<DomainEvent *> feedPage = context->fetch<DomainEvent>(feed);
    const int unread = context->fetchCount<DomainEvent>(Predicate::equal("isAlert", true) && Predicate::equal("isRead", false));
    const double feedMs = ms(timer);

    timer.restart();
    FetchDescriptor timeline;
    timeline.predicate = Predicate::equal("domain", QStringLiteral("watched17.com")) && Predicate::equal("sourceRaw", "watch");
    timeline.sortBy = {{"date", Qt::DescendingOrder}};
    const QList<DomainEvent *> detail = context->fetch<DomainEvent>(timeline);
    const double timelineMs = ms(timer);

    const long rssLists = statusKiB("VmRSS:");
    const long anonLists = statusKiB("RssAnon:");
    const long fileLists = statusKiB("RssFile:") + statusKiB("RssShmem:");

    // What a list row shows: derived values of every idea, attention texts of every owned domain.
    timer.restart();
    int available = 0;
    for (const Idea *idea : ideas)
        available += idea->availableCount();
    int attention = 0;
    for (const OwnedDomain *domain : owned)
        attention += domain->issues().isEmpty() ? 0 : 1;
    const double derivedMs = ms(timer);

    timer.restart();
    const bool sound = context->verify();
    const double verifyMs = ms(timer);

    auto median = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        return values.at(values.size() / 2);
    };
    auto worst = [](const QList<double> &values) { return *std::max_element(values.cbegin(), values.cend()); };
    QList<double> ideaSaves, watchedSaves, eventSaves;
    const QString run = QString::number(QDateTime::currentMSecsSinceEpoch());
    for (int i = 0; i < 21; ++i) {
        ideas.at(i * 37)->setNotes(QStringLiteral("edited %1 in run %2").arg(i).arg(run));
        timer.restart();
        context->save();
        ideaSaves.append(ms(timer));

        QList<CheckEntry> history = watched.at(i)->history();
        history.append(CheckEntry{base.addDays(400 + i), Availability::registered, LifecycleStage::active, true, {}});
        watched.at(i)->setHistory(history);
        timer.restart();
        context->save();
        watchedSaves.append(ms(timer));

        context->insert(new DomainEvent(QStringLiteral("watched1.com"), EventKind::info, EventSource::watch,
                                        QStringLiteral("bench"), QString(), true));
        timer.restart();
        context->save();
        eventSaves.append(ms(timer));
    }

    timer.restart();
    const QList<DomainEvent *> allEvents = context->fetch<DomainEvent>({});
    const double allEventsMs = ms(timer);
    const long rssAllEvents = statusKiB("VmRSS:");

    std::printf("rows: %lld ideas, %lld watched, %lld owned, feed page %lld of %d unread alerts, timeline %lld\n",
                qlonglong(ideas.size()), qlonglong(watched.size()), qlonglong(owned.size()),
                qlonglong(feedPage.size()), unread, qlonglong(detail.size()));
    std::printf("open                              %8.1f ms\n", openMs);
    std::printf("first fetch: ideas (10,000)       %8.1f ms\n", ideasMs);
    std::printf("first fetch: watchlist (1,000)    %8.1f ms\n", watchedMs);
    std::printf("first fetch: portfolio (1,000)    %8.1f ms\n", ownedMs);
    std::printf("first fetch: activity feed page   %8.1f ms  (200 newest alerts + unread count)\n", feedMs);
    std::printf("four lists together               %8.1f ms  (target < 300 ms)\n", ideasMs + watchedMs + ownedMs + feedMs);
    std::printf("detail timeline of one domain     %8.1f ms\n", timelineMs);
    std::printf("derived row values, all rows      %8.1f ms  (%d available, %d need attention)\n", derivedMs, available, attention);
    std::printf("page check of the whole file      %8.1f ms  (%s; after the first frame, so off the start)\n", verifyMs,
                sound ? "sound" : "DAMAGED");
    std::printf("edit + save: idea notes           %8.2f ms median, %.2f ms worst  (target < 5 ms)\n", median(ideaSaves), worst(ideaSaves));
    std::printf("edit + save: watched history      %8.2f ms median, %.2f ms worst\n", median(watchedSaves), worst(watchedSaves));
    std::printf("insert + save: one event          %8.2f ms median, %.2f ms worst\n", median(eventSaves), worst(eventSaves));
    std::printf("resident memory: start %.1f MB, after the four lists %.1f MB  (target < 200 MB)\n",
                rssBefore / 1024.0, rssLists / 1024.0);
    std::printf("   of which heap %.1f MB, file-backed (mapped store and libraries) %.1f MB\n", anonLists / 1024.0, fileLists / 1024.0);
    std::printf("idea saves in order:");
    for (double t : ideaSaves)
        std::printf(" %.2f", t);
    std::printf("\n");
    std::printf("extra: fetching all %lld events   %8.1f ms, resident then %.1f MB, of which heap %.1f MB\n",
                qlonglong(allEvents.size()), allEventsMs, rssAllEvents / 1024.0, statusKiB("RssAnon:") / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--measure"))
        return measure(args.at(2));

    QTemporaryDir dir;
    const QString path = args.size() > 1 ? args.at(1) : dir.filePath(QStringLiteral("bench.sqlite"));
    if (!QFile::exists(path) && !build(path))
        return 1;

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), path});
    child.waitForFinished(-1);
    return child.exitCode();
}
