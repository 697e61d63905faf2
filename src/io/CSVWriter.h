#pragma once

#include "Table.h"

#include <QByteArray>
#include <QString>

// Comma-separated text in the RFC 4180 style: a cell holding a comma, a double quote, LF or CR is
// enclosed in double quotes with its quotes doubled; every row, the last included, ends in CR LF.
// A text a spreadsheet program would run as a formula (it starts with "=", "+", "-", "@", TAB or
// CR and is not a plain number), or one that starts with a single quote, is written behind a
// single quote; CSVReader::withoutFormulaGuard() takes it off again.
class CSVWriter
{
public:
    static QString text(const Table &table);
    // The same text encoded as UTF-8, made in one pass: what a file receives.
    static QByteArray utf8(const Table &table);
};
