/*
 * Supplies the one fixed order of the exportable lists and their display names, from which the
 * import sheet builds its target names and reads target positions.
 */
#include "transfer/DataTransfer.h"

QList<ExportDataset> allExportDatasets()
{
    return {ExportDataset::ideas, ExportDataset::watchlist, ExportDataset::portfolio};
}

QString exportDatasetDisplayName(ExportDataset dataset)
{
    switch (dataset) {
    case ExportDataset::ideas:
        return QStringLiteral("Ideas");
    case ExportDataset::watchlist:
        return QStringLiteral("Watchlist");
    case ExportDataset::portfolio:
        return QStringLiteral("Portfolio");
    }
    return {};
}
