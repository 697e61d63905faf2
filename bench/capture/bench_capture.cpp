// bench_capture: how long the capture screen waits, and how long a full DNS snapshot takes,
// when every request costs a fixed latency.
//
// Capture: "acme" across the eight default extensions (six lookups in flight), then its
// suggestions (four in flight), each lookup one RDAP request answered after the latency. The
// times to the first row, the last row and the last suggestion are set against the ideal for
// those widths: rounds x latency, where a round is one batch of lookups in flight.
//
// Snapshot: the 21 DNS-over-HTTPS questions of a full snapshot, each answered after the
// latency; the ideal is one latency, since all are asked at once. Two figures: against one
// HTTP/1.1 endpoint, where Qt opens at most six connections per host (so the transport, not the
// snapshot, queues the rest), and against four endpoints behind one resolver address, which
// stands in for the HTTP/2 connection a real resolver multiplexes every question over.
//
// Usage: bench_capture [--latency MS] [--runs N]

#include "DNSSnapshotService.h"
#include "DomainLookupService.h"
#include "FakeHttpServer.h"
#include "Settings.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

QStringList defaultCaptureDomains(const QString &label)
{
    QStringList domains;
    for (const QString &extension : QString::fromLatin1(defaultExtensionsText).split(QStringLiteral(", ")))
        domains.append(label + QLatin1Char('.') + extension);
    return domains;
}

int rounds(qsizetype count, int width)
{
    return int((count + width - 1) / width);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

struct CaptureTimes
{
    double firstRow = 0;
    double lastRow = 0;
    double lastSuggestion = 0;
    int rows = 0;
    int suggestions = 0;
};

// Reads one stream to its end, noting when each result arrived.
QList<double> drain(LookupStream &stream, const QElapsedTimer &clock)
{
    QList<double> arrivals;
    QObject::connect(&stream, &LookupStream::resultAvailable, &stream, [&] {
        for (qsizetype i = stream.takeAvailable().size(); i > 0; --i)
            arrivals.append(clock.nsecsElapsed() / 1e6);
    });
    Wait::until([&] { return stream.isFinished(); }, 60000);
    return arrivals;
}

CaptureTimes capture(FakeHttpServer &rdap, const QString &cacheDir)
{
    NetworkLookupService::Config config;
    config.bootstrap.cacheDirectory = cacheDir;
    config.bootstrap.downloadURL = rdap.url(QStringLiteral("/rdap/dns.json"));
    NetworkLookupService service(config);

    const QString label = QStringLiteral("acme");
    const QStringList domains = defaultCaptureDomains(label);
    QElapsedTimer clock;
    clock.start();
    CaptureTimes times;

    auto rows = service.lookups(domains, DomainLookupService::extensionsWidth);
    const QList<double> rowTimes = drain(*rows, clock);
    times.rows = int(rowTimes.size());
    times.firstRow = rowTimes.isEmpty() ? 0 : rowTimes.first();
    times.lastRow = rowTimes.isEmpty() ? 0 : rowTimes.last();

    const QStringList candidates = DomainLookupService::suggestions(label, label, domains.first(),
                                                                    QSet<QString>(domains.begin(), domains.end()));
    auto suggested = service.lookups(candidates, DomainLookupService::suggestionsWidth);
    const QList<double> suggestionTimes = drain(*suggested, clock);
    times.suggestions = int(suggestionTimes.size());
    times.lastSuggestion = suggestionTimes.isEmpty() ? 0 : suggestionTimes.last();
    return times;
}

// Sends each request to one of several ports in turn, so that the per-host connection limit
// of HTTP/1.1 does not queue what an HTTP/2 connection would carry at once.
class SpreadingManager : public QNetworkAccessManager
{
public:
    QList<quint16> ports;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        QNetworkRequest spread(request);
        QUrl url = request.url();
        url.setPort(ports.at(m_next++ % ports.size()));
        spread.setUrl(url);
        return QNetworkAccessManager::createRequest(op, spread, data);
    }

private:
    int m_next = 0;
};

void answerDNS(FakeHttpServer &server, int latencyMs)
{
    server.setLatency(latencyMs);
    server.setFallback([](const FakeHttpRequest &request) {
        const QString name = request.query.queryItemValue(QStringLiteral("name"));
        const QString type = request.query.queryItemValue(QStringLiteral("type"));
        QJsonArray answer;
        if (type == QLatin1String("A"))
            answer.append(QJsonObject{{"name", name}, {"type", 1}, {"data", "192.0.2.1"}});
        else if (type == QLatin1String("TXT"))
            answer.append(QJsonObject{{"name", name}, {"type", 16}, {"data", "\"v=spf1 -all\""}});
        return FakeHttpResponse::json(QJsonDocument(QJsonObject{{"Status", 0}, {"Answer", answer}}).toJson());
    });
}

double snapshotMs(QNetworkAccessManager &manager, const QUrl &resolver)
{
    DNSClient::Config config;
    config.resolverURL = resolver;
    const DNSClient client(&manager, config);
    QElapsedTimer clock;
    clock.start();
    const auto snapshot = Wait::forTask(DNSSnapshotService::snapshot(client, QStringLiteral("acme.com")), 60000);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!snapshot || !snapshot->failed.isEmpty())
        std::fprintf(stderr, "snapshot failed\n");
    return ms;
}

void verdict(const char *what, double measured, double ideal, double tolerance)
{
    const double over = (measured - ideal) / ideal * 100;
    std::printf("  %-26s %8.1f ms   ideal %6.0f ms   %+6.1f %%   %s\n", what, measured, ideal, over,
                over <= tolerance * 100 ? "within target" : "OVER TARGET");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int latency = 100;
    int runs = 7;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--latency"))
            latency = args.at(i + 1).toInt();
        else if (args.at(i) == QLatin1String("--runs"))
            runs = std::max(1, args.at(i + 1).toInt());
    }

    // A fresh bootstrap copy in a private cache directory: no download during the runs.
    QTemporaryDir cacheDir;
    FakeHttpServer rdap;
    if (!cacheDir.isValid() || !rdap.listen()) {
        std::fprintf(stderr, "could not start the fake servers\n");
        return 1;
    }
    const QStringList extensions = {"com", "co", "ai", "io", "dev", "app", "net", "org", "xyz", "so", "studio", "tech"};
    const QJsonArray service{QJsonArray::fromStringList(extensions), QJsonArray{rdap.url(QStringLiteral("/rdap/")).toString()}};
    QFile bootstrap(QDir(cacheDir.path()).filePath(QStringLiteral("rdap-dns.json")));
    if (!bootstrap.open(QIODevice::WriteOnly)
        || bootstrap.write(QJsonDocument(QJsonObject{{"services", QJsonArray{QJsonValue(service)}}}).toJson()) < 0) {
        std::fprintf(stderr, "could not write the bootstrap file\n");
        return 1;
    }
    bootstrap.close();
    rdap.setLatency(latency);
    rdap.route("GET", QStringLiteral("/rdap/domain/*"), FakeHttpResponse::status(404));

    const QStringList domains = defaultCaptureDomains(QStringLiteral("acme"));
    const qsizetype suggestionCount =
        DomainLookupService::suggestions("acme", "acme", domains.first(), QSet<QString>(domains.begin(), domains.end())).size();
    const int rowRounds = rounds(domains.size(), DomainLookupService::extensionsWidth);
    const int suggestionRounds = rounds(suggestionCount, DomainLookupService::suggestionsWidth);

    QList<double> first, last, lastSuggestion;
    CaptureTimes sample;
    for (int run = 0; run < runs; ++run) {
        sample = capture(rdap, cacheDir.path());
        first.append(sample.firstRow);
        last.append(sample.lastRow);
        lastSuggestion.append(sample.lastSuggestion);
    }
    std::printf("Capture of \"acme\": %d rows at width %d, %d suggestions at width %d, %d ms per request, "
                "median of %d runs (peak in flight at the registry: %d)\n",
                sample.rows, DomainLookupService::extensionsWidth, sample.suggestions,
                DomainLookupService::suggestionsWidth, latency, runs, rdap.peakInFlight());
    verdict("first row", median(first), latency, 0.10);
    verdict("last row", median(last), rowRounds * latency, 0.10);
    verdict("last suggestion", median(lastSuggestion), (rowRounds + suggestionRounds) * latency, 0.10);

    // Full snapshot.
    FakeHttpServer single;
    QList<std::shared_ptr<FakeHttpServer>> spread;
    if (!single.listen()) {
        std::fprintf(stderr, "could not start the fake resolver\n");
        return 1;
    }
    answerDNS(single, latency);
    SpreadingManager spreading;
    for (int i = 0; i < 4; ++i) {
        auto server = std::make_shared<FakeHttpServer>();
        if (!server->listen())
            return 1;
        answerDNS(*server, latency);
        spreading.ports.append(server->port());
        spread.append(server);
    }
    // The most questions being answered at one moment, over all four endpoints.
    int peak = 0;
    for (const auto &server : spread) {
        // Counted once the server has taken the request in, which is just after it announces it.
        QObject::connect(server.get(), &FakeHttpServer::requestReceived, server.get(), [&] {
            QTimer::singleShot(0, [&] {
                int now = 0;
                for (const auto &each : spread)
                    now += each->inFlight();
                peak = std::max(peak, now);
            });
        });
    }
    QList<double> singleTimes, spreadTimes;
    for (int run = 0; run < runs; ++run) {
        QNetworkAccessManager plain;
        singleTimes.append(snapshotMs(plain, single.url(QStringLiteral("/dns-query"))));
        spreading.clearConnectionCache();
        spreadTimes.append(snapshotMs(spreading, spread.first()->url(QStringLiteral("/dns-query"))));
    }
    std::printf("Full DNS snapshot: 21 questions, %d ms per request, median of %d runs\n", latency, runs);
    std::printf("  %-26s %8.1f ms   (HTTP/1.1 allows 6 connections per host: %d rounds = %d ms)\n",
                "one HTTP/1.1 endpoint", median(singleTimes), rounds(21, 6), rounds(21, 6) * latency);
    std::printf("  %-26s %8.1f ms   target under %d ms   %s (peak in flight %d of 21)\n",
                "multiplexed (4 endpoints)", median(spreadTimes), latency * 13 / 10,
                median(spreadTimes) < latency * 1.3 ? "within target" : "OVER TARGET", peak);
    return 0;
}
