/*
 * Checks HTTPS on the scripted server together with certificates made at run time by a test
 * authority. The authority m_ca is shared by all tests, which issue leaves from it with the
 * properties they need and hand them to listenTls(). fetch() then connects with a configuration
 * that trusts the authority or does not, and records the errors and the certificate chain the
 * client saw. Both sides are compared: a good handshake leads to one logged request, a bad one to
 * a counted failure and no request. The last test repeats the good case with a bare TLS socket.
 */
#include <QtTest>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslSocket>

#include "FakeHttpServer.h"
#include "TestCertificates.h"
#include "Wait.h"

namespace {

// Values copied out of the reply, which fetch() deletes before it returns.
struct TlsResult
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray body;
    // Codes only, in the order reported; the list stays empty when the certificate was accepted.
    QList<QSslError::SslError> sslErrors;
    QList<QSslCertificate> peerChain;
};

// A new manager for every request: a shared one would reuse the first trust decision.
TlsResult fetch(const QUrl &url, const QSslConfiguration &configuration)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(url);
    request.setTransferTimeout(5000);
    request.setSslConfiguration(configuration);
    QNetworkReply *reply = nam.get(request);
    TlsResult r;
    // The errors are recorded and not ignored, so the handshake still fails. The chain is taken
    // here as well because encrypted() is not emitted for a rejected certificate.
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            r.sslErrors << e.error();
        r.peerChain = reply->sslConfiguration().peerCertificateChain();
    });
    QObject::connect(reply, &QNetworkReply::encrypted, reply, [&] {
        r.peerChain = reply->sslConfiguration().peerCertificateChain();
    });
    r.finished = Wait::forSignal(reply, &QNetworkReply::finished, 5000);
    r.error = reply->error();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        r.body = reply->readAll();
    // Deleted directly, as nothing runs an event loop for it any more. This also ends the
    // connections of the handlers, which refer to the local result. The manager follows at the end
    // of the function and takes the connection with it.
    delete reply;
    return r;
}

} // namespace

class TestTlsFakes : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void certificatesCarryTheChosenFields();
    void handshake_data();
    void handshake();
    void plainSocketTrustsTheCa();

private:
    // Created once with the test object, so all leaves share a root, and a configuration that
    // trusts it fits every one of them.
    TestCa m_ca;
};

// Runs before the other tests. A skip here skips them all, which is wanted where Qt has no TLS
// support.
void TestTlsFakes::initTestCase()
{
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend");
    QVERIFY(!m_ca.isNull());
}

void TestTlsFakes::certificatesCarryTheChosenFields()
{
    // Whole seconds, because certificate times hold no fractions and the dates are compared for
    // equality below.
    const QDateTime from = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const QDateTime until = QDateTime(QDate(2021, 6, 7), QTime(8, 9, 10), Qt::UTC);
    CertificateSpec spec = CertificateSpec::localhost().validBetween(from, until).withOrganization("Leaf Org");
    spec.dnsNames << "www.example.test";
    const TestIdentity leaf = m_ca.issue(spec);
    QVERIFY(!leaf.isNull());
    QCOMPARE(leaf.certificate.subjectInfo(QSslCertificate::CommonName), QStringList{"localhost"});
    QCOMPARE(leaf.certificate.subjectInfo(QSslCertificate::Organization), QStringList{"Leaf Org"});
    QCOMPARE(leaf.certificate.issuerInfo(QSslCertificate::CommonName), QStringList{"Quillomere Test Root CA"});
    QCOMPARE(leaf.certificate.effectiveDate(), from);
    QCOMPARE(leaf.certificate.expiryDate(), until);
    const auto sans = leaf.certificate.subjectAlternativeNames();
    QStringList dns = sans.values(QSsl::DnsEntry);
    // Sorted because the order in which the map returns several values for one key is not what is
    // being tested.
    dns.sort();
    QCOMPARE(dns, (QStringList{"localhost", "www.example.test"}));
    QCOMPARE(sans.values(QSsl::IpAddressEntry), QStringList{"127.0.0.1"});
    QVERIFY(!leaf.certificate.isSelfSigned());
    // The chain holds the issuers without the leaf itself; here that is just the root.
    QCOMPARE(leaf.chain, QList<QSslCertificate>{m_ca.certificate()});
    QCOMPARE(leaf.key.algorithm(), QSsl::Ec);
    QVERIFY(m_ca.certificate().isSelfSigned());

    const TestCa sub = m_ca.intermediate("Quillomere Test Issuing CA");
    // The intermediate comes with its root, so a leaf issued by it must be presented with two
    // further certificates.
    QCOMPARE(sub.chain().size(), 2);
    QCOMPARE(sub.certificate().issuerDisplayName(), QString("Quillomere Test Root CA"));
    QCOMPARE(sub.issue().chain, sub.chain());

    const TestIdentity self = TestCa::selfSigned(CertificateSpec::forHost("self.test"));
    QVERIFY(self.certificate.isSelfSigned());
    // A self-signed certificate has no issuer besides itself, so there is nothing to add.
    // handshake() relies on this when it decides whether to look at a second certificate.
    QVERIFY(self.chain.isEmpty());
    QCOMPARE(self.certificate.subjectDisplayName(), QString("self.test"));
    QCOMPARE(self.certificate.subjectAlternativeNames().values(QSsl::IpAddressEntry), QStringList());

    // These two are compared with the present time, since their dates are set relative to it or at
    // least have to lie on the right side of it.
    QVERIFY(m_ca.issue(CertificateSpec().expired()).certificate.expiryDate() < QDateTime::currentDateTimeUtc());
    QVERIFY(m_ca.issue(CertificateSpec().notYetValid()).certificate.effectiveDate() > QDateTime::currentDateTimeUtc());
}

void TestTlsFakes::handshake_data()
{
    QTest::addColumn<QString>("leaf");
    QTest::addColumn<bool>("trustCa");
    QTest::addColumn<QString>("urlHost");
    QTest::addColumn<QList<QSslError::SslError>>("errors"); // each must be among those reported

    using E = QList<QSslError::SslError>;
    QTest::newRow("trusted, by IP") << "valid" << true << "127.0.0.1" << E{};
    QTest::newRow("trusted, by name") << "valid" << true << "localhost" << E{};
    QTest::newRow("trusted through an intermediate") << "intermediate" << true << "127.0.0.1" << E{};
    // The server sends the root along with the leaf. The client therefore finds a complete chain
    // that ends in a self-signed certificate it does not trust.
    QTest::newRow("CA not trusted") << "valid" << false << "127.0.0.1" << E{QSslError::SelfSignedCertificateInChain};
    QTest::newRow("expired") << "expired" << true << "127.0.0.1" << E{QSslError::CertificateExpired};
    QTest::newRow("not yet valid") << "notYetValid" << true << "127.0.0.1" << E{QSslError::CertificateNotYetValid};
    // The authority is trusted and the dates are good, so the name is the one thing wrong: the
    // leaf is for other.test.
    QTest::newRow("other host") << "otherHost" << true << "localhost" << E{QSslError::HostNameMismatch};
    // Trust in the test authority does not help here, because it did not sign this leaf.
    QTest::newRow("self-signed") << "selfSigned" << true << "127.0.0.1" << E{QSslError::SelfSignedCertificate};
}

// Turns the leaf name of the row into an identity, serves it, and fetches one page. What follows
// splits on whether the row expects errors.
void TestTlsFakes::handshake()
{
    QFETCH(QString, leaf);
    QFETCH(bool, trustCa);
    QFETCH(QString, urlHost);
    QFETCH(QList<QSslError::SslError>, errors);

    TestIdentity identity;
    // The names must match those in handshake_data(). Any name not listed here, a mistyped one
    // included, ends up as the self-signed case.
    if (leaf == "valid")
        identity = m_ca.issue();
    else if (leaf == "intermediate")
        identity = m_ca.intermediate("Quillomere Test Issuing CA").issue();
    else if (leaf == "expired")
        identity = m_ca.issue(CertificateSpec::localhost().expired());
    else if (leaf == "notYetValid")
        identity = m_ca.issue(CertificateSpec::localhost().notYetValid());
    else if (leaf == "otherHost")
        identity = m_ca.issue(CertificateSpec::forHost("other.test"));
    else
        identity = TestCa::selfSigned();
    QVERIFY(!identity.isNull());

    FakeHttpServer server;
    QVERIFY(server.listenTls(identity));
    QVERIFY(server.isTls());
    // Sets the name the client connects to and checks against the certificate.
    server.setUrlHost(urlHost);
    server.route("HEAD", "/", FakeHttpResponse::ok());
    server.route("GET", "/", FakeHttpResponse::ok("secure"));
    QCOMPARE(server.baseUrl().scheme(), QString("https"));

    // The default configuration knows nothing of the test authority, which is how the untrusted
    // case comes about.
    const QSslConfiguration configuration =
        trustCa ? m_ca.trustingConfiguration() : QSslConfiguration::defaultConfiguration();
    const TlsResult r = fetch(server.url("/"), configuration);
    QVERIFY(r.finished);
    // The client sees the chain as presented, leaf first, whether it trusts it or not.
    QVERIFY(!r.peerChain.isEmpty());
    QCOMPARE(r.peerChain.first(), identity.certificate);
    if (!identity.chain.isEmpty())
        QCOMPARE(r.peerChain.at(1).subjectDisplayName(), identity.chain.first().subjectDisplayName());

    if (errors.isEmpty()) {
        QCOMPARE(r.error, QNetworkReply::NoError);
        QCOMPARE(r.body, QByteArray("secure"));
        QVERIFY(r.sslErrors.isEmpty());
        QCOMPARE(server.requestCount(), 1);
        // The client has gone (its manager with it); a closed session is no handshake failure.
        QVERIFY(Wait::until([&] { return server.openConnections() == 0; }));
        QCOMPARE(server.tlsHandshakeFailures(), 0);
    } else {
        // The reported errors may include more than the row names, so each expected one is looked
        // for instead of comparing the lists.
        QCOMPARE(r.error, QNetworkReply::SslHandshakeFailedError);
        for (QSslError::SslError e : errors)
            QVERIFY2(r.sslErrors.contains(e), qPrintable(QString("missing error %1").arg(int(e))));
        // A failed handshake leaves no channel for HTTP, so nothing may be logged.
        QCOMPARE(server.requestCount(), 0);
        // The client can learn of the failure before the server does, so the counter is waited
        // for.
        QVERIFY(Wait::until([&] { return server.tlsHandshakeFailures() == 1; }));
    }
}

// Shows that the trusting configuration also works without a network manager, with the name
// checked against "localhost".
void TestTlsFakes::plainSocketTrustsTheCa()
{
    FakeHttpServer server;
    QVERIFY(server.listenTls(m_ca.issue()));
    // The server closes after its answer, and the wait for disconnected() below depends on it.
    server.route("GET", "/", FakeHttpResponse::ok("hello").withClose());

    QSslSocket socket;
    socket.setSslConfiguration(m_ca.trustingConfiguration());
    QSignalSpy errors(&socket, &QSslSocket::sslErrors);
    socket.connectToHostEncrypted("localhost", server.port());
    QVERIFY(Wait::forSignal(&socket, &QSslSocket::encrypted, 5000));
    QCOMPARE(errors.size(), 0);
    QCOMPARE(socket.peerCertificate().issuerDisplayName(), QString("Quillomere Test Root CA"));
    socket.write("GET / HTTP/1.1\r\nHost: localhost\r\n\r\n");
    QVERIFY(Wait::forSignal(&socket, &QSslSocket::disconnected, 5000));
    // Data received before the close stays readable. The blank line in the pattern shows that the
    // body is exactly "hello".
    QVERIFY(socket.readAll().endsWith("\r\n\r\nhello"));
}

QTEST_GUILESS_MAIN(TestTlsFakes)
#include "tst_tlsfakes.moc"
