#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;
class Checkpointer;
class Store;

// One prepared SQLite statement. Values are always bound, never spliced into the SQL text.
// Column and parameter indexes are 0-based for columns and 1-based for parameters, as in SQLite.
class Statement
{
public:
    Statement() = default;
    Statement(sqlite3 *db, sqlite3_stmt *stmt, Store *owner = nullptr) : m_db(db), m_stmt(stmt), m_owner(owner) {}
    ~Statement();
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&other) noexcept;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }

    void bindNull(int index);
    void bindInt(int index, qint64 value);
    void bindBool(int index, bool value) { bindInt(index, value ? 1 : 0); }
    void bindDouble(int index, double value);
    void bindText(int index, const QString &value);
    void bindText(int index, const std::optional<QString> &value);
    void bindBlob(int index, const std::optional<QByteArray> &value);
    // A date is stored as whole milliseconds since 1970-01-01 UTC; an invalid date as NULL.
    void bindDate(int index, const QDateTime &value);
    void bindOptionalBool(int index, std::optional<bool> value);
    // A list of texts is stored as a JSON array.
    void bindTextList(int index, const QStringList &value);
    void bindVariant(int index, const QVariant &value);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Rewinds the statement and clears its bindings so it can be reused.
    void reset();

    bool isNull(int column) const;
    qint64 integer(int column) const;
    bool boolean(int column) const { return integer(column) != 0; }
    double real(int column) const;
    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    std::optional<QByteArray> blob(int column) const;
    QDateTime date(int column) const;
    std::optional<bool> optionalBool(int column) const;
    QStringList textList(int column) const;

private:
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    // Told about every failed step, so a damaged file is noticed wherever it shows.
    Store *m_owner = nullptr;
};

// The SQLite database behind the model context: one file, WAL journal, foreign keys on,
// schema version in PRAGMA user_version, brought forward by migrations when opened.
//
// A store is writable until it finds a reason not to be, and then stays so for its life:
// - read-only: the file or its folder cannot be written; it opens for reading instead.
// - damaged: SQLite reported corruption (at verify() or on any statement later). From then on
//   nothing is written to the file, not even the log's checkpoint on close, so whatever can be
//   rescued from it stays as it was.
// begin() refuses while the store is not writable; problemText() says why in plain words.
class Store
{
public:
    enum class Problem { none, readOnly, damaged };

    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // The database file in the user's data directory: $XDG_DATA_HOME/Quillomere/Quillomere.sqlite.
    static QString defaultPath();
    // Where earlier builds kept it, with the application's folder named twice.
    static QString legacyDefaultPath();

    // Moves the database at `from` (with its -wal and -shm files) to `to`, so an upgrade finds
    // the user's data. Nothing happens when there is nothing at `from`, and a database already
    // at `to` is never replaced: then the old one stays where it is. Call it before either file
    // is opened. False, with a reason in errorText, when the files could not be moved; whatever
    // was moved stays consistent with a later retry.
    static bool moveStore(const QString &from, const QString &to, QString *errorText = nullptr);

    // Opens (creating when missing) and migrates the database at path. On failure returns
    // nullptr and puts a readable reason into errorText; a file this call created is removed
    // again, so a failed first start leaves nothing behind. A file that exists but cannot be
    // written opens read-only.
    static std::unique_ptr<Store> open(const QString &path, QString *errorText);

    static int currentSchemaVersion();
    // The mark in the SQLite header (PRAGMA application_id) that says a file is our store.
    static constexpr qint32 applicationId = 0x51554c4d; // "QULM"

    QString path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

    // A statement kept prepared for the life of the store, reset and ready to bind.
    Statement &cached(const QString &sql);
    // A fresh statement, for SQL that is assembled per call.
    Statement prepare(const QString &sql);
    bool exec(const QString &sql);

    // How long a write waits for another connection's lock before giving up (5 s by default).
    void setBusyTimeout(std::chrono::milliseconds timeout);

    bool begin();
    bool commit();
    void rollback();

    // The text SQLite gives for the last failure on this connection.
    QString lastErrorText() const;
    int schemaVersion();
    // "ok" when the database is sound, otherwise SQLite's findings.
    QString integrityCheck();
    // SQLite's quick check of every page. False, and the store damaged, when it finds a fault.
    bool verify();

    bool isWritable() const { return m_problem == Problem::none; }
    Problem problem() const { return m_problem; }
    // For the user: which file, and what it means for their changes. Empty while writable.
    QString problemText() const;
    // Called once when the store stops being writable after it was opened.
    void setProblemHandler(std::function<void()> handler) { m_problemHandler = std::move(handler); }
    // Every failed step or exec so far: a reader compares it before and after its reads.
    quint64 failureCount() const { return m_failures; }
    // Stops all writing to the file for good. details go into the log only.
    void markDamaged(const QString &details);

private:
    friend class Statement;
    Store() = default;
    bool openFile(const QString &name, int flags, QString *errorText);
    bool configure(QString *errorText);
    bool configureReadOnly(QString *errorText);
    // Whether the open file is ours to write: our mark, or (from builds before the mark) our
    // tables and nothing else, or nothing at all yet. Reads only; unreadable when the reads
    // themselves fail, with SQLite's reason.
    enum class Recognition { ours, foreign, unreadable };
    Recognition recognise(QString *errorText);
    // Puts our mark on a store that does not carry it yet.
    bool stamp(QString *errorText);
    bool migrate(QString *errorText);
    void noteResult(int rc);

    sqlite3 *m_db = nullptr;
    Problem m_problem = Problem::none;
    bool m_opened = false;
    std::function<void()> m_problemHandler;
    quint64 m_failures = 0;
    QString m_path;
    std::unique_ptr<Checkpointer> m_checkpointer;
    QHash<QString, Statement *> m_cache;
    Statement m_invalid;
};
