#include <QtTest>

#include "DamagedStore.h"
#include "Idea.h"
#include "ModelContext.h"
#include "WatchedDomain.h"

#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <unistd.h>

// A store that cannot be trusted or cannot be written is never used as if it were whole: a
// damaged page is found and reported with the file's path, nothing more is written to that file,
// a fetch that breaks off is an error rather than a shorter list, a read-only store opens for
// viewing with saves refused, and a store that could not be created leaves no file behind.
namespace {

using DamagedStore::fingerprint;
using DamagedStore::rows;

QString storePath(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("Quillomere.sqlite"));
}

// Runs f with file-system permission checks made as an ordinary user, so a folder without
// write permission refuses writes even when the test runs as root.
template<typename F>
void asOrdinaryUser(F &&f)
{
    const bool root = geteuid() == 0;
    if (root)
        setfsuid(65534);
    f();
    if (root)
        setfsuid(0);
}

} // namespace

class TestStoreDamage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_path;
    QByteArray m_damaged;

    bool prepareDamagedStore()
    {
        m_path = storePath(m_dir);
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(m_path + suffix);
        if (!DamagedStore::fill(m_path) || !DamagedStore::breakPage(m_path))
            return false;
        m_damaged = fingerprint(m_path);
        return true;
    }

private slots:
    void damageIsFoundAtStartUpAndSaid()
    {
        QVERIFY(prepareDamagedStore());
        QString error;
        auto context = ModelContext::open(m_path, &error);
        QVERIFY2(context, qPrintable(error));
        QVERIFY(context->isWritable());
        QSignalSpy problem(context.get(), &ModelContext::problemChanged);

        QVERIFY(!context->verify());
        QVERIFY(!context->isWritable());
        QVERIFY(context->problem().startsWith(QStringLiteral("The Quillomere store is damaged: ") + m_path));
        QVERIFY(context->problem().contains(QStringLiteral("nothing more")));
        QVERIFY(problem.wait(1000));
        QCOMPARE(problem.size(), 1);
    }

    // Reads that hit the broken page fail as a whole, and what was found stops all writing.
    void fetchThatBreaksOffIsAnError()
    {
        QVERIFY(prepareDamagedStore());
        QString error;
        auto context = ModelContext::open(m_path, &error);
        QVERIFY2(context, qPrintable(error));

        QCOMPARE(context->tryFetch<Idea>().value_or(QList<Idea *>()).size(), rows);
        QVERIFY(!context->tryFetch<WatchedDomain>().has_value());
        QVERIFY(context->fetch<WatchedDomain>().isEmpty());
        QVERIFY(!context->lastError().isEmpty());
        QVERIFY(!context->isWritable());
    }

    void nothingIsWrittenToADamagedFile()
    {
        QVERIFY(prepareDamagedStore());
        {
            QString error;
            auto context = ModelContext::open(m_path, &error);
            QVERIFY2(context, qPrintable(error));
            QVERIFY(!context->verify());

            context->insert(new Idea(QStringLiteral("after the damage"), QString(), {}));
            context->fetch<Idea>().first()->setNotes(QStringLiteral("edited"));
            QVERIFY(!context->save());
            QCOMPARE(context->lastError(), context->problem());
            QTest::qWait(context->autosaveDelay().count() + 100);
        }
        QCOMPARE(fingerprint(m_path), m_damaged);
    }

    void soundStorePassesTheCheck()
    {
        QTemporaryDir dir;
        QVERIFY(DamagedStore::fill(storePath(dir)));
        QString error;
        auto context = ModelContext::open(storePath(dir), &error);
        QVERIFY2(context, qPrintable(error));
        QVERIFY(context->verify());
        QVERIFY(context->isWritable());
        QVERIFY(context->problem().isEmpty());
    }

    // The first write of a new store fails at every stage of its making; nothing stays behind
    // that a later start would take for a store.
    void storeThatCannotBeMadeLeavesNoFile_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("no room at all") << qint64(0);
        QTest::newRow("room for the first page") << qint64(4096);
        QTest::newRow("room for part of the schema") << qint64(20000);
    }

    void storeThatCannotBeMadeLeavesNoFile()
    {
        QFETCH(qint64, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data/Quillomere.sqlite"));

        // A file-size limit stands in for a full disk: writes past it fail as they would there.
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
        QString error;
        auto context = ModelContext::open(path, &error);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!context);
        QVERIFY(!error.isEmpty());
        QCOMPARE(QDir(dir.filePath(QStringLiteral("data"))).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void readOnlyStoreOpensForViewing_data()
    {
        QTest::addColumn<bool>("keepLogFiles");
        QTest::newRow("log files beside it") << true;
        QTest::newRow("no log files") << false;
    }

    void readOnlyStoreOpensForViewing()
    {
        QFETCH(bool, keepLogFiles);
        QTemporaryDir dir;
        const QString path = storePath(dir);
        QVERIFY(DamagedStore::fill(path));
        if (!keepLogFiles) {
            QFile::remove(path + QStringLiteral("-wal"));
            QFile::remove(path + QStringLiteral("-shm"));
        }
        const QByteArray before = fingerprint(path);
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            QFile::setPermissions(dir.filePath(name), readOnly);
        QFile::setPermissions(dir.path(), readOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);

        asOrdinaryUser([&] {
            QString error;
            auto context = ModelContext::open(path, &error);
            QVERIFY2(context, qPrintable(error));
            QVERIFY(!context->isWritable());
            QVERIFY(context->problem().startsWith(QStringLiteral("The Quillomere store is read-only: ") + path));
            QCOMPARE(context->fetch<WatchedDomain>().size(), rows);
            QVERIFY(context->verify());

            context->insert(new Idea(QStringLiteral("not kept"), QString(), {}));
            QVERIFY(!context->save());
            QCOMPARE(context->lastError(), context->problem());
        });
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(fingerprint(path), before);
    }
};

QTEST_GUILESS_MAIN(TestStoreDamage)
#include "tst_store_damage.moc"
