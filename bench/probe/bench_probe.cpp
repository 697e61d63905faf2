// Measures the website probe and the site-icon loader against loopback fakes.
//
//   bench_probe [probes] [width] [latencyMs] [parts]      defaults: 200 6 50 12345
//
// `parts` picks the measurements to run (1: full probes, 2: probes without TLS, 3: bare HEAD
// exchanges with and without TLS, 4: icons from endless bodies on one fake, 5: the same with a
// fake per host), e.g. "1" to profile the full probe alone.
//
// The fake servers run on a thread of their own, so their CPU time (the server side of every
// TLS handshake included) can be taken out of the figures; what remains is the client's: the
// main thread plus the HTTP threads Qt starts for each probe's managers.

#include "BenchSupport.h"
#include "FakeHttpServer.h"
#include "FaviconLoader.h"
#include "TestCertificates.h"
#include "WebInspector.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <QCoro/QCoroSignal>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval &t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

// The fakes, on their own thread.
class ServerThread
{
public:
    ServerThread()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }
    ~ServerThread()
    {
        run([this] { m_servers.clear(); });
        m_thread.quit();
        m_thread.wait();
    }
    void run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }
    FakeHttpServer *make()
    {
        FakeHttpServer *server = nullptr;
        run([&] {
            m_servers.push_back(std::make_unique<FakeHttpServer>());
            server = m_servers.back().get();
        });
        return server;
    }
    double cpuMs()
    {
        double ms = 0;
        run([&] { ms = threadCpuMs(); });
        return ms;
    }

private:
    QThread m_thread;
    QObject m_context;
    std::vector<std::unique_ptr<FakeHttpServer>> m_servers;
};

QCoro::Task<> runPool(int total, int width, std::function<QCoro::Task<>(int)> one)
{
    int next = 0;
    auto worker = [&]() -> QCoro::Task<> {
        while (next < total)
            co_await one(next++);
    };
    std::vector<QCoro::Task<>> workers;
    for (int i = 0; i < width; ++i)
        workers.push_back(worker());
    for (auto &w : workers)
        co_await w;
}

struct Figures
{
    double wallMs = 0;
    double clientCpuMs = 0;
    double serverCpuMs = 0;
};

Figures measure(ServerThread &servers, const std::function<QCoro::Task<>()> &work)
{
    const double process0 = processCpuMs();
    const double server0 = servers.cpuMs();
    QElapsedTimer wall;
    wall.start();
    QCoro::waitFor(work());
    Figures f;
    f.wallMs = double(wall.elapsed());
    f.serverCpuMs = servers.cpuMs() - server0;
    f.clientCpuMs = processCpuMs() - process0 - f.serverCpuMs;
    return f;
}

void report(const char *name, const Figures &f, int count)
{
    std::printf("%-44s %5d  wall %7.0f ms  client CPU %7.1f ms = %6.3f ms each  (server CPU %6.1f ms)\n",
                name, count, f.wallMs, f.clientCpuMs, f.clientCpuMs / count, f.serverCpuMs);
}

QUrl loopback(const QString &scheme, quint16 port)
{
    QUrl url;
    url.setScheme(scheme);
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port);
    return url;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int probes = argc > 1 ? std::atoi(argv[1]) : 200;
    const int width = argc > 2 ? std::atoi(argv[2]) : 6;
    const int latency = argc > 3 ? std::atoi(argv[3]) : 50;
    const QByteArray parts = argc > 4 ? QByteArray(argv[4]) : QByteArray("12345");

    TestCa ca;
    const TestIdentity identity = ca.issue();
    ServerThread servers;

    FakeHttpServer *https = servers.make();
    FakeHttpServer *http = servers.make();
    FakeHttpServer *plainOnly = servers.make();
    quint16 httpsPort = 0, httpPort = 0, plainPort = 0;
    servers.run([&] {
        https->listenTls(identity);
        https->setLatency(latency);
        https->route("GET", "/", FakeHttpResponse::ok("home"));
        http->listen();
        http->setLatency(latency);
        http->route("GET", "/", FakeHttpResponse::redirect(https->url("/"), 301));
        plainOnly->listen();
        plainOnly->setLatency(latency);
        plainOnly->route("GET", "/", FakeHttpResponse::ok("home"));
        httpsPort = https->port();
        httpPort = http->port();
        plainPort = plainOnly->port();
    });
    // A port nobody listens on: the HTTPS request of a plain site is refused at once.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closedPort = probe.serverPort();
    }

    std::printf("bench_probe: %d probes, %d at a time, %d ms server latency, EC P-256 certificates\n\n",
                probes, width, latency);
    const qint64 rssStart = BenchSupport::statusKb("VmRSS:");
    BenchSupport::resetPeak();

    Figures full, noTls, handshakes;
    int valid = 0;
    qint64 probePeakGrowth = 0;

    // 1. Full probes: HTTPS answers; HTTP redirects to HTTPS. Two TLS handshakes per probe.
    if (parts.contains('1')) {
        WebInspectorOptions secure;
        secure.caCertificates = {ca.certificate()};
        secure.siteAddress = [&](const QString &scheme, const QString &) {
            return scheme == QLatin1String("https") ? loopback(scheme, httpsPort) : loopback(scheme, httpPort);
        };
        full = measure(servers, [&]() {
            return runPool(probes, width, [&](int i) -> QCoro::Task<> {
                const QString domain = QStringLiteral("site%1.example").arg(i);
                const auto [ssl, info] = co_await WebInspector::inspect(domain, secure);
                if (ssl && ssl->valid && info.redirectsToHTTPS == std::optional<bool>(true))
                    ++valid;
            });
        });
        report("probe: https + http->https (2 handshakes)", full, probes);
        probePeakGrowth = BenchSupport::statusKb("VmHWM:") - rssStart;
    }

    // 2. The same probe without TLS: HTTPS refused, HTTP answering.
    if (parts.contains('2')) {
        WebInspectorOptions plain;
        plain.siteAddress = [&](const QString &scheme, const QString &) {
            return scheme == QLatin1String("https") ? loopback(scheme, closedPort) : loopback(scheme, plainPort);
        };
        noTls = measure(servers, [&]() {
            return runPool(probes, width, [&](int i) -> QCoro::Task<> {
                const QString domain = QStringLiteral("site%1.example").arg(i);
                co_await WebInspector::inspect(domain, plain);
            });
        });
        report("probe: http only, https refused (no TLS)", noTls, probes);
        std::printf("client CPU per probe without TLS: %.3f ms\n", noTls.clientCpuMs / probes);
    }

    // 3. Calibration without any probe code: one HEAD exchange over a bare QSslSocket, with and
    // without TLS. Their difference is what a TLS handshake (with its per-connection set-up in Qt
    // and OpenSSL) costs the client.
    Figures plainExchanges;
    if (parts.contains('3')) {
        auto exchange = [&](bool secure) -> QCoro::Task<> {
            QSslSocket socket;
            if (secure) {
                QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
                tls.setCaCertificates({ca.certificate()});
                socket.setSslConfiguration(tls);
                socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), httpsPort);
                co_await qCoro(&socket, &QSslSocket::encrypted);
            } else {
                socket.connectToHost(QStringLiteral("127.0.0.1"), plainPort);
                co_await qCoro(&socket, &QAbstractSocket::connected);
            }
            socket.write("HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
            QByteArray answer;
            while (!answer.contains("\r\n\r\n") && socket.state() == QAbstractSocket::ConnectedState) {
                co_await qCoro(&socket, &QIODevice::readyRead);
                answer += socket.readAll();
            }
            socket.abort();
        };
        handshakes = measure(servers, [&]() {
            return runPool(probes, width, [&](int) { return exchange(true); });
        });
        report("bare HEAD exchange over TLS (QSslSocket)", handshakes, probes);
        plainExchanges = measure(servers, [&]() {
            return runPool(probes, width, [&](int) { return exchange(false); });
        });
        report("bare HEAD exchange, plain", plainExchanges, probes);
    }

    if (parts.contains('1')) {
        const double perProbe = full.clientCpuMs / probes;
        std::printf("\nvalid probes: %d of %d\n", valid, probes);
        std::printf("client CPU per full probe: %.3f ms\n", perProbe);
        if (parts.contains('3')) {
            const double perHandshake = (handshakes.clientCpuMs - plainExchanges.clientCpuMs) / probes;
            std::printf("  TLS handshake ~ %.3f ms each; the probe's 2 handshakes ~ %.3f ms; the rest ~ %.3f ms\n",
                        perHandshake, 2 * perHandshake, perProbe - 2 * perHandshake);
        }
        std::printf("peak resident growth during the full probes: %.1f MB\n\n", probePeakGrowth / 1024.0);
    }

    // 4 and 5. Site icons while the fakes serve endless icon bodies: every candidate of every
    // site streams for ever, so every download is cut off at its limit. With one fake for all
    // hosts, Qt opens at most 6 connections to it, so at most 6 downloads run at once; with a
    // fake per host, every host downloads at the same time.
    auto iconRun = [&](const char *name, int hosts, int fakes) {
        std::vector<quint16> ports;
        const QByteArray png("\x89PNG\r\n\x1a\n");
        for (int f = 0; f < fakes; ++f) {
            FakeHttpServer *icons = servers.make();
            servers.run([&] {
                icons->listenTls(identity);
                icons->route("GET", "/", FakeHttpResponse::ok(R"(<link rel="apple-touch-icon" href="/touch.png">)"
                                                              R"(<link rel="icon" href="/icon.png">)",
                                                              "text/html"));
                icons->route("GET", "/touch.png", FakeHttpResponse::endlessBody("image/png", png));
                icons->route("GET", "/icon.png", FakeHttpResponse::endlessBody("image/png", png));
                icons->route("GET", "/favicon.ico", FakeHttpResponse::endlessBody("image/x-icon", png));
                ports.push_back(icons->port());
            });
        }
        QTemporaryDir cache;
        FaviconLoaderOptions iconOptions;
        iconOptions.directory = cache.path();
        iconOptions.caCertificates = {ca.certificate()};
        iconOptions.siteAddress = [&](const QString &scheme, const QString &host) {
            const int index = host.mid(4, host.indexOf(QLatin1Char('.')) - 4).toInt();
            return loopback(scheme, ports[size_t(index) % ports.size()]);
        };
        FaviconLoader loader(iconOptions);

        const qint64 rssBefore = BenchSupport::statusKb("VmRSS:");
        BenchSupport::resetPeak();
        int found = 0;
        const Figures endless = measure(servers, [&]() -> QCoro::Task<> {
            // Every host at once, as a long list of tiles would ask.
            std::vector<QCoro::Task<std::optional<QByteArray>>> calls;
            for (int i = 0; i < hosts; ++i)
                calls.push_back(loader.icon(QStringLiteral("icon%1.example").arg(i)));
            for (auto &call : calls) {
                if ((co_await call).has_value())
                    ++found;
            }
        });
        const qint64 peakGrowth = BenchSupport::statusKb("VmHWM:") - rssBefore;
        report(name, endless, hosts);
        std::printf("  icons found: %d of %d (every candidate refused at 1 MiB); peak resident growth %.1f MB\n",
                    found, hosts, peakGrowth / 1024.0);
    };
    if (parts.contains('4'))
        iconRun("icons: endless bodies, 60 hosts on 1 fake", 60, 1);
    if (parts.contains('5'))
        iconRun("icons: endless bodies, 20 hosts, 20 fakes", 20, 20);
    std::printf("resident now: %.1f MB (start %.1f MB)\n", BenchSupport::statusKb("VmRSS:") / 1024.0, rssStart / 1024.0);
    return 0;
}
