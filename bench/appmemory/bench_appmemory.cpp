// bench_appmemory: the whole application's resident memory while it sweeps offline.
//
// The application's state and its main window (offscreen unless a platform is named) over a
// heavy user's store (tests/support/SeededStore: 10,000 ideas, 1,000 watched, 1,000 owned,
// 100,000 events), with the real lookup pipeline, DNS snapshots and website probe all pointed
// at a closed loopback port, so every check fails as it does with no network. The monitor runs
// its own loop with the pause between sweeps shortened (2 s instead of 10 minutes), and after
// each sweep the program's clock moves on by a day and an hour, so every watched domain, owned
// domain and idea is due again: the sweeps run back to back over the whole store, the most a
// user's session of the same length could ask of the app. While it sweeps the window walks the
// four sections, one every 20 s, as a user looking around would.
//
// Before the monitor starts, the window shows each section once, so the lists, caches and QML
// components of every screen are made; that figure is the baseline, as bench_sweep's is the
// engine with its lists fetched. Printed: resident memory every 20 s, and at the end, each against
// the goal of 30 MB, the highest it rose above that baseline at any time and the spread once the
// first sweep is over (the app hands freed heap pages back after each sweep, so resident memory may
// fall below the baseline; that is not counted as spread), and the growth to the end of the run.
//
// Usage: bench_appmemory [--store FILE] [--minutes 10] [--pause-ms 2000] [--advance-hours 25]
//   --store: a store built by SeededStore (made there when the file does not exist; copied
//   before use, so one file serves many runs).

#include "BenchSupport.h"
#include "AppState.h"
#include "AppWindows.h"
#include "BenchApp.h"
#include "DBusNotifier.h"
#include "DomainEvent.h"
#include "DomainLookupService.h"
#include "FixedClock.h"
#include "ModelContext.h"
#include "Monitor.h"
#include "common/Navigation.h"
#include "QmlPlugins.h"
#include "SeededStore.h"
#include "ServiceMonitorServices.h"
#include "common/SidebarSection.h"
#include "TempSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>

namespace {

constexpr double goalMb = 30;

QString argument(const QStringList &args, const char *name, const QString &fallback = {})
{
    const int at = args.indexOf(QLatin1String(name));
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : fallback;
}

// The lookup pipeline with every endpoint on a port nothing listens on: each connection is
// refused at once, as on a machine without a network.
struct OfflineNetwork
{
    explicit OfflineNetwork(const QString &cacheDirectory)
        : refused(QStringLiteral("127.0.0.1:") + QString::number(closedPort()))
        , lookups(config(cacheDirectory))
    {
        const QString address = refused;
        probe.siteAddress = [address](const QString &scheme, const QString &) {
            return QUrl(scheme + QStringLiteral("://") + address + QLatin1Char('/'));
        };
    }

    static quint16 closedPort()
    {
        QTcpServer listener;
        if (!listener.listen(QHostAddress::LocalHost, 0))
            return 9; // discard: closed on any machine this runs on
        return listener.serverPort();
    }

    NetworkLookupService::Config config(const QString &cacheDirectory) const
    {
        const quint16 port = refused.section(QLatin1Char(':'), 1).toUShort();
        NetworkLookupService::Config config;
        config.bootstrap.downloadURL = QUrl(QStringLiteral("http://") + refused + QStringLiteral("/dns.json"));
        config.bootstrap.cacheDirectory = cacheDirectory;
        config.whois.referralHost = QStringLiteral("127.0.0.1");
        config.whois.referralPort = port;
        config.whois.serverPort = port;
        config.dns.resolverURL = QUrl(QStringLiteral("https://") + refused + QStringLiteral("/dns-query"));
        return config;
    }

    QString refused;
    NetworkLookupService lookups;
    WebInspectorOptions probe;
};

} // namespace

int main(int argc, char **argv)
{
    BenchSupport::prepareQuickPlatform();
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const QStringList args = app.arguments();
    const double minutes = argument(args, "--minutes", QStringLiteral("10")).toDouble();
    const int pauseMs = argument(args, "--pause-ms", QStringLiteral("2000")).toInt();
    const int advanceHours = argument(args, "--advance-hours", QStringLiteral("25")).toInt();

    QTemporaryDir scratch;
    TempSettings settings;
    QString seeded = argument(args, "--store");
    if (seeded.isEmpty())
        seeded = scratch.filePath(QStringLiteral("seeded.sqlite"));
    if (!QFileInfo::exists(seeded)) {
        QElapsedTimer building;
        building.start();
        QString error;
        if (!SeededStore::build(seeded, SeededStore::Shape{}, &error)) {
            std::fprintf(stderr, "cannot build the store: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("store built in %.1f s: %s\n", building.elapsed() / 1000.0, qPrintable(seeded));
    }
    const QString path = scratch.filePath(QStringLiteral("run.sqlite"));
    if (!QFile::copy(seeded, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(seeded));
        return 1;
    }

    FixedClock clock(QDateTime::currentDateTimeUtc());
    OfflineNetwork network(scratch.filePath(QStringLiteral("cache")));
    auto monitorServices = std::make_shared<ServiceMonitorServices>(&network.lookups, network.probe);
    DBusNotifier notifier;

    auto windows = std::make_unique<AppWindows>(AppWindows::Environment{});
    AppState::Environment environment;
    environment.storePath = path;
    environment.windows = windows.get();
    environment.lookupService = &network.lookups;
    environment.makeMonitor = [monitorServices, &notifier](ModelContext *context) {
        return std::make_unique<Monitor>(context, monitorServices, &notifier);
    };
    QString error;
    std::unique_ptr<AppState> state = AppState::start(environment, &error);
    if (!state) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    AppWindows *host = windows.get();
    state->navigation()->openWindowAction = [host](const QString &id) { host->openWindow(id); };
    QQuickWindow *main = host->openWindow(AppWindows::mainId);
    if (!main) {
        std::fprintf(stderr, "the main window did not open\n");
        return 1;
    }
    main->resize(1240, 820);

    const long atStart = BenchSupport::statusKb("VmRSS:");
    const QList<SidebarSection> sections = allSidebarSections();
    for (const SidebarSection section : sections) {
        state->navigation()->selectSection(section);
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    state->navigation()->selectSection(sections.first());
    QCoreApplication::processEvents();
    const long baseline = BenchSupport::statusKb("VmRSS:");

    Monitor *monitor = state->monitor();
    int sweeps = 0;
    QObject::connect(monitor, &Monitor::lastSweepChanged, monitor, [&] {
        ++sweeps;
        // Everything due again at the next sweep.
        clock.advance(qint64(advanceHours) * 3600);
    });
    monitor->setTiming(Monitor::Timing{std::chrono::milliseconds(1000), std::chrono::milliseconds(pauseMs)});
    monitor->start();

    int shown = 0;
    QTimer walk;
    walk.setInterval(20000);
    long highest = baseline, afterFirstSweep = -1;
    long lowestSince = LONG_MAX, highestSince = 0; // once the first sweep is over
    std::printf("[app memory, offline] pause between sweeps %d ms, %.1f min\n", pauseMs, minutes);
    std::printf("  resident with the main window: %.1f MB; every section shown once: %.1f MB\n", atStart / 1024.0,
                baseline / 1024.0);
    std::fflush(stdout);

    QElapsedTimer wall;
    wall.start();
    QObject::connect(&walk, &QTimer::timeout, &app, [&] {
        const long now = BenchSupport::statusKb("VmRSS:");
        highest = std::max(highest, now);
        if (sweeps > 0) {
            if (afterFirstSweep < 0)
                afterFirstSweep = now;
            lowestSince = std::min(lowestSince, now);
            highestSince = std::max(highestSince, now);
        }
        // The allocator's figure beside the kernel's: growth in the heap is ours (or Qt's), growth
        // outside it is the script engine's pages, the renderer's buffers and mapped files.
        const struct mallinfo2 heap = mallinfo2();
        std::printf("  %6.0f s  resident %7.1f MB  heap %6.1f MB  sweeps %3d  events %d  on %s\n",
                    wall.elapsed() / 1000.0, now / 1024.0, double(heap.uordblks + heap.hblkhd) / (1024 * 1024), sweeps, state->context()->fetchCount<DomainEvent>(),
                    qPrintable(toText(sections.at(shown % sections.size()))));
        std::fflush(stdout);
        if (wall.elapsed() >= minutes * 60000) {
            app.quit();
            return;
        }
        state->navigation()->selectSection(sections.at(++shown % sections.size()));
    });
    walk.start();
    app.exec();

    const long end = BenchSupport::statusKb("VmRSS:");
    std::printf("  after %d sweeps in %.1f min: resident %.1f MB (%.1f MB more than with every section shown)\n",
                sweeps, wall.elapsed() / 60000.0, end / 1024.0, (end - baseline) / 1024.0);
    const double rise = (highest - baseline) / 1024.0;
    std::printf("  highest above the baseline       %6.1f MB  goal < %.0f MB%s\n", rise, goalMb,
                rise < goalMb ? "" : "  OVER TARGET");
    if (afterFirstSweep >= 0) {
        const double spread = (highestSince - lowestSince) / 1024.0;
        std::printf("  spread after the first sweep     %6.1f MB  goal < %.0f MB%s\n", spread, goalMb,
                    spread < goalMb ? "" : "  OVER TARGET");
    }
    std::printf("  growth across the run            %6.1f MB  (the end against every section shown)\n",
                (end - baseline) / 1024.0);
    if (afterFirstSweep >= 0)
        std::printf("  growth after the first sweep     %6.1f MB\n", (end - afterFirstSweep) / 1024.0);
    else
        std::printf("  no sweep finished: run longer\n");
    std::fflush(stdout);
    // The windows bind to the state: they go first.
    windows.reset();
    return afterFirstSweep >= 0 ? 0 : 1;
}
