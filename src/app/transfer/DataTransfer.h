#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The three exportable lists, in the order the export menus list them.
namespace ExportDatasets {
Q_NAMESPACE
QML_ELEMENT
// QML names a case with both names: ExportDatasets.ExportDataset.<case>.
enum class ExportDataset { ideas, watchlist, portfolio };
Q_ENUM_NS(ExportDataset)
} // namespace ExportDatasets
using ExportDatasets::ExportDataset;

QList<ExportDataset> allExportDatasets();
// "Ideas", "Watchlist", "Portfolio".
QString exportDatasetDisplayName(ExportDataset dataset);

// What the menu commands ask of import and export. The import and export code provides the
// real one; until it is set, the commands reach a transfer that does nothing.
class DataTransfer
{
public:
    virtual ~DataTransfer() = default;
    // Builds the file of one list (CSV, or a one-sheet workbook), lets the user save it and
    // reports the outcome in a toast.
    virtual void exportDataset(ExportDataset dataset, bool asWorkbook) = 0;
    // One workbook with the sheets Ideas, Watchlist and Portfolio.
    virtual void exportAllWorkbook() = 0;
    // The open panel for one file to import; a confirmed file shows the main window and becomes
    // the pending import.
    virtual void presentImportPanel() = 0;
};
