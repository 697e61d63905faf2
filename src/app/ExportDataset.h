#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The three lists the user exports, and the list an import goes into, in this order.
namespace ExportDatasets {
Q_NAMESPACE
enum class ExportDataset { ideas, watchlist, portfolio };
Q_ENUM_NS(ExportDataset)
} // namespace ExportDatasets
using ExportDatasets::ExportDataset;

QList<ExportDataset> allExportDatasets();
// The identity text: "ideas", "watchlist", "portfolio".
QString toText(ExportDataset dataset);
// Exact: any other text names no list.
std::optional<ExportDataset> exportDatasetFromText(const QString &text);
// "Ideas", "Watchlist", "Portfolio": the name of the sheet, the file and the import target.
QString displayName(ExportDataset dataset);
// "Quillomere Watchlist.csv", "Quillomere Watchlist.xlsx".
QString exportFileName(ExportDataset dataset, bool asWorkbook);
// The name proposed for the workbook of all three lists.
QString exportAllFileName();
