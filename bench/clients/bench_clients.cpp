// bench_clients: CPU time per query and wall time of the RDAP, DNS-over-HTTPS and WHOIS clients,
// six queries at a time, against the loopback fakes with 0 ms and 50 ms of injected latency.
//
// The fakes run in a child process (this executable started with --serve), so the CPU time
// measured here (user + system of this process, all threads) is the clients' alone. Two
// baseline rows show the floor set by Qt itself: bare QNetworkAccessManager GETs of the same
// RDAP answers, and bare QTcpSocket exchanges with the same WHOIS server, six at a time, with
// no parsing, time-outs or cancellation.
//
// Each figure is the median of --repeat runs (3 by default): other work on the machine makes
// single runs noisy.
//
// Usage: bench_clients [--rdap N] [--doh N] [--whois N] [--width W] [--repeat R] [--latency MS ...]

#include "DNSClient.h"
#include "FakeHttpServer.h"
#include "FakeTcpServer.h"
#include "RDAPBootstrap.h"
#include "RDAPClient.h"
#include "WhoisClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// serve() returns this one body for any path under /rdap/com/, and main() also parses it directly
// for the parser-only figures. The name inside stays EXAMPLE.COM whatever domain was asked for.
// The RDAP job accepts a query only when the parsed result is registered, so an edit here that
// changes that reading shows up in the failures column.
QByteArray rdapRecord()
{
    // About the size and shape of a real registry answer.
    return R"({"objectClassName":"domain","handle":"2336799_DOMAIN_COM-VRSN","ldhName":"EXAMPLE.COM",
      "links":[{"value":"https://rdap.example/domain/EXAMPLE.COM","rel":"self","href":"https://rdap.example/domain/EXAMPLE.COM","type":"application/rdap+json"}],
      "status":["client delete prohibited","client transfer prohibited","client update prohibited"],
      "entities":[{"objectClassName":"entity","handle":"376","roles":["registrar"],
        "publicIds":[{"type":"IANA Registrar ID","identifier":"376"}],
        "vcardArray":["vcard",[["version",{},"text","4.0"],["fn",{},"text","Example Registrar, Inc."]]],
        "entities":[{"objectClassName":"entity","roles":["abuse"],"vcardArray":["vcard",[["version",{},"text","4.0"],["fn",{},"text",""],["tel",{"type":"voice"},"uri","tel:+1.0000000000"],["email",{},"text","abuse@example"]]]}]}],
      "events":[{"eventAction":"registration","eventDate":"1995-08-14T04:00:00Z"},
                {"eventAction":"expiration","eventDate":"2026-08-13T04:00:00Z"},
                {"eventAction":"last changed","eventDate":"2025-08-14T07:01:39Z"},
                {"eventAction":"last update of RDAP database","eventDate":"2025-06-01T08:00:00Z"}],
      "secureDNS":{"delegationSigned":true,"dsData":[{"keyTag":370,"algorithm":13,"digestType":2,"digest":"BE74359954660069D5C63D200C39F5603827D7DD02B56F120EE9F3A86764247C"}]},
      "nameservers":[{"objectClassName":"nameserver","ldhName":"A.IANA-SERVERS.NET"},{"objectClassName":"nameserver","ldhName":"B.IANA-SERVERS.NET"}],
      "rdapConformance":["rdap_level_0","icann_rdap_technical_implementation_guide_1","icann_rdap_response_profile_1"],
      "notices":[{"title":"Terms of Use","description":["Service subject to Terms of Use."],"links":[{"href":"https://www.example/terms","type":"text/html"}]}]})";
}

// Two CNAME records lead to two A records. The DoH job asks for type A but expects all four back,
// so the length of this Answer array and the check for 4 records in main() have to change
// together.
QByteArray dohAnswer()
{
    return R"({"Status":0,"TC":false,"RD":true,"RA":true,"AD":false,"CD":false,
      "Question":[{"name":"www.example.com","type":1}],
      "Answer":[{"name":"www.example.com","type":5,"TTL":300,"data":"www.example.com-v4.edgesuite.net."},
                {"name":"www.example.com-v4.edgesuite.net","type":5,"TTL":300,"data":"a1422.dscr.akamai.net."},
                {"name":"a1422.dscr.akamai.net","type":1,"TTL":20,"data":"192.0.2.10"},
                {"name":"a1422.dscr.akamai.net","type":1,"TTL":20,"data":"192.0.2.11"}]})";
}

QByteArray whoisReply()
{
    QByteArray text = "   Domain Name: EXAMPLE.COM\r\n   Registry Domain ID: 2336799_DOMAIN_COM-VRSN\r\n"
                      "   Registrar WHOIS Server: whois.example-registrar.test\r\n"
                      "   Updated Date: 2024-08-14T07:01:34Z\r\n   Creation Date: 1995-08-14T04:00:00Z\r\n"
                      "   Registry Expiry Date: 2026-08-13T04:00:00Z\r\n   Registrar: Example Registrar, Inc.\r\n"
                      "   Registrar IANA ID: 376\r\n"
                      "   Domain Status: clientDeleteProhibited https://icann.org/epp#clientDeleteProhibited\r\n"
                      "   Domain Status: clientTransferProhibited https://icann.org/epp#clientTransferProhibited\r\n"
                      "   Name Server: A.IANA-SERVERS.NET\r\n   Name Server: B.IANA-SERVERS.NET\r\n"
                      "   DNSSEC: signedDelegation\r\n>>> Last update of whois database: 2025-06-01T08:00:00Z <<<\r\n\r\n";
    // Each notice line is 170 bytes, so the loop adds 5,100 bytes to the short record above it.
    // The total stays under 8,192 bytes, so the 8 KB shape in main() keeps the whole reply and
    // only adds to it.
    for (int i = 0; i < 30; ++i)
        text += "NOTICE: The expiration date displayed in this record is the date the registrar's sponsorship "
                "of the domain name registration in the registry is currently set to expire.\r\n";
    return text;
}

// A reply of at least `size` bytes: `head`, then `filler` lines.
QString paddedReply(const QByteArray &head, const QByteArray &filler, qsizetype size)
{
    QByteArray text = head;
    // Whole filler lines are added until the size is reached or passed, so the filler must not be
    // empty when the head is shorter than the size.
    while (text.size() < size)
        text += filler;
    // Cuts the overshoot, which makes the result exactly `size` bytes; the last line may end in
    // the middle. The callers pass plain ASCII, so the cut can't split a character.
    return QString::fromUtf8(text.left(size));
}

// A national registry's layout: headed blocks, bracketed and dotted labels, day-first dates.
QByteArray nationalReply()
{
    // The expiry date appears in three layouts, 26-Aug-2027, 15.03.2027 and 15-janv.-2027, each
    // under a different style of label, so one reply takes the parser through several label and
    // date forms.
    return "% Copyright (c) the registry. Use of this service is subject to the terms of use.\r\n%\r\n\r\n"
           "Domain name:\r\n        example.co.uk\r\n\r\nRegistrar:\r\n        Example Ltd t/a Example [Tag = EXAMPLE]\r\n"
           "        URL: https://www.example-registrar.test\r\n\r\nRelevant dates:\r\n        Registered on: 26-Aug-1996\r\n"
           "        Expiry date:  26-Aug-2027\r\n        Last updated:  25-Jul-2024\r\n\r\nRegistration status:\r\n"
           "        Registered until expiry date.\r\n\r\nName servers:\r\n        ns1.example-dns.test      192.0.2.53\r\n"
           "        ns2.example-dns.test      192.0.2.54  2001:db8::53\r\n\r\n"
           "expires............: 15.03.2027 00:00:00\r\n[Record Expired on] 15-janv.-2027\r\n\r\n";
}

// Milliseconds per parse of `reply`, the median of five timings.
double parseMilliseconds(const QString &reply, int rounds)
{
    QList<double> runs;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        // The clock is read around the whole batch rather than around each parse, which spreads
        // its cost: 2,000 rounds taking 300 ms give 0.15 ms per reply.
        for (int i = 0; i < rounds; ++i)
            WhoisClient::parse(reply, QStringLiteral("example.com"));
        runs.append(timer.nsecsElapsed() / 1e6 / rounds);
    }
    std::sort(runs.begin(), runs.end());
    // With five sorted timings this is index 2, the true middle, so one slow batch can't move the
    // result.
    return runs.at(runs.size() / 2);
}

// The child's side of the benchmark. It starts three servers, tells the parent their ports on
// standard output and then answers until the parent kills it. If a server can't listen it returns
// before printing, and the parent's wait for that line fails.
int serve(int latencyMs)
{
    FakeHttpServer http;
    FakeTcpServer iana;
    FakeTcpServer registry;
    if (!http.listen() || !iana.listen() || !registry.listen())
        return 1;
    // The delay covers every HTTP route, the bootstrap download included. On the WHOIS side only
    // the registry reply is delayed; the referral answer comes at once.
    http.setLatency(latencyMs);
    // One service entry pairs the extension "com" with this server's own base URL. The URL
    // contains the port, so it can only be built after listen() has succeeded.
    const QJsonObject bootstrap{
        {QStringLiteral("services"),
         QJsonArray{QJsonArray{QJsonArray{QStringLiteral("com")}, QJsonArray{http.url(QStringLiteral("/rdap/com/")).toString()}}}}};
    http.route("GET", QStringLiteral("/rdap/dns.json"), FakeHttpResponse::json(QJsonDocument(bootstrap).toJson()));
    http.route("GET", QStringLiteral("/rdap/com/*"), FakeHttpResponse::json(rdapRecord()).withHeader("Content-Type", "application/rdap+json"));
    http.route("GET", QStringLiteral("/dns-query"), FakeHttpResponse::json(dohAnswer()).withHeader("Content-Type", "application/dns-json"));
    // The referral gives only a host, the same loopback address for every server. The client finds
    // the registry fake through the serverPort in its configuration, which is why both ports are
    // reported to the parent.
    iana.setReply(FakeTcpReply::text("domain: COM\r\nwhois: 127.0.0.1\r\n"));
    registry.setReply(FakeTcpReply::text(whoisReply()).withDelay(latencyMs));

    // The parent splits this line on spaces and expects exactly four fields in this order: the
    // word PORTS, then HTTP, referral and registry. Qt::endl flushes it into the pipe before the
    // event loop takes over.
    QTextStream(stdout) << "PORTS " << http.port() << ' ' << iana.port() << ' ' << registry.port() << Qt::endl;
    return QCoreApplication::exec();
}

struct CpuTime
{
    double user = 0;
    double system = 0;
};

// RUSAGE_SELF covers all threads of this process but no child, so the work of the fake servers
// stays out of the figure. Seconds and microseconds are joined into one number: 1 s and 250,000 us
// become 1.25.
CpuTime cpuTime()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6,
            double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6};
}

using Job = std::function<QCoro::Task<bool>(int)>;

// One of the pool's `width` loops. The references point into runPool's coroutine frame, which has
// to outlive every worker.
QCoro::Task<> worker(int &next, int count, const Job &job, int &failures)
{
    while (next < count) {
        // The index is taken before the first suspension. The workers share one thread and switch
        // only at co_await, so no two get the same index and the counter needs no lock.
        const int index = next++;
        if (!co_await job(index))
            ++failures;
    }
}

// Runs jobs 0 to count - 1 with at most `width` in flight and returns how many gave false. The job
// is taken by value because a coroutine lambda's captures stay in its closure, not in its own
// frame; the copy held here keeps them alive until the last worker ends.
QCoro::Task<int> runPool(int count, int width, Job job)
{
    int next = 0;
    int failures = 0;
    std::vector<QCoro::Task<>> workers;
    // A QCoro task starts running when it is created, so each worker has its first job under way
    // by the time it is stored. With width 6 the workers begin with indices 0 to 5, and whichever
    // finishes first takes 6.
    for (int i = 0; i < width; ++i)
        workers.push_back(worker(next, count, job, failures));
    // Awaiting one after another doesn't serialise the work, as all the workers are already
    // running. Every one must be awaited before returning, because they still use next, failures
    // and job.
    for (auto &w : workers)
        co_await w;
    co_return failures;
}

// One line of the final table, with times in seconds. measureOnce fills it by position, so the
// order of the fields matters.
struct Row
{
    QString kind;
    int latencyMs;
    int count;
    double wall;
    double cpu;    // user + system
    double system; // the kernel's part
    int failures;
};

Row measureOnce(const QString &kind, int latencyMs, int count, int width, const Job &job)
{
    const CpuTime start = cpuTime();
    QElapsedTimer wall;
    wall.start();
    // waitFor runs an event loop until the pool is done, which lets the network code make progress
    // while this call blocks.
    const int failures = QCoro::waitFor(runPool(count, width, job));
    const double seconds = wall.nsecsElapsed() / 1e9;
    const CpuTime end = cpuTime();
    // Kept apart for the kernel column and also added into the CPU total, so system is a part of
    // cpu and not an addition to it.
    const double system = end.system - start.system;
    return {kind, latencyMs, count, seconds, end.user - start.user + system, system, failures};
}

// Set by --repeat in main() and read by measure(), which treats anything below 1 as one run.
int repeat = 3;

// The run with the median CPU time; its wall time is replaced by the median wall time.
Row measure(const QString &kind, int latencyMs, int count, int width, const Job &job)
{
    QList<Row> runs;
    for (int i = 0; i < std::max(1, repeat); ++i)
        runs.append(measureOnce(kind, latencyMs, count, width, job));
    QList<double> walls;
    int failures = 0;
    for (const Row &run : runs) {
        walls.append(run.wall);
        failures += run.failures;
    }
    std::sort(walls.begin(), walls.end());
    // Whole rows are sorted, not just their CPU times, so the chosen row's kernel part belongs to
    // the same run as its total. For an even number of runs the upper of the two middle ones is
    // taken: index 2 of 4.
    std::sort(runs.begin(), runs.end(), [](const Row &a, const Row &b) { return a.cpu < b.cpu; });
    Row median = runs.at(runs.size() / 2);
    median.wall = walls.at(walls.size() / 2);
    // The sum over all repeats, while count remains that of a single run: 2 failures in each of 3
    // runs show as 6.
    median.failures = failures;
    return median;
}

} // namespace

// As the parent, it times the parsers in-process, then for each latency starts a child with the
// fakes, warms up, measures five kinds of query and kills the child. The table is printed once all
// latencies are done.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Comes before the options are read, so the child never runs a benchmark or starts children of
    // its own.
    if (args.size() >= 3 && args.at(1) == QLatin1String("--serve"))
        return serve(args.at(2).toInt());

    int rdapCount = 1000;
    int dohCount = 1000;
    int whoisCount = 200;
    // Qt opens at most six HTTP/1.1 connections per host, so a larger width would leave HTTP
    // requests queueing inside the network manager.
    int width = 6;
    QList<int> latencies;
    // Options are read as flag and value pairs. A last flag without a value is ignored, and
    // several latencies need the flag each time, as in --latency 0 --latency 50.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &flag = args.at(i);
        const int value = args.at(i + 1).toInt();
        if (flag == QLatin1String("--rdap")) rdapCount = value;
        else if (flag == QLatin1String("--doh")) dohCount = value;
        else if (flag == QLatin1String("--whois")) whoisCount = value;
        else if (flag == QLatin1String("--width")) width = value;
        else if (flag == QLatin1String("--repeat")) repeat = value;
        else if (flag == QLatin1String("--latency")) latencies.append(value);
    }
    if (latencies.isEmpty())
        latencies = {0, 50};

    // The parsers alone, for scale.
    {
        // The replies are built once, outside the timed loops, so only parsing is measured.
        const QByteArray record = rdapRecord();
        const QByteArray answer = dohAnswer();
        const QString reply = QString::fromUtf8(whoisReply());
        const int rounds = 5000;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rounds; ++i)
            RDAPClient::parseResponse(record, QStringLiteral("example.com"));
        const double rdapParse = timer.nsecsElapsed() / 1e6 / rounds;
        timer.restart();
        for (int i = 0; i < rounds; ++i)
            DNSClient::parseResponse(answer);
        const double dohParse = timer.nsecsElapsed() / 1e6 / rounds;
        timer.restart();
        for (int i = 0; i < rounds; ++i)
            WhoisClient::parse(reply, QStringLiteral("example.com"));
        const double whoisParse = timer.nsecsElapsed() / 1e6 / rounds;
        std::printf("parse only (ms per reply): RDAP %.3f (%lld bytes), DoH %.3f (%lld bytes), WHOIS %.3f (%lld bytes)\n",
                    rdapParse, qint64(record.size()), dohParse, qint64(answer.size()), whoisParse,
                    qint64(reply.toUtf8().size()));
    }

    // WHOIS parsing by size and shape, beside its goals: 50 MB/s or better, so 8 KB in 0.15 ms,
    // and linear in the size.
    {
        const QByteArray notice = "NOTICE: The expiration date displayed in this record is the date the registrar's "
                                  "sponsorship of the domain name registration is currently set to expire.\r\n";
        const QByteArray remark = "% Remark: this is a line of the registry's terms of use, repeated to fill the reply.\r\n";
        struct Shape
        {
            const char *name;
            QString reply;
            // Chosen to suit the size: 2,000 replies of 8 KB are about 16 MB and 10 of 1 MiB about
            // 10 MB, so each timing handles a similar amount of text.
            int rounds;
        };
        const Shape shapes[] = {
            {"registered, gTLD layout, 8 KB", paddedReply(whoisReply(), notice, 8192), 2000},
            {"registered, national layout, 8 KB", paddedReply(nationalReply(), remark, 8192), 2000},
            {"no registration (terms only), 8 KB", paddedReply("% No match for example.com\r\n", remark, 8192), 2000},
            {"registered, gTLD layout, 1 MiB", paddedReply(whoisReply(), notice, 1024 * 1024), 10},
            {"no registration (terms only), 1 MiB", paddedReply("% Welcome\r\n", remark, 1024 * 1024), 10},
        };
        std::printf("WHOIS parse                                   ms/reply   MB/s   goal: 8 KB <= 0.150 ms, >= 50 MB/s\n");
        for (const Shape &shape : shapes) {
            const double ms = parseMilliseconds(shape.reply, shape.rounds);
            const double bytes = double(shape.reply.toUtf8().size());
            // Bytes and milliseconds become MB/s: 8,192 bytes in 0.150 ms are 54.6 MB/s, just
            // above the goal of 50.
            std::printf("  %-42s %9.3f %7.1f\n", shape.name, ms, bytes / 1e6 / (ms / 1e3));
        }
    }

    QList<Row> rows;
    for (const int latency : latencies) {
        QProcess fakes;
        // Only the child's error output is passed through; its standard output stays on the pipe,
        // where the PORTS line is read.
        fakes.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fakes.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve"), QString::number(latency)});
        if (!fakes.waitForStarted() || !fakes.waitForReadyRead(10000)) {
            std::fprintf(stderr, "the fake servers did not start\n");
            return 1;
        }
        const QStringList ports = QString::fromUtf8(fakes.readLine()).trimmed().split(QLatin1Char(' '));
        if (ports.size() != 4 || ports.at(0) != QLatin1String("PORTS")) {
            std::fprintf(stderr, "unexpected answer from the fake servers\n");
            return 1;
        }
        const auto httpPort = quint16(ports.at(1).toUInt());
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(httpPort);

        // A new cache directory for each latency: the bootstrap table holds the port of the
        // current child, so one kept from an earlier child would point at a server that is gone.
        QTemporaryDir cache;
        // Shared by the bootstrap, both HTTP clients and the bare GET row, so they all draw on the
        // same connections. It is declared before its users and therefore destroyed after them.
        QNetworkAccessManager manager;
        RDAPBootstrap::Config bootstrapConfig;
        bootstrapConfig.downloadURL = QUrl(base + QStringLiteral("/rdap/dns.json"));
        bootstrapConfig.cacheDirectory = cache.path();
        RDAPBootstrap bootstrap(&manager, bootstrapConfig);
        const RDAPClient rdap(bootstrap, &manager);
        DNSClient::Config dnsConfig;
        dnsConfig.resolverURL = QUrl(base + QStringLiteral("/dns-query"));
        const DNSClient dns(&manager, dnsConfig);
        ServerCache servers;
        WhoisClient::Config whoisConfig;
        whoisConfig.referralHost = QStringLiteral("127.0.0.1");
        whoisConfig.referralPort = quint16(ports.at(2).toUInt());
        whoisConfig.serverPort = quint16(ports.at(3).toUInt());
        const WhoisClient whois(servers, whoisConfig);

        // Warm up: the bootstrap table, the WHOIS referral and the HTTP connections.
        if (!QCoro::waitFor(bootstrap.ensureLoaded()) || !QCoro::waitFor(whois.server(QStringLiteral("com")))) {
            std::fprintf(stderr, "warm-up failed\n");
            return 1;
        }
        // As many queries as the pool is wide run at once, so the connections are opened here and
        // not inside the first measured row. Their results are ignored.
        QCoro::waitFor(runPool(width, width, [&](int i) -> QCoro::Task<bool> {
            co_return bool(co_await rdap.query(QStringLiteral("warm%1.com").arg(i)));
        }));

        rows.append(measure(QStringLiteral("RDAP"), latency, rdapCount, width, [&](int i) -> QCoro::Task<bool> {
            const auto result = co_await rdap.query(QStringLiteral("name%1.com").arg(i));
            co_return result && result->availability == Availability::registered;
        }));
        rows.append(measure(QStringLiteral("DoH"), latency, dohCount, width, [&](int i) -> QCoro::Task<bool> {
            const DNSAnswer answer = co_await dns.query(QStringLiteral("name%1.example").arg(i), DNSRecordType::a);
            co_return answer.status == DNSAnswer::Status::ok && answer.records.size() == 4;
        }));
        rows.append(measure(QStringLiteral("WHOIS"), latency, whoisCount, width, [&](int i) -> QCoro::Task<bool> {
            const auto result = co_await whois.lookup(QStringLiteral("name%1.com").arg(i));
            co_return result && result->availability == Availability::registered;
        }));

        rows.append(measure(QStringLiteral("QNAM"), latency, rdapCount, width, [&](int i) -> QCoro::Task<bool> {
            // The caller owns a reply from get(). Held in the coroutine's frame, it is deleted
            // when the job ends.
            std::unique_ptr<QNetworkReply> reply(
                manager.get(QNetworkRequest(QUrl(base + QStringLiteral("/rdap/com/domain/bare%1.com").arg(i)))));
            // Control doesn't return to the event loop between get() and this wait, so the signal
            // can't slip past before the job listens for it.
            co_await qCoro(reply.get(), &QNetworkReply::finished);
            co_return !reply->readAll().isEmpty();
        }));
        rows.append(measure(QStringLiteral("TCP"), latency, whoisCount, width, [&](int i) -> QCoro::Task<bool> {
            // The socket and the buffer live in the coroutine's frame, so they stay valid for the
            // handlers below while the job is suspended.
            QTcpSocket socket;
            QByteArray reply;
            QObject::connect(&socket, &QTcpSocket::connected, &socket,
                             [&] { socket.write(QStringLiteral("bare%1.com\r\n").arg(i).toUtf8()); });
            // A reply may arrive in several pieces, so each is appended; the exchange is over when
            // the server closes the connection.
            QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { reply += socket.readAll(); });
            socket.connectToHost(QStringLiteral("127.0.0.1"), whoisConfig.serverPort);
            co_await qCoro(&socket, &QTcpSocket::disconnected);
            co_return !reply.isEmpty();
        }));

        // The child's event loop has no end of its own. Waiting afterwards lets the process finish
        // before its QProcess is destroyed and the next latency starts.
        fakes.kill();
        fakes.waitForFinished();
    }

    std::printf("%-6s %8s %8s %10s %10s %11s %14s %8s %9s\n", "client", "latency", "queries", "wall (s)", "ideal (s)",
                "wall/ideal", "CPU/query (ms)", "kernel", "failures");
    for (const Row &row : rows) {
        // Rounded up, since a last partial batch still costs a full latency: 1,000 queries at
        // width 6 take 167 rounds, so at 50 ms the ideal is 8.35 s.
        const int rounds = (row.count + width - 1) / width;
        const double ideal = row.latencyMs * rounds / 1000.0;
        // At 0 ms latency the ideal is zero and no ratio exists, so a dash is printed.
        const QByteArray ratio = ideal > 0 ? QByteArray::number(row.wall / ideal, 'f', 3) : QByteArray("-");
        std::printf("%-6s %6d ms %8d %10.3f %10.3f %11s %14.3f %7.0f%% %9d\n", qPrintable(row.kind), row.latencyMs,
                    row.count, row.wall, ideal, ratio.constData(), row.cpu * 1000.0 / row.count,
                    row.cpu > 0 ? 100.0 * row.system / row.cpu : 0.0, row.failures);
    }
    return 0;
}
