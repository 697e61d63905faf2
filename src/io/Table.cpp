#include "Table.h"

#include <algorithm>

namespace {
auto lowerBound(const QList<SheetCell> &cells, int column)
{
    return std::lower_bound(cells.cbegin(), cells.cend(), column,
                            [](const SheetCell &cell, int c) { return cell.column < c; });
}
} // namespace

QString SparseRow::text(int column) const
{
    const auto it = lowerBound(m_cells, column);
    return it != m_cells.cend() && it->column == column ? it->text : QString();
}

QStringList SparseRow::toList(int columnLimit) const
{
    const int count = std::max(0, std::min(m_columnCount, columnLimit));
    QStringList list(count);
    for (const SheetCell &cell : m_cells) {
        if (cell.column >= count)
            break;
        list[cell.column] = cell.text;
    }
    return list;
}
