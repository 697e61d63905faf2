/*
 * Exercises RDAPBootstrap against a local HTTP server: decoding the extension table, looking up an
 * extension, keeping a copy on disk and falling back to it when the download fails. init() gives
 * each test its own clock, server, cache directory and network manager, and makeBootstrap() joins
 * them into the object under test. A test sets the server's route and the copy on disk first, then
 * runs a task through Wait::forTask and compares the answer, the number of requests and the bytes
 * left on disk. The downloaded table and the stale one give "com" different addresses, so the
 * answer itself shows which one was used.
 */
#include "FakeHttpServer.h"
#include "FixedClock.h"
#include "RDAPBootstrap.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The age of a copy is counted back from this instant, so the tests do not depend on the day they
// run.
const QDateTime testNow(QDate(2025, 6, 1), QTime(9, 0), QTimeZone::utc());

QByteArray bootstrapFile(const QList<QPair<QStringList, QStringList>> &services)
{
    QJsonArray list;
    for (const auto &[extensions, addresses] : services)
        list.append(QJsonArray{QJsonArray::fromStringList(extensions), QJsonArray::fromStringList(addresses)});
    return QJsonDocument(QJsonObject{{QStringLiteral("description"), QStringLiteral("RDAP bootstrap file")},
                                     {QStringLiteral("publication"), QStringLiteral("2025-05-30T20:00:01Z")},
                                     {QStringLiteral("services"), list},
                                     {QStringLiteral("version"), QStringLiteral("1.0")}})
        .toJson(QJsonDocument::Compact);
}

// The map as sorted "extension=url" lines, for readable comparisons.
QStringList lines(const RDAPBootstrap::ServerMap &map)
{
    QStringList result;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        result.append(it.key() + QLatin1Char('=') + it.value().toString());
    // Sorting makes the result independent of the map's own order; expected lists must therefore
    // be written in sorted order too.
    result.sort();
    return result;
}

} // namespace

class TestRDAPBootstrap : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void decode_data();
    void decode();

    void baseURL_data();
    void baseURL();
    void supportedTLDsLeaveOutPunycode();
    void supportedTLDsAreEmptyOnFailure();

    void cacheAge_data();
    void cacheAge();
    void freshCopyWithoutServicesIsNotUsed();
    void failedDownloadFallsBackToStaleCopy_data();
    void failedDownloadFallsBackToStaleCopy();
    void failedDownloadWithoutCopyFails_data();
    void failedDownloadWithoutCopyFails();
    void stalledDownloadTimesOut();
    void concurrentCallersShareOneDownload();
    void cancelledWaiterLeavesTheLoadToOthers();
    void failedLoadIsRetried();
    void loadedTableIsKeptForTheRun();
    void unwritableCacheIsIgnored();

private:
    RDAPBootstrap &makeBootstrap(std::chrono::milliseconds timeout = 2s);
    void writeCache(const QByteArray &bytes, qint64 ageSeconds);
    QByteArray cacheBytes() const;
    QString cachePath() const { return QDir(m_cache->path()).filePath(QStringLiteral("rdap-dns.json")); }

    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_cache;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::unique_ptr<RDAPBootstrap> m_bootstrap;

    // What the server hands out unless a test replaces the route. "com" and "net" share an
    // address, "uk" has one with a path for the two-level lookups, and "xn--p1ai" is there to be
    // left out of supportedTLDs().
    const QByteArray m_downloaded = bootstrapFile({{{"com", "net"}, {"https://rdap.fresh.example/"}},
                                                   {{"uk"}, {"https://rdap.uk.example/rdap/"}},
                                                   {{"xn--p1ai"}, {"https://rdap.rf.example/"}}});
    // Has a different address for "com" and no other extension, so an answer from this copy cannot
    // be mistaken for a downloaded one.
    const QByteArray m_stale = bootstrapFile({{{"com"}, {"https://rdap.stale.example/"}}});
};

void TestRDAPBootstrap::init()
{
    // The fixed time is in place before anything that may ask for it is built.
    m_clock = std::make_unique<FixedClock>(testNow);
    m_server = std::make_unique<FakeHttpServer>();
    QVERIFY(m_server->listen());
    // Tests that need another answer register the same path again; the later registration replaces
    // this one.
    m_server->route("GET", QStringLiteral("/rdap/dns.json"), FakeHttpResponse::json(m_downloaded));
    // A new, empty directory for each test: no copy exists until writeCache() or a successful
    // download puts one there.
    m_cache = std::make_unique<QTemporaryDir>();
    QVERIFY(m_cache->isValid());
    m_manager = std::make_unique<QNetworkAccessManager>();
}

void TestRDAPBootstrap::cleanup()
{
    // The bootstrap was given a raw pointer to the manager, so it goes first and the manager after
    // it.
    m_bootstrap.reset();
    m_manager.reset();
    m_cache.reset();
    m_server.reset();
    m_clock.reset();
}

// Points the bootstrap at this test's server and cache directory. The returned reference is owned
// by m_bootstrap and lasts until the next call or cleanup().
RDAPBootstrap &TestRDAPBootstrap::makeBootstrap(std::chrono::milliseconds timeout)
{
    RDAPBootstrap::Config config;
    config.downloadURL = m_server->url(QStringLiteral("/rdap/dns.json"));
    config.cacheDirectory = m_cache->path();
    config.downloadTimeout = timeout;
    m_bootstrap = std::make_unique<RDAPBootstrap>(m_manager.get(), config);
    return *m_bootstrap;
}

// Writes the copy as if it had been saved ageSeconds before testNow. Call it before the request
// that is meant to find it.
void TestRDAPBootstrap::writeCache(const QByteArray &bytes, qint64 ageSeconds)
{
    QFile file(cachePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The time is set only after the data is written out, as a later write would move the
    // modification time again. The second open is needed because setFileTime() works on an open
    // file, and ReadWrite, unlike WriteOnly alone, does not empty it.
    file.close();
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(testNow.addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

QByteArray TestRDAPBootstrap::cacheBytes() const
{
    QFile file(cachePath());
    // A missing copy reads as empty bytes, which differ from both tables used here, so a
    // comparison with either fails as it should.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void TestRDAPBootstrap::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected"); // "-" alone: the file does not decode

    QTest::newRow("one service, two extensions")
        << bootstrapFile({{{"com", "net"}, {"https://rdap.example/v1/"}}})
        << QStringList{"com=https://rdap.example/v1/", "net=https://rdap.example/v1/"};
    // The https address is taken although it stands second, and ".../rdap" becomes ".../rdap/" so
    // that a path can be appended to it.
    QTest::newRow("https preferred, then the slash added")
        << bootstrapFile({{{"io"}, {"http://rdap.io.example/", "https://rdap.io.example/rdap"}}})
        << QStringList{"io=https://rdap.io.example/rdap/"};
    // With no https address to prefer, the http one is kept as http and not upgraded; only the
    // slash is added.
    QTest::newRow("http only keeps its scheme")
        << bootstrapFile({{{"org"}, {"http://rdap.org.example"}}}) << QStringList{"org=http://rdap.org.example/"};
    // Keys come out in lowercase, which baseURL() relies on. Punycode stays in the map; leaving it
    // out is up to supportedTLDs().
    QTest::newRow("extensions lowercased") << bootstrapFile({{{"COM", "Xn--P1AI"}, {"https://r.example/"}}})
                                           << QStringList{"com=https://r.example/", "xn--p1ai=https://r.example/"};
    QTest::newRow("later service wins")
        << bootstrapFile({{{"com"}, {"https://first.example/"}}, {{"com"}, {"https://second.example/"}}})
        << QStringList{"com=https://second.example/"};
    // "com" gets no entry at all rather than one with an empty address, and the next service is
    // still read.
    QTest::newRow("empty address list contributes nothing")
        << bootstrapFile({{{"com"}, {}}, {{"net"}, {"https://n.example/"}}}) << QStringList{"net=https://n.example/"};
    // The blank in the host makes the address invalid. That costs only this service, not the file.
    QTest::newRow("unparseable address skipped")
        << bootstrapFile({{{"com"}, {"https://bad host.example/"}}, {{"net"}, {"https://n.example/"}}})
        << QStringList{"net=https://n.example/"};
    // A service must have exactly two lists. One with a third is passed over while its neighbour
    // still counts.
    QTest::newRow("service of three lists skipped")
        << QByteArray(R"({"services":[[["com"],["https://c.example/"],["x"]],[["net"],["https://n.example/"]]]})")
        << QStringList{"net=https://n.example/"};
    // Decoding succeeds with an empty map. It is the loading step that refuses such a table, see
    // freshCopyWithoutServicesIsNotUsed().
    QTest::newRow("no services") << QByteArray(R"({"services":[]})") << QStringList();
    QTest::newRow("services missing") << QByteArray(R"({"version":"1.0"})") << QStringList{"-"};
    // A wrong type inside a service fails the whole file, even though a good address stands before
    // it; a wrong number of lists, as above, only drops the service.
    QTest::newRow("a number among the texts") << QByteArray(R"({"services":[[["com"],["https://c.example/", 1]]]})")
                                              << QStringList{"-"};
    QTest::newRow("a service that is not a list") << QByteArray(R"({"services":[[["com"],["https://c.example/"]], "x"]})")
                                                  << QStringList{"-"};
    QTest::newRow("top level is a list") << QByteArray(R"([["com"]])") << QStringList{"-"};
    QTest::newRow("HTML error page") << QByteArray("<html><body>502 Bad Gateway</body></html>") << QStringList{"-"};
}

void TestRDAPBootstrap::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    const auto decoded = RDAPBootstrap::decode(bytes);
    // "-" marks a failure because the empty list is already taken: it stands for a file that
    // decodes to no entries.
    if (expected == QStringList{"-"}) {
        QVERIFY(!decoded);
        QVERIFY(!decoded.error().message.isEmpty());
        return;
    }
    QVERIFY(decoded);
    QCOMPARE(lines(decoded.value()), expected);
}

void TestRDAPBootstrap::baseURL_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected"); // empty: no address

    QTest::newRow("exact") << "com" << "https://rdap.fresh.example/";
    // "co.uk" is not in the table, so the lookup goes on with "uk".
    QTest::newRow("two-level falls back to its last label") << "co.uk" << "https://rdap.uk.example/rdap/";
    // Leading and trailing dots must not leave an empty last label, which would find nothing.
    QTest::newRow("stray dots") << ".uk." << "https://rdap.uk.example/rdap/";
    QTest::newRow("punycode still answered") << "xn--p1ai" << "https://rdap.rf.example/";
    // Not finding an extension is a success that holds no address; errors are kept for a table
    // that could not be loaded.
    QTest::newRow("unknown") << "zz" << "";
    QTest::newRow("unknown with unknown last label") << "co.zz" << "";
    QTest::newRow("empty") << "" << "";
    // The table's keys are lowercase and the argument is used as given, so callers must lowercase
    // it first.
    QTest::newRow("no lowercasing") << "COM" << "";
}

void TestRDAPBootstrap::baseURL()
{
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    RDAPBootstrap &bootstrap = makeBootstrap();
    const auto result = Wait::forTask(bootstrap.baseURL(extension));
    // The outer value is tested before it is dereferenced; the inner one is the task's own
    // outcome, and its value may still be nullopt.
    QVERIFY(result && *result);
    if (expected.isEmpty())
        QCOMPARE(result->value(), std::nullopt);
    else
        QCOMPARE(result->value(), QUrl(expected));
}

void TestRDAPBootstrap::supportedTLDsLeaveOutPunycode()
{
    RDAPBootstrap &bootstrap = makeBootstrap();
    const auto tlds = Wait::forTask(bootstrap.supportedTLDs());
    QVERIFY(tlds);
    // Three of the four extensions: "xn--p1ai" is missing. The parentheses keep the macro from
    // splitting the set at its commas.
    QCOMPARE(*tlds, (QSet<QString>{"com", "net", "uk"}));
}

void TestRDAPBootstrap::supportedTLDsAreEmptyOnFailure()
{
    // supportedTLDs() has no error to return, so a failed load with no copy on disk shows up only
    // as an empty set.
    m_server->route("GET", QStringLiteral("/rdap/dns.json"), FakeHttpResponse::status(500));
    RDAPBootstrap &bootstrap = makeBootstrap();
    const auto tlds = Wait::forTask(bootstrap.supportedTLDs());
    QVERIFY(tlds);
    QVERIFY(tlds->isEmpty());
}

void TestRDAPBootstrap::cacheAge_data()
{
    QTest::addColumn<qint64>("ageSeconds");
    QTest::addColumn<int>("downloads");
    QTest::addColumn<QString>("comURL");

    // The limit lies between 604740 s (7 days less a minute), where the copy is used without a
    // request, and 691200 s (8 days), where one download replaces it.
    QTest::newRow("6 days: used as is") << qint64(6 * 86400) << 0 << "https://rdap.stale.example/";
    QTest::newRow("just under 7 days") << qint64(7 * 86400 - 60) << 0 << "https://rdap.stale.example/";
    QTest::newRow("8 days: downloaded again") << qint64(8 * 86400) << 1 << "https://rdap.fresh.example/";
}

void TestRDAPBootstrap::cacheAge()
{
    QFETCH(qint64, ageSeconds);
    QFETCH(int, downloads);
    QFETCH(QString, comURL);
    writeCache(m_stale, ageSeconds);
    RDAPBootstrap &bootstrap = makeBootstrap();
    const auto result = Wait::forTask(bootstrap.baseURL(QStringLiteral("com")));
    QVERIFY(result && *result);
    QCOMPARE(result->value(), QUrl(comURL));
    QCOMPARE(m_server->requestCount(QStringLiteral("/rdap/dns.json")), downloads);
    // A download replaces the copy with the bytes exactly as received.
    QCOMPARE(cacheBytes(), downloads ? m_downloaded : m_stale);
}

// The copy is only 60 s old, so its age alone would let it be used; it is the empty table that
// forces the download, which then overwrites it.
void TestRDAPBootstrap::freshCopyWithoutServicesIsNotUsed()
{
    // An empty table would answer "no RDAP service" for every extension for a whole run.
    writeCache(R"({"services":[]})", 60);
    RDAPBootstrap &bootstrap = makeBootstrap();
    const auto result = Wait::forTask(bootstrap.baseURL(QStringLiteral("com")));
    QVERIFY(result && *result);
    QCOMPARE(result->value(), QUrl("https://rdap.fresh.example/"));
    QCOMPARE(m_server->requestCount(QStringLiteral("/rdap/dns.json")), 1);
    QCOMPARE(cacheBytes(), m_downloaded);
}

void TestRDAPBootstrap::failedDownloadFallsBackToStaleCopy_data()
{
    // Picks a branch in the test below. "endless" has no branch of its own and lands in the final
    // else, as would a misspelt kind.
    QTest::addColumn<QString>("kind");
    QTest::newRow("nobody listening") << "closed";
    QTest::newRow("connection dropped") << "drop";
    QTest::newRow("HTTP 503") << "503";
    // The body is the good table, so the test would get the fresh address if the status were
    // ignored.
    QTest::newRow("HTTP 404 with a decodable body") << "404-decodable";
    QTest::newRow("error page") << "html";
    // A table without services counts as a failed download, although decode() accepts it;
    // otherwise it would replace the good copy.
    QTest::newRow("no services") << "empty";
    QTest::newRow("endless body") << "endless";
}

void TestRDAPBootstrap::failedDownloadFallsBackToStaleCopy()
{
    QFETCH(QString, kind);
    // Made before the server may be closed, so that the address is taken while it still listens.
    // Making it sends nothing: the load starts with the first lookup, after route and copy are in
    // place.
    RDAPBootstrap &bootstrap = makeBootstrap();
    const QString path = QStringLiteral("/rdap/dns.json");
    if (kind == QLatin1String("drop"))
        m_server->route("GET", path, FakeHttpResponse::dropConnection());
    else if (kind == QLatin1String("closed"))
        m_server->close();
    else if (kind == QLatin1String("503"))
        m_server->route("GET", path, FakeHttpResponse::status(503));
    else if (kind == QLatin1String("404-decodable"))
        m_server->route("GET", path, FakeHttpResponse::json(m_downloaded, 404));
    else if (kind == QLatin1String("html"))
        m_server->route("GET", path, FakeHttpResponse::ok("<html>maintenance</html>", "text/html"));
    else if (kind == QLatin1String("empty"))
        m_server->route("GET", path, FakeHttpResponse::json(R"({"services":[]})"));
    else
        m_server->route("GET", path, FakeHttpResponse::endlessBody("application/json", "{\"services\":["));

    // At 8 days the copy is too old to be used straight away, so the download is tried first and
    // the copy serves only as the fallback.
    writeCache(m_stale, 8 * 86400);
    const auto result = Wait::forTask(bootstrap.baseURL(QStringLiteral("com")), 10000);
    QVERIFY(result && *result);
    QCOMPARE(result->value(), QUrl("https://rdap.stale.example/"));
    // Qt sends a request once more when the connection closes before any answer.
    if (kind != QLatin1String("closed"))
        QVERIFY(m_server->requestCount(path) >= 1);
    QCOMPARE(cacheBytes(), m_stale); // the last good copy is kept
}

void TestRDAPBootstrap::failedDownloadWithoutCopyFails_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("errorKind");
    QTest::newRow("connection dropped") << "drop" << int(ServiceError::Kind::network);
    QTest::newRow("error page") << "html" << int(ServiceError::Kind::invalidData);
    QTest::newRow("HTTP 500") << "500" << int(ServiceError::Kind::badResponse);
    // The copy is recent enough to be tried but does not decode, and the download is no better, so
    // neither source gives a table.
    QTest::newRow("undecodable copy too") << "html-and-bad-copy" << int(ServiceError::Kind::invalidData);
}

void TestRDAPBootstrap::failedDownloadWithoutCopyFails()
{
    QFETCH(QString, kind);
    QFETCH(int, errorKind);
    const QString path = QStringLiteral("/rdap/dns.json");
    if (kind == QLatin1String("drop"))
        m_server->route("GET", path, FakeHttpResponse::dropConnection());
    else if (kind == QLatin1String("500"))
        m_server->route("GET", path, FakeHttpResponse::status(500));
    else
        m_server->route("GET", path, FakeHttpResponse::ok("<html>maintenance</html>", "text/html"));
    // The route for this kind was already set by the else above; the only addition is the broken
    // copy.
    if (kind == QLatin1String("html-and-bad-copy"))
        writeCache("not json", 60);

    RDAPBootstrap &bootstrap = makeBootstrap();
    const auto result = Wait::forTask(bootstrap.baseURL(QStringLiteral("com")));
    QVERIFY(result && !*result);
    QCOMPARE(int(result->error().kind), errorKind);
    QVERIFY(!result->error().message.isEmpty());
    // A failure must not count as a loaded table, or later lookups would never try again.
    QVERIFY(!bootstrap.isLoaded());
}

void TestRDAPBootstrap::stalledDownloadTimesOut()
{
    // Every RDAP query waits on this load: a download that never ends must not hang them all.
    m_server->route("GET", QStringLiteral("/rdap/dns.json"), FakeHttpResponse::neverAnswer());
    // The limit of 300 ms is far below the 3 s allowed for waiting, so the error comes from the
    // bootstrap and not from the wait running out.
    RDAPBootstrap &bootstrap = makeBootstrap(300ms);
    const auto result = Wait::forTask(bootstrap.baseURL(QStringLiteral("com")), 3000);
    QVERIFY(result && !*result);
    QCOMPARE(result->error().kind, ServiceError::Kind::timedOut);

    // The same object loads again: the server still does not answer, and now the copy steps in. At
    // 30 days it is far past the one-week limit, which decides only whether to download, not
    // whether the copy may serve as a fallback.
    writeCache(m_stale, 30 * 86400);
    const auto withCopy = Wait::forTask(bootstrap.baseURL(QStringLiteral("com")), 3000);
    QVERIFY(withCopy && *withCopy);
    QCOMPARE(withCopy->value(), QUrl("https://rdap.stale.example/"));
}

void TestRDAPBootstrap::concurrentCallersShareOneDownload()
{
    // The delay keeps the answer from arriving before all three tasks exist.
    m_server->setLatency(100);
    RDAPBootstrap &bootstrap = makeBootstrap();
    auto first = bootstrap.baseURL(QStringLiteral("com"));
    auto second = bootstrap.baseURL(QStringLiteral("co.uk"));
    auto third = bootstrap.supportedTLDs();
    const auto a = Wait::forTask(std::move(first));
    const auto b = Wait::forTask(std::move(second));
    const auto c = Wait::forTask(std::move(third));
    QVERIFY(a && *a && b && *b && c);
    QCOMPARE(a->value(), QUrl("https://rdap.fresh.example/"));
    QCOMPARE(b->value(), QUrl("https://rdap.uk.example/rdap/"));
    // "com", "net" and "uk"; the punycode entry is not counted.
    QCOMPARE(c->size(), 3);
    QCOMPARE(m_server->requestCount(QStringLiteral("/rdap/dns.json")), 1);
}

void TestRDAPBootstrap::cancelledWaiterLeavesTheLoadToOthers()
{
    m_server->setLatency(200);
    RDAPBootstrap &bootstrap = makeBootstrap();
    const CancelTokenPtr cancel = CancelToken::create();
    auto quitter = bootstrap.baseURL(QStringLiteral("com"), cancel);
    auto stayer = bootstrap.baseURL(QStringLiteral("net"));
    // At 50 ms the cancellation comes well before the answer, held back for 200 ms. With the token
    // as context object, the timer cannot fire on one that is gone.
    QTimer::singleShot(50, cancel.get(), &CancelToken::cancel);
    const auto gaveUp = Wait::forTask(std::move(quitter));
    QVERIFY(gaveUp && !*gaveUp);
    QCOMPARE(gaveUp->error().kind, ServiceError::Kind::cancelled);
    QVERIFY(!bootstrap.isLoaded()); // the caller gave up before the download came back
    const auto answered = Wait::forTask(std::move(stayer));
    QVERIFY(answered && *answered);
    QCOMPARE(answered->value(), QUrl("https://rdap.fresh.example/"));
    // One request in all: the cancelled caller neither aborted the shared download nor made the
    // other start its own.
    QCOMPARE(m_server->requestCount(QStringLiteral("/rdap/dns.json")), 1);
}

void TestRDAPBootstrap::failedLoadIsRetried()
{
    // The network fails and there is no copy: the request fails; once the network is back, a
    // later one loads. The failure is a dropped connection rather than a closed port: while the
    // suite runs in parallel, another test's server may take a port freed here.
    RDAPBootstrap &bootstrap = makeBootstrap();
    const QString path = QStringLiteral("/rdap/dns.json");
    m_server->route("GET", path, FakeHttpResponse::dropConnection());
    const auto failed = Wait::forTask(bootstrap.baseURL(QStringLiteral("com")));
    QVERIFY(failed && !*failed);
    QCOMPARE(failed->error().kind, ServiceError::Kind::network);
    QVERIFY(!bootstrap.isLoaded());
    const int failedRequests = m_server->requestCount(path); // the network layer may retry a drop

    m_server->route("GET", path, FakeHttpResponse::json(m_downloaded));
    const auto loaded = Wait::forTask(bootstrap.baseURL(QStringLiteral("com")));
    QVERIFY(loaded && *loaded);
    QCOMPARE(loaded->value(), QUrl("https://rdap.fresh.example/"));
    // Counted from the failed attempt, since the number of requests a dropped connection causes is
    // not fixed.
    QCOMPARE(m_server->requestCount(path), failedRequests + 1);
    QCOMPARE(cacheBytes(), m_downloaded);
}

void TestRDAPBootstrap::loadedTableIsKeptForTheRun()
{
    RDAPBootstrap &bootstrap = makeBootstrap();
    QVERIFY(Wait::forTask(bootstrap.ensureLoaded()).value());
    // With the copy gone and the clock 30 days on, any return to disk or network would show as a
    // second request or a new file.
    QVERIFY(QFile::remove(cachePath()));
    m_clock->advance(30 * 86400);
    for (int i = 0; i < 3; ++i) {
        const auto again = Wait::forTask(bootstrap.baseURL(QStringLiteral("net")));
        QVERIFY(again && *again);
        QCOMPARE(again->value(), QUrl("https://rdap.fresh.example/"));
    }
    QCOMPARE(m_server->requestCount(QStringLiteral("/rdap/dns.json")), 1);
    QVERIFY(!QFile::exists(cachePath()));
}

void TestRDAPBootstrap::unwritableCacheIsIgnored()
{
    // The cache directory cannot be created (a file stands in its way): the download still serves.
    const QString blocker = QDir(m_cache->path()).filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Built by hand because makeBootstrap() always uses the temporary directory itself, which is
    // writable. The local object is destroyed at the end of the test, before cleanup() resets the
    // manager it points to.
    RDAPBootstrap::Config config;
    config.downloadURL = m_server->url(QStringLiteral("/rdap/dns.json"));
    config.cacheDirectory = QDir(blocker).filePath(QStringLiteral("cache"));
    RDAPBootstrap bootstrap(m_manager.get(), config);
    const auto result = Wait::forTask(bootstrap.baseURL(QStringLiteral("com")));
    QVERIFY(result && *result);
    QCOMPARE(result->value(), QUrl("https://rdap.fresh.example/"));
}

// Network requests and timers need an event loop but no GUI, hence the guiless main. The class is
// declared in a .cpp file, so its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestRDAPBootstrap)
#include "tst_rdapbootstrap.moc"
