#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

// A table of texts: a list of rows, each a list of cell texts. Rows may differ in length.
using Table = QList<QStringList>;

// One non-empty cell of a spreadsheet row.
struct SheetCell
{
    int column = 0; // from 0
    QString text;

    bool operator==(const SheetCell &other) const = default;
};

// A spreadsheet row that keeps only its non-empty cells, in column order, and its width. A cell
// far to the right costs one entry, not a run of empty texts: callers ask for the columns they use.
class SparseRow
{
public:
    // The non-empty cells, by ascending column.
    const QList<SheetCell> &cells() const { return m_cells; }

    // One past the highest column the row stores a cell for, empty cells included.
    int columnCount() const { return m_columnCount; }

    // The text of a column, empty where the row stores none.
    QString text(int column) const;

    // Whether any cell has a non-empty text.
    bool hasText() const { return !m_cells.isEmpty(); }

    // The row as a dense list of its first columns: min(columnCount(), columnLimit) texts.
    QStringList toList(int columnLimit) const;

    bool operator==(const SparseRow &other) const = default;

private:
    friend class SheetParser;
    QList<SheetCell> m_cells;
    int m_columnCount = 0;
};

Q_DECLARE_TYPEINFO(SheetCell, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(SparseRow, Q_RELOCATABLE_TYPE);

using SparseTable = QList<SparseRow>;

// Asks the system to back a large buffer that is about to be filled (a decoded file, a table's
// cells) with huge pages where it can: filling tens of MiB costs a page fault every 4 KiB, which
// on a busy machine was a third of reading a CSV file, and a few dozen faults with 2 MiB pages.
// Only the whole huge pages inside the range are concerned; the contents are unchanged, and
// where the system has no such advice nothing happens.
void adviseHugePages(const void *data, qsizetype bytes);

// A table of texts held compactly, for files of millions of rows: every text lives in one arena of
// UTF-16 text and a row is a run of (column, offset, length) entries, one per non-empty cell in
// ascending column order. A list of strings per row costs several allocations and ten times the
// text's size; this costs the text and twelve bytes a cell. Cells may share one text of the arena.
// Rows without any non-empty cell are not kept.
struct TextTableCell
{
    quint32 column;
    quint32 offset; // in the arena
    quint32 length;
};
Q_DECLARE_TYPEINFO(TextTableCell, Q_PRIMITIVE_TYPE);

class TextTable
{
public:
    using Cell = TextTableCell;

    qsizetype rowCount() const { return m_rowEnds.size(); }
    bool isEmpty() const { return m_rowEnds.isEmpty(); }
    // The row's non-empty cells, by ascending column.
    std::span<const Cell> cells(qsizetype row) const
    {
        const quint32 begin = row == 0 ? 0 : m_rowEnds[row - 1];
        return std::span<const Cell>(m_cells.constData() + begin, m_rowEnds[row] - begin);
    }
    QStringView text(const Cell &cell) const { return QStringView(m_text.constData() + cell.offset, cell.length); }
    // The text of a column; empty where the row has none.
    QStringView text(qsizetype row, int column) const;
    qsizetype cellCount() const { return m_cells.size(); }
    // The characters the arena holds.
    qsizetype textSize() const { return m_text.size(); }

    // Building, row by row. A cell goes to the current row, its column above the row's previous
    // cell's; an empty text is not kept. False once the arena would pass 4 Gi characters.
    bool addCell(int column, QStringView text);
    // A cell whose text is one the arena already holds (from an earlier cell).
    void addCell(int column, const Cell &sameTextAs) { m_cells.append(Cell{quint32(column), sameTextAs.offset, sameTextAs.length}); }
    // Ends the current row; it is kept when it has a cell.
    void endRow();
    // The same for a reader that knows the row's width, empty cells at its end included; a table
    // is built with one of the two only.
    void endRow(int columnCount);
    // One past the row's last column: the width endRow() was given, else its last cell's.
    int columnCount(qsizetype row) const
    {
        return m_widths.isEmpty() ? int(cells(row).back().column) + 1 : int(m_widths[row]);
    }
    // Gives back the arena's room that was reserved and not used.
    void squeeze();

    // For a reader that learns some texts only after the rows (a workbook's shared strings): the
    // cell at a position among all cells, to point it at its text.
    Cell &cellAt(qsizetype index) { return m_cells[index]; }
    // Appends a text to the arena without a cell, for cellAt() to point cells at: its cell
    // (column 0), or nothing past 4 Gi characters.
    std::optional<Cell> addText(QStringView text);
    // The arena itself, for a reader that decodes straight into it: characters appended here
    // belong to no cell until addCell(column, Cell) names them.
    QString &arena() { return m_text; }
    // Puts another arena's text into this one, copying the smaller of the two: the offset in the
    // arena where that text now begins, or nothing past 4 Gi characters.
    std::optional<quint32> joinArena(QString other);
    // Takes over a whole arena and the cells and row ends (as endRow() keeps them) that point
    // into it, in place of what the table held.
    void adopt(QString arena, QList<Cell> cells, QList<quint32> rowEnds);
    // Leaves out the cells whose text is empty, and the rows left without a cell.
    void removeEmptyCells();

private:
    // Lists, not vectors: a relocatable type grows by realloc, which for a large block moves
    // pages instead of copying them.
    QString m_text;
    QList<Cell> m_cells;
    QList<quint32> m_rowEnds; // one past the row's last cell in m_cells
    QList<quint32> m_widths;  // per row, when endRow() was given them
};
