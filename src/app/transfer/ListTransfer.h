#pragma once

#include "DomainLookup.h"
#include "transfer/DataTransfer.h"
#include "ImportParser.h"
#include "Table.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>

class AppState;
class ModelContext;

// The lists as files and files as lists: the export tables, the files written from them, and
// the commit of an import's ready rows. Main thread, on the application's main context.
namespace ListTransfer {

// Cell forms of the export.
// The calendar day the screens show for the date (the user's time zone), as YYYY-MM-DD;
// empty for none.
QString exportDayString(const std::optional<QDateTime> &date);
QString yesNo(bool value);
// "Available", "Taken", "Unavailable", "Unable to check", "Checking…".
QString availabilityWord(Availability availability);
// Two decimals with a full stop when above 0 ("12.50"), else empty; never the user's locale.
QString costText(double cost);

// The header row and one row per item of the list: ideas oldest first, the others by domain
// in file-browser order. Nothing when the store could not be read, with the reason in `error`.
std::optional<Table> exportRows(ExportDataset dataset, ModelContext &context, QString *error = nullptr);

// The bytes of one list as CSV (UTF-8, no byte-order mark) or a one-sheet workbook, or of the
// workbook of all three lists. Nothing, with the reason in `error`, when the store could not
// be read or the workbook is too large to write.
std::optional<QByteArray> exportBytes(ExportDataset dataset, bool asWorkbook, ModelContext &context,
                                      QString *error = nullptr);
std::optional<QByteArray> exportAllBytes(ModelContext &context, QString *error = nullptr);

// Writes the bytes to `path` through a temporary file that replaces it only once complete, so
// a failed write leaves what was there. Nothing on success, else the system's reason.
std::optional<QString> writeAtomically(const QByteArray &bytes, const QString &path);

// Writes an export to the chosen path and shows the toast: "Exported " and the file name, or
// "Export failed: " and the reason.
void saveExport(const QByteArray &bytes, const QString &path, AppState &app);
// Builds the list's file and saves it to `path`; a store that cannot be read is a failed export.
void exportDatasetTo(ExportDataset dataset, bool asWorkbook, const QString &path, AppState &app);
void exportAllTo(const QString &path, AppState &app);

// The keys of the items already in the list, as ImportParser::classify compares them. A failed
// read counts as an empty list.
QSet<QString> existingKeys(ExportDataset target, ModelContext &context);

// Classifies the rows for the target list against the keys already there.
void classify(ImportRows &rows, ExportDataset target, const QSet<QString> &existingKeys);

// "Quillomere Watchlist.csv", "Quillomere Watchlist.xlsx": the names the save panel proposes.
QString exportFileName(ExportDataset dataset, bool asWorkbook);
// "Quillomere Export.xlsx".
QString exportAllFileName();

// The first default extension, which completes an idea's bare name.
QString firstDefaultExtension();

struct CommitResult
{
    int created = 0;
    QString error{}; // empty when the items were stored
};

// Creates an item from every ready row, in order, and stores them in one save; then checks them
// one after another in the background. When the save fails nothing is kept, and the result
// holds the store's reason.
CommitResult commitImport(const ImportRows &rows, ExportDataset target, AppState &app);

} // namespace ListTransfer
