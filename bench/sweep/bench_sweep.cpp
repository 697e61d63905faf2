// bench_sweep: one sweep over a store of N watched domains, N owned domains and N ideas (eight
// extensions each), all due, and the cost per item.
//
// Two set-ups:
// - memory: the services answer from memory at once (the real lifecycle estimate and health
//   evaluation, no network). What is measured is the monitor's own work and the store's.
// - loopback: the real lookup pipeline, DNS snapshots and website probe against loopback fakes
//   that answer at once. The fakes run in a child process (this executable started with
//   --serve), so the CPU time measured here is this process's alone: monitor, store and the
//   services' client side (HTTP, TLS, JSON).
//
// Per item: wall time and CPU time (user + system, all threads) from the moment the check took
// its in-flight key to the moment it gave it back, and the store's transactions and row writes in
// that window. A second sweep right after shows the cost of a sweep with nothing due.
//
// The idle figure alone, on N watched, N owned and M ideas (none of them due), set against its goal:
//   bench_sweep --mode idle [--items N] [--ideas M]      (default 1,000 and 10,000)
//
// Resident memory across sweeps of a seeded store (bench_store's file, copied) on a machine that is
// offline: every lookup, DNS question and website probe is refused by a closed loopback port. The
// first window's lists are fetched first, as the app does; then sweeps run back to back for the
// given minutes, the clock moved on seven hours before each so every item is due every time:
//   bench_sweep --mode offline --store FILE [--minutes 10]
//
// Usage: bench_sweep [--items N] [--mode memory|loopback|both|idle|offline] [--ideas M] [--store FILE] [--minutes T]

#include "BenchSupport.h"
#include "DomainEvent.h"
#include "DomainLookupService.h"
#include "FixedClock.h"
#include "HealthEvaluation.h"
#include "Lifecycle.h"
#include "LoopbackServices.h"
#include "Monitor.h"
#include "ServiceMonitorServices.h"
#include "TempSettings.h"
#include "TempStore.h"

#include "Idea.h"
#include "OwnedDomain.h"
#include "WatchedDomain.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <sqlite3.h>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

namespace {

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// ------------------------------------------------------------------------ in-memory services

DomainLookup lookupFor(const QString &domain)
{
    DomainLookup lookup;
    lookup.domain = domain;
    lookup.source = QStringLiteral("RDAP");
    if (domain.startsWith(QLatin1String("free"))) {
        lookup.availability = Availability::available;
        return lookup;
    }
    lookup.availability = Availability::registered;
    lookup.registrar = QStringLiteral("Example Registrar, Inc.");
    lookup.createdAt = QDateTime(QDate(2015, 6, 1), QTime(0, 0), Qt::UTC);
    lookup.expiresAt = QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
    lookup.statuses = {QStringLiteral("client delete prohibited"), QStringLiteral("client transfer prohibited")};
    lookup.nameservers = {QStringLiteral("a.iana-servers.net"), QStringLiteral("b.iana-servers.net")};
    return lookup;
}

DNSSnapshot dnsFor(const QString &domain, bool full)
{
    DNSSnapshot dns;
    dns.nameservers = {QStringLiteral("a.iana-servers.net"), QStringLiteral("b.iana-servers.net")};
    dns.addresses = {QStringLiteral("192.0.2.10"), QStringLiteral("192.0.2.11")};
    if (full) {
        dns.ipv6 = {QStringLiteral("2001:db8::10")};
        dns.mx = {QStringLiteral("10 mx1.") + domain, QStringLiteral("20 mx2.") + domain};
        dns.txt = {QStringLiteral("v=spf1 include:_spf.example -all"), QStringLiteral("google-site-verification=abc")};
        dns.spf = dns.txt.first();
        dns.wwwCNAME = {domain};
        dns.dmarc = QStringLiteral("v=DMARC1; p=reject; rua=mailto:d@") + domain;
        dns.dkimSelectors = {QStringLiteral("google"), QStringLiteral("selector1")};
    }
    return dns;
}

class InstantResults : public LookupResults
{
public:
    explicit InstantResults(QStringList domains) : m_domains(std::move(domains)) {}
    QCoro::Task<std::optional<DomainLookup>> next() override
    {
        if (m_next >= m_domains.size())
            co_return std::nullopt;
        co_return lookupFor(m_domains.at(m_next++));
    }

private:
    QStringList m_domains;
    int m_next = 0;
};

class InstantServices : public MonitorServices
{
public:
    QCoro::Task<DomainLookup> lookup(QString domain, bool, CancelTokenPtr) override { co_return lookupFor(domain); }
    std::unique_ptr<LookupResults> lookups(QStringList domains, int, bool, DomainToken) override
    {
        return std::make_unique<InstantResults>(std::move(domains));
    }
    QCoro::Task<DNSSnapshot> quickSnapshot(QString domain, CancelTokenPtr) override { co_return dnsFor(domain, false); }
    QCoro::Task<DNSSnapshot> snapshot(QString domain, CancelTokenPtr) override { co_return dnsFor(domain, true); }
    QCoro::Task<Inspection> inspect(QString domain, CancelTokenPtr) override
    {
        SSLInfo ssl;
        ssl.valid = true;
        ssl.expiresAt = Clock::now().addDays(80);
        ssl.issuer = QStringLiteral("Example CA");
        ssl.subject = domain;
        HTTPInfo http;
        http.reachable = true;
        http.statusCode = 200;
        http.finalURL = QStringLiteral("https://") + domain + QLatin1Char('/');
        http.redirectsToHTTPS = true;
        co_return Inspection{ssl, http};
    }
    Estimate estimate(const DomainLookup &lookup, LifecycleStage previous, const std::optional<QDateTime> &start) override
    {
        const Lifecycle::Estimate e = Lifecycle::estimate(lookup, previous, start);
        return Estimate{e.stage, e.availableAt};
    }
    HealthCheck evaluate(HealthCheck::Kind kind, const DNSSnapshot &dns, const std::optional<SSLInfo> &ssl,
                         const HTTPInfo &http) override
    {
        return HealthEvaluation::evaluate(kind, dns, ssl, http);
    }
};

// ---------------------------------------------------------------------------- measurement

struct Tally
{
    int items = 0;
    double wallMs = 0;
    double cpuMs = 0;
    double mainCpuMs = 0;
    int commits = 0;
    int rows = 0;
};

int g_commits = 0;
int g_rows = 0;

int onCommit(void *)
{
    ++g_commits;
    return 0;
}

void onUpdate(void *, int, const char *, const char *, sqlite3_int64)
{
    ++g_rows;
}

// Attributes the cost of each check to its kind by watching the monitor's in-flight keys: the
// sweep checks one item at a time, so at most one key is held.
class CheckMeter : public QObject
{
public:
    explicit CheckMeter(Monitor *monitor) : m_monitor(monitor)
    {
        connect(monitor, &Monitor::inFlightChanged, this, [this] { changed(); });
    }

    Tally watched, owned, ideas;

private:
    void changed()
    {
        const QSet<QString> keys = m_monitor->inFlight();
        if (m_key.isEmpty() && keys.size() == 1) {
            m_key = *keys.cbegin();
            m_wall.start();
            m_cpu = processCpuMs();
            m_mainCpu = threadCpuMs();
            m_commits = g_commits;
            m_rows = g_rows;
        } else if (!m_key.isEmpty() && !keys.contains(m_key)) {
            Tally &t = m_key.startsWith(QLatin1String("idea:")) ? ideas
                : m_key.startsWith(QLatin1Char('w'))             ? watched
                                                                 : owned;
            ++t.items;
            t.wallMs += m_wall.nsecsElapsed() / 1e6;
            t.cpuMs += processCpuMs() - m_cpu;
            t.mainCpuMs += threadCpuMs() - m_mainCpu;
            t.commits += g_commits - m_commits;
            t.rows += g_rows - m_rows;
            m_key.clear();
        }
    }

    Monitor *m_monitor;
    QString m_key;
    QElapsedTimer m_wall;
    double m_cpu = 0, m_mainCpu = 0;
    int m_commits = 0, m_rows = 0;
};

void populate(ModelContext &context, int items)
{
    for (int i = 0; i < items; ++i) {
        const QString n = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
        context.insert(new WatchedDomain(QStringLiteral("w") + n + QStringLiteral(".com")));
        context.insert(new OwnedDomain(QStringLiteral("o") + n + QStringLiteral(".com")));
        // Half the ideas are free under every extension, half taken.
        const QString name = (i % 2 ? QStringLiteral("freeidea") : QStringLiteral("idea")) + n;
        context.insert(new Idea(name, QString(), {}));
    }
    context.save();
}

void printRow(const char *kind, const Tally &t)
{
    if (t.items == 0)
        return;
    std::printf("  %-8s %6d  %9.3f  %9.3f  %9.3f  %7.2f  %7.1f\n", kind, t.items, t.wallMs / t.items,
                t.cpuMs / t.items, t.mainCpuMs / t.items, double(t.commits) / t.items, double(t.rows) / t.items);
}

bool runSweep(const char *mode, int items, std::shared_ptr<MonitorServices> services)
{
    TempSettings settings;
    TempStore store;
    if (!store.isValid()) {
        std::fprintf(stderr, "store: %s\n", qPrintable(store.errorText()));
        return false;
    }
    populate(store.context(), items);
    sqlite3 *db = store.context().store().handle();
    sqlite3_commit_hook(db, onCommit, nullptr);
    sqlite3_update_hook(db, onUpdate, nullptr);

    Monitor monitor(&store.context(), std::move(services), nullptr);
    CheckMeter meter(&monitor);

    g_commits = g_rows = 0;
    QElapsedTimer wall;
    wall.start();
    const double cpu = processCpuMs();
    QCoro::waitFor(monitor.sweep(false));
    const double sweepWall = wall.nsecsElapsed() / 1e6;
    const double sweepCpu = processCpuMs() - cpu;
    const int sweepCommits = g_commits;
    const int sweepRows = g_rows;

    wall.restart();
    const double idleCpu = processCpuMs();
    QCoro::waitFor(monitor.sweep(false));
    const double idleWall = wall.nsecsElapsed() / 1e6;
    const double idleCpuMs = processCpuMs() - idleCpu;

    sqlite3_commit_hook(db, nullptr, nullptr);
    sqlite3_update_hook(db, nullptr, nullptr);

    const int total = meter.watched.items + meter.owned.items + meter.ideas.items;
    std::printf("\n[%s] %d watched, %d owned, %d ideas (8 extensions each)\n", mode, items, items, items);
    std::printf("  sweep: %.0f ms wall, %.0f ms CPU, %d items checked, %d transactions, %d rows written\n",
                sweepWall, sweepCpu, total, sweepCommits, sweepRows);
    std::printf("  per item  (wall and CPU in ms; CPU is this process, all threads; main = main thread)\n");
    std::printf("  %-8s %6s  %9s  %9s  %9s  %7s  %7s\n", "kind", "items", "wall", "cpu", "main cpu", "txns", "rows");
    printRow("watched", meter.watched);
    printRow("owned", meter.owned);
    printRow("idea", meter.ideas);
    std::printf("  sweep with nothing due: %.1f ms wall, %.1f ms CPU\n", idleWall, idleCpuMs);
    std::fflush(stdout);
    return total == 3 * items;
}

// A sweep with nothing due over a store whose items were all checked a minute ago: the cost of
// finding that nothing is due. The items are not in memory yet, as after the start of the app.
bool runIdle(int items, int ideas)
{
    TempSettings settings;
    TempStore store;
    if (!store.isValid()) {
        std::fprintf(stderr, "store: %s\n", qPrintable(store.errorText()));
        return false;
    }
    const QDateTime checked = Clock::now().addSecs(-60);
    for (int i = 0; i < items; ++i) {
        const QString n = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        store.context().insert(new WatchedDomain(QStringLiteral("w") + n + QStringLiteral(".com")))->setLastCheckedAt(checked);
        store.context().insert(new OwnedDomain(QStringLiteral("o") + n + QStringLiteral(".com")))->setLastCheckedAt(checked);
    }
    for (int i = 0; i < ideas; ++i)
        store.context().insert(new Idea(QStringLiteral("idea%1").arg(i), QString(), {}))->setLastCheckedAt(checked);
    if (!store.context().save())
        return false;
    ModelContext &context = store.reopen();

    Monitor monitor(&context, std::make_shared<InstantServices>(), nullptr);
    QList<double> wall, cpu;
    for (int run = 0; run < 21; ++run) {
        QElapsedTimer timer;
        timer.start();
        const double before = threadCpuMs();
        QCoro::waitFor(monitor.sweep(false));
        wall.append(timer.nsecsElapsed() / 1e6);
        cpu.append(threadCpuMs() - before);
    }
    const double firstWall = wall.constFirst();
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("\n[idle] %d watched, %d owned, %d ideas, none due\n", items, items, ideas);
    std::printf("  first sweep with nothing due       %8.2f ms wall\n", firstWall);
    std::printf("  sweep with nothing due (median)    %8.2f ms wall, %.2f ms CPU  goal < 2 ms%s\n", wall.at(wall.size() / 2),
                cpu.at(cpu.size() / 2), wall.at(wall.size() / 2) < 2 ? "" : "  OVER TARGET");
    std::fflush(stdout);
    return true;
}

bool runOffline(const QString &seeded, double minutes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("offline.sqlite"));
    if (!QFile::copy(seeded, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(seeded));
        return false;
    }
    TempSettings settings;
    FixedClock clock(QDateTime::currentDateTimeUtc());
    QString error;
    std::unique_ptr<ModelContext> context = ModelContext::open(path, &error);
    if (!context) {
        std::fprintf(stderr, "cannot open: %s\n", qPrintable(error));
        return false;
    }

    // A port nothing listens on: every connection is refused at once, as offline.
    quint16 closed = 0;
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        closed = probe.serverPort();
    }
    const QString refused = QStringLiteral("127.0.0.1:") + QString::number(closed);
    NetworkLookupService::Config config;
    config.bootstrap.downloadURL = QUrl(QStringLiteral("http://") + refused + QStringLiteral("/dns.json"));
    config.bootstrap.cacheDirectory = dir.filePath(QStringLiteral("cache"));
    config.whois.referralHost = QStringLiteral("127.0.0.1");
    config.whois.referralPort = closed;
    config.whois.serverPort = closed;
    config.dns.resolverURL = QUrl(QStringLiteral("https://") + refused + QStringLiteral("/dns-query"));
    NetworkLookupService lookups(config);
    WebInspectorOptions probe;
    probe.siteAddress = [refused](const QString &scheme, const QString &) {
        return QUrl(scheme + QStringLiteral("://") + refused + QLatin1Char('/'));
    };
    Monitor monitor(context.get(), std::make_shared<ServiceMonitorServices>(&lookups, probe), nullptr);

    // The first window's lists, as the app holds them.
    FetchDescriptor ideasList;
    ideasList.predicate = Predicate::equal("isArchived", false);
    ideasList.prefetchEncoded = true;
    FetchDescriptor prefetched;
    prefetched.prefetchEncoded = true;
    const QList<Idea *> ideas = context->fetch<Idea>(ideasList);
    const QList<WatchedDomain *> watched = context->fetch<WatchedDomain>(prefetched);
    const QList<OwnedDomain *> owned = context->fetch<OwnedDomain>(prefetched);
    FetchDescriptor feed;
    feed.predicate = Predicate::equal("isAlert", true);
    feed.sortBy = {{"date", Qt::DescendingOrder}};
    feed.limit = 200;
    const QList<DomainEvent *> feedPage = context->fetch<DomainEvent>(feed);

    const long start = BenchSupport::statusKb("VmRSS:");
    std::printf("\n[offline] %lld ideas, %lld watched, %lld owned; every check refused\n", qlonglong(ideas.size()),
                qlonglong(watched.size()), qlonglong(owned.size()));
    std::printf("  resident with the lists: %.1f MB\n", start / 1024.0);
    std::fflush(stdout);
    QElapsedTimer wall;
    wall.start();
    long afterFirst = -1, lowest = LONG_MAX, highest = 0;
    int sweeps = 0;
    while (wall.elapsed() < minutes * 60000) {
        clock.advance(7 * 3600);
        QElapsedTimer one;
        one.start();
        QCoro::waitFor(monitor.sweep(false));
        // What the sweep left for the event loop to delete goes before the figure.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ++sweeps;
        const long now = BenchSupport::statusKb("VmRSS:");
        if (afterFirst < 0)
            afterFirst = now;
        lowest = std::min(lowest, now);
        highest = std::max(highest, now);
        std::printf("  sweep %3d  %6.1f s  resident %.1f MB, %d events stored\n", sweeps, one.elapsed() / 1000.0,
                    now / 1024.0, context->fetchCount<DomainEvent>());
        std::fflush(stdout);
    }
    const long end = BenchSupport::statusKb("VmRSS:");
    std::printf("  after %d sweeps in %.1f min: resident %.1f MB (%.1f MB more than with the lists; "
                "%.1f MB more than after the first sweep)\n",
                sweeps, wall.elapsed() / 60000.0, end / 1024.0, (end - start) / 1024.0, (end - afterFirst) / 1024.0);
    const double spread = (highest - lowest) / 1024.0;
    std::printf("  spread across the sweeps                %6.1f MB  goal < 30 MB%s\n", spread,
                spread < 30 ? "" : "  OVER TARGET");
    std::fflush(stdout);
    return true;
}

// The child: serves the loopback fakes until it is stopped, or its parent goes away.
int serve(QCoreApplication &app)
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    LoopbackFakes fakes;
    if (!fakes.start())
        return 1;
    QTextStream out(stdout);
    out << fakes.endpoints().toText();
    out.flush();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--serve")))
        return serve(app);

    int items = 1000;
    int ideas = 10000;
    QString mode = QStringLiteral("both");
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--items"))
            items = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--mode"))
            mode = args[i + 1];
        else if (args[i] == QLatin1String("--ideas"))
            ideas = args[i + 1].toInt();
    }
    if (mode == QLatin1String("idle"))
        return runIdle(items, ideas) ? 0 : 1;
    if (mode == QLatin1String("offline")) {
        QString store;
        double minutes = 10;
        for (int i = 1; i + 1 < args.size(); ++i) {
            if (args[i] == QLatin1String("--store"))
                store = args[i + 1];
            else if (args[i] == QLatin1String("--minutes"))
                minutes = args[i + 1].toDouble();
        }
        if (store.isEmpty()) {
            std::fprintf(stderr, "--mode offline needs --store FILE (a store built by bench_store)\n");
            return 2;
        }
        return runOffline(store, minutes) ? 0 : 1;
    }

    bool ok = true;
    if (mode == QLatin1String("memory") || mode == QLatin1String("both"))
        ok = runSweep("memory", items, std::make_shared<InstantServices>()) && ok;

    if (mode == QLatin1String("loopback") || mode == QLatin1String("both")) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
        QByteArray text;
        while (text.count('\n') < 5 && child.waitForReadyRead(10000))
            text += child.readAllStandardOutput();
        const LoopbackEndpoints endpoints = LoopbackEndpoints::fromText(text);
        if (endpoints.ca.isNull()) {
            std::fprintf(stderr, "the loopback fakes did not start\n");
            return 1;
        }
        LoopbackServices services(endpoints);
        ok = runSweep("loopback", items, services.services()) && ok;
        child.kill();
        child.waitForFinished(5000);
    }
    return ok ? 0 : 1;
}
