#include <QtTest>

#include <QElapsedTimer>
#include <QProcess>

#include "FakeHttpServer.h"
#include "FakeTcpServer.h"

// Quitting ends the process promptly whatever is in flight: with hundreds of checks waiting on
// registries and resolvers that never answer, the store is flushed and the process is gone
// within two seconds of "quit".
class TestQuit : public QObject
{
    Q_OBJECT

private slots:
    void quitEndsTheProcessWithLookupsPending()
    {
        FakeHttpServer http;
        QVERIFY(http.listen());
        http.setFallback([](const FakeHttpRequest &) { return FakeHttpResponse::neverAnswer(); });
        FakeTcpServer whois;
        QVERIFY(whois.listen());
        whois.setReply(FakeTcpReply::silent());

        QProcess probe;
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        probe.start(QStringLiteral(QUIT_PROBE),
                    {http.baseUrl().toString(), QString::number(whois.port()), QStringLiteral("500")});
        QVERIFY2(probe.waitForStarted(30000), qPrintable(probe.errorString()));
        auto stop = qScopeGuard([&probe] {
            if (probe.state() != QProcess::NotRunning) {
                probe.kill();
                probe.waitForFinished(30000);
            }
        });
        // Start-up (a store, 500 entries and their checks) may take long on a loaded machine;
        // only the quit is timed.
        QByteArray output;
        QVERIFY(QTest::qWaitFor(
            [&] {
                output += probe.readAllStandardOutput();
                return output.contains('\n') || probe.state() == QProcess::NotRunning;
            },
            120000));
        QCOMPARE(output.trimmed(), QByteArray("pending 500"));
        QTRY_VERIFY_WITH_TIMEOUT(http.requests().size() >= 6, 60000);

        QElapsedTimer sinceQuit;
        sinceQuit.start();
        probe.write("quit\n");
        probe.closeWriteChannel();
        QVERIFY(QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, 60000));
        const qint64 elapsed = sinceQuit.elapsed();
        qInfo("from quit to the end of the process: %lld ms", elapsed);
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY2(elapsed < 2000, qPrintable(QStringLiteral("the process took %1 ms to end").arg(elapsed)));
    }
};

QTEST_GUILESS_MAIN(TestQuit)
#include "tst_quit.moc"
