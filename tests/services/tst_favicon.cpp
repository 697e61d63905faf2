/*
 * Drives the icon loader through its whole lookup: memory, then the disk folder, then the home
 * page's links, then /favicon.ico. The clock, folder, certificate authority and server are built
 * afresh for each test, and options() ties a loader to them by sending every domain to the one
 * loopback server. Tests set routes, ask for an icon and then count the requests that reached the
 * server, which shows whether the answer came from the network or a cache. Time passes only when a
 * test advances the clock.
 */
#include "FakeHttpServer.h"
#include "FaviconLoader.h"
#include "FixedClock.h"
#include "TestCertificates.h"
#include "Wait.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

// The site-icon loader against a loopback HTTPS server that stands in for every site, with a
// temporary cache folder and a pinned clock.
class TestFavicon : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and, for data-driven tests, before each row. No
    // cached file or request count carries over.
    void init();
    void cleanup();

    void candidatesInRankOrderThenFallback();
    void candidatesHttpsOnlyAndOnce();
    void homePageRedirectedToPlainHttpGivesNoLinks();
    void iconAtTheByteLimit_data();
    void iconAtTheByteLimit();
    void endlessIconAbortedJustPastTheLimit();
    void notAnImageIsRefused();
    void textThatIsNoDomain_data();
    void textThatIsNoDomain();
    void spellingsOfOneDomainShareOneLoad();
    void concurrentCallsMakeOneDownload();
    void missesRememberedFor24Hours();
    void diskCopyFreshFor7Days();
    void staleDiskCopyNeverServed();
    void oversizedDiskCopyIsFetchedAgain();
    void downloadKeptOnDiskForTheNextRun();
    void memoryKeepsTheMostRecentlyUsedWithinItsBudget();

private:
    FaviconLoaderOptions options() const;
    std::optional<QByteArray> icon(FaviconLoader &loader, const QString &domain);
    QString filePath(const QString &host) const { return QDir(m_dir->path()).filePath(host); }
    void writeCacheFile(const QString &host, const QByteArray &bytes, qint64 ageSeconds);
    QStringList requestedPaths() const;

    // Pins the time that Clock::now() gives, which writeCacheFile() uses to date its files.
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestCa> m_ca;
    std::unique_ptr<FakeHttpServer> m_site;
};

namespace {

// Gives the eight-byte PNG signature padded with 'p' to the wanted size, so png(40) is 8 + 32
// bytes. A size below eight still gives the full signature. The result can't be decoded as a
// picture; it only has to pass a check of its leading bytes.
QByteArray png(qint64 size = 64)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n");
    bytes.append(QByteArray(std::max<qint64>(0, size - bytes.size()), 'p'));
    return bytes;
}

// Differs from anything png() returns, so a test can tell a fresh download from a cached copy by
// its bytes.
const QByteArray gif = QByteArray("GIF89a") + QByteArray(20, 'g');

FakeHttpResponse image(const QByteArray &bytes)
{
    return FakeHttpResponse::ok(bytes, "image/png");
}

FakeHttpResponse page(const QByteArray &html)
{
    return FakeHttpResponse::ok(html, "text/html");
}

} // namespace

void TestFavicon::init()
{
    // Starts at the real time because the file system stamps new files with real time. A pinned
    // date far from it would make files look too old or dated in the future.
    m_clock = std::make_unique<FixedClock>(QDateTime::currentDateTimeUtc());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_ca = std::make_unique<TestCa>();
    m_site = std::make_unique<FakeHttpServer>();
    // The port exists only once the server listens, so options() must not be called before this.
    QVERIFY(m_site->listenTls(m_ca->issue()));
}

void TestFavicon::cleanup()
{
    // Torn down in reverse order of creation. Loaders are locals of the test functions, so they
    // are already gone by now, even when a check failed and returned early.
    m_site.reset();
    m_ca.reset();
    m_dir.reset();
    m_clock.reset();
}

// Builds loader settings from the current fixture, so it needs init() to have run. Tests change
// the returned copy when they need another limit.
FaviconLoaderOptions TestFavicon::options() const
{
    FaviconLoaderOptions options;
    options.directory = m_dir->path();
    options.caCertificates = {m_ca->certificate()};
    const quint16 port = m_site->port();
    // Ignores the host and keeps the scheme, so one.com and two.com reach the same server. The
    // port is captured by value, so the function doesn't depend on the fixture's lifetime.
    options.siteAddress = [port](const QString &scheme, const QString &) {
        QUrl url;
        url.setScheme(scheme);
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(port);
        return url;
    };
    // Both time-outs are shorter than the 10 seconds icon() waits, so a stalled site should end as
    // a miss and not as an aborted run.
    options.requestTimeout = 2000ms;
    options.wholeTimeout = 4000ms;
    return options;
}

// Two layers of optional meet here: the outer one is empty when the wait ran out, the inner one
// when the loader found no icon. Only the inner one is returned. A time-out aborts the whole run,
// because the QVERIFY family returns without a value and can't be used in a function that returns
// one.
std::optional<QByteArray> TestFavicon::icon(FaviconLoader &loader, const QString &domain)
{
    auto result = Wait::forTask(loader.icon(domain), 10000);
    if (!result)
        qFatal("the icon request did not end");
    return *result;
}

// Puts a file in the cache folder as if it had been downloaded ageSeconds ago; 6 * 86400 dates it
// six days back. A failing check leaves only this helper, and the calling test goes on, though it
// is still marked as failed.
void TestFavicon::writeCacheFile(const QString &host, const QByteArray &bytes, qint64 ageSeconds)
{
    QFile file(filePath(host));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    QVERIFY(file.flush()); // before dating it, or the write at closing would date it again
    QVERIFY(file.setFileTime(Clock::now().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

// Paths come in the order of the server's log, so comparing the list checks the sequence of
// requests as well as their number.
QStringList TestFavicon::requestedPaths() const
{
    QStringList paths;
    for (const FakeHttpRequest &request : m_site->requests())
        paths.append(request.path);
    return paths;
}

void TestFavicon::candidatesInRankOrderThenFallback()
{
    // The page names the SVG first, so the expected order below can only come from ranking, not
    // from page order.
    m_site->route("GET", "/", page(R"(<html><head><link rel="icon" href="/favicon.svg">)"
                                   R"(<link rel="apple-touch-icon" href="/apple.png"></head></html>)"));
    FaviconLoader loader(options());

    const auto candidates = Wait::forTask(loader.candidateURLs("example.com"));
    QVERIFY(candidates);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE(*candidates, (QList<QUrl>{m_site->url("/apple.png"), m_site->url("/favicon.svg"),
                                       m_site->url("/favicon.ico")}));

    // Each is tried in turn until one is an image.
    m_site->resetCounters();
    // The two linked paths have no route, so the loader has to go through both before it reaches
    // this one.
    m_site->route("GET", "/favicon.ico", image(gif));
    QCOMPARE(icon(loader, "example.com"), std::optional<QByteArray>(gif));
    QCOMPARE(requestedPaths(), (QStringList{"/", "/apple.png", "/favicon.svg", "/favicon.ico"}));
    for (const FakeHttpRequest &request : m_site->requests()) {
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("User-Agent"), QByteArray("Mozilla/5.0 (Macintosh) Quillomere"));
    }
}

void TestFavicon::candidatesHttpsOnlyAndOnce()
{
    // Holds host and port, so the links below are full addresses on the test server.
    const QByteArray site = m_site->url("/").authority().toUtf8();
    m_site->route("GET", "/", page("<link rel=icon href=\"//" + site + "/cdn.png\">"
                                   "<link rel=icon href=\"http://" + site + "/plain.png\">"
                                   "<link rel=icon href=\"/favicon.ico\">"
                                   "<link rel=icon href=\"/last.png\">"));
    FaviconLoader loader(options());

    const auto candidates = Wait::forTask(loader.candidateURLs("example.com"));
    QVERIFY(candidates);
    // The scheme-relative link takes https from the page and stays, while the http link is
    // dropped. /favicon.ico keeps its place in the page and is not added a second time as the
    // fallback.
    QCOMPARE(*candidates, (QList<QUrl>{m_site->url("/cdn.png"), m_site->url("/favicon.ico"),
                                       m_site->url("/last.png")}));
}

void TestFavicon::homePageRedirectedToPlainHttpGivesNoLinks()
{
    FakeHttpServer plain;
    QVERIFY(plain.listen());
    // This page offers a link that would show up as a request for /linked.png if the redirect were
    // followed. The zero count below shows that the plain server was not even contacted.
    plain.route("GET", "/", page(R"(<link rel="icon" href="/linked.png">)"));
    m_site->route("GET", "/", FakeHttpResponse::redirect(plain.url("/")));
    m_site->route("GET", "/favicon.ico", image(gif));
    FaviconLoader loader(options());

    QCOMPARE(icon(loader, "example.com"), std::optional<QByteArray>(gif));
    QCOMPARE(plain.requestCount(), 0);
    QCOMPARE(requestedPaths(), (QStringList{"/", "/favicon.ico"}));
}

void TestFavicon::iconAtTheByteLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");
    // The limit is inclusive. The streamed values must have exactly the column's type, so
    // iconByteLimit has to stay a qint64 or the column must change with it.
    QTest::newRow("exactly 1 MiB") << FaviconLoader::iconByteLimit << true;
    QTest::newRow("one byte more") << FaviconLoader::iconByteLimit + 1 << false;
}

void TestFavicon::iconAtTheByteLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, accepted);
    const QByteArray bytes = png(size);
    // With no home page there are no links, which leaves /favicon.ico as the only candidate.
    m_site->route("GET", "/", FakeHttpResponse::status(404));
    m_site->route("GET", "/favicon.ico", image(bytes));
    FaviconLoader loader(options());

    const std::optional<QByteArray> result = icon(loader, "example.com");
    QCOMPARE(result.has_value(), accepted);
    if (accepted)
        QCOMPARE(*result, bytes);
    // A refused download must not leave a file behind, not even a partial one.
    QCOMPARE(QFile::exists(filePath("example.com")), accepted);
}

void TestFavicon::endlessIconAbortedJustPastTheLimit()
{
    // Connected before the loader starts, since a spy misses signals sent earlier.
    QSignalSpy ended(m_site.get(), &FakeHttpServer::streamEnded);
    m_site->route("GET", "/", page(R"(<link rel="icon" href="/endless.png">)"));
    m_site->route("GET", "/endless.png", FakeHttpResponse::endlessBody("image/png", png(16)));
    m_site->route("GET", "/favicon.ico", image(gif));
    FaviconLoader loader(options());

    // The endless candidate is given up at the limit, long before any time-out, and the next one wins.
    QCOMPARE(icon(loader, "example.com"), std::optional<QByteArray>(gif));
    // The loader may finish with the next candidate before the server notices the dropped
    // connection, so the signal is waited for separately.
    QVERIFY(Wait::until([&] { return ended.count() == 1; }));
    // The signal's second argument is the number of bytes sent. A total above the limit shows that
    // the stream was cut for its size and not earlier for some other reason.
    const qint64 sent = ended.first().at(1).toLongLong();
    QVERIFY2(sent > FaviconLoader::iconByteLimit, qPrintable(QString::number(sent)));
}

void TestFavicon::notAnImageIsRefused()
{
    m_site->route("GET", "/", page(R"(<link rel="icon" href="/page.png">)"));
    // Answers successfully under a .png name, so only the check of the bytes can refuse it.
    m_site->route("GET", "/page.png", page("<!doctype html><html><body>Not found, sorry</body></html>"));
    // Fourteen bytes with no image signature: ten zeros and four letters.
    m_site->route("GET", "/favicon.ico", FakeHttpResponse::ok(QByteArray(10, '\0') + "tiny"));
    FaviconLoader loader(options());

    QCOMPARE(icon(loader, "example.com"), std::nullopt);
    QCOMPARE(requestedPaths(), (QStringList{"/", "/page.png", "/favicon.ico"}));
    QVERIFY(!QFile::exists(filePath("example.com")));
}

void TestFavicon::textThatIsNoDomain_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("single word") << "example";
    QTest::newRow("invalid label") << "bad_label!.com";
}

void TestFavicon::textThatIsNoDomain()
{
    QFETCH(QString, text);
    FaviconLoader loader(options());
    QCOMPARE(icon(loader, text), std::nullopt);
    // Such text is turned down before any request goes out.
    QCOMPARE(m_site->requestCount(), 0);

    // No miss was recorded for it: a real site answers at once afterwards.
    m_site->route("GET", "/favicon.ico", image(gif));
    QCOMPARE(icon(loader, "example.com"), std::optional<QByteArray>(gif));
}

void TestFavicon::spellingsOfOneDomainShareOneLoad()
{
    m_site->route("GET", "/favicon.ico", image(gif));
    FaviconLoader loader(options());

    // Scheme, www, capitals and path all reduce to example.com, which is also the name of the
    // cache file.
    QCOMPARE(icon(loader, "HTTPS://www.Example.COM/some/path"), std::optional<QByteArray>(gif));
    const int requests = m_site->requestCount();
    QCOMPARE(icon(loader, "example.com"), std::optional<QByteArray>(gif));
    // A subdomain shares the icon of its registrable domain, so this too is answered without a
    // request.
    QCOMPARE(icon(loader, "shop.example.com"), std::optional<QByteArray>(gif));
    QCOMPARE(m_site->requestCount(), requests);
    QVERIFY(QFile::exists(filePath("example.com")));
}

void TestFavicon::concurrentCallsMakeOneDownload()
{
    // Keeps the first download unfinished while the second call joins it.
    m_site->setLatency(50);
    m_site->route("GET", "/favicon.ico", image(gif));
    FaviconLoader loader(options());

    // Both calls are made before either is waited for. The loading check that follows relies on a
    // call registering its load at once, not when its task is first awaited.
    auto first = loader.icon("example.com");
    auto second = loader.icon("example.com");
    QVERIFY(loader.isLoading("example.com"));
    const auto a = Wait::forTask(std::move(first), 10000);
    const auto b = Wait::forTask(std::move(second), 10000);
    QVERIFY(a && b);
    QCOMPARE(*a, std::optional<QByteArray>(gif));
    QCOMPARE(*b, std::optional<QByteArray>(gif));
    // One request for each path means the second caller shared the whole lookup, including the
    // home page.
    QCOMPARE(m_site->requestCount("/favicon.ico"), 1);
    QCOMPARE(m_site->requestCount("/"), 1);
    QVERIFY(loader.isInMemory("example.com"));
    QVERIFY(!loader.isLoading("example.com"));
}

void TestFavicon::missesRememberedFor24Hours()
{
    FaviconLoader loader(options());
    QCOMPARE(icon(loader, "example.com"), std::nullopt);
    QCOMPARE(m_site->requestCount(), 2); // the home page and /favicon.ico

    // One hour short of the limit, so the miss still stands. The next step brings the total to 25
    // hours, and the lookup runs again with two more requests, making four.
    m_clock->advance(23 * 3600);
    QCOMPARE(icon(loader, "example.com"), std::nullopt);
    QCOMPARE(m_site->requestCount(), 2);

    m_clock->advance(2 * 3600);
    m_site->route("GET", "/favicon.ico", image(gif));
    QCOMPARE(icon(loader, "example.com"), std::optional<QByteArray>(gif));
    QCOMPARE(m_site->requestCount(), 4);
}

void TestFavicon::diskCopyFreshFor7Days()
{
    const QByteArray cached = png(40);
    // Six days is inside the seven-day limit. No route is set, so these bytes can only come from
    // the disk.
    writeCacheFile("example.com", cached, 6 * 86400);
    FaviconLoader loader(options());

    QCOMPARE(icon(loader, "example.com"), std::optional<QByteArray>(cached));
    QCOMPARE(m_site->requestCount(), 0);
}

void TestFavicon::staleDiskCopyNeverServed()
{
    // Eight days is one past the limit.
    writeCacheFile("example.com", png(40), 8 * 86400);
    FaviconLoader loader(options());

    // A new download is tried; it finds nothing, and the stale copy is not used either.
    QCOMPARE(icon(loader, "example.com"), std::nullopt);
    QCOMPARE(m_site->requestCount(), 2);
    m_site->resetCounters();
    // The failed download was itself remembered as a miss, so this call makes no request. That is
    // also why the clock has to move 25 hours before the next attempt.
    QCOMPARE(icon(loader, "example.com"), std::nullopt);
    QCOMPARE(m_site->requestCount(), 0);

    // A later successful download replaces the stale copy.
    m_clock->advance(25 * 3600);
    m_site->route("GET", "/favicon.ico", image(gif));
    QCOMPARE(icon(loader, "example.com"), std::optional<QByteArray>(gif));
    QFile file(filePath("example.com"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), gif);
}

void TestFavicon::oversizedDiskCopyIsFetchedAgain()
{
    // One day old and with a valid signature, so its size is the only reason to reject it.
    writeCacheFile("example.com", png(FaviconLoader::iconByteLimit + 1), 86400);
    m_site->route("GET", "/favicon.ico", image(gif));
    FaviconLoader loader(options());

    QCOMPARE(icon(loader, "example.com"), std::optional<QByteArray>(gif));
    QFile file(filePath("example.com"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), gif);
}

void TestFavicon::downloadKeptOnDiskForTheNextRun()
{
    m_site->route("GET", "/favicon.ico", image(gif));
    {
        // The inner scope destroys this loader and its memory, leaving the folder as the only
        // thing the next one can share.
        FaviconLoader loader(options());
        QCOMPARE(icon(loader, "example.com"), std::optional<QByteArray>(gif));
    }
    m_site->resetCounters();
    FaviconLoader nextRun(options());
    QCOMPARE(icon(nextRun, "example.com"), std::optional<QByteArray>(gif));
    QCOMPARE(m_site->requestCount(), 0);
}

void TestFavicon::memoryKeepsTheMostRecentlyUsedWithinItsBudget()
{
    // Each icon is 40 bytes against a budget of 100, so two fit (80) and a third (120) forces one
    // out.
    m_site->route("GET", "/favicon.ico", image(png(40)));
    // The local variable hides the method of the same name, hence the explicit this.
    FaviconLoaderOptions options = this->options();
    options.memoryBudgetBytes = 100;
    FaviconLoader loader(options);

    QVERIFY(icon(loader, "one.com"));
    QVERIFY(icon(loader, "two.com"));
    QVERIFY(icon(loader, "one.com")); // now the most recently used
    QVERIFY(icon(loader, "three.com"));

    // Loading three.com dropped two.com, the least recently used, because one.com had been asked
    // for again. The total goes from 120 back to 80.
    QCOMPARE(loader.memoryBytes(), 80);
    QVERIFY(loader.isInMemory("one.com"));
    QVERIFY(!loader.isInMemory("two.com"));
    QVERIFY(loader.isInMemory("three.com"));

    // An icon that left memory comes back from disk, without the network.
    m_site->resetCounters();
    QVERIFY(icon(loader, "two.com"));
    QCOMPARE(m_site->requestCount(), 0);
    // Bringing two.com back would make 120 again, so another icon has to leave; the check covers
    // only the total.
    QVERIFY(loader.memoryBytes() <= 100);
}

QTEST_GUILESS_MAIN(TestFavicon)
#include "tst_favicon.moc"
