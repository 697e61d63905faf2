#pragma once

#include "CancelToken.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// Plumbing shared by the website probe and the site-icon loader: where a site is reached, and
// one request whose body is read under a byte cap, whose duration is bounded as a whole, and
// whose redirects are followed by us rather than by Qt. Qt 6.4 sends some redirected requests
// twice and can end a chain of three or more redirects with a made-up status 100.
namespace ProbeNetwork {

// The address a site answers on for a scheme. Production: "scheme://host". Tests map a host to
// a loopback server and its port.
using SiteAddress = std::function<QUrl(const QString &scheme, const QString &host)>;
QUrl defaultSiteAddress(const QString &scheme, const QString &host);

struct Limits
{
    // Longest wait for the next piece of data (connecting included).
    std::chrono::milliseconds idleTimeout{10000};
    // Longest the whole request may take, however steadily data arrives.
    std::chrono::milliseconds wholeTimeout{15000};
    // Most body bytes kept; a longer body fails the request as soon as it is known or seen to be
    // longer. No value: the body is not wanted and is dropped as it arrives.
    std::optional<qint64> maxBodyBytes;
    // Redirects followed at most; one more fails the request.
    int maxRedirects = 20;
    // Whether a redirect to this (absolute) address is followed; a refused one fails the
    // request. Default: any http or https address.
    std::function<bool(const QUrl &)> allowRedirect;
    // A redirect to an address for which this is true is not followed: the request ends there,
    // with Response::handedOver set, for a caller that is asking that address already and will
    // take its answer for this one. Checked after the redirect has been allowed.
    std::function<bool(const QUrl &)> handOver;
};

struct Response
{
    // The final response was an HTTP response (any status); otherwise the request failed.
    bool received = false;
    int statusCode = 0;
    QUrl finalUrl;
    QByteArray body;         // at most maxBodyBytes
    bool tooLarge = false;   // the body was refused for its length
    bool timedOut = false;
    qint64 bytesRead = 0;    // body bytes taken off the reply, kept or not
    QString error;           // the failure's description; empty when a response was received
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError; // as Qt reported it
    int redirects = 0;       // redirects followed (or handed over) on the way
    // Set when the last redirect went to an address handed over (Limits::handOver); nothing
    // else but bytesRead, redirects and elapsed is then set.
    std::optional<QUrl> handedOver;
    std::chrono::milliseconds elapsed{0}; // from the start to the end of the whole request
};

// Sends `request` with `verb` ("HEAD" or "GET") through `manager`, follows redirects and waits
// for the final response. `onStarted` runs with each reply, the first and those of redirects,
// before any of its signals can arrive, so callers can watch its TLS events. Never throws;
// every failure is described in the Response.
QCoro::Task<Response> send(QNetworkAccessManager *manager, QNetworkRequest request, QByteArray verb,
                           Limits limits,
                           std::function<void(QNetworkReply *)> onStarted = {});

// The certificate chain a TLS connection was shown (leaf first) and what the trust evaluation
// found wrong with it (nothing: trusted). Trust is never overridden: a chain with errors ends
// the request after this report.
using TlsObserver = std::function<void(const QList<QSslCertificate> &chain, const QList<QSslError> &errors)>;

struct HeadOptions
{
    QByteArray userAgent;
    // The certificate authorities trusted; empty: the system's default set.
    QList<QSslCertificate> caCertificates;
    Limits limits; // maxBodyBytes does not apply: no body is read
};

// A HEAD request spoken directly over a socket of its own for every address of the redirect
// chain, so no connection, TLS session or trust decision is shared with any other request.
// Cheaper than a network access manager of its own per request, which costs a thread and its
// set-up each time. Redirects are followed as by send(); `observer` sees every TLS handshake.
// Once `cancel` fires the request ends at once, failed as cancelled, and the awaiting coroutine
// resumes right away rather than from the event loop: the one cancelling may be on its way out.
QCoro::Task<Response> head(QUrl address, HeadOptions options, TlsObserver observer = {}, CancelTokenPtr cancel = {});

// The text a request that ran out of time reports.
QString timeoutText();
// The text a request reports when its redirects pass Limits::maxRedirects.
QString tooManyRedirectsText();

} // namespace ProbeNetwork
