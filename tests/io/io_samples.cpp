// Writes sample files with the io library and reads files written by others, for the peer checks
// in peer_checks.sh:
//   io_samples write <folder>       sample.xlsx, sample.zip, sample.csv and expected.json
//   io_samples read-xlsx <file>     the first worksheet's rows as JSON on standard output
//   io_samples read-csv <file>      the rows of a UTF-8 CSV file as JSON on standard output
//   io_samples read-import <file>   per data row of the import: name cell, domain, renewal day,
//                                   registration day and cost, as JSON on standard output

#include "CSVReader.h"
#include "Clock.h"
#include "ImportParser.h"
#include "CSVWriter.h"
#include "XLSXReader.h"
#include "XLSXWriter.h"
#include "ZipWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

QJsonArray toJson(const Table &table)
{
    QJsonArray rows;
    for (const QStringList &row : table)
        rows.append(QJsonArray::fromStringList(row));
    return rows;
}

bool save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Opening truncates an older file. A write that takes fewer bytes than given counts as a
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString withLoneSurrogate(const QString &before, char16_t surrogate, const QString &after)
{
    return before + QChar(surrogate) + after;
}

// Each sample cell as written, and as every reader must see it: the workbook drops CR and the
// characters XML cannot hold.
struct SampleSheet
{
    QString name;
    QString expectedName;
    Table written;
    Table expected;
};

// One sheet for awkward cell text, one for markup characters in the sheet name, one for a wide
// table with an overlong name. The expected side equals the written one except where the workbook
// must lose something.
QList<SampleSheet> sampleSheets()
{
    QStringList wideHeader;
    QStringList wideRow;
    // Thirty columns go past Z, so the cell references reach AD.
    for (int i = 0; i < 30; ++i) {
        wideHeader << QStringLiteral("Column %1").arg(i + 1);
        wideRow << QString::number(i * i);
    }
    // The NUL is joined on as a QChar, since conversion from a C string stops at the first NUL.
    const Table ideas{{"Name", "Description", "Tags", "Extensions", "Favorite"},
                      {"acme.com", "A & B <c> \"quoted\" 'apos'", "brand; short", "com, io", "Yes"},
                      {"caf\u00e9.io", "line one\r\nline two", "tab\there", "", "No"},
                      {"emoji.dev", "\U0001F600 \u65e5\u672c\u8a9e", " lead and trail ", "x", ""},
                      {"controls.app", QString("bell\x07 nul") + QChar(0) + " cr\r lf\n",
                       withLoneSurrogate("\ufffe\uffff", 0xD800, "!"), "&amp; stays", "=1+1"},
                      {"short"}};
    Table ideasExpected = ideas;
    ideasExpected[2][1] = QStringLiteral("line one\nline two");
    // BEL, NUL and CR go; the spaces after them and the final LF stay.
    ideasExpected[4][1] = QStringLiteral("bell nul cr lf\n");
    // U+FFFE, U+FFFF and the lone surrogate all drop out, which leaves the exclamation mark.
    ideasExpected[4][2] = QStringLiteral("!");

    const Table watch{{"Domain", "Stage"}, {"lumen.io", "Expired \u00b7 Grace period"}, {"x.co", "Pending delete"}};
    const Table wide{wideHeader, wideRow};
    // The last name is expected cut to 31 characters, the longest Excel allows for a sheet.
    return {SampleSheet{"Ideas", "Ideas", ideas, ideasExpected},
            SampleSheet{"Watch & <List> \"2\"", "Watch & <List> \"2\"", watch, watch},
            SampleSheet{"A sheet name of forty characters, cut!!", "A sheet name of forty character", wide, wide}};
}

// Has no expected twin, unlike the sheets: CSV can hold CR, LF and tabs, so expected.json gets
// these same rows. The last row needs its one filled cell, as CSVReader drops rows whose cells are
// all empty.
Table sampleCsv()
{
    return {{"Domain", "Notes", "Tags", "Cost"},
            {"acme.com", "a, b; c", "say \"hi\"", "12.50"},
            {"lines.app", "one\r\ntwo", "three\nfour", "five\rsix"},
            {"space.net", "  lead and trail  ", " ", "tab\there"},
            {"unicode.org", "caf\u00e9 \u65e5\u672c \U0001F600", "\"", ""},
            {"short.co"},
            {"", "", "", "last"}};
}

// Returns the exit status: 0 when all four files are saved, 1 at the first failure, with the files
// saved before it left in place. The folder must exist, as QFile does not create it.
int write(const QString &folder)
{
    const QDir dir(folder);
    QList<Sheet> sheets;
    QJsonArray expectedSheets;
    for (const SampleSheet &sample : sampleSheets()) {
        sheets.append(Sheet{sample.name, sample.written});
        expectedSheets.append(QJsonObject{{"name", sample.expectedName}, {"rows", toJson(sample.expected)}});
    }
    const auto workbook = XLSXWriter::write(sheets);
    if (!workbook || !save(dir.filePath("sample.xlsx"), *workbook))
        return 1;

    ZipWriter zip;
    const QList<QPair<QString, QString>> entries{{"readme.txt", "plain text\n"},
                                                 {"empty", ""},
                                                 {"dir/caf\u00e9 \u65e5\u672c.txt", "\u00fcber \U0001F600\n"}};
    QJsonObject expectedEntries;
    // The JSON object is keyed by name, so the expectation does not record the order of the
    // entries.
    for (const auto &[name, text] : entries) {
        zip.addEntry(name, text);
        expectedEntries.insert(name, text);
    }
    const auto archive = zip.finish();
    if (!archive || !save(dir.filePath("sample.zip"), *archive))
        return 1;

    if (!save(dir.filePath("sample.csv"), CSVWriter::text(sampleCsv()).toUtf8()))
        return 1;

    const QJsonObject expected{{"sheets", expectedSheets}, {"zip", expectedEntries}, {"csv", toJson(sampleCsv())}};
    return save(dir.filePath("expected.json"), QJsonDocument(expected).toJson()) ? 0 : 1;
}

int print(const Table &table)
{
    // JSON escapes line breaks inside cells, so the compact form puts the whole table on one line.
    const QByteArray json = QJsonDocument(toJson(table)).toJson(QJsonDocument::Compact);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
}

// A file that cannot be opened gives the same empty bytes as an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure the reason goes to standard error and the status is 3, so standard output gets no
// JSON.
int readXlsx(const QString &path)
{
    const auto rows = XLSXReader::firstSheetRows(readFile(path));
    if (!rows) {
        std::fprintf(stderr, "%s\n", qPrintable(fileReadErrorDescription(rows.error())));
        return 3;
    }
    Table table;
    // Each sparse row is filled out to its own column count, not to the widest row's, so rows can
    // differ in length.
    for (const SparseRow &row : rows.value())
        table.append(row.toList(row.columnCount()));
    return print(table);
}

int readCsv(const QString &path)
{
    return print(CSVReader::rows(QString::fromUtf8(readFile(path))));
}

int readImport(const QString &path)
{
    const ImportParser::ReadResult read = ImportParser::read(path);
    if (!read.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(read.failure->description()));
        return 3;
    }
    // The day depends on the time zone: 23:30 UTC on 1 March is already 2 March at UTC+1. A
    // missing date becomes an empty string, so a row still has its five cells.
    const auto day = [](const std::optional<QDateTime> &date) {
        return date ? date->toTimeZone(Clock::timeZone()).date().toString(Qt::ISODate) : QString();
    };
    Table table;
    for (const ImportRow &row : ImportParser::parse(read.table, QStringLiteral("com")))
        table.append({row.raw, row.domainKey, day(row.renewalDate), day(row.registeredAt),
                      row.renewalCost ? QString::number(*row.renewalCost) : QString()});
    return print(table);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name is the first argument, so three means a command and one path.
    // Anything else ends in the usage text and status 2, apart from the 1 and 3 of failed writes
    // and reads.
    if (args.size() == 3 && args[1] == u"write")
        return write(args[2]);
    if (args.size() == 3 && args[1] == u"read-xlsx")
        return readXlsx(args[2]);
    if (args.size() == 3 && args[1] == u"read-csv")
        return readCsv(args[2]);
    if (args.size() == 3 && args[1] == u"read-import")
        return readImport(args[2]);
    std::fprintf(stderr, "usage: io_samples write <folder> | read-xlsx <file> | read-csv <file> | read-import <file>\n");
    return 2;
}
