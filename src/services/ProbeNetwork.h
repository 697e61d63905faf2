#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// Plumbing shared by the website probe and the site-icon loader: where a site is reached, and
// one request whose body is read under a byte cap and whose duration is bounded as a whole.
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
};

// Sends `request` with `verb` ("HEAD", "GET") through `manager` and waits for it to end.
// `onStarted` runs with the reply before any of its signals can arrive, so callers can watch
// for its TLS events. Never throws; every failure is described in the Response.
QCoro::Task<Response> send(QNetworkAccessManager *manager, QNetworkRequest request, QByteArray verb,
                           Limits limits,
                           std::function<void(QNetworkReply *)> onStarted = {});

// The text a request that ran out of time reports.
QString timeoutText();

} // namespace ProbeNetwork
