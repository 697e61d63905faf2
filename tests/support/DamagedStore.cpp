/*
 * Fills a store through ModelContext, then damages it beneath SQLite by overwriting raw bytes, and
 * hashes the files to show whether they changed. The functions share only the path. fill() has to
 * run before breakPage(), which needs at least three leaf pages to pick from.
 */
#include "DamagedStore.h"

#include "DomainEvent.h"
#include "Idea.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "WatchedDomain.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace DamagedStore {

bool fill(const QString &path)
{
    QString error;
    auto context = ModelContext::open(path, &error);
    if (!context)
        return false;
    // Spaces inside the brackets keep this a valid, empty JSON array while adding bulk: 50 rows of
    // 602 bytes are about 30 KB, more than seven 4 KiB pages can hold.
    const QByteArray history = '[' + QByteArray(600, ' ') + ']';
    for (int i = 0; i < rows; ++i) {
        const QString domain = QStringLiteral("name%1.com").arg(i);
        context->insert(new Idea(QStringLiteral("idea %1").arg(i), QString(), {}));
        context->insert(new WatchedDomain(domain))->setHistoryData(history);
        context->insert(new OwnedDomain(domain))->setNotes(QString(300, QLatin1Char('n')));
        context->insert(new DomainEvent(domain, EventKind::info, EventSource::watch, domain, QString(), false));
    }
    return context->save();
}

bool breakPage(const QString &path)
{
    // SQLite's own map of the file names the pages of each table.
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT pageno FROM dbstat WHERE name = 'watched_domain' AND pagetype = 'leaf'"
                       " ORDER BY pageno",
                       -1, &stmt, nullptr);
    QList<qint64> pages;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        pages.append(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (pages.size() < 3)
        return false;

    constexpr qint64 pageSize = 4096;
    QFile file(path);
    // SQLite numbers pages from 1, so leaves 5, 7 and 9 pick page 7, at byte 24576. ReadWrite
    // keeps the rest of the file, which WriteOnly alone would truncate.
    return file.open(QIODevice::ReadWrite) && file.seek((pages.at(pages.size() / 2) - 1) * pageSize)
        && file.write(QByteArray(pageSize, char(0x5a))) == pageSize;
}

QByteArray fingerprint(const QString &path)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &name : {path, path + QStringLiteral("-wal")}) {
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
        // A missing file adds size 0, so an absent log and an empty one hash alike.
        hash.addData(QByteArray::number(QFileInfo(name).size()));
    }
    return hash.result();
}

} // namespace DamagedStore
