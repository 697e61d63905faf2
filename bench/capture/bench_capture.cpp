// bench_capture: how long the capture screen waits, and how long a full DNS snapshot takes,
// when every request costs a fixed latency.
//
// Capture: "acme" across the eight default extensions (six lookups in flight), then its
// suggestions (four in flight), each lookup one RDAP request answered after the latency. The
// times to the first row, the last row and the last suggestion are set against the ideal for
// those widths: rounds x latency, where a round is one batch of lookups in flight.
//
// Snapshot: the 21 DNS-over-HTTPS questions of a full snapshot through the app's own
// NetworkLookupService, each answered after the latency; the ideal is one latency, since all are
// asked at once. The resolver is a loopback DNS-over-HTTPS fake speaking HTTP/2 over TLS, as
// public resolvers do (FakeDohServer: hypercorn in a child process; skipped when it is not
// installed); the service's network manager must carry every question over one connection. For
// contrast, the same over one HTTP/1.1 endpoint, where Qt opens at most six connections per host.
//
// Usage: bench_capture [--latency MS] [--runs N]

#include "DNSSnapshot.h"
#include "DomainLookupService.h"
#include "FakeDohServer.h"
#include "FakeHttpServer.h"
#include "Settings.h"
#include "TestCertificates.h"
#include "Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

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

// One full snapshot through a fresh production service, so every run pays for its connection.
double snapshotMs(const DNSClient::Config &dns)
{
    NetworkLookupService::Config config;
    config.dns = dns;
    NetworkLookupService service(config);
    QElapsedTimer clock;
    clock.start();
    const auto snapshot = Wait::forTask(service.snapshot(QStringLiteral("acme.com")), 60000);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!snapshot || !snapshot->failed.isEmpty())
        std::fprintf(stderr, "snapshot failed\n");
    return ms;
}

// The answers of answerDNS, for the HTTP/2 fake.
void answerDNS(FakeDohServer &server, int latencyMs)
{
    server.setLatency(latencyMs);
    QStringList names{"acme.com", "www.acme.com", "_dmarc.acme.com"};
    for (const QString &selector : dkimProbeSelectors())
        names.append(selector + "._domainkey.acme.com");
    for (const QString &name : names) {
        for (const char *type : {"NS", "A", "AAAA", "MX", "TXT", "CNAME"}) {
            QJsonArray answer;
            if (qstrcmp(type, "A") == 0)
                answer.append(QJsonObject{{"name", name}, {"type", 1}, {"data", "192.0.2.1"}});
            else if (qstrcmp(type, "TXT") == 0)
                answer.append(QJsonObject{{"name", name}, {"type", 16}, {"data", "\"v=spf1 -all\""}});
            server.setAnswer(name, type, QJsonObject{{"Status", 0}, {"Answer", answer}});
        }
    }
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
    if (!single.listen()) {
        std::fprintf(stderr, "could not start the fake resolver\n");
        return 1;
    }
    answerDNS(single, latency);
    DNSClient::Config http1;
    http1.resolverURL = single.url(QStringLiteral("/dns-query"));
    QList<double> singleTimes;
    for (int run = 0; run < runs; ++run)
        singleTimes.append(snapshotMs(http1));
    std::printf("Full DNS snapshot through NetworkLookupService: 21 questions, %d ms per request, median of %d runs\n",
                latency, runs);
    std::printf("  %-26s %8.1f ms   (HTTP/1.1 allows 6 connections per host: %d rounds = %d ms)\n",
                "one HTTP/1.1 endpoint", median(singleTimes), rounds(21, 6), rounds(21, 6) * latency);

    if (!FakeDohServer::isAvailable()) {
        std::printf("  HTTP/2 over TLS: skipped, python3-hypercorn is not installed (scripts/setup.sh)\n");
        return 0;
    }
    TestCa ca;
    FakeDohServer doh;
    answerDNS(doh, latency);
    if (!doh.start(ca.issue())) {
        std::fprintf(stderr, "could not start the HTTP/2 resolver: %s\n", qPrintable(doh.errorOutput()));
        return 1;
    }
    DNSClient::Config http2;
    http2.resolverURL = doh.url();
    http2.caCertificates = {ca.certificate()};
    QList<double> http2Times;
    for (int run = 0; run < runs; ++run)
        http2Times.append(snapshotMs(http2));
    const double goal = latency * 1.3;
    std::printf("  %-26s %8.1f ms   goal < %.0f ms%s  (%d requests over %d connections for %d runs, HTTP/%s,"
                " at most %d in flight)\n",
                "HTTP/2 over TLS", median(http2Times), goal, median(http2Times) < goal ? "" : "  OVER TARGET",
                int(doh.requests().size()), doh.connectionCount(), runs,
                qPrintable(doh.requests().value(0).httpVersion), doh.peakInFlight());
    std::printf("  runs:");
    for (double t : http2Times)
        std::printf(" %.1f", t);
    std::printf(" ms\n");
    return 0;
}
