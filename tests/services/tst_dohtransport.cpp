/*
 * Runs the DNS-over-HTTPS path end to end against a local HTTP/2 server with a certificate from a
 * test authority. The first test sends raw queries through a plain network manager and checks the
 * fake's answers, delay and request log. The second runs a whole domain snapshot through the
 * lookup service and reads the same log to see how the questions travelled. In both, the fake gets
 * its answers and latency first, is then started, and is asked for its counts only after the
 * client has finished.
 */
#include <QtTest>

#include "DomainLookupService.h"
#include "FakeDohServer.h"
#include "TestCertificates.h"
#include "Wait.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// The resolver's real transport: DNS over HTTPS on an HTTP/2 connection negotiated by ALPN,
// against a hypercorn child process. Skipped where python3-hypercorn is not installed.
class TestDohTransport : public QObject
{
    Q_OBJECT

    static QJsonObject answer(int type, const QString &data)
    {
        return {{"Status", 0}, {"Answer", QJsonArray{QJsonObject{{"type", type}, {"data", data}}}}};
    }

private slots:
    // Qt Test runs this before the test functions, and a skip here skips all of them.
    void initTestCase()
    {
        if (!FakeDohServer::isAvailable())
            QSKIP("python3-hypercorn with python3-h2 is not installed (scripts/setup.sh installs it)");
    }

    // The fake itself: HTTP/2 over TLS trusted through the test authority, the set answer, the
    // no-such-name fallback, the latency, and the request log.
    void fakeAnswersOverHttp2()
    {
        TestCa ca;
        FakeDohServer doh;
        doh.setAnswer("acme.com", "A", answer(1, "192.0.2.7"));
        doh.setLatency(150);
        QVERIFY2(doh.start(ca.issue()), qPrintable(doh.errorOutput()));

        QNetworkAccessManager manager;
        auto get = [&](const QString &query) {
            QUrl url = doh.url();
            url.setQuery(query);
            QNetworkRequest request(url);
            // Without the test authority in the request's trust list, the TLS handshake with the
            // fake would fail.
            request.setSslConfiguration(ca.trustingConfiguration());
            request.setTransferTimeout(10000);
            return manager.get(request);
        };
        // Started before the first request is sent, so the elapsed time covers the whole simulated
        // latency. Only the lower bound is checked, since a slow machine may take longer.
        QElapsedTimer clock;
        clock.start();
        // The caller owns each reply. Both are declared after the manager and so are destroyed
        // before it.
        std::unique_ptr<QNetworkReply> known(get("name=acme.com&type=A"));
        std::unique_ptr<QNetworkReply> unknown(get("name=nowhere.example&type=NS"));
        QVERIFY(Wait::until([&] { return known->isFinished() && unknown->isFinished(); }, 10000));
        QVERIFY(clock.elapsed() >= 150);

        QCOMPARE(known->error(), QNetworkReply::NoError);
        QVERIFY(known->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool());
        QCOMPARE(QJsonDocument::fromJson(known->readAll()).object(), answer(1, "192.0.2.7"));
        QCOMPARE(QJsonDocument::fromJson(unknown->readAll()).object(), QJsonObject({{"Status", 3}}));

        const QList<FakeDohServer::Request> requests = doh.requests();
        QCOMPARE(requests.size(), 2);
        // The two queries overlap and may be logged in either order, so they are compared as a
        // set.
        QSet<QString> asked;
        for (const FakeDohServer::Request &request : requests) {
            QCOMPARE(request.httpVersion, QStringLiteral("2"));
            asked.insert(request.name + ' ' + request.type);
        }
        QCOMPARE(asked, (QSet<QString>{"acme.com A", "nowhere.example NS"}));
        QCOMPARE(doh.connectionCount(), 1);
    }

    // The production service puts the 21 questions of a full snapshot on one connection, all
    // in flight at once, so the snapshot costs about one round trip.
    void snapshotSharesOneConnection()
    {
        TestCa ca;
        FakeDohServer doh;
        doh.setAnswer("acme.com", "NS", answer(2, "ns1.example.net."));
        doh.setAnswer("acme.com", "A", answer(1, "192.0.2.1"));
        // The record data carries its own quotation marks, as TXT data does in presentation form.
        // The snapshot is expected to give the text without them.
        doh.setAnswer("acme.com", "TXT", answer(16, "\"v=spf1 -all\""));
        doh.setAnswer("google._domainkey.acme.com", "TXT", answer(16, "\"v=DKIM1; p=abc\""));
        // The delay keeps early questions unanswered while later ones are sent; with instant
        // answers the peak in-flight count could fall short of 21.
        doh.setLatency(500);
        QVERIFY2(doh.start(ca.issue()), qPrintable(doh.errorOutput()));

        NetworkLookupService::Config config;
        config.dns.resolverURL = doh.url();
        config.dns.caCertificates = {ca.certificate()};
        NetworkLookupService service(config);
        const auto snapshot = Wait::forTask(service.snapshot("acme.com"), 20000);
        QVERIFY(snapshot);
        QVERIFY(snapshot->failed.isEmpty());
        QCOMPARE(snapshot->status, DNSSnapshot::Status::ok);
        QCOMPARE(snapshot->addresses, QStringList{"192.0.2.1"});
        QCOMPARE(snapshot->spf, std::optional<QString>("v=spf1 -all"));
        QCOMPARE(snapshot->dkimSelectors, QStringList{"google"});

        const QList<FakeDohServer::Request> requests = doh.requests();
        QCOMPARE(requests.size(), 21);
        for (const FakeDohServer::Request &request : requests)
            QCOMPARE(request.httpVersion, QStringLiteral("2"));
        QCOMPARE(doh.connectionCount(), 1);
        QCOMPARE(doh.peakInFlight(), 21);
    }
};

QTEST_GUILESS_MAIN(TestDohTransport)
#include "tst_dohtransport.moc"
