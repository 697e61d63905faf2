#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// A dbus-daemon of our own for one test process, made the session bus before Qt
// first touches it. Its configuration names no service directories: with service
// activation an installed notification daemon would start on the first call and
// take the name from the test's fake.
//
// A test's main() is usually runOnPrivateBus<QGuiApplication, TestSomething>(argc, argv) (below);
// exit code 77 tells CTest the test was skipped.
class PrivateSessionBus
{
public:
    enum class Status { Started, Missing, Failed };

    Status start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) {
            std::fprintf(stderr, "SKIP: dbus-daemon is not installed\n");
            return Status::Missing;
        }
        if (!m_dir.isValid())
            return Status::Failed;
        const QString config = m_dir.filePath(QStringLiteral("session.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return Status::Failed;
        file.write(QByteArray(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=)") + QFile::encodeName(m_dir.path()) + R"(</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
        file.close();

        m_daemon.setProgram(daemon);
        m_daemon.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                               QStringLiteral("--print-address=1")});
        m_daemon.start();
        QByteArray address;
        while (!address.contains('\n') && m_daemon.waitForReadyRead(10000))
            address += m_daemon.readAllStandardOutput();
        address = address.trimmed();
        if (address.isEmpty()) {
            std::fprintf(stderr, "dbus-daemon did not start: %s\n", m_daemon.readAllStandardError().constData());
            return Status::Failed;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        return Status::Started;
    }

    ~PrivateSessionBus()
    {
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

// The whole main() of a test that talks to the session bus: the bus is ours before the
// application (and so Qt) first touches it; without dbus-daemon the test is skipped.
template<typename Application, typename Test>
int runOnPrivateBus(int argc, char **argv)
{
    PrivateSessionBus bus;
    switch (bus.start()) {
    case PrivateSessionBus::Status::Missing:
        return 77;
    case PrivateSessionBus::Status::Failed:
        return 1;
    case PrivateSessionBus::Status::Started:
        break;
    }
    Application app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
