#include <QtTest>

#include <QLockFile>

#include "SingleInstance.h"

#include <csignal>

// One running application per user, tried with real processes: the probe claims the lock as a
// launch of the application does.
class TestSingleInstance : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;

    QProcess *launch(const QStringList &extra = {})
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(QStringLiteral(INSTANCE_PROBE), QStringList{m_dir.path()} + extra);
        m_processes.push_back(std::move(process));
        return m_processes.back().get();
    }

    // The first line the probe printed ("first" or "second").
    static QByteArray role(QProcess *process)
    {
        while (!process->canReadLine() && process->waitForReadyRead(10000)) {
        }
        return process->readLine().trimmed();
    }

    static bool ends(QProcess *process, int exitCode)
    {
        return process->waitForFinished(10000) && process->exitStatus() == QProcess::NormalExit
            && process->exitCode() == exitCode;
    }

    // Every "shown" the first instance has printed so far.
    static int shownCount(QProcess *process)
    {
        process->waitForReadyRead(100);
        return int(process->readAllStandardOutput().count("shown\n"));
    }

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }

    void cleanup()
    {
        for (auto &process : m_processes) {
            process->closeWriteChannel();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
        m_processes.clear();
    }

    void secondLaunchFrontsTheFirstAndEnds()
    {
        QProcess *first = launch();
        QCOMPARE(role(first), QByteArray("first"));

        int shown = 0;
        for (int launchNumber = 0; launchNumber < 2; ++launchNumber) {
            QProcess *second = launch();
            QCOMPARE(role(second), QByteArray("second"));
            QVERIFY(ends(second, 0));
            QTRY_COMPARE((shown += shownCount(first)), launchNumber + 1);
        }
        QCOMPARE(first->state(), QProcess::Running);
    }

    void launchesAtOnceMakeOneFirst()
    {
        QList<QProcess *> launches;
        for (int i = 0; i < 5; ++i)
            launches.append(launch());
        int firsts = 0;
        QProcess *theFirst = nullptr;
        for (QProcess *process : std::as_const(launches)) {
            const QByteArray said = role(process);
            QVERIFY(said == "first" || said == "second");
            if (said == "first") {
                ++firsts;
                theFirst = process;
            }
        }
        QCOMPARE(firsts, 1);
        for (QProcess *process : std::as_const(launches)) {
            if (process != theFirst)
                QVERIFY(ends(process, 0));
        }
    }

    // A crashed first instance leaves its lock and socket behind; they do not lock the user out.
    void aDeadFirstInstanceIsTakenOver()
    {
        QProcess *first = launch();
        QCOMPARE(role(first), QByteArray("first"));
        ::kill(pid_t(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(5000));
        QVERIFY(QFileInfo::exists(m_dir.filePath(QStringLiteral("quillomere.lock"))));

        QProcess *next = launch();
        QCOMPARE(role(next), QByteArray("first"));
        QProcess *later = launch();
        QCOMPARE(role(later), QByteArray("second"));
        QVERIFY(ends(later, 0));
    }

    // An instance that holds the lock but does not answer (still starting, or hung) is never
    // joined by a second one: the later launch gives up and ends.
    void anUnansweringFirstInstanceIsNotJoined()
    {
        QLockFile held(m_dir.filePath(QStringLiteral("quillomere.lock")));
        QVERIFY(held.tryLock(0));
        QProcess *later = launch({QStringLiteral("300")});
        QCOMPARE(role(later), QByteArray("second"));
        QVERIFY(ends(later, 1));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
