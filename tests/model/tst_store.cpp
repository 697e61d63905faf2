/*
 * Checks the SQLite-backed object store: opening and migrating files, loading and saving model
 * objects, queries, relationships between objects, deletion, autosave and the signal sent after a
 * save. Tests work on a TempStore, whose ModelContext inserts, fetches and saves objects, or open
 * a ModelContext on a file they prepared with plain SQL. What reached the disk is checked by
 * reopening the store, by a second context on the same file or by raw SQL, because the first
 * context answers from the objects it holds. Reopening deletes the objects of the old context, so
 * ids and property values are copied out beforehand.
 */
#include <QtTest>

#include "DomainEvent.h"
#include "FixedClock.h"
#include "Idea.h"
#include "LegacyCollections.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "Schema.h"
#include "TempStore.h"
#include "WatchedDomain.h"

#include <QMetaProperty>
#include <QTemporaryDir>

#include <sqlite3.h>

using namespace std::chrono_literals;

namespace {

// A fixed moment keeps results independent of the clock. The 789 milliseconds would reveal a store
// that rounds times to whole seconds.
const QDateTime t0(QDate(2024, 2, 29), QTime(12, 34, 56, 789), Qt::UTC);

// Every property a model class declares (its own and PersistentModel's), read through the
// meta-object, with object references replaced by ids so two contexts can be compared.
QVariantMap propertiesOf(const QObject *object)
{
    QVariantMap map;
    const QMetaObject *meta = object->metaObject();
    // Starting at QObject's own property count skips objectName, which is not part of the model.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        QVariant value = property.read(object);
        // Pointers differ between two contexts even for the same row, so the id stands in for the
        // object, and 0 for no object.
        if (value.metaType() == QMetaType::fromType<Project *>()) {
            const Project *p = value.value<Project *>();
            value = p ? p->id() : 0;
        } else if (value.metaType() == QMetaType::fromType<QList<Project *>>()) {
            // The ids stay in list order, so links that come back in another order count as a
            // difference.
            QVariantList ids;
            for (const Project *p : value.value<QList<Project *>>())
                ids.append(p->id());
            value = ids;
        } else if (value.metaType() == QMetaType::fromType<QList<Idea *>>()) {
            QVariantList ids;
            for (const Idea *idea : value.value<QList<Idea *>>())
                ids.append(idea->id());
            value = ids;
        }
        map.insert(QString::fromLatin1(property.name()), value);
    }
    return map;
}

// Names the properties whose values differ between two objects of one class.
QStringList differences(const QVariantMap &a, const QVariantMap &b)
{
    QStringList names;
    // Walks the keys of a alone, which is enough because both maps come from the same class and so
    // have the same keys.
    for (auto it = a.constBegin(); it != a.constEnd(); ++it) {
        if (it.value() != b.value(it.key()))
            names.append(it.key());
    }
    return names;
}

// Every field set here gets a value of its own, so a swapped or lost field shows up in a
// comparison. The curly quotes check that text outside ASCII survives encoding, and expiresAt is
// 40 days on, 9 April 2024.
DomainLookup sampleLookup(const QString &domain)
{
    DomainLookup lookup;
    lookup.domain = domain;
    lookup.availability = Availability::registered;
    lookup.registrar = QStringLiteral("Registrar “Ltd”");
    lookup.createdAt = t0.addYears(-3);
    lookup.expiresAt = t0.addDays(40);
    lookup.updatedAt = t0.addDays(-2);
    lookup.statuses = {QStringLiteral("clientTransferProhibited")};
    lookup.nameservers = {QStringLiteral("ns1.example.net"), QStringLiteral("ns2.example.net")};
    lookup.source = QStringLiteral("RDAP");
    lookup.message = QStringLiteral("ok");
    lookup.checkedAt = t0;
    return lookup;
}

int rowCount(ModelContext &context, const QString &sql)
{
    Statement stmt = context.store().prepare(sql);
    return stmt.step() == SQLITE_ROW ? int(stmt.integer(0)) : -1;
}

// Absent leaves the optional fields alone, while Empty sets them to empty values. The two are kept
// apart because a column must tell NULL from an empty value.
enum class Fill { Present, Absent, Empty };

// One object of every class with every field set, optional fields as asked.
struct Fixture
{
    // Plain pointers to objects the context owns after insert(); they dangle once the store is
    // reopened.
    Project *a = nullptr;
    Project *b = nullptr;
    Idea *idea = nullptr;
    WatchedDomain *watched = nullptr;
    OwnedDomain *owned = nullptr;
    DomainEvent *event = nullptr;

    // The order matters: roundTripKeepsEveryField matches this list by index against its list of
    // default objects and against the ids it reloads.
    QList<QObject *> all() const { return {a, b, idea, watched, owned, event}; }

    void build(ModelContext &context, Fill fill)
    {
        const bool present = fill == Fill::Present;
        const bool empty = fill == Fill::Empty;

        // Quotes of both kinds, a character outside ASCII and a line break would expose text that
        // is pasted into SQL or stored in the wrong encoding.
        a = context.insert(new Project(QStringLiteral("Zeta ✓ 'quoted' \"x\""), QStringLiteral("multi\nline"), 7));
        a->setCreatedAt(t0.addSecs(-100));
        if (present)
            a->setColorHex(QStringLiteral("#ff8800"));
        else if (empty)
            a->setColorHex(QString());
        b = context.insert(new Project(QStringLiteral("b"), QString(), 1));

        idea = context.insert(new Idea(QStringLiteral("Acme Corp"), QStringLiteral("notes ✎"),
                                       {QStringLiteral("x"), QStringLiteral("y")},
                                       QStringList{QStringLiteral("io"), QStringLiteral("dev")}));
        idea->setCreatedAt(t0);
        idea->setIsFavorite(true);
        idea->setIsArchived(true);
        if (present) {
            idea->setLookups({{QStringLiteral("acmecorp.com"), sampleLookup(QStringLiteral("acmecorp.com"))}});
            idea->setLastCheckedAt(t0.addSecs(60));
            idea->setProject(a);
            // The repeated b and the order b before a, against the order of insertion, are
            // deliberate input: whatever list the setter keeps has to come back identical after a
            // reload.
            idea->setCollections({b, a, b});
        } else if (empty) {
            // QByteArray("") is empty but not null. The reload must still report a value here, so
            // the store may not turn a zero-length blob into NULL.
            idea->setLookupsData(QByteArray(""));
            idea->setTags({});
            idea->setCustomExtensions({});
        }

        watched = context.insert(new WatchedDomain(QStringLiteral("watched.example")));
        watched->setAddedAt(t0.addDays(-10));
        watched->setStageRaw(QStringLiteral("redemption"));
        if (present) {
            watched->setLookup(sampleLookup(QStringLiteral("watched.example")));
            watched->setStageEnteredAt(t0.addDays(-3));
            watched->setEstimatedAvailableAt(t0.addDays(30));
            watched->setDnsResolves(true);
            watched->setDnsNameservers({QStringLiteral("ns1.x"), QStringLiteral("ns2.x")});
            watched->setDnsAddresses({QStringLiteral("192.0.2.1")});
            watched->setLastCheckedAt(t0);
            watched->setLastError(QStringLiteral("Timed out"));
            watched->setNotifiedKeys({QStringLiteral("dropday:2024-03-30")});
            // Between them the two entries have the DNS answer and the error text once set and
            // once missing, so both states of each optional member pass through the encoding.
            watched->setHistory({CheckEntry{t0, Availability::registered, LifecycleStage::redemption, true, std::nullopt},
                                 CheckEntry{t0.addSecs(1), Availability::error, LifecycleStage::unknown,
                                            std::nullopt, QStringLiteral("failed")}});
        } else if (empty) {
            watched->setLookupData(QByteArray(""));
            watched->setDnsResolves(false);
            // Even a null QString counts as a value when passed here: after the reload lastError()
            // is expected to hold something, unlike in the Absent case.
            watched->setLastError(QString());
            watched->setHistoryData(QByteArray(""));
        }

        owned = context.insert(new OwnedDomain(QStringLiteral("owned.example")));
        owned->setAddedAt(t0.addDays(-20));
        // 12.5 has an exact binary form, so the plain equality used to compare properties holds
        // after the round trip.
        owned->setRenewalCost(12.5);
        owned->setNotes(QStringLiteral("renew by hand"));
        owned->setTags({QStringLiteral("main")});
        if (present) {
            owned->setRegistrar(QStringLiteral("Registrar"));
            owned->setRegisteredAt(t0.addYears(-5));
            owned->setRenewalDate(t0.addDays(20));
            owned->setStatuses({QStringLiteral("client hold")});
            owned->setNameservers({QStringLiteral("ns.owned.example")});
            // Arbitrary bytes, NUL included: the store keeps blobs exactly.
            owned->setSnapshotData(QByteArray("{\"a\":1}\0\x01\xff", 10));
            owned->setLastCheckedAt(t0);
            owned->setNotifiedKeys({QStringLiteral("renew:2024-03-20:7")});
        } else if (empty) {
            owned->setSnapshotData(QByteArray(""));
        }

        event = context.insert(new DomainEvent(QStringLiteral("watched.example"), EventKind::dropDay,
                                               EventSource::watch, QStringLiteral("Title"),
                                               QStringLiteral("Detail"), false));
        event->setDate(t0.addSecs(5));
        event->setIsAlert(true);
    }
};

// Returns the base type so that objects of different classes fit in one list. An id without a row
// gives a null pointer, which the caller checks.
template<typename T>
QObject *reload(ModelContext &context, qint64 id)
{
    return context.byId<T>(id);
}

} // namespace

class TestStore : public QObject
{
    Q_OBJECT

private slots:
    void opensWithWalForeignKeysAndSchemaVersion()
    {
        TempStore store;
        QVERIFY2(store.isValid(), qPrintable(store.errorText()));
        // SQLite keeps foreign key enforcement per connection and not in the file, so it has to be
        // switched on at every opening.
        QCOMPARE(rowCount(store.context(), QStringLiteral("PRAGMA foreign_keys")), 1);
        Statement mode = store->store().prepare(QStringLiteral("PRAGMA journal_mode"));
        QCOMPARE(mode.step(), SQLITE_ROW);
        QCOMPARE(mode.text(0), QStringLiteral("wal"));
        // The schema version is the number of migrations applied. The same number after the reopen
        // below shows that none of them ran a second time.
        QCOMPARE(store->store().schemaVersion(), int(schemaMigrations().size()));
        QCOMPARE(store->store().integrityCheck(), QStringLiteral("ok"));
        QCOMPARE(store.reopen().store().schemaVersion(), int(schemaMigrations().size()));
    }

    // The queries every start makes find their rows through an index, not by walking a table
    // whose rows carry the encoded records. A few ideas, one with a legacy collection, so the
    // plan is the one a real store gets.
    void startupQueriesUseIndexes()
    {
        TempStore store;
        QVERIFY2(store.isValid(), qPrintable(store.errorText()));
        auto *legacy = store->insert(new Project(QStringLiteral("Old"), {}, 0));
        // Forty ideas, of which only number 7 points at the legacy collection, so the rows the
        // query wants are rare.
        for (int i = 0; i < 40; ++i)
            store->insert(new Idea(QStringLiteral("idea%1").arg(i), {}, {}))->setProject(i == 7 ? legacy : nullptr);
        QVERIFY(store->save());
        Statement plan = store->store().prepare(
            QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM idea WHERE project_id IS NOT NULL ORDER BY id ASC"));
        QStringList steps;
        // Column 3 of EXPLAIN QUERY PLAN holds the readable text of a step, which names the index
        // used. The full plan is printed if the expected index is missing from it.
        while (plan.step() == SQLITE_ROW)
            steps.append(plan.text(3));
        QVERIFY2(steps.join(QLatin1Char(' ')).contains(QLatin1String("idea_legacy_project")), qPrintable(steps.join(QLatin1Char(' '))));
        // One idea carries a legacy project, hence 1.
        QCOMPARE(migrateLegacyCollections(store.reopen()), 1);
    }

    void openFailureGivesReason_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reasonContains");
        QTest::newRow("path is a folder") << "folder" << "folder";
        QTest::newRow("not a database") << "garbage" << "not a database";
        QTest::newRow("newer schema") << "newer" << "newer version";
        QTest::newRow("parent is a file") << "parent-file" << "cannot create the folder";
    }

    void openFailureGivesReason()
    {
        QFETCH(QString, setup);
        QFETCH(QString, reasonContains);
        QTemporaryDir dir;
        QString path = dir.filePath(QStringLiteral("Quillomere.sqlite"));
        // Each branch leaves the path in a state that must make open() fail. A folder stands where
        // the file belongs, or 4096 letters take the place of a SQLite header.
        if (setup == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (setup == QLatin1String("garbage")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        } else if (setup == QLatin1String("newer")) {
            {
                QString error;
                // Makes a real store first and then marks it with version 999. The block closes
                // this context, so the attempt below meets a finished file.
                auto context = ModelContext::open(path, &error);
                QVERIFY(context);
                QVERIFY(context->store().exec(QStringLiteral("PRAGMA user_version=999")));
            }
        } else {
            // Creates a plain file and then asks for a store beneath it, so the parent folder can
            // neither be found nor made.
            QFile file(dir.filePath(QStringLiteral("plain")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            path = dir.filePath(QStringLiteral("plain/Quillomere.sqlite"));
        }
        QString error;
        QVERIFY(!ModelContext::open(path, &error));
        QVERIFY2(error.contains(reasonContains), qPrintable(error));
    }

    void newerSchemaLeavesFileUntouched()
    {
        TempStore store;
        store->insert(new Idea(QStringLiteral("keep"), {}, {}));
        QVERIFY(store->save());
        // Marked while the store is still open and closed right after, so the refused opening
        // below is the only thing that could alter the file.
        QVERIFY(store->store().exec(QStringLiteral("PRAGMA user_version=999")));
        store.close();
        QString error;
        QVERIFY(!ModelContext::open(store.path(), &error));
        // ModelContext refuses this file by now, so the row is counted through SQLite directly.
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(store.path().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM idea", -1, &stmt, nullptr);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(stmt, 0), 1);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }

    // A file written by any earlier version of the schema opens, is brought forward, and keeps
    // its rows; the lists and the sweep's due queries then run on it.
    void storesOfEarlierSchemasOpenWithTheirRows_data()
    {
        QTest::addColumn<int>("version");
        // With n migrations the rows run from 1 to n - 1. A new migration therefore adds a test
        // row for the version it replaces without any edit here.
        for (int version = 1; version < int(schemaMigrations().size()); ++version)
            QTest::newRow(qPrintable(QStringLiteral("schema %1").arg(version))) << version;
    }

    void storesOfEarlierSchemasOpenWithTheirRows()
    {
        QFETCH(int, version);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.sqlite"));
        const qint64 checked = QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC).toMSecsSinceEpoch();
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            // SQLite allocates the error text and the caller has to release it; sqlite3_free()
            // accepts the null pointer left after a success.
            auto exec = [db](const QString &sql) {
                char *message = nullptr;
                const bool ok = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK;
                if (!ok)
                    qWarning("%s: %s", qPrintable(sql), message);
                sqlite3_free(message);
                return ok;
            };
            // The migration at index v leads from version v to v + 1. For version 2 this runs
            // indexes 0 and 1, and the mark written afterwards says 2, so opening goes on from
            // index 2.
            for (int v = 0; v < version; ++v) {
                for (const QString &sql : schemaMigrations().at(v))
                    QVERIFY(exec(sql));
            }
            QVERIFY(exec(QStringLiteral("PRAGMA user_version=%1").arg(version)));
            // These inserts run on every old version, so they may name only columns that the first
            // schema already has.
            QVERIFY(exec(QStringLiteral("INSERT INTO idea (name, created_at, last_checked_at) VALUES ('old', 1, %1)")
                             .arg(checked)));
            QVERIFY(exec(QStringLiteral("INSERT INTO idea (name, created_at, is_archived) VALUES ('shelved', 2, 1)")));
            QVERIFY(exec(QStringLiteral("INSERT INTO watched_domain (domain, added_at, last_checked_at,"
                                        " estimated_available_at) VALUES ('w.com', 1, %1, %1)")
                             .arg(checked)));
            QVERIFY(exec(QStringLiteral("INSERT INTO owned_domain (domain, added_at) VALUES ('o.com', 1)")));
            sqlite3_close(db);
        }

        QString error;
        auto context = ModelContext::open(path, &error);
        QVERIFY2(context, qPrintable(error));
        QCOMPARE(context->store().schemaVersion(), int(schemaMigrations().size()));
        QCOMPARE(context->store().integrityCheck(), QStringLiteral("ok"));

        const QList<Idea *> ideas = context->fetch<Idea>({});
        QCOMPARE(ideas.size(), 2);
        // The checks by position count on a plain fetch giving the rows in the order they were
        // inserted.
        QCOMPARE(ideas.at(0)->name(), QStringLiteral("old"));
        QCOMPARE(ideas.at(0)->lastCheckedAt().toMSecsSinceEpoch(), checked);
        QVERIFY(ideas.at(1)->isArchived());
        const QList<WatchedDomain *> watched = context->fetch<WatchedDomain>({});
        QCOMPARE(watched.size(), 1);
        QCOMPARE(watched.at(0)->lastCheckedAt().toMSecsSinceEpoch(), checked);
        QCOMPARE(watched.at(0)->estimatedAvailableAt().toMSecsSinceEpoch(), checked);
        QCOMPARE(context->fetch<OwnedDomain>({}).size(), 1);

        // The limit lies one millisecond above the stored time, so "old" just falls below it.
        // "shelved" is ruled out because it is archived.
        FetchDescriptor due;
        due.predicate = Predicate::equal("isArchived", false) && Predicate::less("lastCheckedAt", checked + 1);
        due.sortBy = {{"lastCheckedAt", Qt::AscendingOrder}};
        QCOMPARE(context->fetch<Idea>(due), QList<Idea *>{ideas.at(0)});
        // The insert for o.com gave no last check, so its column is NULL and isAbsent has to find
        // it. A less-than comparison would not, since NULL compares as neither true nor false in
        // SQL.
        FetchDescriptor never;
        never.predicate = Predicate::isAbsent("lastCheckedAt");
        never.sortBy = {{"lastCheckedAt", Qt::AscendingOrder}};
        QCOMPARE(context->fetch<OwnedDomain>(never).size(), 1);

        // Reopening a brought-forward file changes nothing.
        context.reset();
        context = ModelContext::open(path, &error);
        QVERIFY2(context, qPrintable(error));
        QCOMPARE(context->fetch<Idea>({}).size(), 2);
    }

    // Another program's SQLite file at our path is refused before anything is written to it; our
    // own stores, with or without the mark of newer builds, and empty files open and get the mark.
    void recognisesOurStoreBeforeWriting_data()
    {
        QTest::addColumn<QStringList>("setup"); // SQL run on the file before we open it
        QTest::addColumn<bool>("ours");
        QTest::newRow("other program's tables") << QStringList{QStringLiteral("CREATE TABLE contacts (name TEXT)"),
                                                               QStringLiteral("INSERT INTO contacts VALUES ('a')")}
                                                << false;
        // Neither a table called idea nor a plausible schema version makes a file ours: here the
        // columns differ and a foreign table stands beside it.
        QTest::newRow("a table named like ours among others")
            << QStringList{QStringLiteral("CREATE TABLE idea (title TEXT)"), QStringLiteral("CREATE TABLE notes (x)"),
                           QStringLiteral("PRAGMA user_version=1")}
            << false;
        QTest::newRow("only a table named like ours") << QStringList{QStringLiteral("CREATE TABLE idea (title TEXT)")}
                                                      << false;
        QTest::newRow("another program's mark") << QStringList{QStringLiteral("PRAGMA application_id=1234")} << false;
        QTest::newRow("another program's WAL file")
            << QStringList{QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("CREATE TABLE t (x)")} << false;
        QTest::newRow("empty database") << QStringList{} << true;
        // Running all migrations by hand gives a current schema without the application id, which
        // only open() adds.
        QStringList legacy;
        for (const QStringList &migration : schemaMigrations())
            legacy += migration;
        legacy.append(QStringLiteral("PRAGMA user_version=%1").arg(schemaMigrations().size()));
        QTest::newRow("store of an earlier build, without the mark") << legacy << true;
        // Unmarked and outdated at once: this file has to be recognised from the first schema
        // alone and then brought forward as well.
        QStringList firstVersion = schemaMigrations().first();
        firstVersion.append(QStringLiteral("PRAGMA user_version=1"));
        QTest::newRow("first-version store, without the mark") << firstVersion << true;
    }

    void recognisesOurStoreBeforeWriting()
    {
        QFETCH(QStringList, setup);
        QFETCH(bool, ours);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quillomere.sqlite"));
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            for (const QString &sql : std::as_const(setup))
                QVERIFY2(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK,
                         sqlite3_errmsg(db));
            sqlite3_close(db);
        }
        // Reads the whole file for a byte-by-byte comparison, so even a changed header field in a
        // refused file is noticed.
        const auto bytes = [&path] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray before = bytes();
        QString error;
        {
            // The context lives only in this block, so it is closed before the bytes are compared
            // or the file is opened again.
            auto context = ModelContext::open(path, &error);
            QCOMPARE(bool(context), ours);
            if (ours) {
                Statement id = context->store().prepare(QStringLiteral("PRAGMA application_id"));
                QCOMPARE(id.step(), SQLITE_ROW);
                QCOMPARE(id.integer(0), qint64(Store::applicationId));
                QCOMPARE(context->store().schemaVersion(), int(schemaMigrations().size()));
                context->insert(new Idea(QStringLiteral("kept"), {}, {}));
                QVERIFY(context->save());
            }
        }
        if (!ours) {
            QVERIFY2(error.contains(QStringLiteral("another program's database")), qPrintable(error));
            QCOMPARE(bytes(), before);
            // Switching to WAL or writing in that mode would leave this side file. The setup
            // connection removed its own when it closed as the last one, so a -wal file here would
            // come from our attempt.
            QVERIFY(!QFileInfo::exists(path + QStringLiteral("-wal")));
            return;
        }
        // Once marked, it opens as ours again with what was saved.
        auto again = ModelContext::open(path, &error);
        QVERIFY2(again, qPrintable(error));
        QCOMPARE(again->fetch<Idea>().size(), 1);
    }

    void roundTripKeepsEveryField_data()
    {
        QTest::addColumn<int>("fill");
        QTest::newRow("optional fields present") << int(Fill::Present);
        QTest::newRow("optional fields absent") << int(Fill::Absent);
        QTest::newRow("optional fields present but empty") << int(Fill::Empty);
    }

    void roundTripKeepsEveryField()
    {
        QFETCH(int, fill);
        TempStore store;
        QVERIFY(store.isValid());
        // Leaves the explicit save() below as the one point where the fixture is written.
        store->setAutosaveEnabled(false);
        Fixture fixture;
        fixture.build(store.context(), Fill(fill));
        QVERIFY(store->save());

        if (Fill(fill) == Fill::Present) {
            // The fixture itself must set every persisted property away from its default, or a
            // column the store forgets would go unnoticed.
            const QSet<QString> derived{QStringLiteral("id"), QStringLiteral("isDeleted"),
                                        QStringLiteral("ideas"), QStringLiteral("members"),
                                        QStringLiteral("activeIdeaCount")};
            // In the same order as Fixture::all(), since both lists are walked with one index.
            // These objects never enter a context, so the test deletes them itself.
            const QList<QObject *> defaults{new Project, new Project, new Idea, new WatchedDomain,
                                            new OwnedDomain, new DomainEvent};
            const QList<QObject *> objects = fixture.all();
            for (int i = 0; i < objects.size(); ++i) {
                if (i == 1)
                    continue; // the second collection only serves as a link target
                const QVariantMap expected = propertiesOf(defaults[i]);
                const QVariantMap actual = propertiesOf(objects[i]);
                for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
                    if (!derived.contains(it.key()))
                        QVERIFY2(it.value() != actual.value(it.key()),
                                 qPrintable(QStringLiteral("%1.%2 is left at its default")
                                                .arg(QLatin1String(objects[i]->metaObject()->className()), it.key())));
                }
            }
            qDeleteAll(defaults);
        }

        QList<QVariantMap> before;
        QList<qint64> ids;
        // Values and ids are copied now because the reopen deletes these objects. The cast holds
        // because everything in the fixture list is a persistent model class.
        for (QObject *object : fixture.all()) {
            before.append(propertiesOf(object));
            ids.append(static_cast<PersistentModel *>(object)->id());
        }

        ModelContext &reopened = store.reopen();
        const QList<QObject *> after{reload<Project>(reopened, ids[0]), reload<Project>(reopened, ids[1]),
                                     reload<Idea>(reopened, ids[2]), reload<WatchedDomain>(reopened, ids[3]),
                                     reload<OwnedDomain>(reopened, ids[4]), reload<DomainEvent>(reopened, ids[5])};
        for (int i = 0; i < after.size(); ++i) {
            QVERIFY(after[i]);
            // Compares each object as it was before the reopen with the one loaded from disk, and
            // names the properties that differ in the failure text.
            const QStringList changed = differences(before[i], propertiesOf(after[i]));
            QVERIFY2(changed.isEmpty(), qPrintable(QStringLiteral("%1 changed: %2")
                                                       .arg(QLatin1String(after[i]->metaObject()->className()),
                                                            changed.join(QLatin1String(", ")))));
        }
        // Present-but-empty and absent stay apart.
        auto *idea = reopened.ideaById(ids[2]);
        // True for Present and Empty, false for Absent. The comparison above could not show this
        // if both sides had already merged the two states in memory.
        QCOMPARE(idea->lookupsData().has_value(), Fill(fill) != Fill::Absent);
        auto *watched = reopened.watchedDomainById(ids[3]);
        QCOMPARE(watched->lastError().has_value(), Fill(fill) != Fill::Absent);
        QCOMPARE(watched->dnsResolves().has_value(), Fill(fill) != Fill::Absent);
        QCOMPARE(reopened.store().integrityCheck(), QStringLiteral("ok"));
    }

    // Lookups and histories are stored encoded. Saving an edit to a plain field must not replace
    // them with the empty value of an object that has never decoded them.
    void plainEditKeepsUnreadEncodedFields()
    {
        TempStore store;
        auto *watched = store->insert(new WatchedDomain(QStringLiteral("w.example")));
        const QList<CheckEntry> history{CheckEntry{t0, Availability::registered, LifecycleStage::active, true, {}}};
        watched->setHistory(history);
        watched->setLookup(sampleLookup(QStringLiteral("w.example")));
        auto *idea = store->insert(new Idea(QStringLiteral("i"), {}, {}));
        idea->setLookups({{QStringLiteral("i.com"), sampleLookup(QStringLiteral("i.com"))}});
        QVERIFY(store->save());
        const qint64 watchedId = watched->id(), ideaId = idea->id();

        // Edited without anyone having read the encoded records since loading.
        ModelContext &context = store.reopen();
        // Only a plain field is touched on each object, and neither history() nor lookups() is
        // called before the save.
        context.watchedDomainById(watchedId)->setLastError(QStringLiteral("edited"));
        context.ideaById(ideaId)->setNotes(QStringLiteral("edited"));
        QVERIFY(context.save());

        ModelContext &after = store.reopen();
        // A third context reads the rows, so the records have to come from the file and not from
        // anything the edited objects still held.
        QCOMPARE(after.watchedDomainById(watchedId)->history(), history);
        QCOMPARE(after.watchedDomainById(watchedId)->lookup(), std::optional(sampleLookup(QStringLiteral("w.example"))));
        QCOMPARE(after.ideaById(ideaId)->lookups().size(), 1);
        QCOMPARE(after.ideaById(ideaId)->notes(), QStringLiteral("edited"));
    }

    // A saved history is read again from disk (here changed behind the object's back) rather than
    // kept: a sweep writes every watch, and the histories are a table's worth of memory.
    void savedHistoryIsReadAgainFromDisk()
    {
        TempStore store;
        auto *watched = store->insert(new WatchedDomain(QStringLiteral("w.example")));
        const CheckEntry first{t0, Availability::registered, LifecycleStage::active, true, {}};
        const CheckEntry second{t0.addDays(1), Availability::error, LifecycleStage::active, {}, QStringLiteral("offline")};
        watched->setHistory({first});
        QVERIFY(store->save());
        watched->setHistory({first, second});
        watched->setLastError(QStringLiteral("offline"));
        QVERIFY(store->save());
        // Plain SQL bypasses the object, which is not told of the change. An empty history
        // afterwards can therefore only have come from the disk.
        QVERIFY(store->store().exec(QStringLiteral("UPDATE watched_domain SET history_data = '[]' WHERE id = %1")
                                        .arg(watched->id())));
        QCOMPARE(watched->history(), QList<CheckEntry>());
        QCOMPARE(watched->lookup(), std::nullopt);
        // Plain fields stay in memory after a save; only the bulky encoded record is let go.
        QCOMPARE(watched->lastError(), std::optional(QStringLiteral("offline")));

        // An entry appended after the history went back to disk lands on what the disk holds.
        watched->setHistory({second});
        QVERIFY(store->save());
        QCOMPARE(watched->history(), QList<CheckEntry>{second});
        const qint64 id = watched->id(); // the reopen below deletes the object
        QCOMPARE(store.reopen().watchedDomainById(id)->history(), QList<CheckEntry>{second});
    }

    // The same for an idea's lookups.
    void savedLookupsAreReadAgainFromDisk()
    {
        TempStore store;
        auto *idea = store->insert(new Idea(QStringLiteral("lumen"), {}, {}));
        QVERIFY(store->save());
        DomainLookup available = sampleLookup(QStringLiteral("lumen.com"));
        available.availability = Availability::available;
        idea->setLookups({{QStringLiteral("lumen.com"), available}});
        QVERIFY(store->save());
        // The object was saved with one lookup, so an empty answer after this update shows that
        // the lookups were fetched anew.
        QVERIFY(store->store().exec(QStringLiteral("UPDATE idea SET lookups_data = '{}' WHERE id = %1").arg(idea->id())));
        QVERIFY(idea->lookups().isEmpty());

        // Setting the same lookups as before must still count as a change, since the row now holds
        // '{}'. A comparison with the value last set would skip the write and lose them.
        idea->setLookups({{QStringLiteral("lumen.com"), available}});
        QVERIFY(store->save());
        QCOMPARE(idea->lookups().value(QStringLiteral("lumen.com")).availability, Availability::available);
        const qint64 id = idea->id(); // the reopen below deletes the object
        QCOMPARE(store.reopen().ideaById(id)->lookups().size(), 1);
    }

    void identityMapGivesOneObjectPerRow()
    {
        TempStore store;
        auto *idea = store->insert(new Idea(QStringLiteral("one"), {}, {}));
        QVERIFY(store->save());
        // Compares pointers, not contents: a fetch and a lookup by id hand out the very object
        // that was inserted. Two objects for one row could carry conflicting edits.
        QCOMPARE(store->fetch<Idea>(), QList<Idea *>{idea});
        QCOMPARE(store->ideaById(idea->id()), idea);

        ModelContext &reopened = store.reopen();
        // value(0) gives a null pointer for an empty list, so a missing row fails the check below
        // instead of stopping the program.
        Idea *first = reopened.fetch<Idea>().value(0);
        QVERIFY(first);
        QCOMPARE(reopened.ideaById(first->id()), first);
        QCOMPARE(reopened.fetch<Idea>().value(0), first);
    }

    void fetchFiltersSortsAndLimitsInSql()
    {
        TempStore store;
        store->setAutosaveEnabled(false);
        FixedClock clock(t0);
        // Text with a quote and SQL in it. It can match as a plain value only when bound as a
        // parameter, and the count of 30 at the end shows the table is still there.
        const QString hostile = QStringLiteral("x'); DROP TABLE domain_event; --");
        // Multiples of 3 get the odd domain (10 events), odd numbers come from watch, and
        // multiples of 5 are no alerts (6 events). Dates lie a minute apart, so sorting by date is
        // sorting by number.
        for (int i = 0; i < 30; ++i) {
            auto *event = new DomainEvent(i % 3 == 0 ? hostile : QStringLiteral("a.example"), EventKind::dns,
                                          i % 2 ? EventSource::watch : EventSource::portfolio,
                                          QString::number(i), QString(), i % 5 != 0);
            event->setDate(t0.addSecs(i * 60));
            store->insert(event);
        }
        QVERIFY(store->save());

        FetchDescriptor feed;
        feed.predicate = Predicate::equal("isAlert", true);
        feed.sortBy = {{"date", Qt::DescendingOrder}};
        feed.limit = 5;
        QStringList titles;
        for (const DomainEvent *event : store->fetch<DomainEvent>(feed))
            titles.append(event->title());
        // 25 is missing because it is a multiple of 5, so the filter was applied before the limit
        // of 5 counted rows.
        QCOMPARE(titles, QStringList({"29", "28", "27", "26", "24"}));

        feed.offset = 5;
        titles.clear();
        for (const DomainEvent *event : store->fetch<DomainEvent>(feed))
            titles.append(event->title());
        // The offset skips five matching rows, not five table rows: the page goes on at 23 and
        // leaves out 20.
        QCOMPARE(titles, QStringList({"23", "22", "21", "19", "18"}));

        FetchDescriptor timeline;
        timeline.predicate = Predicate::equal("domain", hostile) && Predicate::equal("sourceRaw", "watch");
        timeline.sortBy = {{"date", Qt::DescendingOrder}};
        titles.clear();
        for (const DomainEvent *event : store->fetch<DomainEvent>(timeline))
            titles.append(event->title());
        // Odd multiples of 3, newest first.
        QCOMPARE(titles, QStringList({"27", "21", "15", "9", "3"}));

        // 30 events less the 6 multiples of 5 gives 24, and alerts start out unread.
        QCOMPARE(store->fetchCount<DomainEvent>(Predicate::equal("isAlert", true) && Predicate::equal("isRead", false)), 24);
        // 20 events have the other domain. Only event 0 is dated before the first minute, and it
        // has the odd domain, so the union is 21.
        QCOMPARE(store->fetchCount<DomainEvent>(!Predicate::equal("domain", hostile)
                                                || Predicate::less("date", t0.addSecs(60))),
                 21);
        QCOMPARE(rowCount(store.context(), QStringLiteral("SELECT COUNT(*) FROM domain_event")), 30);
    }

    // A name that is no property of the class must not reach the SQL. The fetch warns and gives an
    // empty list, neither failing in SQLite nor returning every row.
    void unknownPropertyFetchesNothing()
    {
        TempStore store;
        store->insert(new Idea(QStringLiteral("one"), {}, {}));
        FetchDescriptor bad;
        bad.predicate = Predicate::equal("name; DROP TABLE idea", 1);
        // Besides hiding the warning, ignoreMessage() makes the test fail if the warning does not
        // come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("predicate names a property")));
        QVERIFY(store->fetch<Idea>(bad).isEmpty());
        FetchDescriptor badSort;
        badSort.sortBy = {{"nope"}};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot sort")));
        QVERIFY(store->fetch<Idea>(badSort).isEmpty());
        QCOMPARE(store->fetch<Idea>().size(), 1);
    }

    void fetchSeesPendingEdits()
    {
        TempStore store;
        store->setAutosaveEnabled(false);
        auto *idea = store->insert(new Idea(QStringLiteral("one"), {}, {}));
        idea->setIsFavorite(true);
        FetchDescriptor favourites;
        favourites.predicate = Predicate::equal("isFavorite", true);
        // Nothing has been saved explicitly and autosave is off, yet the fetch has to find the
        // idea by its new value and, after the next edit, no longer find it.
        QCOMPARE(store->fetch<Idea>(favourites), QList<Idea *>{idea});
        idea->setIsFavorite(false);
        QVERIFY(store->fetch<Idea>(favourites).isEmpty());
    }

    void equalValueEmitsAndMarksNothing()
    {
        TempStore store;
        store->setAutosaveEnabled(false);
        auto *idea = store->insert(new Idea(QStringLiteral("same"), {}, {QStringLiteral("t")}));
        QVERIFY(store->save());
        QSignalSpy name(idea, &Idea::nameChanged);
        QSignalSpy tags(idea, &Idea::tagsChanged);
        idea->setName(QStringLiteral("same"));
        idea->setTags({QStringLiteral("t")});
        // The idea was never checked, so a null date equals what it holds and must not mark it
        // changed.
        idea->setLastCheckedAt(QDateTime());
        QCOMPARE(name.size(), 0);
        QCOMPARE(tags.size(), 0);
        QVERIFY(!store->hasChanges());
        idea->setName(QStringLiteral("other"));
        QCOMPARE(name.size(), 1);
        QVERIFY(store->hasChanges());
    }

    void deletingCollectionNullifiesIdeas()
    {
        TempStore store;
        store->setAutosaveEnabled(false);
        auto *a = store->insert(new Project(QStringLiteral("A"), {}, 0));
        auto *b = store->insert(new Project(QStringLiteral("B"), {}, 0));
        auto *loaded = store->insert(new Idea(QStringLiteral("loaded"), {}, {}));
        auto *unloaded = store->insert(new Idea(QStringLiteral("unloaded"), {}, {}));
        // a is linked twice around b. Deleting a has to take out every mention and leave just b.
        loaded->setCollections({a, b, a});
        loaded->setProject(a);
        unloaded->setCollections({b, a});
        unloaded->setProject(a);
        QVERIFY(store->save());
        const qint64 aId = a->id(), loadedId = loaded->id(), unloadedId = unloaded->id();

        // One idea in memory, one only on disk.
        ModelContext &context = store.reopen();
        context.setAutosaveEnabled(false);
        Idea *inMemory = context.ideaById(loadedId);
        Project *doomed = context.projectById(aId);
        QSignalSpy collectionsChanged(inMemory, &Idea::collectionsChanged);
        // The links go in memory at once, before any save, so a view holding the idea never sees a
        // deleted collection.
        context.remove(doomed);
        QVERIFY(doomed->isDeleted());
        QCOMPARE(inMemory->collections().size(), 1);
        QCOMPARE(inMemory->collections().first()->name(), QStringLiteral("B"));
        QCOMPARE(inMemory->project(), nullptr);
        // How often the signal comes is left open; it has to come at least once.
        QVERIFY(collectionsChanged.size() >= 1);
        QVERIFY(context.save());

        ModelContext &after = store.reopen();
        QCOMPARE(after.projectById(aId), nullptr);
        // The idea that was never loaded must end up the same as the one in memory, so its links
        // have to be cleared in the database too.
        for (qint64 id : {loadedId, unloadedId}) {
            Idea *idea = after.ideaById(id);
            QVERIFY(idea);
            QCOMPARE(idea->project(), nullptr);
            QCOMPARE(idea->collections().size(), 1);
            QCOMPARE(idea->collections().first()->name(), QStringLiteral("B"));
        }
        // Two ideas with one link each to B; the rows that pointed at A are gone.
        QCOMPARE(rowCount(after, QStringLiteral("SELECT COUNT(*) FROM idea_collection")), 2);
    }

    void deletingIdeaLeavesCollections()
    {
        TempStore store;
        store->setAutosaveEnabled(false);
        auto *a = store->insert(new Project(QStringLiteral("A"), {}, 0));
        auto *keep = store->insert(new Idea(QStringLiteral("keep"), {}, {}));
        auto *gone = store->insert(new Idea(QStringLiteral("gone"), {}, {}));
        keep->setCollections({a});
        gone->setCollections({a, a});
        gone->setProject(a);
        QVERIFY(store->save());
        // members() follows the collection links and lists gone once in spite of the double link;
        // ideas() follows the single project reference, which only gone has.
        QCOMPARE(a->members(), (QList<Idea *>{keep, gone}));
        QCOMPARE(a->ideas(), QList<Idea *>{gone});

        QSignalSpy members(a, &Project::membersChanged);
        store->remove(gone);
        // One removal announces one change, although the idea was linked twice.
        QCOMPARE(members.size(), 1);
        QCOMPARE(a->members(), QList<Idea *>{keep});
        QVERIFY(a->ideas().isEmpty());
        QVERIFY(store->save());

        ModelContext &after = store.reopen();
        QCOMPARE(after.fetch<Project>().size(), 1);
        QCOMPARE(after.fetch<Project>().first()->members().size(), 1);
        QCOMPARE(rowCount(after, QStringLiteral("SELECT COUNT(*) FROM idea_collection")), 1);
    }

    void relationshipsToNewObjectsAreInsertedWithThem()
    {
        TempStore store;
        auto *idea = new Idea(QStringLiteral("new"), {}, {});
        auto *collection = new Project(QStringLiteral("new collection"), {}, 2);
        // Neither object belongs to a context yet. Inserting the idea has to bring the collection
        // along, or the link would point at a row that doesn't exist.
        idea->toggleCollection(collection);
        store->insert(idea);
        // Ids are given out by insert(), before any save.
        QVERIFY(collection->id() > 0);
        QVERIFY(store->save());
        ModelContext &after = store.reopen();
        QCOMPARE(after.fetch<Idea>().first()->collections().first()->name(), QStringLiteral("new collection"));
    }

    void lateWriteToDeletedObjectWritesNothing()
    {
        TempStore store;
        store->setAutosaveEnabled(false);
        auto *idea = store->insert(new Idea(QStringLiteral("doomed"), {}, {}));
        auto *watched = store->insert(new WatchedDomain(QStringLiteral("doomed.example")));
        QVERIFY(store->save());
        const qint64 ideaId = idea->id(), watchedId = watched->id();

        // Deleted through the context while a check was waiting on the network.
        store->remove(idea);
        QVERIFY(store->save());
        QCOMPARE(store->ideaById(ideaId), nullptr);
        // The object outlives its removal and the save, so code that resumes with an old pointer
        // can still ask isDeleted(). Its setters then leave nothing to write.
        QVERIFY(idea->isDeleted());
        idea->setNotes(QStringLiteral("late"));
        idea->setLastCheckedAt(t0);
        QVERIFY(!store->hasChanges());
        QVERIFY(store->save());

        // Deleted behind the context's back: the late update finds no row and adds none.
        {
            auto second = store.openSecond();
            QVERIFY(second->store().exec(QStringLiteral("DELETE FROM watched_domain")));
        }
        // The context still believes the row exists. The save succeeds all the same, finds no row
        // to update, marks the object deleted and drops it from lookups by id.
        watched->setLastError(QStringLiteral("late"));
        QVERIFY(store->save());
        QVERIFY(watched->isDeleted());
        QCOMPARE(store->watchedDomainById(watchedId), nullptr);

        ModelContext &after = store.reopen();
        QCOMPARE(rowCount(after, QStringLiteral("SELECT COUNT(*) FROM idea")), 0);
        QCOMPARE(rowCount(after, QStringLiteral("SELECT COUNT(*) FROM watched_domain")), 0);
        QCOMPARE(after.ideaById(ideaId), nullptr);
    }

    void removedIdIsNeverGivenAgain()
    {
        TempStore store;
        auto *first = store->insert(new Idea(QStringLiteral("1"), {}, {}));
        auto *last = store->insert(new Idea(QStringLiteral("2"), {}, {}));
        QVERIFY(store->save());
        const qint64 lastId = last->id();
        QVERIFY(lastId > first->id());
        // The row with the highest id is removed on purpose: a plain SQLite rowid table would give
        // that same number to the next insert.
        store->remove(last);
        QVERIFY(store->save());
        ModelContext &after = store.reopen();
        auto *next = after.insert(new Idea(QStringLiteral("3"), {}, {}));
        QVERIFY(next->id() > lastId);
    }

    void insertThenRemoveBeforeSaveWritesNothing()
    {
        TempStore store;
        store->setAutosaveEnabled(false);
        auto *idea = store->insert(new Idea(QStringLiteral("brief"), {}, {}));
        store->remove(idea);
        // The insert and the removal cancel out, so the save below succeeds without writing a row
        // or emitting changed().
        QVERIFY(!store->hasChanges());
        QSignalSpy changed(&store.context(), &ModelContext::changed);
        QVERIFY(store->save());
        QCOMPARE(changed.size(), 0);
        QCOMPARE(rowCount(store.context(), QStringLiteral("SELECT COUNT(*) FROM idea")), 0);
    }

    void autosaveWritesEditsShortlyAfter()
    {
        TempStore store;
        store->setAutosaveDelay(20ms);
        auto *owned = store->insert(new OwnedDomain(QStringLiteral("auto.example")));
        QVERIFY(store->save());
        const qint64 id = owned->id();

        owned->setNotes(QStringLiteral("typed in a bound field"));
        QVERIFY(store->hasChanges());
        // Opens a new context on every call, since one kept open would go on answering from its
        // loaded object. A missing row reads as empty text.
        auto diskNotes = [&] {
            auto second = store.openSecond();
            OwnedDomain *onDisk = second->ownedDomainById(id);
            return onDisk ? onDisk->notes() : QString();
        };
        // No events have been processed since the edit, so the delayed save can't have run yet.
        // QTRY_COMPARE then runs the event loop and asks again until the text is on disk.
        QCOMPARE(diskNotes(), QString());
        QTRY_COMPARE(diskNotes(), QStringLiteral("typed in a bound field"));
        QVERIFY(!store->hasChanges());
    }

    void flushWritesWhatIsPending()
    {
        TempStore store;
        store->setAutosaveEnabled(false);
        auto *event = store->insert(new DomainEvent(QStringLiteral("q.example"), EventKind::info,
                                                    EventSource::system, QStringLiteral("t"), {}, true));
        QVERIFY(store->flush());
        const qint64 id = event->id();
        event->setIsRead(true);
        QVERIFY(store->flush());
        QVERIFY(store.openSecond()->eventById(id)->isRead());

        // Quitting without an explicit save: the context's end writes what is left.
        event->setTitle(QStringLiteral("at quit"));
        // Still the old title on disk, so the new one found after the reopen was written by the
        // closing context, even though autosave is off.
        QCOMPARE(store.openSecond()->eventById(id)->title(), QStringLiteral("t"));
        QCOMPARE(store.reopen().eventById(id)->title(), QStringLiteral("at quit"));
    }

    void aSaveSaysWhatItWrote()
    {
        TempStore store;
        store->setAutosaveEnabled(false);
        ModelContext &context = store.context();
        QList<std::pair<ModelEntities, QList<PersistentModel *>>> seen;
        // lastSave() is filled only while the signal is being emitted, so the handler copies both
        // parts for the checks below.
        connect(&context, &ModelContext::changed, this, [&] {
            seen.append({context.lastSave().structural, context.lastSave().updated});
        });
        auto *project = context.insert(new Project(QStringLiteral("p"), {}, 0));
        auto *idea = context.insert(new Idea(QStringLiteral("i"), {}, {}));
        auto *other = context.insert(new Idea(QStringLiteral("o"), {}, {}));
        QVERIFY(context.save());
        // Edits in place, a collection link among them: no class gained or lost objects.
        idea->setIsFavorite(true);
        other->setCollections({project});
        QVERIFY(context.save());
        context.remove(other);
        QVERIFY(context.save());

        QCOMPARE(seen.size(), 3);
        // Structural names the classes that gained or lost objects. Inserted objects are not
        // listed as updated, so the second list is empty here.
        QCOMPARE(seen.at(0).first, ModelEntities(ModelEntity::Idea | ModelEntity::Project));
        QVERIFY(seen.at(0).second.isEmpty());
        QCOMPARE(seen.at(1).first, ModelEntities());
        // Compared as a set because the order of updated objects is not part of the promise.
        QCOMPARE(QSet<PersistentModel *>(seen.at(1).second.cbegin(), seen.at(1).second.cend()),
                 (QSet<PersistentModel *>{idea, other}));
        QCOMPARE(seen.at(2).first, ModelEntities(ModelEntity::Idea));
        QCOMPARE(context.lastSave().updated.size(), 0); // read only while changed() is emitted
    }

    void changeSignalNamesTouchedClasses()
    {
        TempStore store;
        store->setAutosaveEnabled(false);
        QSignalSpy changed(&store.context(), &ModelContext::changed);
        auto *idea = store->insert(new Idea(QStringLiteral("i"), {}, {}));
        auto *event = store->insert(new DomainEvent(QStringLiteral("e"), EventKind::info, EventSource::idea,
                                                    QString(), QString(), false));
        QVERIFY(store->save());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).value<ModelEntities>(), ModelEntities(ModelEntity::Idea | ModelEntity::DomainEvent));

        // With nothing pending a save succeeds silently, and the signal count stays at 1.
        QVERIFY(store->save());
        QCOMPARE(changed.size(), 1);

        // This is a real change only because an event that is no alert starts out read. Setting an
        // equal value would mark nothing, and the save would not emit.
        event->setIsRead(false);
        QVERIFY(store->save());
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.at(1).at(0).value<ModelEntities>(), ModelEntities(ModelEntity::DomainEvent));

        store->remove(idea);
        QVERIFY(store->save());
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.at(2).at(0).value<ModelEntities>(), ModelEntities(ModelEntity::Idea));
    }

    void refusedSaveKeepsChangesPending()
    {
        TempStore store;
        store->setAutosaveEnabled(false);
        auto *idea = store->insert(new Idea(QStringLiteral("kept"), {}, {}));
        QVERIFY(store->save());
        const qint64 id = idea->id();

        auto blocker = store.openSecond();
        // Takes SQLite's single write lock on another connection, which makes the save below fail
        // with a busy database.
        QVERIFY(blocker->store().exec(QStringLiteral("BEGIN IMMEDIATE")));
        // Shortens the wait for the lock so that the refusal comes quickly.
        store->store().setBusyTimeout(20ms);
        idea->setNotes(QStringLiteral("pending"));
        auto *event = store->insert(new DomainEvent(QStringLiteral("x"), EventKind::info, EventSource::idea, {}, {}, false));
        // The edit and the new event are refused together. Both must stay pending, since the retry
        // below writes them without either being touched again.
        QVERIFY(!store->save());
        QVERIFY(!store->lastError().isEmpty());
        QVERIFY(store->hasChanges());

        QVERIFY(blocker->store().exec(QStringLiteral("ROLLBACK")));
        QVERIFY(store->save());
        // The second context loads the idea here for the first time, so it reads the saved row and
        // not an older copy of its own.
        QCOMPARE(blocker->ideaById(id)->notes(), QStringLiteral("pending"));
        QVERIFY(blocker->eventById(event->id()));
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
