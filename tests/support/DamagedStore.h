#pragma once

#include <QByteArray>
#include <QString>

// Stores with a fault on disk, for tests of what the app does with a file it cannot trust.
namespace DamagedStore {

// How many ideas, watched domains, owned domains and events fill() writes.
constexpr int rows = 50;

// Creates a sound store at path with `rows` records of each kind; the watched domains' history
// makes their table span several pages. False when it could not be written.
bool fill(const QString &path);
// Overwrites one 4 KiB page of the watched domains' table, past its first, with garbage (the
// store must be closed). False when the table has too few pages.
bool breakPage(const QString &path);
// A digest of the database file and its log: equal before and after means nothing was written.
QByteArray fingerprint(const QString &path);

} // namespace DamagedStore
