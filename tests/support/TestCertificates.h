#pragma once

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>
#include <QStringList>

#include <memory>

// Subject, names and validity window of a certificate to make. Times are wall-clock times:
// TLS checks validity against the real system clock, not against Clock::now().
struct CertificateSpec
{
    QString commonName = QStringLiteral("localhost");
    QString organization = QStringLiteral("Quillomere Test");
    QStringList dnsNames{QStringLiteral("localhost")};          // subjectAltName DNS entries
    QList<QHostAddress> ipAddresses{QHostAddress(QHostAddress::LocalHost)}; // subjectAltName IP entries
    QDateTime notBefore = QDateTime::currentDateTimeUtc().addDays(-1);
    QDateTime notAfter = QDateTime::currentDateTimeUtc().addDays(30);

    // CN localhost, SAN DNS:localhost and IP:127.0.0.1, valid from yesterday for 30 days.
    static CertificateSpec localhost() { return {}; }
    // CN and the only SAN are `host` (no IP entry), e.g. to provoke a host name mismatch.
    static CertificateSpec forHost(const QString &host);

    CertificateSpec &validBetween(const QDateTime &from, const QDateTime &until);
    CertificateSpec &expired();     // valid from 30 days ago until yesterday
    CertificateSpec &notYetValid(); // valid from tomorrow for 30 days
    CertificateSpec &withOrganization(const QString &name);
};

// A certificate with its private key, and the certificates that issued it (nearest first, the
// root last; empty for a self-signed one). Hand all of it to a TLS server: leaf, then chain.
struct TestIdentity
{
    QSslCertificate certificate;
    QSslKey key;
    QList<QSslCertificate> chain;

    bool isNull() const { return certificate.isNull() || key.isNull(); }
    QList<QSslCertificate> fullChain() const { return QList<QSslCertificate>{certificate} + chain; }
};

// A certificate authority made at run time (EC P-256 keys, SHA-256 signatures), for TLS tests
// against loopback fakes. Copies share the same authority.
//
//   TestCa ca;                                    // "Quillomere Test Root CA"
//   FakeHttpServer https;
//   https.listenTls(ca.issue());                  // localhost / 127.0.0.1, valid
//   request.setSslConfiguration(ca.trustingConfiguration());
class TestCa
{
public:
    explicit TestCa(const QString &commonName = QStringLiteral("Quillomere Test Root CA"),
                    const QString &organization = QStringLiteral("Quillomere Test"));
    // A root with a chosen validity window; name parts other than CN and O in the CertificateSpec are ignored.
    explicit TestCa(const CertificateSpec &spec);

    bool isNull() const;
    QSslCertificate certificate() const;
    QSslKey key() const;
    // This authority's certificate followed by those above it, up to the root.
    QList<QSslCertificate> chain() const;

    // A server certificate signed by this authority.
    TestIdentity issue(const CertificateSpec &spec = CertificateSpec::localhost()) const;
    // An intermediate authority signed by this one.
    TestCa intermediate(const QString &commonName, const QString &organization = QStringLiteral("Quillomere Test")) const;
    // A certificate that signs itself and is no authority.
    static TestIdentity selfSigned(const CertificateSpec &spec = CertificateSpec::localhost());

    // The default configuration with this chain's root as the only trusted authority.
    QSslConfiguration trustingConfiguration() const;
    QSslConfiguration trustingConfiguration(QSslConfiguration base) const;

private:
    struct Data;
    TestCa(std::shared_ptr<Data> data);
    std::shared_ptr<Data> d;
};
