#pragma once

#include "ReadCancel.h"
#include "IoResult.h"
#include "Table.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <iterator>
#include <memory>
#include <optional>

// One data row of an import as the preview shows it and the commit uses it.
struct ImportRow
{
    // How the row will be treated: imported (valid, shown as ready) or skipped with a reason.
    struct Status
    {
        enum Kind { valid, duplicate, invalid };
        Kind kind = valid;
        QString reason{};

        friend bool operator==(const Status &, const Status &) = default;
    };

    int id = 0;       // position among the data rows, from 0
    QString raw{};    // the name cell, trimmed
    QString value{};  // the domain the row creates; set by classification
    QString notes{};
    QStringList tags{};
    QStringList extensions{};
    QString registrar{};
    std::optional<double> renewalCost{};
    std::optional<QDateTime> renewalDate{};
    std::optional<QDateTime> registeredAt{};
    bool favorite = false;
    bool archived = false;
    // None when the file has no auto-renew column or the cell is empty.
    std::optional<bool> autoRenew{};
    Status status{};

    // What the name cell gives, worked out once so a change of target only looks keys up:
    // the domain for the watchlist and the portfolio, the domain for the ideas. Empty: none.
    QString domainKey{};
    QString ideaKey{};
    // An earlier row of the file has the same key.
    bool domainKeyRepeated = false;
    bool ideaKeyRepeated = false;

    // The non-empty parts among the notes, "#tag" words, ".ext" words and the registrar,
    // joined with " · ".
    QString detailsText() const;
};

// The rows of a file as the import reads them, held compactly (see TextTable), with the
// workbook's day count. Copies share the rows.
class ImportTable
{
public:
    ImportTable() = default;
    explicit ImportTable(const Table &rows);
    ImportTable(TextTable rows, bool uses1904Dates);

    qsizetype rowCount() const { return m_rows ? m_rows->rowCount() : 0; }
    bool isEmpty() const { return rowCount() == 0; }
    // The cell's text; empty past the row's end.
    QString text(qsizetype row, int column) const { return view(row, column).toString(); }
    QStringView view(qsizetype row, int column) const;
    // The row's non-empty cells as (column, text), by ascending column.
    QList<std::pair<int, QString>> cells(qsizetype row) const;
    bool uses1904Dates() const { return m_uses1904; }
    // The rows themselves; an empty table when there are none.
    const TextTable &rows() const;

private:
    std::shared_ptr<const TextTable> m_rows;
    bool m_uses1904 = false;
};

namespace ImportParser {
class ImportRowsBuilder;
}

// The data rows of an import as ImportParser::parse() gives them, compactly: the file's table
// and, per row, only what the whole list needs at once (its keys, whether an earlier row has the
// same key, its status for the target list). A row's other fields are worked out from its cells
// when the row is asked for, so a file of millions of rows costs little more than its text.
// Copies share their data until one is classified again. One thread at a time: asking for rows
// fills a cache of the long texts that many rows share.
class ImportRows
{
public:
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    void clear() { *this = ImportRows(); }

    // The row at `index`, every field filled in.
    ImportRow at(qsizetype index) const;
    ImportRow operator[](qsizetype index) const { return at(index); }
    ImportRow first() const { return at(0); }
    ImportRow last() const { return at(size() - 1); }

    // What at() would give for these fields, at less cost.
    ImportRow::Status status(qsizetype index) const;
    QString value(qsizetype index) const;
    QString raw(qsizetype index) const;

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ImportRow;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = ImportRow;

        const_iterator(const ImportRows *rows, qsizetype index) : m_rows(rows), m_index(index) { }
        ImportRow operator*() const { return m_rows->at(m_index); }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_index == other.m_index; }

    private:
        const ImportRows *m_rows;
        qsizetype m_index;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    friend class ImportParser::ImportRowsBuilder;

    enum Flag : quint8 {
        hasName = 1,         // the trimmed name cell is not empty
        domainIsName = 2,    // the domain key is the trimmed name cell itself
        domainInKeys = 4,    // the domain key is in m_keys
        ideaIsName = 8,
        ideaIsDomain = 16,
        ideaInKeys = 32,
        domainRepeated = 64,
        ideaRepeated = 128,
    };
    enum class Reason : quint8 { none, missingName, noDomain, already, repeated };
    struct Entry
    {
        quint32 domainOffset = 0;
        quint32 domainLength = 0;
        quint32 ideaOffset = 0;
        quint32 ideaLength = 0;
        quint8 flags = 0;
        Reason reason = Reason::none;
    };
    // What classify() last set: which key a row's value is, and the reasons' texts.
    struct Classification
    {
        bool ideas = false;
        QString already;
        QString noDomain;
    };

    QStringView nameView(qsizetype index) const;
    QStringView domainKey(qsizetype index) const;
    QStringView ideaKey(qsizetype index) const;
    void classify(bool ideas, const QString &targetName, const QSet<QString> &existingKeys);

    ImportTable m_table;
    QList<std::pair<int, int>> m_mapped; // (ImportParser::Column, position) of the recognised columns
    qsizetype m_first = 0;               // the table's row of the first data row
    int m_namePosition = -1;
    QString m_keys;                      // the keys that are not their row's name cell
    QList<Entry> m_entries;
    std::optional<Classification> m_classification;
    // The long cell texts (by mapped column and arena offset) that more than one row uses, and
    // what was made of each: a huge shared string is worked out, and held, once.
    QSet<quint64> m_sharedLong;
    mutable QHash<quint64, ImportRow> m_longCache;
};

// Reading a file picked for import, recognising its columns, and classifying its rows against a
// target list. Pure functions, safe on any thread; nothing here touches the store.
namespace ImportParser {

enum class Column { name, notes, tags, extensions, registrar, cost, renewal, favorite, archived, registered, autoRenew };

// Files above this size are refused before they are read; exactly this size is read.
inline constexpr qint64 maxFileSize = 25 * 1024 * 1024;

// The header texts (normalised as normalisedHeader() does) that name a column.
const QHash<QString, Column> &headerSynonyms();
// Trimmed, lower-cased, "_" and "-" read as spaces, runs of spaces as one, a trailing ":" dropped.
QString normalisedHeader(const QString &header);

// Reads the file into a table. Fails with TooLarge above maxFileSize, NotRegularFile for
// folders, pipes and devices, ReadFailed with the system's text when the file cannot be read,
// UnsupportedFormat for a legacy binary workbook (by its content or an .xls name), and
// CorruptFile for a damaged workbook or binary content, and Cancelled once `cancel` is set. A ZIP
// archive is read as a workbook whatever its name; anything else as delimited text, where a cell
// our export guarded against formulas loses its guard (CSVReader::withoutFormulaGuard).
struct ReadResult
{
    ImportTable table{};
    std::optional<FileReadFailure> failure{};
    bool ok() const { return !failure; }
};
ReadResult read(const QString &path, const ReadCancel *cancel = nullptr);
// The same for bytes already read, with the file's name for its extension.
ReadResult readBytes(const QByteArray &bytes, const QString &fileName, const ReadCancel *cancel = nullptr);

// The text of a delimited file: UTF-8 (a byte-order mark dropped), UTF-16 with its byte-order
// mark or without one when its zero bytes show it, and Windows-1252 for bytes that are not
// UTF-8. Nothing when the bytes are binary (zero bytes that are not UTF-16).
std::optional<QString> decodeText(const QByteArray &bytes);
// The same; gives up, with whatever text, once `cancel` is set.
std::optional<QString> decodeText(const QByteArray &bytes, const ReadCancel *cancel);

// Whether the first cells of the data rows (the first 50) are mostly domains: more than half.
bool looksLikeDomains(const ImportTable &table);

// The data rows, with their keys worked out and their repeats marked, not yet classified. `firstExtension` completes an
// idea's bare name. A cell keeps its first `maxCellText` characters; a long text that many cells
// share (a workbook's shared string) is worked out once. Stops early, with the rows so far, once
// `cancel` is set.
inline constexpr qsizetype maxCellText = 10000;
ImportRows parse(const ImportTable &table, const QString &firstExtension, const ReadCancel *cancel = nullptr);

// Sets value and status of every row for a target list, the ideas (`ideaKey`) or a list of
// domains (`domainKey`), named `targetName`: "Missing name", "Not a valid domain", "Can't form a
// domain from this name", "Already in <targetName>" (a key in `existingKeys`), then "Repeated in
// file" for every row after the first with the same key.
enum class KeyKind { domain, idea };
void classify(ImportRows &rows, KeyKind keys, const QString &targetName, const QSet<QString> &existingKeys);

// The domain a text names, for the watchlist and the portfolio: a scheme, "www.", a path and
// letter case are dropped, and an internationalised name becomes its ASCII form.
std::optional<QString> domainKey(const QString &text);
// The domain an idea's text stands for: its spaces removed, then the domain it names, or its
// label followed by "." and `firstExtension`.
std::optional<QString> ideaKey(const QString &text, const QString &firstExtension);
// The key of an idea already stored, so rows can be matched against it.
QString storedIdeaKey(const QString &name, const QString &firstExtension);

// Strict decimal in the C locale: the whole text is the number, no white space around it.
std::optional<double> parseNumber(const QString &text);
// A cost cell: currency signs, codes and spaces dropped; the last "," or "." followed by one
// or two digits at the end is the decimal separator and the other separator groups digits
// ("12,99" 12.99, "1.299,00" 1299, "$12.50" 12.5, "1,299" 1299). Nothing when ambiguous.
std::optional<double> parseCost(const QString &text);
// A date cell: an internet date-time (with or without fractional seconds) is that instant;
// a text starting with a full date (2026-03-07), a year-first date with "/" or ".", or a date
// with a month name is that day at noon in the user's time zone; a number in the day-serial
// range is a spreadsheet day, counted in the 1904 system when `uses1904Dates`.
std::optional<QDateTime> parseDate(const QString &text, bool uses1904Dates);
// "yes", "true", "1", "y", in any case.
bool isYesWord(const QString &text);

} // namespace ImportParser
