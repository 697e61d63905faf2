/*
 * Makes X.509 certificates in memory with OpenSSL and hands them out as Qt objects.
 * makeCertificate() does the work for roots, intermediates and server certificates alike: its Kind
 * chooses the extensions, its issuer arguments choose who signs. A TestCa keeps its OpenSSL key
 * and certificate in a shared Data, whose parent pointer leads towards the root; chain() walks
 * that path. Failures are not reported as errors but leave a null certificate or identity, so
 * check isNull().
 */
#include "TestCertificates.h"

#include <QRandomGenerator>

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// Deleters for the smart pointers below, so that every early return frees its OpenSSL objects.
struct KeyFree { void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); } };
struct CertFree { void operator()(X509 *x) const { X509_free(x); } };
struct BioFree { void operator()(BIO *b) const { BIO_free(b); } };
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;
using BioPtr = std::unique_ptr<BIO, BioFree>;

KeyPtr newKey()
{
    return KeyPtr(EVP_EC_gen("P-256"));
}

// `value` is in OpenSSL's configuration syntax, e.g. "critical,CA:TRUE"; `ctx` names the
// certificates from which "hash" and "keyid" are worked out.
bool addExtension(X509 *cert, X509V3_CTX *ctx, int nid, const QByteArray &value)
{
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value.constData());
    if (!ext)
        return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext() stores a copy, so this one is freed whether or not adding it worked.
    X509_EXTENSION_free(ext);
    return ok;
}

// An empty part is left out of the name; leaving out both still counts as success.
bool setName(X509_NAME *name, const CertificateSpec &spec)
{
    const QByteArray cn = spec.commonName.toUtf8();
    const QByteArray org = spec.organization.toUtf8();
    if (!org.isEmpty()
        && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(org.constData()), -1, -1, 0) != 1)
        return false;
    return cn.isEmpty()
        || X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0) == 1;
}

enum class Kind { Authority, Server };

// Signs with `issuerKey` as `issuer`; both null means the certificate signs itself.
CertPtr makeCertificate(EVP_PKEY *key, const CertificateSpec &spec, Kind kind, X509 *issuer, EVP_PKEY *issuerKey)
{
    CertPtr cert(X509_new());
    // Versions are encoded from zero: 2 means X.509 v3, the version that allows extensions.
    if (!cert || X509_set_version(cert.get(), 2) != 1)
        return {};
    // The shift clears the top bit, so the serial fits in eight bytes as a positive DER integer; a
    // zero is replaced by 1.
    const quint64 serial = QRandomGenerator::global()->generate64() >> 1;
    if (ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.get()), serial ? serial : 1) != 1)
        return {};
    if (!ASN1_TIME_set(X509_getm_notBefore(cert.get()), time_t(spec.notBefore.toSecsSinceEpoch()))
        || !ASN1_TIME_set(X509_getm_notAfter(cert.get()), time_t(spec.notAfter.toSecsSinceEpoch())))
        return {};
    if (X509_set_pubkey(cert.get(), key) != 1 || !setName(X509_get_subject_name(cert.get()), spec))
        return {};
    // A self-signed certificate is its own signer, so its subject must be set before it is copied
    // as the issuer name here.
    X509 *signer = issuer ? issuer : cert.get();
    if (X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) != 1)
        return {};

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, signer, cert.get(), nullptr, nullptr, 0);
    // The order matters: for a self-signed certificate the authority key identifier is read from
    // the subject key identifier just added, and "always" turns a missing one into a failure.
    bool ok = addExtension(cert.get(), &ctx, NID_subject_key_identifier, "hash");
    ok = ok && addExtension(cert.get(), &ctx, NID_authority_key_identifier, "keyid:always");
    if (kind == Kind::Authority) {
        // No path length is given, so an authority made here may sign further intermediates.
        ok = ok && addExtension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && addExtension(cert.get(), &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && addExtension(cert.get(), &ctx, NID_basic_constraints, "critical,CA:FALSE");
        // A self-signed leaf may sign certificates (itself), or OpenSSL would not call it self-signed.
        ok = ok && addExtension(cert.get(), &ctx, NID_key_usage,
                                issuer ? "critical,digitalSignature" : "critical,digitalSignature,keyCertSign");
        ok = ok && addExtension(cert.get(), &ctx, NID_ext_key_usage, "serverAuth");
        QStringList names;
        for (const QString &dns : spec.dnsNames)
            names << QStringLiteral("DNS:") + dns;
        for (const QHostAddress &ip : spec.ipAddresses)
            names << QStringLiteral("IP:") + ip.toString();
        if (!names.isEmpty())
            ok = ok && addExtension(cert.get(), &ctx, NID_subject_alt_name, names.join(QLatin1Char(',')).toUtf8());
    }
    // Signing comes last because the signature covers everything set above. X509_sign() returns
    // the signature's size, so success is any positive number.
    if (!ok || X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) <= 0)
        return {};
    return cert;
}

QSslCertificate toQt(X509 *cert)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!cert || !bio || PEM_write_bio_X509(bio.get(), cert) != 1)
        return QSslCertificate();
    char *data = nullptr;
    // The memory still belongs to the BIO; QByteArray copies it before the BIO is freed on return.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QSslCertificate(QByteArray(data, int(size)), QSsl::Pem);
}

QSslKey toQt(EVP_PKEY *key)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    // Without a cipher the key is written unencrypted, so QSslKey needs no passphrase to read it.
    if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return QSslKey();
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QSslKey(QByteArray(data, int(size)), QSsl::Ec, QSsl::Pem, QSsl::PrivateKey);
}

// Valid from the default notBefore (yesterday) until a year from now, so an authority outlasts the
// 30 days of a default server certificate.
CertificateSpec authoritySpec(const QString &commonName, const QString &organization)
{
    CertificateSpec spec;
    spec.commonName = commonName;
    spec.organization = organization;
    spec.dnsNames.clear();
    spec.ipAddresses.clear();
    spec.notAfter = QDateTime::currentDateTimeUtc().addYears(1);
    return spec;
}

} // namespace

CertificateSpec CertificateSpec::forHost(const QString &host)
{
    CertificateSpec spec;
    spec.commonName = host;
    spec.dnsNames = {host};
    spec.ipAddresses.clear();
    return spec;
}

// Returns the object itself for chaining. On a temporary, use the result within the same
// expression, as in ca.issue(CertificateSpec::forHost(host).expired()).
CertificateSpec &CertificateSpec::validBetween(const QDateTime &from, const QDateTime &until)
{
    notBefore = from;
    notAfter = until;
    return *this;
}

CertificateSpec &CertificateSpec::expired()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return validBetween(now.addDays(-30), now.addDays(-1));
}

CertificateSpec &CertificateSpec::notYetValid()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return validBetween(now.addDays(1), now.addDays(31));
}

CertificateSpec &CertificateSpec::withOrganization(const QString &name)
{
    organization = name;
    return *this;
}

// `parent` is null for a root. It shares ownership of the issuer, so an intermediate can still
// build its chain after the issuer's TestCa is gone.
struct TestCa::Data
{
    KeyPtr key;
    CertPtr cert;
    std::shared_ptr<Data> parent;
};

TestCa::TestCa(const QString &commonName, const QString &organization)
    : TestCa(authoritySpec(commonName, organization))
{
}

TestCa::TestCa(const CertificateSpec &spec)
    : d(std::make_shared<Data>())
{
    d->key = newKey();
    if (d->key)
        d->cert = makeCertificate(d->key.get(), spec, Kind::Authority, nullptr, nullptr);
}

TestCa::TestCa(std::shared_ptr<Data> data)
    : d(std::move(data))
{
}

bool TestCa::isNull() const
{
    return !d->cert;
}

QSslCertificate TestCa::certificate() const
{
    return toQt(d->cert.get());
}

QSslKey TestCa::key() const
{
    return toQt(d->key.get());
}

QList<QSslCertificate> TestCa::chain() const
{
    QList<QSslCertificate> result;
    for (const Data *p = d.get(); p; p = p->parent.get())
        result.append(toQt(p->cert.get()));
    return result;
}

TestIdentity TestCa::issue(const CertificateSpec &spec) const
{
    TestIdentity id;
    KeyPtr key = newKey();
    // A certificate is only made once its key exists, so checking d->cert covers d->key too.
    if (!key || !d->cert)
        return id;
    CertPtr cert = makeCertificate(key.get(), spec, Kind::Server, d->cert.get(), d->key.get());
    if (!cert)
        return id;
    id.certificate = toQt(cert.get());
    id.key = toQt(key.get());
    id.chain = chain();
    return id;
}

TestCa TestCa::intermediate(const QString &commonName, const QString &organization) const
{
    auto data = std::make_shared<Data>();
    data->parent = d;
    data->key = newKey();
    if (data->key && d->cert)
        data->cert = makeCertificate(data->key.get(), authoritySpec(commonName, organization), Kind::Authority,
                                     d->cert.get(), d->key.get());
    return TestCa(data);
}

TestIdentity TestCa::selfSigned(const CertificateSpec &spec)
{
    TestIdentity id;
    KeyPtr key = newKey();
    if (!key)
        return id;
    CertPtr cert = makeCertificate(key.get(), spec, Kind::Server, nullptr, nullptr);
    if (!cert)
        return id;
    id.certificate = toQt(cert.get());
    id.key = toQt(key.get());
    return id;
}

QSslConfiguration TestCa::trustingConfiguration() const
{
    return trustingConfiguration(QSslConfiguration::defaultConfiguration());
}

QSslConfiguration TestCa::trustingConfiguration(QSslConfiguration base) const
{
    const QList<QSslCertificate> all = chain();
    // The last entry of chain() is the root. Intermediates are not added, so a server has to send
    // them for its certificate to verify.
    base.setCaCertificates(all.isEmpty() ? QList<QSslCertificate>() : QList<QSslCertificate>{all.last()});
    return base;
}
