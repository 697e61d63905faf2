#pragma once

#include "ReadCancel.h"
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
//
// What a sheet costs is bounded by what is kept, not by its markup: a cell keeps the first
// `maxCellText` characters of its text, and a sheet that would keep more than `maxCells` cells
// or `maxCharacters` characters is refused as corrupt. A shared string is kept once however many
// cells use it. Parts are streamed; sheetLimits() refuses a part that inflates more than a real
// document does. Every read stops soon after its ReadCancel is set, failing with Cancelled.
class XLSXReader
{
public:
    static constexpr qsizetype maxCellText = 10000;
    static constexpr qint64 maxCells = 40'000'000;
    static constexpr qint64 maxCharacters = 256'000'000;

    // The ZIP limits the one-argument reads use: parts are streamed, so no bound on a part's
    // size, only on how far it may inflate.
    static ZipReader::Limits sheetLimits();

    // The rows of the worksheet part with the lowest number ("xl/worksheets/sheetN.xml"), in file
    // order; rows without any non-empty cell are left out. Fails with the corrupt-file error when
    // the bytes are not a ZIP archive the reader accepts, hold no worksheet part, or the worksheet
    // or shared-strings part is damaged: not well-formed, carrying a document type, with a cell
    // reference that is not letters then digits or lies past column XFD, with shared-string
    // cells but no shared-strings part, or with DEFLATE data that does not end properly.
    static IoResult<SparseTable> firstSheetRows(const QByteArray &bytes, ZipReader::Limits limits,
                                                const ReadCancel *cancel = nullptr);
    static IoResult<SparseTable> firstSheetRows(const QByteArray &bytes)
    {
        return firstSheetRows(bytes, sheetLimits());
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
    static IoResult<FirstSheet> firstSheet(const QByteArray &bytes, ZipReader::Limits limits,
                                           const ReadCancel *cancel = nullptr);
    static IoResult<FirstSheet> firstSheet(const QByteArray &bytes, const ReadCancel *cancel = nullptr)
    {
        return firstSheet(bytes, sheetLimits(), cancel);
    }

    // The same held compactly, as the import keeps it.
    struct FirstSheetTable
    {
        TextTable rows;
        bool uses1904Dates = false;
    };
    static IoResult<FirstSheetTable> firstSheetTable(const QByteArray &bytes, ZipReader::Limits limits,
                                                     const ReadCancel *cancel = nullptr);
    static IoResult<FirstSheetTable> firstSheetTable(const QByteArray &bytes, const ReadCancel *cancel = nullptr)
    {
        return firstSheetTable(bytes, sheetLimits(), cancel);
    }

    // The worksheet part chosen among `names`: the lowest-numbered "xl/worksheets/sheetN.xml" in
    // the order a file browser shows (sheet2 before sheet10). Empty when there is none.
    static QString firstWorksheetName(const QStringList &names);
};

// The column index (from 0) of a cell reference such as "B7" or "aa12": one to three letters, then
// one or more digits. Nothing for any other text, or for a column past XFD (16,384 columns).
std::optional<int> columnIndexFromReference(QStringView reference);
// The same for a reference in UTF-8.
std::optional<int> columnIndexFromReference(QByteArrayView reference);
