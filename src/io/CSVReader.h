#pragma once

#include "ReadCancel.h"
#include "Table.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// Reads comma-, semicolon- or tab-separated text. The delimiter is the one of those three that
// occurs most often in the first line (ties go to comma, then semicolon). Double quotes enclose a
// cell that may hold delimiters, doubled quotes and line breaks; text after a closing quote joins
// the same cell. LF, CR and CR LF each end a line. Rows without any non-empty cell are left out;
// cells are not trimmed and rows are not padded.
class CSVReader
{
public:
    // Stops early, with the rows read so far, once `cancel` is set: the caller asks the token.
    static Table rows(const QString &text, const ReadCancel *cancel = nullptr);
    // The same rows held compactly, with their empty cells left out, reading the text from
    // position `from`; with `drop`, a cell that hasFormulaGuard() loses its guard. The text becomes
    // the table's arena. Nothing when the text passes what a TextTable holds.
    enum class GuardHandling { keep, drop };
    static std::optional<TextTable> table(QString text, GuardHandling guards, const ReadCancel *cancel = nullptr,
                                          qsizetype from = 0);

    // A cell of our own export that a spreadsheet program would take for a formula (it starts
    // with "=", "+", "-", "@", TAB or CR) was written behind a single quote, as was a cell that
    // really starts with one; this takes that one quote off again. Other texts come back as they are.
    static QString withoutFormulaGuard(const QString &cell);
    // Whether the cell starts with a guard withoutFormulaGuard() would take off.
    static bool hasFormulaGuard(QStringView cell);

    // The delimiter chosen for `text`: ',', ';' or '\t'.
    static QChar delimiter(const QString &text);
};
