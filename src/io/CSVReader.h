#pragma once

#include "Table.h"

#include <QString>

// Reads comma-, semicolon- or tab-separated text. The delimiter is the one of those three that
// occurs most often in the first line (ties go to comma, then semicolon). Double quotes enclose a
// cell that may hold delimiters, doubled quotes and line breaks; text after a closing quote joins
// the same cell. LF, CR and CR LF each end a line. Rows without any non-empty cell are left out;
// cells are not trimmed and rows are not padded.
class CSVReader
{
public:
    static Table rows(const QString &text);

    // The delimiter chosen for `text`: ',', ';' or '\t'.
    static QChar delimiter(const QString &text);
};
