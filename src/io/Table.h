#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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
