#include "Schema.h"

// Dates are INTEGER milliseconds since 1970-01-01 UTC, lists of texts are JSON arrays in TEXT
// columns, encoded records are BLOBs. NULL means "absent" for every optional column. The BLOBs
// come last in their tables: a list reads the other columns without walking a row's overflow
// pages.
// AUTOINCREMENT keeps a deleted row's id from ever being handed out again, so an id held by
// a caller across a network wait can only ever name that one object.
const QList<QStringList> &schemaMigrations()
{
    static const QList<QStringList> migrations = {
        {
            QStringLiteral(
                "CREATE TABLE project ("
                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " name TEXT NOT NULL DEFAULT '',"
                " notes TEXT NOT NULL DEFAULT '',"
                " color_index INTEGER NOT NULL DEFAULT 0,"
                " color_hex TEXT,"
                " created_at INTEGER NOT NULL)"),
            QStringLiteral(
                "CREATE TABLE idea ("
                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " name TEXT NOT NULL DEFAULT '',"
                " notes TEXT NOT NULL DEFAULT '',"
                " created_at INTEGER NOT NULL,"
                " tags TEXT NOT NULL DEFAULT '[]',"
                " uses_custom_extensions INTEGER NOT NULL DEFAULT 0,"
                " custom_extensions TEXT NOT NULL DEFAULT '[]',"
                " is_favorite INTEGER NOT NULL DEFAULT 0,"
                " is_archived INTEGER NOT NULL DEFAULT 0,"
                " last_checked_at INTEGER,"
                " project_id INTEGER REFERENCES project(id) ON DELETE SET NULL,"
                " lookups_data BLOB)"),
            QStringLiteral("CREATE INDEX idea_project ON idea(project_id)"),
            QStringLiteral("CREATE INDEX idea_created_at ON idea(created_at)"),
            // The ordered idea-collection link. Duplicates are allowed, so the key is the
            // position inside the idea's list, not the pair. Deleting either side removes only
            // the links.
            QStringLiteral(
                "CREATE TABLE idea_collection ("
                " idea_id INTEGER NOT NULL REFERENCES idea(id) ON DELETE CASCADE,"
                " position INTEGER NOT NULL,"
                " project_id INTEGER NOT NULL REFERENCES project(id) ON DELETE CASCADE,"
                " PRIMARY KEY (idea_id, position)) WITHOUT ROWID"),
            QStringLiteral("CREATE INDEX idea_collection_project ON idea_collection(project_id)"),
            QStringLiteral(
                "CREATE TABLE watched_domain ("
                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " domain TEXT NOT NULL DEFAULT '',"
                " added_at INTEGER NOT NULL,"
                " stage_raw TEXT NOT NULL DEFAULT 'unknown',"
                " stage_entered_at INTEGER,"
                " estimated_available_at INTEGER,"
                " dns_resolves INTEGER,"
                " dns_nameservers TEXT NOT NULL DEFAULT '[]',"
                " dns_addresses TEXT NOT NULL DEFAULT '[]',"
                " last_checked_at INTEGER,"
                " last_error TEXT,"
                " notified_keys TEXT NOT NULL DEFAULT '[]',"
                " lookup_data BLOB,"
                " history_data BLOB)"),
            QStringLiteral("CREATE INDEX watched_domain_domain ON watched_domain(domain)"),
            QStringLiteral(
                "CREATE TABLE owned_domain ("
                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " domain TEXT NOT NULL DEFAULT '',"
                " added_at INTEGER NOT NULL,"
                " registrar TEXT NOT NULL DEFAULT '',"
                " registered_at INTEGER,"
                " renewal_date INTEGER,"
                " renewal_cost REAL NOT NULL DEFAULT 0,"
                " auto_renew INTEGER NOT NULL DEFAULT 0,"
                " notes TEXT NOT NULL DEFAULT '',"
                " tags TEXT NOT NULL DEFAULT '[]',"
                " statuses TEXT NOT NULL DEFAULT '[]',"
                " nameservers TEXT NOT NULL DEFAULT '[]',"
                " last_checked_at INTEGER,"
                " notified_keys TEXT NOT NULL DEFAULT '[]',"
                " snapshot_data BLOB)"),
            QStringLiteral("CREATE INDEX owned_domain_domain ON owned_domain(domain)"),
            QStringLiteral("CREATE INDEX owned_domain_renewal ON owned_domain(renewal_date)"),
            QStringLiteral(
                "CREATE TABLE domain_event ("
                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " date INTEGER NOT NULL,"
                " domain TEXT NOT NULL DEFAULT '',"
                " kind_raw TEXT NOT NULL DEFAULT '',"
                " source_raw TEXT NOT NULL DEFAULT '',"
                " title TEXT NOT NULL DEFAULT '',"
                " detail TEXT NOT NULL DEFAULT '',"
                " is_alert INTEGER NOT NULL DEFAULT 0,"
                " is_read INTEGER NOT NULL DEFAULT 0)"),
            // The activity feed (alerts, newest first), the unread marker, and the detail
            // timelines (one domain of one list, newest first) each get their own index.
            QStringLiteral("CREATE INDEX domain_event_date ON domain_event(date)"),
            QStringLiteral("CREATE INDEX domain_event_alert ON domain_event(is_alert, date)"),
            QStringLiteral("CREATE INDEX domain_event_unread ON domain_event(date)"
                           " WHERE is_alert = 1 AND is_read = 0"),
            QStringLiteral("CREATE INDEX domain_event_domain ON domain_event(domain, source_raw, date)"),
        },
        // Indexes that answer the first window's queries from the index alone. The store binds
        // every value as a parameter, so a partial index (WHERE is_alert = 1 AND is_read = 0)
        // never served the unread count: it looked up the table row of every alert instead.
        // Each list's filter and order get a covering index, so finding the rows does not read
        // the table, whose rows carry the encoded records.
        {
            QStringLiteral("DROP INDEX domain_event_unread"),
            QStringLiteral("CREATE INDEX domain_event_alert_read ON domain_event(is_alert, is_read, date)"),
            QStringLiteral("CREATE INDEX idea_archived_created_at ON idea(is_archived, created_at)"),
            QStringLiteral("CREATE INDEX watched_domain_added_at ON watched_domain(added_at)"),
            QStringLiteral("CREATE INDEX owned_domain_domain_nocase ON owned_domain(domain COLLATE NOCASE)"),
        },
        // Indexes that find the items due for the background check, so a sweep reads only those:
        // by the last check (never-checked items first, as NULLs lead an index), and the watched
        // domains by their estimated release, which makes them due hourly when it is close.
        {
            QStringLiteral("CREATE INDEX watched_domain_last_checked_at ON watched_domain(last_checked_at)"),
            QStringLiteral("CREATE INDEX watched_domain_estimated_available_at ON watched_domain(estimated_available_at)"),
            QStringLiteral("CREATE INDEX owned_domain_last_checked_at ON owned_domain(last_checked_at)"),
            QStringLiteral("CREATE INDEX idea_archived_last_checked_at ON idea(is_archived, last_checked_at)"),
        },
        // The ideas still holding a legacy single collection, looked for at every start: in id
        // order, as every fetch asks, SQLite otherwise walks the whole table, whose rows carry
        // the encoded lookups, to find none at all.
        {
            QStringLiteral("CREATE INDEX idea_legacy_project ON idea(id) WHERE project_id IS NOT NULL"),
        },
    };
    return migrations;
}
