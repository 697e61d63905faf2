#include "WebInspector.h"

#include <QSslConfiguration>
#include <QStringList>

#include <memory>

namespace {

// The first certificate chain a request is shown, whether trusted or not. A redirect to another
// HTTPS host shows a second chain; the first one describes the site that was asked for. The
// socket's signals all arrive on the thread that owns it, so no lock is needed.
struct TrustCapture
{
    std::optional<SSLInfo> captured;
    QList<QSslCertificate> anchors;

    void record(const QList<QSslCertificate> &chain, const QList<QSslError> &errors)
    {
        if (captured)
            return;
        if (chain.isEmpty() && errors.isEmpty())
            return;
        captured = WebInspector::sslInfo(chain, errors, anchors);
    }
};

std::optional<QString> subjectSummary(const QSslCertificate &certificate)
{
    const QString summary = certificate.subjectDisplayName().trimmed();
    if (summary.isEmpty())
        return std::nullopt;
    return summary;
}

// Distinguished names are compared attribute by attribute, in both directions.
bool issued(const QSslCertificate &authority, const QSslCertificate &leaf)
{
    const QList<QByteArray> issuerAttributes = leaf.issuerInfoAttributes();
    const QList<QByteArray> subjectAttributes = authority.subjectInfoAttributes();
    if (issuerAttributes.isEmpty() || issuerAttributes.size() != subjectAttributes.size())
        return false;
    for (const QByteArray &attribute : issuerAttributes) {
        if (leaf.issuerInfo(attribute) != authority.subjectInfo(attribute))
            return false;
    }
    return true;
}

// The certificate that issued the leaf: the second one the server sent, else the trusted
// authority the leaf names as its issuer. A self-signed leaf has none.
std::optional<QSslCertificate> issuerOf(const QList<QSslCertificate> &chain,
                                        const QList<QSslCertificate> &anchors)
{
    if (chain.size() >= 2)
        return chain.at(1);
    if (chain.isEmpty() || chain.first().isSelfSigned())
        return std::nullopt;
    const QList<QSslCertificate> authorities = anchors.isEmpty() ? QSslConfiguration::systemCaCertificates()
                                                                 : anchors;
    for (const QSslCertificate &authority : authorities) {
        if (issued(authority, chain.first()))
            return authority;
    }
    return std::nullopt;
}

QString trustFailureText(const QList<QSslError> &errors)
{
    QStringList texts;
    for (const QSslError &error : errors) {
        const QString text = error.errorString();
        if (!texts.contains(text))
            texts.append(text);
    }
    return texts.join(QStringLiteral("; "));
}

} // namespace

QByteArray WebInspector::userAgent()
{
    return QByteArrayLiteral("Quillomere/1.0 (domain monitor)");
}

SSLInfo WebInspector::sslInfo(const QList<QSslCertificate> &chain, const QList<QSslError> &errors,
                              const QList<QSslCertificate> &anchors)
{
    SSLInfo info;
    info.valid = errors.isEmpty();
    if (!info.valid) {
        const QString text = trustFailureText(errors);
        if (!text.isEmpty())
            info.error = text;
    }
    if (!chain.isEmpty()) {
        const QSslCertificate &leaf = chain.first();
        const QDateTime notAfter = leaf.expiryDate();
        if (notAfter.isValid())
            info.expiresAt = notAfter.toUTC();
        info.subject = subjectSummary(leaf);
        if (const auto issuer = issuerOf(chain, anchors))
            info.issuer = subjectSummary(*issuer);
    }
    return info;
}

HTTPInfo WebInspector::httpInfo(const FetchResult &https, const FetchResult &http)
{
    HTTPInfo info;
    info.reachable = https.statusCode.has_value() || http.statusCode.has_value();
    info.statusCode = https.statusCode ? https.statusCode : http.statusCode;
    const std::optional<QUrl> finalURL = https.finalURL ? https.finalURL : http.finalURL;
    if (finalURL)
        info.finalURL = finalURL->toString(QUrl::FullyEncoded);
    if (http.statusCode)
        info.redirectsToHTTPS = http.finalURL && http.finalURL->scheme() == QLatin1String("https");
    if (!info.reachable)
        info.error = https.error ? https.error : http.error;
    return info;
}

QCoro::Task<WebInspector::Inspection> WebInspector::inspect(QString domain, WebInspectorOptions options,
                                                            CancelTokenPtr cancel)
{
    // Tasks start at once, so both requests are under way before the first wait.
    QCoro::Task<FetchResult> secureTask = fetchHTTPS(domain, options, cancel);
    QCoro::Task<FetchResult> plainTask = fetchHTTP(domain, options, cancel);
    const FetchResult secure = co_await secureTask;
    const FetchResult plain = co_await plainTask;
    co_return Inspection{secure.ssl, httpInfo(secure, plain)};
}

QCoro::Task<WebInspector::FetchResult> WebInspector::fetchHTTPS(QString domain, WebInspectorOptions options,
                                                                CancelTokenPtr cancel)
{
    const QUrl address = options.siteAddress(QStringLiteral("https"), domain);
    co_return co_await fetch(address, std::move(options), std::move(cancel));
}

QCoro::Task<WebInspector::FetchResult> WebInspector::fetchHTTP(QString domain, WebInspectorOptions options,
                                                               CancelTokenPtr cancel)
{
    const QUrl address = options.siteAddress(QStringLiteral("http"), domain);
    co_return co_await fetch(address, std::move(options), std::move(cancel));
}

QCoro::Task<WebInspector::FetchResult> WebInspector::fetch(QUrl address, WebInspectorOptions options,
                                                           CancelTokenPtr cancel)
{
    FetchResult result;
    if (!address.isValid() || address.isRelative() || address.host().isEmpty()) {
        result.error = QStringLiteral("Not a valid web address: %1").arg(address.toString());
        co_return result;
    }

    auto capture = std::make_shared<TrustCapture>();
    capture->anchors = options.caCertificates;

    ProbeNetwork::HeadOptions head;
    head.userAgent = userAgent();
    head.caCertificates = options.caCertificates;
    head.limits.idleTimeout = options.requestTimeout;
    head.limits.wholeTimeout = options.resourceTimeout;
    // Every redirect between web addresses is followed, to plain HTTP as well, so the final
    // address tells where the site really ends up, in particular whether plain HTTP ends on HTTPS.
    head.limits.allowRedirect = [](const QUrl &target) {
        return target.scheme() == QLatin1String("https") || target.scheme() == QLatin1String("http");
    };

    // Each request, and each address it is redirected to, gets a connection of its own, so no
    // earlier trust decision is reused. An untrusted chain is recorded here and then fails the
    // request: trust is never overridden.
    // A named observer, not a lambda converted inside the co_await: GCC 12 would destroy that twice.
    const ProbeNetwork::TlsObserver observer = [capture](const QList<QSslCertificate> &chain,
                                                         const QList<QSslError> &errors) {
        capture->record(chain, errors);
    };
    const ProbeNetwork::Response response = co_await ProbeNetwork::head(address, head, observer, cancel);

    if (response.received) {
        result.statusCode = response.statusCode;
        if (response.finalUrl.isValid())
            result.finalURL = response.finalUrl;
        result.ssl = capture->captured;
        co_return result;
    }

    result.ssl = capture->captured;
    if (!result.ssl && address.scheme() == QLatin1String("https")
        && response.networkError == QNetworkReply::SslHandshakeFailedError) {
        // The handshake failed before any chain could be judged.
        SSLInfo made;
        made.valid = false;
        made.error = response.error;
        result.ssl = made;
    }
    result.error = response.error;
    co_return result;
}
