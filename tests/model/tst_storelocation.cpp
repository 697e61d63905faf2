/*
 * Runs Store's path defaults and its store move against real SQLite files in temporary folders.
 * writeLiveDatabase plants a database whose row is still in the write-ahead log, moveStore is
 * called, and readRow then reads the target through SQLite, so a move that loses the log or parts
 * it from its main file shows up as a missing row. The table-driven case covers which of the two
 * places wins; the later ones cover a half-done move and reopening the result through Store.
 */
#include <QtTest>

#include "Store.h"

#include <sqlite3.h>

// Where the store lives, and the move of a store found where earlier builds kept it.
class TestStoreLocation : public QObject
{
    Q_OBJECT

private:
    // A database whose one row lives only in its -wal file, as a process that stopped without
    // closing leaves it: the three files are copied to `path` while the connection is open.
    static bool writeLiveDatabase(const QString &path, const QByteArray &row)
    {
        QTemporaryDir scratch;
        const QByteArray file = QFile::encodeName(scratch.filePath(QStringLiteral("live.sqlite")));
        sqlite3 *db = nullptr;
        if (sqlite3_open(file.constData(), &db) != SQLITE_OK)
            return false;
        // With automatic checkpoints off, a commit never copies pages from the log into the main
        // file, so the row stays in the -wal. The row is pasted into the SQL as it is and must
        // hold no single quote.
        const QByteArray sql = "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                               "CREATE TABLE t(x TEXT); INSERT INTO t VALUES('" + row + "');";
        bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        // QFile::copy creates no folders, so the target's folder has to exist first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // QFile::copy refuses to overwrite, so `path` must be unused; after one failure the
        // remaining copies are skipped and the result stays false.
        for (const char *suffix : {"", "-wal", "-shm"})
            ok = ok && QFile::copy(QFile::decodeName(file) + QLatin1String(suffix), path + QLatin1String(suffix));
        // Closing the last connection checkpoints the log and deletes it, so this has to come
        // after the copies.
        sqlite3_close(db);
        return ok;
    }

    // The row of such a database; empty when it cannot be read.
    static QByteArray readRow(const QString &path)
    {
        sqlite3 *db = nullptr;
        QByteArray row;
        // Without the create flag a missing file is an error instead of a new empty database.
        // Write access lets SQLite recover the copied log.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt *statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT x FROM t", -1, &statement, nullptr) == SQLITE_OK
                && sqlite3_step(statement) == SQLITE_ROW) {
                row = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
            }
            // Finalizing frees the column text, which `row` has already copied, and an unfinalized
            // statement would keep the connection from closing. A null statement is ignored.
            sqlite3_finalize(statement);
        }
        // SQLite can hand out a handle even when opening fails, so the close stands outside the
        // branch.
        sqlite3_close(db);
        return row;
    }

private Q_SLOTS:
    // Test mode points QStandardPaths at separate folders, away from the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void defaultPathNamesTheFolderOnce()
    {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        QCOMPARE(Store::defaultPath(), data + QStringLiteral("/Quillomere/Quillomere.sqlite"));
        QCOMPARE(Store::legacyDefaultPath(), data + QStringLiteral("/Quillomere/Quillomere/Quillomere.sqlite"));
    }

    void move_data()
    {
        QTest::addColumn<bool>("oldPresent");
        QTest::addColumn<bool>("newPresent");
        QTest::addColumn<QByteArray>("expectedNew");
        QTest::addColumn<bool>("oldRemains");
        QTest::newRow("old only") << true << false << QByteArray("old") << false;
        QTest::newRow("new only") << false << true << QByteArray("new") << false;
        // The store in the new place wins and the old one is left whole, so nothing is overwritten
        // or merged.
        QTest::newRow("both: the new one is kept") << true << true << QByteArray("new") << true;
        // An empty expected row means that no file may appear in the new place; the move still has
        // to report success.
        QTest::newRow("neither") << false << false << QByteArray() << false;
    }
    void move()
    {
        QFETCH(bool, oldPresent);
        QFETCH(bool, newPresent);
        QFETCH(QByteArray, expectedNew);
        QFETCH(bool, oldRemains);
        // The real layout: the old folder sits inside the new one.
        QTemporaryDir data;
        const QString from = data.filePath(QStringLiteral("Quillomere/Quillomere/Quillomere.sqlite"));
        const QString to = data.filePath(QStringLiteral("Quillomere/Quillomere.sqlite"));
        if (oldPresent)
            QVERIFY(writeLiveDatabase(from, "old"));
        if (newPresent)
            QVERIFY(writeLiveDatabase(to, "new"));

        QString error;
        QVERIFY2(Store::moveStore(from, to, &error), qPrintable(error));

        QCOMPARE(QFileInfo::exists(to), !expectedNew.isEmpty());
        if (!expectedNew.isEmpty())
            QCOMPARE(readRow(to), expectedNew);
        QCOMPARE(QFileInfo::exists(from), oldRemains);
        if (oldRemains) {
            QCOMPARE(readRow(from), QByteArray("old"));
        } else {
            QVERIFY(!QFileInfo::exists(from + QStringLiteral("-wal")));
            QVERIFY(!QFileInfo::exists(from + QStringLiteral("-shm")));
        }
        // A second start finds nothing more to do and changes nothing.
        QVERIFY(Store::moveStore(from, to, &error));
        if (!expectedNew.isEmpty())
            QCOMPARE(readRow(to), expectedNew);
    }

    // A move that stopped after the log had gone over is completed by the next start.
    void interruptedMoveCompletes()
    {
        QTemporaryDir data;
        const QString from = data.filePath(QStringLiteral("old/Quillomere.sqlite"));
        const QString to = data.filePath(QStringLiteral("new/Quillomere.sqlite"));
        QVERIFY(writeLiveDatabase(from, "old"));
        QVERIFY(QDir().mkpath(data.filePath(QStringLiteral("new"))));
        // Now the log is in the new folder while the main file and -shm are still in the old one.
        // The row exists only in that log, so reading "old" afterwards needs the main file placed
        // beside it with the log kept.
        QVERIFY(QFile::rename(from + QStringLiteral("-wal"), to + QStringLiteral("-wal")));

        QVERIFY(Store::moveStore(from, to));
        QCOMPARE(readRow(to), QByteArray("old"));
        QVERIFY(!QFileInfo::exists(from));
    }

    void theMovedStoreOpens()
    {
        QTemporaryDir data;
        const QString from = data.filePath(QStringLiteral("Quillomere/Quillomere/Quillomere.sqlite"));
        const QString to = data.filePath(QStringLiteral("Quillomere/Quillomere.sqlite"));
        QString error;
        {
            // The inner block destroys the Store before the move, so none is open on the files
            // while they change place.
            std::unique_ptr<Store> store = Store::open(from, &error);
            QVERIFY2(store, qPrintable(error));
            QVERIFY(store->exec(QStringLiteral("CREATE TABLE kept(x); INSERT INTO kept VALUES(1)")));
        }
        QVERIFY(Store::moveStore(from, to, &error));
        QVERIFY(!QFileInfo::exists(QFileInfo(from).absolutePath())); // the emptied folder went too
        std::unique_ptr<Store> moved = Store::open(to, &error);
        QVERIFY2(moved, qPrintable(error));
        // A new empty database would have no table `kept`, so a count of 1 shows that the old
        // contents were opened.
        Statement count = moved->prepare(QStringLiteral("SELECT count(*) FROM kept"));
        QCOMPARE(count.step(), SQLITE_ROW);
        QCOMPARE(count.integer(0), 1);
    }
};

QTEST_GUILESS_MAIN(TestStoreLocation)
#include "tst_storelocation.moc"
