#include "Table.h"

#include <algorithm>

namespace {
auto lowerBound(const QList<SheetCell> &cells, int column)
{
    return std::lower_bound(cells.cbegin(), cells.cend(), column,
                            [](const SheetCell &cell, int c) { return cell.column < c; });
}
} // namespace

void SparseRow::set(int column, const QString &text)
{
    m_columnCount = std::max(m_columnCount, column + 1);
    // Writers emit cells left to right, so appending is the common case.
    if (m_cells.isEmpty() || m_cells.constLast().column < column) {
        if (!text.isEmpty())
            m_cells.append(SheetCell{column, text});
        return;
    }
    const auto it = lowerBound(m_cells, column);
    const qsizetype index = it - m_cells.cbegin();
    const bool present = it != m_cells.cend() && it->column == column;
    if (text.isEmpty()) {
        if (present)
            m_cells.remove(index);
    } else if (present) {
        m_cells[index].text = text;
    } else {
        m_cells.insert(index, SheetCell{column, text});
    }
}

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
