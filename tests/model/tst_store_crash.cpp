/*
 * Runs a child process that saves in a loop and prints a number per save, kills it once enough
 * numbers have arrived, then opens the database it left and compares the contents with what was
 * printed. The rounds share one database path and one running count, so each child resumes on a
 * file that has already survived the earlier kills.
 */
#include <QtTest>

#include "DomainEvent.h"
#include "Idea.h"
#include "ModelContext.h"

#include <QProcess>

// A process killed with SIGKILL in the middle of a stream of saves must leave a database that
// opens, is sound, and holds every save that had returned before the kill.
class TestStoreCrash : public QObject
{
    Q_OBJECT

private slots:
    void killDuringSaveLoopKeepsEveryReturnedSave_data()
    {
        QTest::addColumn<QList<int>>("savesBeforeKill");
        QTest::newRow("three kills") << QList<int>{40, 113, 257};
    }

    void killDuringSaveLoopKeepsEveryReturnedSave()
    {
        QFETCH(QList<int>, savesBeforeKill);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quillomere.sqlite"));
        int reported = 0;

        for (int round = 0; round < savesBeforeKill.size(); ++round) {
            QProcess child;
            // The child gets the first number to save: if 45 was the last one reported, it starts
            // at 46 and this round waits for at least 45 + 113 = 158.
            child.start(QStringLiteral(STORE_SAVE_LOOP), {path, QString::number(reported + 1)});
            QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));

            QByteArray output;
            int last = reported;
            // Only complete lines count: a number is printed after its save returned.
            auto readLines = [&] {
                output += child.readAllStandardOutput();
                const int end = int(output.lastIndexOf('\n'));
                if (end < 0)
                    return;
                for (const QByteArray &line : output.left(end).split('\n')) {
                    if (!line.isEmpty())
                        last = line.toInt();
                }
                // An unfinished tail waits for the next read: "41\n4" sets last to 41 and keeps
                // "4".
                output = output.mid(end + 1);
            };
            while (last < reported + savesBeforeKill.at(round)) {
                QVERIFY2(child.waitForReadyRead(20000), child.readAllStandardError().constData());
                readLines();
            }
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            // A child that ended by itself would give NormalExit, and the round would have tested
            // no kill.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            // Numbers printed just before the kill may still be in the pipe, and they count as
            // reported too.
            readLines();
            reported = last;

            QString error;
            auto context = ModelContext::open(path, &error);
            QVERIFY2(context, qPrintable(error));
            QCOMPARE(context->store().integrityCheck(), QStringLiteral("ok"));
            QSet<int> saved;
            for (const DomainEvent *event : context->fetch<DomainEvent>())
                saved.insert(event->title().toInt());
            // Starts from 1 so that saves from earlier rounds are checked again.
            for (int n = 1; n <= reported; ++n)
                QVERIFY2(saved.contains(n), qPrintable(QStringLiteral("save %1 was reported but is missing").arg(n)));
            const QList<Idea *> ideas = context->fetch<Idea>();
            QCOMPARE(ideas.size(), 1);
            // May exceed reported, as the kill can fall between a save and its printed line.
            QVERIFY(ideas.first()->notes().toInt() >= reported);
            context->setAutosaveEnabled(false);
        }
    }
};

QTEST_GUILESS_MAIN(TestStoreCrash)
#include "tst_store_crash.moc"
