#include "Store.h"

#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

// ---------------------------------------------------------------------------------- Statement

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept
    : m_db(other.m_db), m_stmt(other.m_stmt), m_owner(other.m_owner)
{
    other.m_stmt = nullptr;
}

Statement &Statement::operator=(Statement &&other) noexcept
{
    if (this != &other) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = other.m_stmt;
        m_owner = other.m_owner;
        other.m_stmt = nullptr;
    }
    return *this;
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

void Statement::bindInt(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bindDouble(int index, double value)
{
    sqlite3_bind_double(m_stmt, index, value);
}

void Statement::bindText(int index, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void Statement::bindText(int index, const std::optional<QString> &value)
{
    if (value)
        bindText(index, *value);
    else
        bindNull(index);
}

void Statement::bindBlob(int index, const std::optional<QByteArray> &value)
{
    if (!value) {
        bindNull(index);
        return;
    }
    // A present but empty blob must stay distinguishable from NULL; SQLite stores a
    // zero-length blob when given a non-null pointer.
    static const char empty = 0;
    const char *data = value->isEmpty() ? &empty : value->constData();
    sqlite3_bind_blob(m_stmt, index, data, int(value->size()), SQLITE_TRANSIENT);
}

void Statement::bindDate(int index, const QDateTime &value)
{
    if (value.isValid())
        bindInt(index, value.toMSecsSinceEpoch());
    else
        bindNull(index);
}

void Statement::bindOptionalBool(int index, std::optional<bool> value)
{
    if (value)
        bindBool(index, *value);
    else
        bindNull(index);
}

void Statement::bindTextList(int index, const QStringList &value)
{
    if (value.isEmpty()) {
        sqlite3_bind_text(m_stmt, index, "[]", 2, SQLITE_STATIC);
        return;
    }
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact);
    sqlite3_bind_text(m_stmt, index, json.constData(), int(json.size()), SQLITE_TRANSIENT);
}

void Statement::bindVariant(int index, const QVariant &value)
{
    if (value.isNull()) {
        bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        bindBool(index, value.toBool());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        bindInt(index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        bindDouble(index, value.toDouble());
        break;
    case QMetaType::QDateTime:
        bindDate(index, value.toDateTime());
        break;
    case QMetaType::QByteArray:
        bindBlob(index, value.toByteArray());
        break;
    default:
        bindText(index, value.toString());
        break;
    }
}

int Statement::step()
{
    if (!m_stmt)
        return SQLITE_MISUSE;
    const int rc = sqlite3_step(m_stmt);
    if (m_owner && rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_owner->noteResult(rc);
    return rc;
}

void Statement::reset()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QString Statement::text(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? QString::fromUtf8(data, size) : QString();
}

std::optional<QString> Statement::optionalText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::optional<QByteArray> Statement::blob(int column) const
{
    if (isNull(column))
        return std::nullopt;
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? QByteArray(data, size) : QByteArray("");
}

QDateTime Statement::date(int column) const
{
    if (isNull(column))
        return {};
    return QDateTime::fromMSecsSinceEpoch(integer(column), Qt::UTC);
}

std::optional<bool> Statement::optionalBool(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return boolean(column);
}

QStringList Statement::textList(int column) const
{
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    if (!data || size <= 2)
        return {};
    const QJsonArray array = QJsonDocument::fromJson(QByteArray::fromRawData(data, size)).array();
    QStringList list;
    list.reserve(array.size());
    for (const QJsonValue &v : array)
        list.append(v.toString());
    return list;
}

// ------------------------------------------------------------------------------- Checkpointer

// Copies the write-ahead log back into the database file on a thread of its own, with a
// connection of its own. SQLite would otherwise do it inside whichever commit crosses the size
// threshold, and that commit would wait for two disk flushes. A passive checkpoint never blocks
// the writer, and one that a kill interrupts is simply done again later.
class Checkpointer
{
public:
    // Frames in the log after which a checkpoint is asked for (SQLite's own default).
    static constexpr int threshold = 1000;

    explicit Checkpointer(const QString &path) : m_path(path.toUtf8()), m_thread([this] { run(); }) {}
    ~Checkpointer()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void request()
    {
        {
            std::lock_guard lock(m_mutex);
            m_pending = true;
        }
        m_wake.notify_one();
    }

    static int walHook(void *self, sqlite3 *, const char *, int frames)
    {
        if (frames >= threshold)
            static_cast<Checkpointer *>(self)->request();
        return SQLITE_OK;
    }

private:
    void run()
    {
        sqlite3 *db = nullptr;
        for (;;) {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_pending || m_stop; });
            if (m_stop)
                break;
            m_pending = false;
            lock.unlock();
            if (!db && sqlite3_open_v2(m_path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
                sqlite3_close(db);
                db = nullptr;
                continue;
            }
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        if (db)
            sqlite3_close(db);
    }

    const QByteArray m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_pending = false;
    bool m_stop = false;
    std::thread m_thread; // last: starts running once everything above exists
};

// -------------------------------------------------------------------------------------- Store

namespace {
QString sqliteMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}
} // namespace

Store::~Store()
{
    // The checkpointer's connection goes first, so this one is the last to close and folds
    // the log back into the database file.
    m_checkpointer.reset();
    qDeleteAll(m_cache);
    m_cache.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
}

QString Store::defaultPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("Quillomere/Quillomere.sqlite"));
}

QString Store::legacyDefaultPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("Quillomere/Quillomere/Quillomere.sqlite"));
}

bool Store::moveStore(const QString &from, const QString &to, QString *errorText)
{
    auto fail = [&](const QString &reason) {
        if (errorText)
            *errorText = reason;
        return false;
    };
    if (from.isEmpty() || to.isEmpty() || QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath())
        return true;
    if (!QFileInfo::exists(from))
        return true;
    if (QFileInfo::exists(to)) {
        qWarning("Quillomere keeps the store at %s; an older one stays at %s", qPrintable(to), qPrintable(from));
        return true;
    }
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return fail(QStringLiteral("cannot create the folder %1").arg(QFileInfo(to).absolutePath()));

    // The log goes before the database file. Committed changes may live only in the -wal
    // file: should the process stop half-way, the next start still finds the database at the
    // old place and moves the rest, and never a database without its log.
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString source = from + QLatin1String(suffix);
        if (!QFileInfo::exists(source))
            continue;
        const QString target = to + QLatin1String(suffix);
        // A leftover at the target can only be an older copy of these same files.
        if (QFileInfo::exists(target) && !QFile::remove(target))
            return fail(QStringLiteral("cannot replace %1").arg(target));
        if (!QFile::rename(source, target))
            return fail(QStringLiteral("cannot move %1 to %2").arg(source, target));
    }
    if (!QFile::rename(from, to))
        return fail(QStringLiteral("cannot move %1 to %2").arg(from, to));
    // The old folder goes when nothing else is left in it.
    QDir().rmdir(QFileInfo(from).absolutePath());
    return true;
}

int Store::currentSchemaVersion()
{
    return int(schemaMigrations().size());
}

namespace {
bool isCorruption(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The files SQLite keeps beside the database.
QStringList companionFiles(const QString &path)
{
    return {path + QLatin1String("-wal"), path + QLatin1String("-shm"), path + QLatin1String("-journal")};
}

// Errors that mean the file or its folder takes no writes.
bool isWriteRefusal(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

bool hasLogContent(const QString &path)
{
    return QFileInfo(path + QLatin1String("-wal")).size() > 0;
}
} // namespace

bool Store::openFile(const QString &name, int flags, QString *errorText)
{
    if (m_db) {
        qDeleteAll(m_cache);
        m_cache.clear();
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    const int rc = sqlite3_open_v2(name.toUtf8().constData(), &m_db, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                                   nullptr);
    if (rc != SQLITE_OK) {
        *errorText = sqliteMessage(m_db);
        return false;
    }
    return true;
}

std::unique_ptr<Store> Store::open(const QString &path, QString *errorText)
{
    auto fail = [&](const QString &reason) {
        if (errorText)
            *errorText = reason;
        return std::unique_ptr<Store>();
    };

    if (path.isEmpty())
        return fail(QStringLiteral("no location for the database file"));
    const QFileInfo info(path);
    const bool existed = info.exists();
    if (!existed && !QDir().mkpath(info.absolutePath()))
        return fail(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    if (info.isDir())
        return fail(QStringLiteral("%1 is a folder, not a database file").arg(path));

    std::unique_ptr<Store> store(new Store);
    store->m_path = path;
    // A file name as a URI: "?" and "#" in a folder name must stay part of the path.
    const QString uri = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);

    QString reason;
    bool opened = store->openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &reason);
    // SQLite quietly opens a write-protected file for reading only; that is the read-only case.
    const bool writeProtected = opened && sqlite3_db_readonly(store->m_db, "main") == 1;
    // Whether the file is ours is settled before anything is written: switching the journal or
    // creating our tables would change another program's database.
    bool foreign = false;
    if (opened) {
        const Recognition recognition = store->recognise(&reason);
        foreign = recognition == Recognition::foreign;
        opened = recognition == Recognition::ours;
    }
    opened = opened && !writeProtected && store->configure(&reason) && store->migrate(&reason) && store->stamp(&reason);
    if (!opened && !foreign && existed && (writeProtected || isWriteRefusal(sqlite3_extended_errcode(store->m_db)))) {
        // A file that exists but cannot be written to, or whose folder takes no log beside it:
        // shown for reading, saves refused. Without a log beside it SQLite can still read the
        // file as it stands, which is all of it when no log was left.
        QString readOnlyReason;
        store->m_problem = Problem::readOnly;
        bool readable = store->openFile(uri, SQLITE_OPEN_READONLY, &readOnlyReason)
            && store->configureReadOnly(&readOnlyReason);
        if (!readable && !hasLogContent(path))
            readable = store->openFile(uri + QLatin1String("?immutable=1"), SQLITE_OPEN_READONLY, &readOnlyReason)
                && store->configureReadOnly(&readOnlyReason);
        if (readable) {
            store->m_opened = true;
            return store;
        }
        if (writeProtected)
            reason = readOnlyReason;
    }
    if (!opened) {
        const QString message = QStringLiteral("%1 (%2)").arg(reason, path);
        if (!existed) {
            // Nothing of a store that could not be made stays behind to be mistaken for one.
            store.reset();
            QFile::remove(path);
            for (const QString &file : companionFiles(path))
                QFile::remove(file);
        }
        return fail(message);
    }
    store->m_checkpointer = std::make_unique<Checkpointer>(path);
    sqlite3_wal_hook(store->m_db, &Checkpointer::walHook, store->m_checkpointer.get());
    store->m_opened = true;
    return store;
}

Store::Recognition Store::recognise(QString *errorText)
{
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    // The first read of the file: a file that is no database at all shows up here.
    Statement idStatement = prepare(QStringLiteral("PRAGMA application_id"));
    if (!idStatement.isValid() || idStatement.step() != SQLITE_ROW) {
        *errorText = lastErrorText();
        return Recognition::unreadable;
    }
    const qint64 id = idStatement.integer(0);
    const QString foreign = QStringLiteral("the file is another program's database, not a Quillomere store;"
                                           " it was left as it is");
    if (id == applicationId)
        return Recognition::ours;
    if (id != 0) {
        *errorText = foreign;
        return Recognition::foreign;
    }
    const int version = schemaVersion();
    Statement names = prepare(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"
                                             " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    if (version < 0 || !names.isValid()) {
        *errorText = lastErrorText();
        return Recognition::unreadable;
    }
    QSet<QString> tables;
    int rc = SQLITE_ROW;
    while ((rc = names.step()) == SQLITE_ROW)
        tables.insert(names.text(0));
    if (rc != SQLITE_DONE) {
        *errorText = lastErrorText();
        return Recognition::unreadable;
    }
    // A new or empty file is ours to fill.
    if (tables.isEmpty() && version == 0)
        return Recognition::ours;
    // Stores made before the mark existed: exactly the tables our migrations make.
    static const QSet<QString> ours = {
        QStringLiteral("project"),         QStringLiteral("idea"),         QStringLiteral("idea_collection"),
        QStringLiteral("watched_domain"), QStringLiteral("owned_domain"), QStringLiteral("domain_event"),
    };
    if (version >= 1 && tables == ours)
        return Recognition::ours;
    *errorText = foreign;
    return Recognition::foreign;
}

bool Store::stamp(QString *errorText)
{
    Statement read = prepare(QStringLiteral("PRAGMA application_id"));
    if (!read.isValid() || read.step() != SQLITE_ROW) {
        *errorText = lastErrorText();
        return false;
    }
    if (read.integer(0) == applicationId)
        return true;
    // PRAGMA takes no bound parameters; the value is our own constant.
    if (!exec(QStringLiteral("PRAGMA application_id=%1").arg(applicationId))) {
        *errorText = lastErrorText();
        return false;
    }
    return true;
}

bool Store::configureReadOnly(QString *errorText)
{
    sqlite3_extended_result_codes(m_db, 1);
    const int version = schemaVersion();
    if (version < 0) {
        *errorText = lastErrorText();
        return false;
    }
    // A read-only file cannot be brought forward, and one from a newer version is not ours to read.
    if (version != currentSchemaVersion()) {
        *errorText = QStringLiteral("the store cannot be written and has schema %1, this version needs %2")
                         .arg(version)
                         .arg(currentSchemaVersion());
        return false;
    }
    exec(QStringLiteral("PRAGMA mmap_size=2147418112"));
    return true;
}

bool Store::configure(QString *errorText)
{
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);

    // The first statement that reads the file is where a damaged or foreign file shows up.
    {
        Statement mode = prepare(QStringLiteral("PRAGMA journal_mode=WAL"));
        if (!mode.isValid() || mode.step() != SQLITE_ROW) {
            *errorText = lastErrorText();
            return false;
        }
        if (mode.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            *errorText = QStringLiteral("the database cannot use a write-ahead log");
            return false;
        }
    }
    // NORMAL in WAL mode: a commit that returned survives the process dying at any point;
    // only a power cut can lose the newest commits, and never consistency.
    // The log file stays between runs (emptied, and cut back to 4 MiB when a large write grew
    // it): creating it anew made the first save of every run wait for the file system.
    int persistWal = 1;
    sqlite3_file_control(m_db, "main", SQLITE_FCNTL_PERSIST_WAL, &persistWal);
    exec(QStringLiteral("PRAGMA journal_size_limit=4194304"));
    // Reads come straight from the mapped file instead of one system call per page; a list of
    // ten thousand rows reads twice as fast, and fetching it again several times faster. The whole
    // file is mapped (up to SQLite's own limit of 2 GiB): past a smaller map every page is read
    // through the small page cache again and again, and a store ten times as large took fifteen
    // times as long to list.
    exec(QStringLiteral("PRAGMA mmap_size=2147418112"));
    if (!exec(QStringLiteral("PRAGMA synchronous=NORMAL")) || !exec(QStringLiteral("PRAGMA foreign_keys=ON"))) {
        *errorText = lastErrorText();
        return false;
    }
    Statement fk = prepare(QStringLiteral("PRAGMA foreign_keys"));
    if (!fk.isValid() || fk.step() != SQLITE_ROW || fk.integer(0) != 1) {
        *errorText = QStringLiteral("foreign keys cannot be enforced");
        return false;
    }
    return true;
}

bool Store::migrate(QString *errorText)
{
    const int current = schemaVersion();
    if (current < 0) {
        *errorText = lastErrorText();
        return false;
    }
    const QList<QStringList> &migrations = schemaMigrations();
    if (current > migrations.size()) {
        *errorText = QStringLiteral("the store was written by a newer version of Quillomere"
                                    " (schema %1, this version knows up to %2)")
                         .arg(current)
                         .arg(migrations.size());
        return false;
    }
    for (int version = current; version < migrations.size(); ++version) {
        if (!begin()) {
            *errorText = lastErrorText();
            return false;
        }
        bool ok = true;
        for (const QString &sql : migrations.at(version)) {
            if (!exec(sql)) {
                ok = false;
                break;
            }
        }
        // PRAGMA takes no bound parameters; the value is our own integer.
        ok = ok && exec(QStringLiteral("PRAGMA user_version=%1").arg(version + 1));
        if (!ok) {
            *errorText = QStringLiteral("cannot bring the schema to version %1: %2").arg(version + 1).arg(lastErrorText());
            rollback();
            return false;
        }
        if (!commit()) {
            *errorText = lastErrorText();
            rollback();
            return false;
        }
    }
    return true;
}

Statement &Store::cached(const QString &sql)
{
    auto it = m_cache.constFind(sql);
    if (it != m_cache.constEnd()) {
        (*it)->reset();
        return **it;
    }
    Statement stmt = prepare(sql);
    if (!stmt.isValid()) {
        // Not cached: the next call prepares again and reports the error afresh.
        m_invalid = Statement();
        return m_invalid;
    }
    auto *kept = new Statement(std::move(stmt));
    m_cache.insert(sql, kept);
    return *kept;
}

Statement Store::prepare(const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        noteResult(rc);
        return Statement(m_db, nullptr);
    }
    return Statement(m_db, stmt, this);
}

bool Store::exec(const QString &sql)
{
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        noteResult(rc);
    return rc == SQLITE_OK;
}

void Store::setBusyTimeout(std::chrono::milliseconds timeout)
{
    sqlite3_busy_timeout(m_db, int(timeout.count()));
}

bool Store::begin()
{
    if (!isWritable())
        return false;
    // IMMEDIATE takes the write lock up front, so a second writer waits at BEGIN instead of
    // failing halfway through the transaction.
    return exec(QStringLiteral("BEGIN IMMEDIATE"));
}

bool Store::commit()
{
    return exec(QStringLiteral("COMMIT"));
}

void Store::rollback()
{
    if (!sqlite3_get_autocommit(m_db))
        exec(QStringLiteral("ROLLBACK"));
}

QString Store::lastErrorText() const
{
    return sqliteMessage(m_db);
}

QString Store::problemText() const
{
    switch (m_problem) {
    case Problem::none:
        break;
    case Problem::readOnly:
        return QStringLiteral("The Quillomere store is read-only: %1\n\nYour data is shown as it is in this file, "
                              "but changes you make will not be saved.")
            .arg(QDir::toNativeSeparators(m_path));
    case Problem::damaged:
        return QStringLiteral("The Quillomere store is damaged: %1\n\nQuillomere will write nothing more to this "
                              "file, so it stays as it is now. Changes you make will not be saved.")
            .arg(QDir::toNativeSeparators(m_path));
    }
    return {};
}

void Store::noteResult(int rc)
{
    ++m_failures;
    // Corruption met while opening fails the open instead, with SQLite's reason.
    if (m_opened && isCorruption(rc) && m_problem != Problem::damaged)
        markDamaged(sqliteMessage(m_db));
}

void Store::markDamaged(const QString &details)
{
    if (m_problem == Problem::damaged)
        return;
    qWarning("Store: %s is damaged (%s); nothing more is written to it", qPrintable(m_path), qPrintable(details));
    m_problem = Problem::damaged;
    // Checkpoints copy the log into the file: no more of them, neither in the background nor
    // when the last connection closes.
    m_checkpointer.reset();
    if (m_db) {
        sqlite3_wal_hook(m_db, nullptr, nullptr);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (m_problemHandler)
        m_problemHandler();
}

bool Store::verify()
{
    Statement stmt = prepare(QStringLiteral("PRAGMA quick_check"));
    if (!stmt.isValid())
        return m_problem != Problem::damaged;
    QStringList findings;
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW) {
        const QString line = stmt.text(0);
        if (line != QLatin1String("ok"))
            findings.append(line);
    }
    if (!findings.isEmpty())
        markDamaged(findings.first());
    return m_problem != Problem::damaged;
}

int Store::schemaVersion()
{
    Statement stmt = prepare(QStringLiteral("PRAGMA user_version"));
    if (!stmt.isValid() || stmt.step() != SQLITE_ROW)
        return -1;
    return int(stmt.integer(0));
}

QString Store::integrityCheck()
{
    Statement stmt = prepare(QStringLiteral("PRAGMA integrity_check"));
    if (!stmt.isValid())
        return lastErrorText();
    QStringList findings;
    int rc;
    while ((rc = stmt.step()) == SQLITE_ROW)
        findings.append(stmt.text(0));
    if (rc != SQLITE_DONE)
        findings.append(lastErrorText());
    return findings.join(QLatin1Char('\n'));
}
