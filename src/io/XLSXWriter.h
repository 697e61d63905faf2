#pragma once

#include "Table.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One worksheet to write: its tab name and its rows, the first of which is the header row.
struct Sheet
{
    QString name;
    Table rows;
};

// Writes a SpreadsheetML workbook (.xlsx) packed as a ZIP of DEFLATE-compressed parts: every cell
// an inline string, the first row of every sheet bold and frozen.
class XLSXWriter
{
public:
    // The bytes of the workbook. Nothing only when the workbook is too large for a ZIP without
    // ZIP64 (see `ZipWriter::finish`).
    static std::optional<QByteArray> write(const QList<Sheet> &sheets);

    // Bijective base-26 letters of a column position from 0: 0 is A, 25 Z, 26 AA, 702 AAA.
    static QString columnLetters(int column);

    // The <sheet> element of the workbook part for the sheet at `index` (from 0).
    static QString sheetEntry(int index, const QString &name);
    // The <row> element for the row at position `row` (from 0) with its cells.
    static QString rowXML(int row, const QStringList &cells);
    // The <c> element for a cell at `column` and `row` (both from 0).
    static QString cellXML(int column, int row, const QString &text);
};

// The text made safe for XML character data and attribute values: & < > and the double quote
// become entities (the apostrophe stays), and every character XML 1.0 does not allow is dropped,
// together with CR, so a CR LF line break becomes LF. TAB and LF stay.
QString xmlEscaped(const QString &text);
