#pragma once

#include "IoResult.h"
#include "Table.h"
#include "ZipReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <QStringView>

#include <optional>

// Reads the first worksheet of a SpreadsheetML workbook (.xlsx) into rows of texts: text cells as
// written, numbers and dates as their stored values, booleans as TRUE or FALSE. Styles, formulas,
// number formats, the workbook part and relationships are not read.
class XLSXReader
{
public:
    // The rows of the worksheet part with the lowest number ("xl/worksheets/sheetN.xml"), in file
    // order; rows without any non-empty cell are left out. Fails with the corrupt-file error when
    // the bytes are not a ZIP archive the reader accepts, hold no worksheet part, or the worksheet
    // or shared-strings part is damaged: not well-formed, carrying a document type, with a cell
    // reference that is not letters then digits or lies past column XFD, with shared-string
    // cells but no shared-strings part, or with DEFLATE data that does not end properly.
    static IoResult<SparseTable> firstSheetRows(const QByteArray &bytes, ZipReader::Limits limits);
    static IoResult<SparseTable> firstSheetRows(const QByteArray &bytes)
    {
        return firstSheetRows(bytes, ZipReader::Limits());
    }

    // The first worksheet's rows as firstSheetRows() reads them, and how the workbook counts the
    // days of its date cells.
    struct FirstSheet
    {
        SparseTable rows;
        // The workbook counts days from 1904-01-01 (its workbook properties say date1904),
        // not from the end of 1899.
        bool uses1904Dates = false;
    };
    static IoResult<FirstSheet> firstSheet(const QByteArray &bytes, ZipReader::Limits limits);
    static IoResult<FirstSheet> firstSheet(const QByteArray &bytes) { return firstSheet(bytes, ZipReader::Limits()); }

    // The worksheet part chosen among `names`: the lowest-numbered "xl/worksheets/sheetN.xml" in
    // the order a file browser shows (sheet2 before sheet10). Empty when there is none.
    static QString firstWorksheetName(const QStringList &names);
};

// The column index (from 0) of a cell reference such as "B7" or "aa12": one to three letters, then
// one or more digits. Nothing for any other text, or for a column past XFD (16,384 columns).
std::optional<int> columnIndexFromReference(QStringView reference);
// The same for a reference in UTF-8.
std::optional<int> columnIndexFromReference(QByteArrayView reference);
