#pragma once

#include "TestCertificates.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// A DNS-over-HTTPS resolver (JSON form) on 127.0.0.1 that speaks HTTP/2 over TLS with ALPN, as
// public resolvers do: hypercorn (Debian's python3-hypercorn with python3-h2) serving
// fake_doh.py in a child process. Our in-process FakeHttpServer speaks HTTP/1.1 only, where Qt
// opens at most six connections per host; this one shows whether the questions of a snapshot
// really share one multiplexed connection.
//
//   if (!FakeDohServer::isAvailable()) QSKIP(...);
//   TestCa ca;
//   FakeDohServer doh;
//   doh.setAnswer("acme.com", "A", {{"Status", 0}, {"Answer", ...}});
//   doh.setLatency(100);
//   QVERIFY(doh.start(ca.issue()));
//   config.resolverURL = doh.url();  config.caCertificates = {ca.certificate()};
//
// Answers and latency are fixed when start() runs. A question without an answer gets
// {"Status": 3}. Every answer waits the latency from its request's arrival (asyncio's timers
// never fire early, so no figure is flattered).
class FakeDohServer
{
public:
    struct Request
    {
        quint16 clientPort = 0;   // the connection it came over
        QString httpVersion;      // "2" over HTTP/2, "1.1" over HTTP/1.1
        QString name;
        QString type;
        int inFlight = 0;         // requests waiting for their answers when it arrived, itself included
    };

    FakeDohServer() = default;
    ~FakeDohServer();
    FakeDohServer(const FakeDohServer &) = delete;
    FakeDohServer &operator=(const FakeDohServer &) = delete;

    // True when /usr/bin/python3 can import hypercorn and h2 (scripts/setup.sh installs them).
    static bool isAvailable();

    void setAnswer(const QString &name, const QString &type, const QJsonObject &reply);
    void setLatency(int ms) { m_latencyMs = ms; }

    // Starts the child with this certificate and waits until it listens. False when it could
    // not start or did not report its port within the time-out.
    bool start(const TestIdentity &identity, int timeoutMs = 10000);
    void stop();

    // https://127.0.0.1:<port>/dns-query
    QUrl url() const;
    quint16 port() const { return m_port; }

    // The requests reported so far, in arrival order.
    QList<Request> requests();
    // How many distinct connections carried them.
    int connectionCount();
    // The most requests that waited for their answers at one moment.
    int peakInFlight();
    // The child's standard error, for a failure message.
    QString errorOutput();

private:
    void collect();

    QTemporaryDir m_dir;
    QProcess m_process;
    QMap<QString, QJsonObject> m_answers;
    int m_latencyMs = 0;
    quint16 m_port = 0;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QList<Request> m_requests;
};
