#pragma once

#include <QList>
#include <QStringList>

// The store's schema as a list of forward migrations: entry N (0-based) holds the statements
// that bring a database from user_version N to N + 1. Released entries are never edited;
// a change of schema is a new entry at the end.
const QList<QStringList> &schemaMigrations();
