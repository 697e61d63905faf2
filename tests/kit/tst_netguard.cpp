/*
 * Checks a preloaded library that keeps tests off the network, by running a small probe program
 * under it and reading the exit status and error output. Each row of childCalls_data() names one
 * network call and its target, and childCalls() starts a separate process for it, since a blocked
 * call normally ends the process that made it. Targets outside loopback must be refused, and
 * loopback ones must go through. A further test checks that the guard is active in this very
 * process.
 */
#include <QtTest>

#include <QProcess>

#include <dlfcn.h>

// The probe's exit statuses (see netguard_probe.c) and the guard's own.
enum ProbeExit { WentThrough = 0, NoGuard = 3, Refused = 10, GuardExit = 98 };

class TestNetGuard : public QObject
{
    Q_OBJECT
private slots:
    void thisTestIsGuarded();
    void childCalls_data();
    void childCalls();
};

// Outside CTest the library is not preloaded, and the test is skipped instead of failing. Once the
// variable names the guard, the symbol must be found, because a variable alone does not prove that
// the library was loaded.
void TestNetGuard::thisTestIsGuarded()
{
    if (!qEnvironmentVariable("LD_PRELOAD").contains("netguard"))
        QSKIP("run through CTest, which preloads the guard");
    QVERIFY(dlsym(RTLD_DEFAULT, "quillomere_netguard_loaded"));
}

void TestNetGuard::childCalls_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("keepGoing"); // QUILLOMERE_NETGUARD_NO_EXIT
    // The values are cast to int below because Qt Test compares the type of each value with that
    // of its column, and the enum is a type of its own.
    QTest::addColumn<int>("exitCode");

    // TEST-NET addresses and a reserved name: nothing here could reach a real host even unguarded.
    QTest::newRow("connect IPv4") << "connect" << "192.0.2.1" << false << int(GuardExit);
    QTest::newRow("connect IPv6") << "connect" << "2001:db8::1" << false << int(GuardExit);
    // The same IPv4 target written as an IPv6 address. Its loopback counterpart further down must
    // pass, so the guard has to look at the embedded address.
    QTest::newRow("connect IPv4-mapped IPv6") << "connect" << "::ffff:192.0.2.1" << false << int(GuardExit);
    QTest::newRow("UDP datagram") << "udp" << "192.0.2.1" << false << int(GuardExit);
    QTest::newRow("sendmsg datagram") << "sendmsg" << "2001:db8::53" << false << int(GuardExit);
    QTest::newRow("getaddrinfo") << "resolve" << "guard-probe.example" << false << int(GuardExit);
    QTest::newRow("getaddrinfo of a public address") << "resolve" << "192.0.2.1" << false << int(GuardExit);
    QTest::newRow("gethostbyname") << "gethostbyname" << "guard-probe.example" << false << int(GuardExit);
    QTest::newRow("res_query") << "res_query" << "guard-probe.example" << false << int(GuardExit);
    QTest::newRow("reverse lookup") << "reverse" << "192.0.2.1" << false << int(GuardExit);
    QTest::newRow("localhost. is not in the hosts file") << "resolve" << "localhost." << false << int(GuardExit);
    // The first row's call again, but with the process allowed to continue: the probe then reports
    // the refusal itself with 10, where the guard would have ended it with 98.
    QTest::newRow("connect refused, process goes on") << "connect" << "192.0.2.1" << true << int(Refused);
    QTest::newRow("lookup refused, process goes on") << "resolve" << "guard-probe.example" << true << int(Refused);

    QTest::newRow("loopback IPv4") << "connect" << "127.0.0.1" << false << int(WentThrough);
    QTest::newRow("loopback elsewhere in 127/8") << "connect" << "127.45.6.7" << false << int(WentThrough);
    QTest::newRow("loopback IPv6") << "connect" << "::1" << false << int(WentThrough);
    QTest::newRow("loopback IPv4-mapped") << "connect" << "::ffff:127.0.0.1" << false << int(WentThrough);
    QTest::newRow("loopback datagram") << "udp" << "127.0.0.1" << false << int(WentThrough);
    QTest::newRow("resolve localhost") << "resolve" << "localhost" << false << int(WentThrough);
    QTest::newRow("resolve LOCALHOST") << "resolve" << "LOCALHOST" << false << int(WentThrough);
    QTest::newRow("resolve 127.0.0.1") << "resolve" << "127.0.0.1" << false << int(WentThrough);
    QTest::newRow("gethostbyname localhost") << "gethostbyname" << "localhost" << false << int(WentThrough);
    QTest::newRow("reverse loopback") << "reverse" << "127.0.0.1" << false << int(WentThrough);
}

void TestNetGuard::childCalls()
{
    QFETCH(QString, action);
    QFETCH(QString, argument);
    QFETCH(bool, keepGoing);
    QFETCH(int, exitCode);

    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces any inherited value, so the child loads this library whatever the parent was
    // started with.
    env.insert("LD_PRELOAD", QStringLiteral(NETGUARD_LIBRARY));
    // Removed first because an inherited setting would turn the expected 98 into 10 in the rows
    // that do not ask for it.
    env.remove("QUILLOMERE_NETGUARD_NO_EXIT");
    if (keepGoing)
        env.insert("QUILLOMERE_NETGUARD_NO_EXIT", "1");
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(NETGUARD_PROBE), {action, argument});
    // Also fails when the probe could not be started, so the exit code is read only from a process
    // that has really run.
    QVERIFY(probe.waitForFinished(10000));
    const QByteArray stderrText = probe.readAllStandardError();
    // Checked before the expected code, so that a missing guard is reported as such and not as a
    // wrong status.
    QVERIFY2(probe.exitCode() != NoGuard, "the guard did not load in the child");
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QVERIFY2(probe.exitCode() == exitCode,
             qPrintable(QString("exit %1, stderr: %2").arg(probe.exitCode()).arg(QString::fromUtf8(stderrText))));
    // The message must appear for both kinds of refusal, 98 and 10, and must be absent when the
    // call went through.
    QCOMPARE(stderrText.contains("NETWORK GUARD: blocked"), exitCode != WentThrough);
}

QTEST_GUILESS_MAIN(TestNetGuard)
#include "tst_netguard.moc"
