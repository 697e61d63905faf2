/*
 * Looks up, builds and compacts rows that keep only their non-empty cells. Both row forms are
 * searched by halves, so a row's cells must stay in ascending column order. TextTable keeps its
 * texts in one arena and points at them with 32-bit offsets, so the calls that append to it check
 * its size first. A builder adds a row's cells and then ends the row; the row ends, and the widths
 * if given, must stay in step.
 */
#include "Table.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {
auto lowerBound(const QList<SheetCell> &cells, int column)
{
    return std::lower_bound(cells.cbegin(), cells.cend(), column,
                            [](const SheetCell &cell, int c) { return cell.column < c; });
}
} // namespace

QString SparseRow::text(int column) const
{
    // The search stops at the first cell at or past the column, so a gap lands on a later cell and
    // the column must be compared again.
    const auto it = lowerBound(m_cells, column);
    return it != m_cells.cend() && it->column == column ? it->text : QString();
}

QStringList SparseRow::toList(int columnLimit) const
{
    // A negative limit gives an empty list.
    const int count = std::max(0, std::min(m_columnCount, columnLimit));
    QStringList list(count);
    for (const SheetCell &cell : m_cells) {
        if (cell.column >= count)
            break;
        list[cell.column] = cell.text;
    }
    return list;
}

void adviseHugePages(const void *data, qsizetype bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = 2 * 1024 * 1024;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    // The start rounds up and the end rounds down to 2 MiB: a buffer from 3 to 9 MiB is advised
    // from 4 to 8. One without a whole huge page ends up with end at or below begin.
    const std::uintptr_t begin = (start + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (start + std::uintptr_t(std::max<qsizetype>(bytes, 0))) & ~(huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

QStringView TextTable::text(qsizetype row, int column) const
{
    const std::span<const Cell> row_ = cells(row);
    const auto it = std::lower_bound(row_.begin(), row_.end(), quint32(column),
                                     [](const Cell &cell, quint32 c) { return cell.column < c; });
    return it != row_.end() && it->column == quint32(column) ? text(*it) : QStringView();
}

bool TextTable::addCell(int column, QStringView text)
{
    if (text.isEmpty())
        return true;
    // Checked before anything is appended, so a refused cell leaves the table as it was.
    if (m_text.size() + text.size() > qsizetype(std::numeric_limits<quint32>::max()))
        return false;
    m_cells.append(Cell{quint32(column), quint32(m_text.size()), quint32(text.size())});
    m_text.append(text);
    return true;
}

void TextTable::endRow()
{
    const auto end = quint32(m_cells.size());
    // An end equal to the previous one means no cell was added. Skipping it keeps every row
    // non-empty, which columnCount() needs to take a row's last cell.
    if (end != (m_rowEnds.isEmpty() ? 0 : m_rowEnds.constLast()))
        m_rowEnds.append(end);
}

void TextTable::endRow(int columnCount)
{
    const qsizetype rows = m_rowEnds.size();
    endRow();
    // A dropped row must not leave its width behind, or later widths would belong to the wrong
    // rows.
    if (m_rowEnds.size() != rows)
        m_widths.append(quint32(columnCount));
}

void TextTable::squeeze()
{
    // The arena shrinks in place (realloc). The lists are left as they are: QList::squeeze()
    // copies, and capacity never written to holds no memory.
    if (m_text.capacity() > m_text.size())
        m_text.squeeze();

}

std::optional<TextTable::Cell> TextTable::addText(QStringView text)
{
    if (m_text.size() + text.size() > qsizetype(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    const Cell cell{0, quint32(m_text.size()), quint32(text.size())};
    m_text.append(text);
    return cell;
}

void TextTable::removeEmptyCells()
{
    qsizetype kept = 0;
    qsizetype keptRows = 0;
    qsizetype begin = 0;
    // Compacts in place, writing never ahead of reading. Row ends 2, 3, 5 with text only in cells
    // 0 and 4 become 1, 2.
    for (qsizetype row = 0; row < m_rowEnds.size(); ++row) {
        const qsizetype rowStart = kept;
        for (qsizetype i = begin; i < m_rowEnds[row]; ++i) {
            if (m_cells[i].length > 0)
                m_cells[kept++] = m_cells[i];
        }
        // Read before the write below, which may replace this same entry.
        begin = m_rowEnds[row];
        if (kept == rowStart)
            continue;
        if (!m_widths.isEmpty())
            m_widths[keptRows] = m_widths[row];
        m_rowEnds[keptRows++] = quint32(kept);
    }
    m_cells.resize(kept);
    m_rowEnds.resize(keptRows);
    if (!m_widths.isEmpty())
        m_widths.resize(keptRows);
}

std::optional<quint32> TextTable::joinArena(QString other)
{
    if (m_text.size() + other.size() > qsizetype(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    if (other.size() <= m_text.size()) {
        const auto at = quint32(m_text.size());
        m_text.append(other);
        return at;
    }
    // The larger text goes in front, so existing cells move behind it: joining 30 characters to 10
    // adds 30 to each offset and returns 0.
    const auto shift = quint32(other.size());
    for (Cell &cell : m_cells)
        cell.offset += shift;
    other.append(m_text);
    m_text = std::move(other);
    return 0;
}

void TextTable::adopt(QString arena, QList<Cell> cells, QList<quint32> rowEnds)
{
    m_text = std::move(arena);
    m_cells = std::move(cells);
    m_rowEnds = std::move(rowEnds);
    // Old widths would not match the new rows; columnCount() then goes by the last cell.
    m_widths.clear();
}
