#pragma once

#include "CancelToken.h"
#include "ProbeNetwork.h"
#include "WebInfo.h"

#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <utility>

struct WebInspectorOptions
{
    // The certificate authorities the probe trusts; empty: the system's default set.
    QList<QSslCertificate> caCertificates;
    ProbeNetwork::SiteAddress siteAddress = ProbeNetwork::defaultSiteAddress;
    std::chrono::milliseconds requestTimeout{10000};  // longest wait for data
    std::chrono::milliseconds resourceTimeout{15000}; // longest a whole request may take
};

// Looks at an owned domain's website: a HEAD request to its https and http addresses, both at
// once, folded into the certificate facts of the HTTPS request and the website facts of both.
// Stateless: nothing survives from one call to the next.
class WebInspector
{
public:
    // The outcome of one request.
    struct FetchResult
    {
        std::optional<int> statusCode;  // the final response's status; absent when the request failed
        std::optional<QUrl> finalURL;   // the final response's address, after redirects
        std::optional<SSLInfo> ssl;     // the first certificate chain the request was shown
        std::optional<QString> error;   // absent when a response arrived

        friend bool operator==(const FetchResult &, const FetchResult &) = default;
    };

    using Inspection = std::pair<std::optional<SSLInfo>, HTTPInfo>;

    // Never fails: every outcome is expressed in the two records. Once `cancel` fires, the
    // requests still running end at once, failed as cancelled.
    static QCoro::Task<Inspection> inspect(QString domain, WebInspectorOptions options = {},
                                           CancelTokenPtr cancel = {});

    static QCoro::Task<FetchResult> fetchHTTPS(QString domain, WebInspectorOptions options = {},
                                               CancelTokenPtr cancel = {});
    static QCoro::Task<FetchResult> fetchHTTP(QString domain, WebInspectorOptions options = {},
                                              CancelTokenPtr cancel = {});
    static QCoro::Task<FetchResult> fetch(QUrl address, WebInspectorOptions options = {}, CancelTokenPtr cancel = {});

    // The website facts of the two requests of a probe.
    static HTTPInfo httpInfo(const FetchResult &https, const FetchResult &http);

    // The facts of a presented chain (leaf first) and the errors the trust evaluation found in
    // it (none: trusted). `anchors` are the trusted authorities, used to name the leaf's issuer
    // when the server sent the leaf alone.
    static SSLInfo sslInfo(const QList<QSslCertificate> &chain, const QList<QSslError> &errors,
                           const QList<QSslCertificate> &anchors);

    static QByteArray userAgent();
};
