#include "WebInspector.h"

#include <QSslConfiguration>
#include <QStringList>

#include <functional>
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

namespace {

// One request of a probe, and how it ended beyond what a FetchResult says.
struct Probe
{
    WebInspector::FetchResult result;
    std::optional<QUrl> handedOver; // see ProbeNetwork::Limits::handOver
    int redirects = 0;
    std::chrono::milliseconds elapsed{0};
};

// The request line and Host header a HEAD request for the address would send: two addresses
// that give the same ones ask the same server the same question.
bool sameRequest(const QUrl &a, const QUrl &b)
{
    const auto target = [](const QUrl &url) {
        const QString path = url.path(QUrl::FullyEncoded);
        return (path.isEmpty() ? QStringLiteral("/") : path)
            + (url.hasQuery() ? QLatin1Char('?') + url.query(QUrl::FullyEncoded) : QString());
    };
    const int defaultPort = a.scheme() == QLatin1String("https") ? 443 : 80;
    return a.scheme() == b.scheme() && a.host(QUrl::FullyEncoded) == b.host(QUrl::FullyEncoded)
        && a.port(defaultPort) == b.port(defaultPort) && a.userInfo().isEmpty() && b.userInfo().isEmpty()
        && target(a) == target(b);
}

QCoro::Task<Probe> probe(QUrl address, WebInspectorOptions options, CancelTokenPtr cancel,
                         std::function<bool(const QUrl &)> handOver);

} // namespace

QCoro::Task<WebInspector::Inspection> WebInspector::inspect(QString domain, WebInspectorOptions options,
                                                            CancelTokenPtr cancel)
{
    // Tasks start at once, so both requests are under way before the first wait.
    // A plain address that redirects to the very address the HTTPS request asks (the common
    // http://site/ -> https://site/) is not asked twice: the plain request takes the HTTPS
    // request's answer for the rest of its way, which saves a TLS handshake per probe. That
    // answer came over a connection and a trust evaluation of its own, as a second request's would.
    const QUrl secureAddress = options.siteAddress(QStringLiteral("https"), domain);
    const QUrl plainAddress = options.siteAddress(QStringLiteral("http"), domain);
    QCoro::Task<Probe> secureTask = probe(secureAddress, options, cancel, {});
    QCoro::Task<Probe> plainTask = probe(plainAddress, options, cancel, [secureAddress](const QUrl &target) {
        return sameRequest(target, secureAddress);
    });
    const Probe secure = co_await secureTask;
    Probe plain = co_await plainTask;
    if (plain.handedOver) {
        // What following the redirect would have ended in: the HTTPS request's outcome, within
        // the plain request's own limits on redirects and on its whole time.
        FetchResult &result = plain.result;
        result = FetchResult{};
        if (plain.redirects + secure.redirects > ProbeNetwork::Limits{}.maxRedirects) {
            result.error = ProbeNetwork::tooManyRedirectsText();
        } else if (plain.elapsed + secure.elapsed >= options.resourceTimeout) {
            result.error = ProbeNetwork::timeoutText();
        } else {
            result.statusCode = secure.result.statusCode;
            result.finalURL = secure.result.finalURL;
            result.error = secure.result.error;
        }
    }
    co_return Inspection{secure.result.ssl, httpInfo(secure.result, plain.result)};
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
    const Probe made = co_await probe(std::move(address), std::move(options), std::move(cancel), {});
    co_return made.result;
}

namespace {

QCoro::Task<Probe> probe(QUrl address, WebInspectorOptions options, CancelTokenPtr cancel,
                         std::function<bool(const QUrl &)> handOver)
{
    Probe made;
    WebInspector::FetchResult &result = made.result;
    if (!address.isValid() || address.isRelative() || address.host().isEmpty()) {
        result.error = QStringLiteral("Not a valid web address: %1").arg(address.toString());
        co_return made;
    }

    auto capture = std::make_shared<TrustCapture>();
    capture->anchors = options.caCertificates;

    ProbeNetwork::HeadOptions head;
    head.userAgent = WebInspector::userAgent();
    head.caCertificates = options.caCertificates;
    head.limits.idleTimeout = options.requestTimeout;
    head.limits.wholeTimeout = options.resourceTimeout;
    // Every redirect between web addresses is followed, to plain HTTP as well, so the final
    // address tells where the site really ends up, in particular whether plain HTTP ends on HTTPS.
    head.limits.allowRedirect = [](const QUrl &target) {
        return target.scheme() == QLatin1String("https") || target.scheme() == QLatin1String("http");
    };
    head.limits.handOver = std::move(handOver);

    // Each request, and each address it is redirected to, gets a connection of its own, so no
    // earlier trust decision is reused. An untrusted chain is recorded here and then fails the
    // request: trust is never overridden.
    // A named observer, not a lambda converted inside the co_await: GCC 12 would destroy that twice.
    const ProbeNetwork::TlsObserver observer = [capture](const QList<QSslCertificate> &chain,
                                                         const QList<QSslError> &errors) {
        capture->record(chain, errors);
    };
    const ProbeNetwork::Response response = co_await ProbeNetwork::head(address, head, observer, cancel);
    made.handedOver = response.handedOver;
    made.redirects = response.redirects;
    made.elapsed = response.elapsed;
    result.ssl = capture->captured;
    if (response.handedOver)
        co_return made;

    if (response.received) {
        result.statusCode = response.statusCode;
        if (response.finalUrl.isValid())
            result.finalURL = response.finalUrl;
        co_return made;
    }

    if (!result.ssl && address.scheme() == QLatin1String("https")
        && response.networkError == QNetworkReply::SslHandshakeFailedError) {
        // The handshake failed before any chain could be judged.
        SSLInfo failed;
        failed.valid = false;
        failed.error = response.error;
        result.ssl = failed;
    }
    result.error = response.error;
    co_return made;
}

} // namespace
