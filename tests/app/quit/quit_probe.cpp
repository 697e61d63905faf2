// The application's quit path with many lookups in flight, run as a process of its own so that
// the test can time it from "quit" to the process's end. The lookup service talks to the
// loopback fakes whose addresses it is given; the test keeps them silent.
//   quit_probe <http fake URL> <whois fake port> <domains>
// Prints "pending <n>" once n checks wait on the network, and quits on a line on its input.

#include "AppState.h"
#include "DomainLookupService.h"
#include "Launch.h"
#include "ModelContext.h"
#include "Monitor.h"
#include "ServiceMonitorServices.h"
#include "TempSettings.h"
#include "WatchedDomain.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: quit_probe <http fake URL> <whois fake port> <domains>\n");
        return 2;
    }
    const QUrl fake(args.at(1));
    const quint16 whoisPort = quint16(args.at(2).toUInt());
    const int domains = args.at(3).toInt();

    TempSettings settings;
    QTemporaryDir dir;
    NetworkLookupService::Config config;
    config.bootstrap.downloadURL = fake.resolved(QUrl(QStringLiteral("/rdap/dns.json")));
    config.bootstrap.cacheDirectory = dir.filePath(QStringLiteral("cache"));
    config.whois.referralHost = QStringLiteral("127.0.0.1");
    config.whois.referralPort = whoisPort;
    config.whois.serverPort = whoisPort;
    config.dns.resolverURL = fake.resolved(QUrl(QStringLiteral("/dns-query")));
    NetworkLookupService lookups(config);
    WebInspectorOptions probe;
    probe.siteAddress = [fake](const QString &, const QString &) { return fake; };
    auto services = std::make_shared<ServiceMonitorServices>(&lookups, probe);

    AppState::Environment environment;
    environment.storePath = dir.filePath(QStringLiteral("store.sqlite"));
    environment.lookupService = &lookups;
    environment.makeMonitor = [services](ModelContext *context) {
        return std::make_unique<Monitor>(context, services, nullptr);
    };
    QString fatalError;
    // As the application declares it: destroyed right after the state.
    Launch::ExitDeadline exitDeadline;
    std::unique_ptr<AppState> state = AppState::start(environment, &fatalError);
    if (!state) {
        exitDeadline.setStatus(1);
        std::fprintf(stderr, "%s\n", qPrintable(fatalError));
        return 1;
    }
    ModelContext *context = state->context();
    QObject::connect(&app, &QCoreApplication::aboutToQuit, context, [context] { context->flush(); });

    QList<WatchedDomain *> items;
    for (int i = 0; i < domains; ++i) {
        auto *item = new WatchedDomain(QStringLiteral("waiting%1.com").arg(i));
        context->insert(item);
        items.append(item);
    }
    context->save();
    Monitor *monitor = state->monitor();
    for (WatchedDomain *item : items)
        monitor->checkWatched(item);

    QTimer report;
    QObject::connect(&report, &QTimer::timeout, &app, [&] {
        if (monitor->inFlight().size() < domains)
            return;
        report.stop();
        std::printf("pending %d\n", int(monitor->inFlight().size()));
        std::fflush(stdout);
    });
    report.start(20);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        input.setEnabled(false);
        QCoreApplication::quit();
    });

    const int status = app.exec();
    exitDeadline.setStatus(status);
    return status;
}
