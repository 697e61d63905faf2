#include "FakeHttpServer.h"
#include "FakeTcpServer.h"
#include "TestCertificates.h"
#include "Wait.h"
#include "WebInspector.h"

#include <QSslCipher>
#include <QSslError>
#include <QTest>

using namespace std::chrono_literals;

// The website probe against loopback servers: a TLS one presenting certificates of a test
// authority that only the probe under test trusts, and a plain HTTP one.
class TestWebInspector : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void trustedChainAndRedirectToHttps_data();
    void trustedChainAndRedirectToHttps();
    void redirectToAnUntrustedHttpsSiteFailsBoth();
    void issuerFoundAmongTrustedAuthoritiesWhenOnlyTheLeafIsSent();
    void untrustedCertificateIsAResultWithItsFacts_data();
    void untrustedCertificateIsAResultWithItsFacts();
    void tlsFailureBeforeAnyChain();
    void plainHttpStayingPlain();
    void httpsAnsweringWithoutHttp();
    void bothRequestsFailing();
    void serverErrorCountsAsReachable();
    void firstChainWinsAcrossARedirect();
    void trustIsDecidedAfreshForEveryProbe();
    void wholeTimeoutEndsARequestThatKeepsGoing();

private:
    WebInspectorOptions options() const;
    WebInspector::Inspection inspect(const WebInspectorOptions &options);
    WebInspector::Inspection inspect() { return inspect(options()); }

    std::unique_ptr<TestCa> m_ca;
    std::unique_ptr<FakeHttpServer> m_https;
    std::unique_ptr<FakeHttpServer> m_http;
    // 0 until the test has started its HTTPS server or picked a closed port. options() copies both
    // ports, so they must be set before it is called.
    quint16 m_httpsPort = 0;
    quint16 m_httpPort = 0;
};

namespace {
const QString domain = QStringLiteral("shop.example");
const QString rootName = QStringLiteral("Quillomere Test Root CA");

// Takes the expected wording from Qt itself, so the data rows hold no copy of its texts.
QString textOf(QSslError::SslError error)
{
    return QSslError(error).errorString();
}
} // namespace

// Runs before each test function and each data row. The plain server listens at once, while
// m_https is only created, because the test chooses the certificate it listens with. The test
// object lives on from test to test, so both ports are set again here, which also undoes a closed
// port put in by an earlier test.
void TestWebInspector::init()
{
    m_ca = std::make_unique<TestCa>();
    QVERIFY(!m_ca->isNull());
    m_https = std::make_unique<FakeHttpServer>();
    m_http = std::make_unique<FakeHttpServer>();
    QVERIFY(m_http->listen());
    m_httpPort = m_http->port();
    m_httpsPort = 0;
}

void TestWebInspector::cleanup()
{
    m_https.reset();
    m_http.reset();
    m_ca.reset();
}

// Builds the options for a probe of the test site: trust in m_ca, addresses on loopback and
// time-outs of 2 s per request and 4 s for the whole. Both lie well under the 10 s that inspect()
// waits, so a probe that times out still delivers its result.
WebInspectorOptions TestWebInspector::options() const
{
    WebInspectorOptions options;
    options.caCertificates = {m_ca->certificate()};
    // Local copies let the lambda capture plain values instead of this. A port changed after
    // options() has returned therefore has no effect on options already built.
    const quint16 httpsPort = m_httpsPort;
    const quint16 httpPort = m_httpPort;
    options.siteAddress = [httpsPort, httpPort](const QString &scheme, const QString &host) {
        // Only the test site is mapped; another host gets an empty URL. The redirect targets in
        // these tests are full server addresses.
        if (host != domain)
            return QUrl();
        QUrl url;
        url.setScheme(scheme);
        url.setHost(QStringLiteral("127.0.0.1"));
        url.setPort(scheme == QLatin1String("https") ? httpsPort : httpPort);
        return url;
    };
    options.requestTimeout = 2000ms;
    options.resourceTimeout = 4000ms;
    return options;
}

// Waits for the probe and returns its pair of certificate and website facts. A probe without a
// result aborts the whole run through qFatal, because QVERIFY leaves the function with a bare
// return, which a function returning a value cannot use, and dereferencing the empty result would
// be undefined.
WebInspector::Inspection TestWebInspector::inspect(const WebInspectorOptions &options)
{
    auto result = Wait::forTask(WebInspector::inspect(domain, options), 10000);
    if (!result)
        qFatal("the probe did not end");
    return *result;
}

void TestWebInspector::trustedChainAndRedirectToHttps_data()
{
    QTest::addColumn<QString>("target");
    // The path the HTTPS server must have seen last, without its leading slash; empty skips that
    // check.
    QTest::addColumn<QString>("finalPath");
    QTest::addColumn<int>("httpsRequests");

    // The plain address redirects to the address the HTTPS request asks: that one answer serves both.
    QTest::newRow("to the address asked over https") << "/" << "" << 1;
    // Anywhere else on the site is a request of its own.
    QTest::newRow("to another page") << "/welcome" << "welcome" << 2;
}

void TestWebInspector::trustedChainAndRedirectToHttps()
{
    QFETCH(QString, target);
    QFETCH(QString, finalPath);
    QFETCH(int, httpsRequests);

    const TestIdentity identity = m_ca->issue();
    QVERIFY(m_https->listenTls(identity));
    m_httpsPort = m_https->port();
    m_https->route("GET", "/", FakeHttpResponse::ok("welcome"));
    m_https->route("GET", "/welcome", FakeHttpResponse::ok("welcome"));
    // The target is the HTTPS server's full address, port included, so following it leaves the
    // plain server. With "/welcome" the HTTPS server sees "/" from the HTTPS request and
    // "/welcome" from the redirect, hence 2 requests.
    m_http->route("GET", "/", FakeHttpResponse::redirect(m_https->url(target), 301));

    const auto [ssl, http] = inspect();

    QVERIFY(ssl);
    QVERIFY(ssl->valid);
    QCOMPARE(ssl->error, std::nullopt);
    QCOMPARE(ssl->expiresAt, std::optional<QDateTime>(identity.certificate.expiryDate()));
    QCOMPARE(ssl->issuer, std::optional<QString>(rootName));
    QCOMPARE(ssl->subject, std::optional<QString>("localhost"));

    QVERIFY(http.reachable);
    QCOMPARE(http.statusCode, std::optional<int>(200));
    // The HTTPS request's answer comes first: its address is the site's final one.
    QCOMPARE(http.finalURL, std::optional<QString>(m_https->baseUrl().toString()));
    QCOMPARE(http.redirectsToHTTPS, std::optional<bool>(true));
    QCOMPARE(http.error, std::nullopt);

    // HEAD requests with the probe's user agent, and the redirect followed to the https server
    // unless it asks what the HTTPS request asks already.
    QCOMPARE(m_http->requestCount(), 1);
    QCOMPARE(m_https->requestCount(), httpsRequests);
    if (!finalPath.isEmpty())
        QCOMPARE(m_https->requests().constLast().path, QStringLiteral("/") + finalPath);
    for (const FakeHttpRequest &request : m_http->requests() + m_https->requests()) {
        QCOMPARE(request.method, QByteArray("HEAD"));
        QCOMPARE(request.header("User-Agent"), QByteArray("Quillomere/1.0 (domain monitor)"));
    }
}

// A plain address that redirects to the HTTPS address ends as that request does: failed, when
// the certificate is not trusted.
void TestWebInspector::redirectToAnUntrustedHttpsSiteFailsBoth()
{
    QVERIFY(m_https->listenTls(TestCa::selfSigned()));
    m_httpsPort = m_https->port();
    // The route exists, so a probe that went on despite the certificate would get an answer and
    // the request count below would not stay 0.
    m_https->route("GET", "/", FakeHttpResponse::ok());
    m_http->route("GET", "/", FakeHttpResponse::redirect(m_https->url("/"), 301));

    const auto [ssl, http] = inspect();

    // An untrusted certificate still yields certificate facts, with valid false and an error,
    // while the website facts hold no status or address because neither request got a final
    // answer.
    QVERIFY(ssl);
    QVERIFY(!ssl->valid);
    QVERIFY(ssl->error);
    QCOMPARE(m_https->requestCount(), 0);
    QVERIFY(!http.reachable);
    QCOMPARE(http.statusCode, std::nullopt);
    QCOMPARE(http.finalURL, std::nullopt);
    QVERIFY(http.error);
    QVERIFY(!http.error->isEmpty());
}

void TestWebInspector::issuerFoundAmongTrustedAuthoritiesWhenOnlyTheLeafIsSent()
{
    const TestIdentity identity = m_ca->issue();
    // Certificate and key are passed apart instead of the whole identity, so the root is not sent
    // along. The probe can complete the chain only with the authority that options() hands it.
    QVERIFY(m_https->listenTls(identity.certificate, identity.key));
    m_httpsPort = m_https->port();
    m_https->route("GET", "/", FakeHttpResponse::ok());

    const auto [ssl, http] = inspect();
    QVERIFY(ssl);
    QVERIFY(ssl->valid);
    QCOMPARE(ssl->issuer, std::optional<QString>(rootName));
    QCOMPARE(ssl->subject, std::optional<QString>("localhost"));
}

void TestWebInspector::untrustedCertificateIsAResultWithItsFacts_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("errorText");
    QTest::addColumn<QString>("issuer"); // empty: absent

    QTest::newRow("expired") << "expired" << textOf(QSslError::CertificateExpired) << rootName;
    QTest::newRow("not yet valid") << "notYetValid" << textOf(QSslError::CertificateNotYetValid) << rootName;
    // A self-signed certificate has no separate issuer to name, so the issuer is expected to be
    // absent.
    QTest::newRow("self-signed") << "selfSigned" << textOf(QSslError::SelfSignedCertificate) << QString();
    // The root of this chain is itself part of what the server presents, so Qt reports a
    // self-signed certificate in the chain, and the issuer can be named although it is not
    // trusted.
    QTest::newRow("unknown authority") << "unknownAuthority" << textOf(QSslError::SelfSignedCertificateInChain)
                                       << "Elsewhere Root CA";
    QTest::newRow("other host's name") << "hostMismatch" << textOf(QSslError::HostNameMismatch) << rootName;
}

void TestWebInspector::untrustedCertificateIsAResultWithItsFacts()
{
    QFETCH(QString, kind);
    QFETCH(QString, errorText);
    QFETCH(QString, issuer);

    TestIdentity identity;
    QString subject = QStringLiteral("localhost");
    if (kind == "expired") {
        identity = m_ca->issue(CertificateSpec::localhost().expired());
    } else if (kind == "notYetValid") {
        identity = m_ca->issue(CertificateSpec::localhost().notYetValid());
    } else if (kind == "selfSigned") {
        identity = TestCa::selfSigned();
    } else if (kind == "unknownAuthority") {
        // This authority is a different one from m_ca, the only one options() passes to the probe,
        // so its chain ends in a root the probe does not trust.
        identity = TestCa(QStringLiteral("Elsewhere Root CA")).issue();
    } else {
        // Handles the "hostMismatch" row: the chain is trusted, but the certificate names
        // other.example while the probe connects to 127.0.0.1. The expected subject changes with
        // it.
        subject = QStringLiteral("other.example");
        identity = m_ca->issue(CertificateSpec::forHost(subject));
    }
    QVERIFY(!identity.isNull());
    QVERIFY(m_https->listenTls(identity));
    m_httpsPort = m_https->port();
    m_https->route("GET", "/", FakeHttpResponse::ok());
    m_http->route("GET", "/", FakeHttpResponse::ok("plain"));

    const auto [ssl, http] = inspect();

    QVERIFY(ssl);
    QVERIFY(!ssl->valid);
    QVERIFY(ssl->error);
    // Looks for Qt's text within the message, so the probe may put other words around it.
    QVERIFY2(ssl->error->contains(errorText), qPrintable(*ssl->error));
    QCOMPARE(ssl->expiresAt, std::optional<QDateTime>(identity.certificate.expiryDate()));
    QCOMPARE(ssl->issuer, issuer.isEmpty() ? std::nullopt : std::optional<QString>(issuer));
    QCOMPARE(ssl->subject, std::optional<QString>(subject));

    // The HTTPS request failed, so the website facts come from plain HTTP.
    QCOMPARE(m_https->requestCount(), 0);
    QVERIFY(http.reachable);
    QCOMPARE(http.statusCode, std::optional<int>(200));
    QCOMPARE(http.finalURL, std::optional<QString>(m_http->baseUrl().toString()));
    QCOMPARE(http.redirectsToHTTPS, std::optional<bool>(false));
}

void TestWebInspector::tlsFailureBeforeAnyChain()
{
    // The server offers only a cipher its own key cannot serve, so the handshake ends with an
    // alert before any certificate is shown.
    const TestIdentity identity = m_ca->issue();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(identity.certificate);
    tls.setPrivateKey(identity.key);
    // Pinned to TLS 1.2, where the cipher suite fixes the kind of key the server needs. TLS 1.3
    // suites do not name one, so the handshake could succeed there.
    tls.setProtocol(QSsl::TlsV1_2);
    tls.setCiphers({QSslCipher(QStringLiteral("ECDHE-RSA-AES128-GCM-SHA256"))});
    QVERIFY(m_https->listenTls(tls));
    m_httpsPort = m_https->port();
    m_http->route("GET", "/", FakeHttpResponse::ok("plain"));

    const auto [ssl, http] = inspect();

    QVERIFY(ssl);
    QVERIFY(!ssl->valid);
    QVERIFY(ssl->error && !ssl->error->isEmpty());
    // No certificate arrived, so its three facts are absent, yet ssl itself is set: a failed
    // handshake counts as a result, unlike the refused connection in plainHttpStayingPlain().
    QCOMPARE(ssl->expiresAt, std::nullopt);
    QCOMPARE(ssl->issuer, std::nullopt);
    QCOMPARE(ssl->subject, std::nullopt);
    QVERIFY(http.reachable);
    QCOMPARE(http.redirectsToHTTPS, std::optional<bool>(false));
}

void TestWebInspector::plainHttpStayingPlain()
{
    // Nothing listens on this port, so the connection is refused before TLS starts and ssl stays
    // empty.
    m_httpsPort = FakeTcpServer::closedPort();
    m_http->route("GET", "/", FakeHttpResponse::redirect(m_http->url("/home")));
    m_http->route("GET", "/home", FakeHttpResponse::ok());

    const auto [ssl, http] = inspect();

    QCOMPARE(ssl, std::nullopt);
    QVERIFY(http.reachable);
    QCOMPARE(http.statusCode, std::optional<int>(200));
    QCOMPARE(http.finalURL, std::optional<QString>(m_http->url("/home").toString()));
    // Being redirected is not enough: the plain request moved from "/" to "/home" but ended on
    // http, so the answer is false.
    QCOMPARE(http.redirectsToHTTPS, std::optional<bool>(false));
    QCOMPARE(http.error, std::nullopt);
}

void TestWebInspector::httpsAnsweringWithoutHttp()
{
    QVERIFY(m_https->listenTls(m_ca->issue()));
    m_httpsPort = m_https->port();
    m_https->route("GET", "/", FakeHttpResponse::ok());
    m_httpPort = FakeTcpServer::closedPort();

    const auto [ssl, http] = inspect();

    QVERIFY(ssl && ssl->valid);
    QVERIFY(http.reachable);
    QCOMPARE(http.statusCode, std::optional<int>(200));
    QCOMPARE(http.finalURL, std::optional<QString>(m_https->baseUrl().toString()));
    // Absent rather than false: plain HTTP never answered, so nothing is known about where it
    // would lead.
    QCOMPARE(http.redirectsToHTTPS, std::nullopt);
    QCOMPARE(http.error, std::nullopt);
}

void TestWebInspector::bothRequestsFailing()
{
    // The HTTPS request times out while plain HTTP is refused, so the two texts differ.
    QVERIFY(m_https->listenTls(m_ca->issue()));
    m_httpsPort = m_https->port();
    m_https->route("GET", "/", FakeHttpResponse::neverAnswer());
    m_httpPort = FakeTcpServer::closedPort();
    WebInspectorOptions options = this->options();
    // Long enough for the handshake on a loaded machine under the sanitizers (300 ms was not):
    // only the silence after it may run out.
    options.requestTimeout = 3s;

    const auto [ssl, http] = inspect(options);

    QVERIFY(!http.reachable);
    QCOMPARE(http.statusCode, std::nullopt);
    QCOMPARE(http.finalURL, std::nullopt);
    QCOMPARE(http.redirectsToHTTPS, std::nullopt);
    // With both requests failed, the HTTPS error is the one reported, not the refused plain
    // connection.
    QCOMPARE(http.error, std::optional<QString>(ProbeNetwork::timeoutText()));
    // The handshake itself went through before the silence.
    QVERIFY(ssl && ssl->valid);
}

void TestWebInspector::serverErrorCountsAsReachable()
{
    QVERIFY(m_https->listenTls(m_ca->issue()));
    m_httpsPort = m_https->port();
    m_https->route("GET", "/", FakeHttpResponse::status(503));
    m_http->route("GET", "/", FakeHttpResponse::status(404));

    const auto [ssl, http] = inspect();

    QVERIFY(http.reachable);
    // Both servers answer with an error status and the HTTPS one wins, so 503 is expected and not
    // 404. An answer of either kind leaves error empty.
    QCOMPARE(http.statusCode, std::optional<int>(503));
    QCOMPARE(http.redirectsToHTTPS, std::optional<bool>(false));
    QCOMPARE(http.error, std::nullopt);
}

void TestWebInspector::firstChainWinsAcrossARedirect()
{
    QVERIFY(m_https->listenTls(m_ca->issue()));
    m_httpsPort = m_https->port();
    CertificateSpec second = CertificateSpec::localhost();
    // Both certificates come from the trusted authority, so the redirect succeeds and the common
    // name alone tells which chain was reported.
    second.commonName = QStringLiteral("second.localhost");
    FakeHttpServer other;
    QVERIFY(other.listenTls(m_ca->issue(second)));
    other.route("GET", "/", FakeHttpResponse::ok());
    m_https->route("GET", "/", FakeHttpResponse::redirect(other.url("/")));

    const auto [ssl, http] = inspect();

    QVERIFY(ssl && ssl->valid);
    QCOMPARE(ssl->subject, std::optional<QString>("localhost"));
    // The two facts part here: the certificate is that of the first server, the final address that
    // of the second.
    QCOMPARE(http.finalURL, std::optional<QString>(other.url("/").toString()));
    QCOMPARE(other.requestCount(), 1);
}

void TestWebInspector::trustIsDecidedAfreshForEveryProbe()
{
    QVERIFY(m_https->listenTls(m_ca->issue()));
    m_httpsPort = m_https->port();
    m_https->route("GET", "/", FakeHttpResponse::ok());

    WebInspectorOptions trusting = options();
    WebInspectorOptions distrusting = options();
    // The only difference between the two sets of options, so a changed verdict can come only from
    // the authorities given to that probe.
    distrusting.caCertificates = {TestCa(QStringLiteral("Unrelated Root CA")).certificate()};

    const auto first = inspect(trusting);
    QVERIFY(first.first && first.first->valid);
    // The server is the same as before. A connection or verdict kept from the first probe would
    // make this one valid, and one kept from here would spoil the third.
    const auto second = inspect(distrusting);
    QVERIFY(second.first && !second.first->valid);
    const auto third = inspect(trusting);
    QVERIFY(third.first && third.first->valid);
}

void TestWebInspector::wholeTimeoutEndsARequestThatKeepsGoing()
{
    // Every answer comes within the idle time-out, but the redirects never end.
    m_httpsPort = FakeTcpServer::closedPort();
    m_http->route("GET", "/", FakeHttpResponse::redirect(m_http->url("/loop")).withDelay(50));
    m_http->route("GET", "/loop", FakeHttpResponse::redirect(m_http->url("/")).withDelay(50));
    WebInspectorOptions options = this->options();
    options.requestTimeout = 1000ms;
    // The limit on the whole is shorter than the one on a single request. With 50 ms per answer,
    // no request comes near 1000 ms, and at most about 8 answers fit into 400 ms.
    options.resourceTimeout = 400ms;

    const auto result = Wait::forTask(WebInspector::fetchHTTP(domain, options), 10000);
    QVERIFY(result);
    QCOMPARE(result->statusCode, std::nullopt);
    QCOMPARE(result->error, std::optional<QString>(ProbeNetwork::timeoutText()));
    // At least three requests show that the redirects were being followed when time ran out,
    // rather than a first request being stuck.
    QVERIFY(m_http->requestCount() >= 3);
    const int requests = m_http->requestCount();
    // 300 ms is six times the answer delay, so a chain still running behind the returned result
    // would raise the count.
    Wait::processEventsFor(300);
    QCOMPARE(m_http->requestCount(), requests);
}

QTEST_GUILESS_MAIN(TestWebInspector)
#include "tst_webinspector.moc"
