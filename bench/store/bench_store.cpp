// Store benchmark: 10,000 ideas (8 stored lookups each, some in collections), 1,000 watched
// domains (200 history entries each), 1,000 owned domains (with a health snapshot) and 100,000
// events, or --scale times as many. Reports the open and the first window's four lists with
// what their rows show (the primary lookup of each idea, the latest check of each watched
// domain, the health score of each owned domain), cold (the store's files dropped from the page
// cache first, as at the first start after a reboot) and warm; the ideas' available counts and
// a sort by them; single edits with their save; and resident memory.
//
// bench_store [--scale N] [store file]
//     builds the store when the file does not exist yet, then measures in fresh child
//     processes, so the building leaves no trace in memory.

#include "BenchSupport.h"
#include "DomainEvent.h"
#include "Idea.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "SeededStore.h"
#include "Settings.h"
#include "WatchedDomain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

int scale = 1;

const QDateTime base(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC);

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

bool build(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    SeededStore::Shape shape;
    shape.scale = scale;
    QString error;
    if (!SeededStore::build(path, shape, &error)) {
        std::fprintf(stderr, "building %s failed: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    std::printf("built the store in %.0f ms\n", ms(timer));
    std::fflush(stdout);
    return true;
}

// Writes the store's files back and drops them from the page cache, so the next reader finds
// them on disk as after a reboot.
bool evict(const QString &path)
{
    bool ok = true;
    for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (!QFile::exists(file))
            continue;
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        if (fd < 0) {
            ok = false;
            continue;
        }
        ok = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0 && ok;
        ::close(fd);
    }
    return ok;
}

// User and system time of the whole process, all threads.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().split(' ').value(0)) : QStringLiteral("?");
}

const char *verdict(double measured, double goal)
{
    return measured < goal ? "" : "  OVER TARGET";
}

int measure(const QString &path, bool cold)
{
    const long rssBefore = BenchSupport::statusKb("VmRSS:");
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

    // Each list with what its rows show.
    const double cpuBefore = cpuMs();
    timer.restart();
    FetchDescriptor ideasList;
    ideasList.predicate = Predicate::equal("isArchived", false);
    ideasList.sortBy = {{"createdAt", Qt::DescendingOrder}};
    ideasList.prefetchEncoded = true;
    const QList<Idea *> ideas = context->fetch<Idea>(ideasList);
    const double ideasRowsMs = ms(timer);
    int primaryAvailable = 0;
    for (const Idea *idea : ideas)
        primaryAvailable += idea->primaryAvailability() == Availability::available ? 1 : 0;
    const double ideasMs = ms(timer);

    timer.restart();
    FetchDescriptor watchList;
    watchList.sortBy = {{"addedAt", Qt::DescendingOrder}};
    watchList.prefetchEncoded = true;
    const QList<WatchedDomain *> watched = context->fetch<WatchedDomain>(watchList);
    const double watchedRowsMs = ms(timer);
    int expiries = 0;
    for (const WatchedDomain *domain : watched) {
        // The watch card shows the stored lookup's expiry and registrar, and the last check time.
        const std::optional<DomainLookup> lookup = domain->lookup();
        expiries += lookup && lookup->expiresAt && domain->lastCheckedAt().isValid() ? 1 : 0;
    }
    const double watchedMs = ms(timer);
    // The newest history entry of every watched domain: only the detail page shows history,
    // so it is decoded when asked for and kept apart from the first window's figure.
    timer.restart();
    const double latestCpuBefore = cpuMs();
    int latestChecks = 0;
    for (const WatchedDomain *domain : watched)
        latestChecks += domain->latestCheck() ? 1 : 0;
    const double latestMs = ms(timer);
    const double latestCpuMs = cpuMs() - latestCpuBefore;

    timer.restart();
    FetchDescriptor portfolio;
    portfolio.sortBy = {{"domain", Qt::AscendingOrder, true}};
    portfolio.prefetchEncoded = true;
    const QList<OwnedDomain *> owned = context->fetch<OwnedDomain>(portfolio);
    const double ownedRowsMs = ms(timer);
    int goodChecks = 0;
    for (const OwnedDomain *domain : owned) {
        if (const std::optional<std::pair<int, int>> score = domain->snapshotScore())
            goodChecks += score->first;
    }
    const double ownedMs = ms(timer);

    timer.restart();
    FetchDescriptor feed;
    feed.predicate = Predicate::equal("isAlert", true);
    feed.sortBy = {{"date", Qt::DescendingOrder}};
    feed.limit = 200;
    const QList<DomainEvent *> feedPage = context->fetch<DomainEvent>(feed);
    const int unread = context->fetchCount<DomainEvent>(Predicate::equal("isAlert", true) && Predicate::equal("isRead", false));
    const double feedMs = ms(timer);
    const double listsCpuMs = cpuMs() - cpuBefore - latestCpuMs;

    timer.restart();
    FetchDescriptor timeline;
    timeline.predicate = Predicate::equal("domain", QStringLiteral("watched17.com")) && Predicate::equal("sourceRaw", "watch");
    timeline.sortBy = {{"date", Qt::DescendingOrder}};
    const QList<DomainEvent *> detail = context->fetch<DomainEvent>(timeline);
    const double timelineMs = ms(timer);

    const long rssLists = BenchSupport::statusKb("VmRSS:");
    const long anonLists = BenchSupport::statusKb("RssAnon:");
    const long fileLists = BenchSupport::statusKb("RssFile:") + BenchSupport::statusKb("RssShmem:");

    // The ideas list's availability column and its sort: the count is asked for at every
    // comparison, as a sort on the model's role does.
    timer.restart();
    int available = 0;
    for (const Idea *idea : ideas)
        available += idea->availableCount();
    const double countsFirstMs = ms(timer);
    timer.restart();
    for (const Idea *idea : ideas)
        available += idea->availableCount();
    const double countsMs = ms(timer);
    QList<Idea *> sorted = ideas;
    timer.restart();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Idea *a, const Idea *b) { return a->availableCount() > b->availableCount(); });
    const double sortMs = ms(timer);
    timer.restart();
    int attention = 0;
    for (const OwnedDomain *domain : owned)
        attention += domain->issues().isEmpty() ? 0 : 1;
    const double issuesMs = ms(timer);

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
    const long rssAllEvents = BenchSupport::statusKb("VmRSS:");

    const double k = scale;
    const double lists = ideasMs + watchedMs + ownedMs + feedMs;
    std::printf("\n%s start (scale %d)\n", cold ? "COLD" : "WARM", scale);
    std::printf("rows: %lld ideas (%d primary available), %lld watched (%d with an expiry), %lld owned (%d good checks),"
                " feed page %lld of %d unread alerts, timeline %lld\n",
                qlonglong(ideas.size()), primaryAvailable, qlonglong(watched.size()), expiries,
                qlonglong(owned.size()), goodChecks, qlonglong(feedPage.size()), unread, qlonglong(detail.size()));
    std::printf("open                               %8.1f ms\n", openMs);
    std::printf("ideas list + primary lookups       %8.1f ms  (the fetch %.1f ms)\n", ideasMs, ideasRowsMs);
    std::printf("watchlist + lookups                %8.1f ms  (the fetch %.1f ms)\n", watchedMs, watchedRowsMs);
    std::printf("portfolio + health scores          %8.1f ms  (the fetch %.1f ms)\n", ownedMs, ownedRowsMs);
    std::printf("activity feed page                 %8.1f ms  (200 newest alerts + unread count)\n", feedMs);
    std::printf("first window's four lists          %8.1f ms  goal < %.0f ms%s\n", lists, 300 * k, verdict(lists, 300 * k));
    std::printf("  CPU time of the four lists       %8.1f ms  (all threads; the machine's load average then: %s)\n",
                listsCpuMs, qPrintable(loadAverage()));
    std::printf("  with the open                    %8.1f ms\n", openMs + lists);
    std::printf("detail timeline of one domain      %8.1f ms\n", timelineMs);
    std::printf("latest check of every watched      %8.1f ms  (%d with history; detail pages only)\n", latestMs, latestChecks);
    std::printf("available counts, first pass      %8.2f ms  (%d available)\n", countsFirstMs, available / 2);
    std::printf("available counts, again            %8.2f ms  goal < %.0f ms%s\n", countsMs, 10 * k, verdict(countsMs, 10 * k));
    std::printf("sort by available count            %8.2f ms  goal < %.0f ms%s\n", sortMs, 50 * k, verdict(sortMs, 50 * k));
    std::printf("attention texts of every owned     %8.2f ms  (%d need attention)\n", issuesMs, attention);
    std::printf("edit + save: idea notes            %8.2f ms median, %.2f ms worst  goal < 5 ms%s\n", median(ideaSaves),
                worst(ideaSaves), verdict(median(ideaSaves), 5));
    std::printf("edit + save: watched history       %8.2f ms median, %.2f ms worst\n", median(watchedSaves), worst(watchedSaves));
    std::printf("insert + save: one event           %8.2f ms median, %.2f ms worst\n", median(eventSaves), worst(eventSaves));
    std::printf("resident memory: start %.1f MB, after the four lists %.1f MB  goal < %.0f MB%s\n", rssBefore / 1024.0,
                rssLists / 1024.0, 200 * k, verdict(rssLists / 1024.0, 200 * k));
    std::printf("   of which heap %.1f MB, file-backed (mapped store and libraries) %.1f MB\n", anonLists / 1024.0, fileLists / 1024.0);
    std::printf("extra: fetching all %lld events    %8.1f ms, resident then %.1f MB, of which heap %.1f MB\n",
                qlonglong(allEvents.size()), allEventsMs, rssAllEvents / 1024.0, BenchSupport::statusKb("RssAnon:") / 1024.0);
    std::fflush(stdout);
    return 0;
}

bool runChild(const QString &path, bool cold)
{
    if (cold && !evict(path))
        std::printf("(could not drop the store from the page cache: the cold figures are warm)\n");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--measure"), cold ? QStringLiteral("cold") : QStringLiteral("warm"),
                 QString::number(scale), path});
    child.waitForFinished(-1);
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--measure")) {
        scale = std::max(1, args.at(3).toInt());
        return measure(args.at(4), args.at(2) == QLatin1String("cold"));
    }
    args.removeFirst();
    if (args.size() >= 2 && args.at(0) == QLatin1String("--scale")) {
        scale = std::max(1, args.at(1).toInt());
        args = args.mid(2);
    }

    QTemporaryDir dir;
    const QString path = !args.isEmpty() ? args.at(0) : dir.filePath(QStringLiteral("bench.sqlite"));
    if (!QFile::exists(path) && !build(path))
        return 1;

    std::printf("store: %.1f MB on disk\n",
                double(QFile(path).size() + QFile(path + QStringLiteral("-wal")).size()) / 1e6);
    // Cold first, then warm: the warm run finds what the cold one read in the page cache.
    const bool ok = runChild(path, true) && runChild(path, false);
    return ok ? 0 : 1;
}
