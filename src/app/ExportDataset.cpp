/*
 * Maps each exportable list to its identity text, its display name and its proposed file names,
 * with parsing done by searching the same identity texts that toText() writes, so the two
 * directions cannot drift apart.
 */
#include "ExportDataset.h"

QList<ExportDataset> allExportDatasets()
{
    return {ExportDataset::ideas, ExportDataset::watchlist, ExportDataset::portfolio};
}

QString toText(ExportDataset dataset)
{
    switch (dataset) {
    case ExportDataset::ideas:
        return QStringLiteral("ideas");
    case ExportDataset::watchlist:
        return QStringLiteral("watchlist");
    case ExportDataset::portfolio:
        return QStringLiteral("portfolio");
    }
    // Reached only by a value outside the enum. With no default label, a compiler can warn when a
    // new enumerator lacks a case.
    return {};
}

std::optional<ExportDataset> exportDatasetFromText(const QString &text)
{
    // Searches allExportDatasets(), so a list missing there cannot be parsed.
    for (const ExportDataset dataset : allExportDatasets()) {
        if (toText(dataset) == text)
            return dataset;
    }
    return std::nullopt;
}

QString displayName(ExportDataset dataset)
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

QString exportFileName(ExportDataset dataset, bool asWorkbook)
{
    return QStringLiteral("Quillomere ") + displayName(dataset)
        + (asWorkbook ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
}

QString exportAllFileName()
{
    return QStringLiteral("Quillomere Export.xlsx");
}
