// Throughput and memory of the XLSX and CSV code against peers, on realistic domain data, each
// figure printed beside its goal ("OVER TARGET" where it is missed).
//
//   bench_formats [--rows N] [--big FILE] [--only csv|big] [--keep DIR]
//
// With --only, just the CSV figures (3.) or the large workbook's (4.); with --keep, the files
// written are left in DIR (for a profiler) instead of a temporary folder.
// 1. Writes N rows (default 100,000) of 12 columns as an XLSX workbook with our writer and, in
//    the same run, with libxlsxwriter (default and constant-memory modes); reads the workbook
//    back with our reader.
// 2. Writes an export of the three lists, N rows each, as one workbook and reads it back with
//    the app's reader and its default limits, as the import would.
// 3. Writes and reads the same rows as CSV, and has Python's csv module do the same. The write is
//    the export's (CSVWriter::utf8, what ListTransfer::exportBytes gives a CSV file).
// 4. Reads a DEFLATE-compressed workbook of about 25 MiB made by python3-xlsxwriter
//    (make_big_xlsx.py; made once into the temporary folder when --big is not given) with our
//    reader, and with python3-openpyxl in read-only mode, best of the same number of runs.
// Each read is the import's (ImportParser::readBytes: the file's rows as the import sheet gets
// them, empty cells left out) and runs in a fresh process; its peak memory is measured above what
// that process held before the read.

#include "BenchSupport.h"
#include "CSVWriter.h"
#include "ImportParser.h"
#include "XLSXReader.h"
#include "XLSXWriter.h"
#include "XmlScanner.h"
#include "ZipReader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#ifdef HAVE_LIBXLSXWRITER
#include <xlsxwriter.h>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>

namespace {

constexpr int repetitions = 3;
const char python[] = "/usr/bin/python3";

QStringList header()
{
    return {"Domain", "Registrar", "Registered", "Renewal Date", "Renewal Cost", "Auto Renew",
            "Nameservers", "SSL Expires", "Health", "Status", "Tags", "Notes"};
}

// Portfolio rows as the export writes them: every cell a text.
Table domainRows(int count)
{
    static const char *const registrars[] = {"Example Registrar", "Namespace Holdings", "Domain Depot",
                                             "Registry Direct", "Blue Label Names", "Northwind Domains"};
    static const char *const tlds[] = {"com", "net", "org", "io", "dev", "app", "co", "ai", "co.uk"};
    static const char *const statuses[] = {"client transfer prohibited",
                                           "client delete prohibited, client transfer prohibited", "ok",
                                           "auto renew period"};
    static const char *const tags[] = {"brand", "client", "brand; legacy", "parked", "redirect; mail", ""};
    static const char *const words[] = {"renew", "transfer", "parked", "landing", "brand", "client", "legacy",
                                        "redirect", "mail", "shop", "blog", "staging", "launch", "campaign",
                                        "support", "docs", "status", "api", "cdn", "beta", "store", "press"};
    std::mt19937 rnd(20260307);
    auto pick = [&](auto &array) { return array[rnd() % std::size(array)]; };
    auto letters = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += QChar(char16_t(u'a' + rnd() % 26));
        return s;
    };
    auto day = [&](int from, int span) {
        return QDate(2015, 1, 1).addDays(from + int(rnd() % span)).toString(Qt::ISODate);
    };
    Table rows{header()};
    rows.reserve(count + 1);
    for (int r = 0; r < count; ++r) {
        const QString host = letters(8);
        QString notes;
        for (int w = 0, n = 3 + int(rnd() % 8); w < n; ++w)
            notes += (w ? QStringLiteral(" ") : QString()) + QLatin1StringView(pick(words));
        rows.append({letters(5 + int(rnd() % 10)) + QString::number(r) + "." + pick(tlds), pick(registrars),
                     day(0, 3000), day(3000, 1500), QString::number(5 + (rnd() % 8500) / 100.0, 'f', 2),
                     rnd() % 10 < 7 ? "Yes" : "No", "ns1." + host + ".net, ns2." + host + ".net",
                     day(3500, 700), QStringLiteral("%1/8").arg(3 + rnd() % 6), pick(statuses), pick(tags),
                     notes});
    }
    return rows;
}

double bestSeconds(const std::function<void()> &work)
{
    double best = 1e30;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

bool save(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray load(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ReadRun
{
    qint64 rows = -1; // -1: refused
    qint64 cells = 0;
    double seconds = 0;
    qint64 peakGrowthKb = 0;
};

enum class ReadKind { Xlsx, Csv };

// In the child process: reads the file from disk into rows and reports on standard output. The
// time ends when the rows are there, before they are freed, as the Python peers' times do.
int readChild(ReadKind kind, const QString &path)
{
    ReadRun run;
    const qint64 before = BenchSupport::statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes = load(path);
    // The import's own reading: the rows as the import sheet gets them.
    const ImportParser::ReadResult read =
        ImportParser::readBytes(bytes, kind == ReadKind::Csv ? QStringLiteral("in.csv") : QStringLiteral("in.xlsx"));
    if (read.ok()) {
        run.rows = read.table.rowCount();
        run.cells = read.table.rows().cellCount();
    }
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.peakGrowthKb = BenchSupport::statusKb("VmHWM:") - before;
    std::printf("%lld %lld %.6f %lld\n", run.rows, run.cells, run.seconds, run.peakGrowthKb);
    return 0;
}

// Each read runs in a fresh process, so its memory is measured from a clean start.
ReadRun readInChild(ReadKind kind, const QString &path)
{
    const char *const kinds[] = {"xlsx", "csv"};
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--read-child"), QLatin1StringView(kinds[int(kind)]), path});
    ReadRun run;
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return run;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() == 4)
        run = ReadRun{fields[0].toLongLong(), fields[1].toLongLong(), fields[2].toDouble(), fields[3].toLongLong()};
    return run;
}

ReadRun bestRead(ReadKind kind, const QString &path)
{
    ReadRun best;
    best.seconds = 1e30;
    qint64 peak = 0;
    for (int i = 0; i < repetitions; ++i) {
        const ReadRun run = readInChild(kind, path);
        peak = std::max(peak, run.peakGrowthKb);
        if (run.seconds < best.seconds)
            best = run;
    }
    best.peakGrowthKb = peak;
    return best;
}

void line(const char *what, qint64 rows, double seconds, const QString &extra = {})
{
    std::printf("  %-44s %8.3f s  %10.0f rows/s  %s\n", what, seconds, rows / seconds, qPrintable(extra));
}

QString mib(qint64 bytes)
{
    return QString::number(bytes / 1048576.0, 'f', 1) + " MiB";
}

#ifdef HAVE_LIBXLSXWRITER
bool writeWithLibxlsxwriter(const Table &rows, const QString &path, bool constantMemory)
{
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *workbook = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Portfolio");
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    worksheet_freeze_panes(sheet, 1, 0);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(),
                                   r == 0 ? bold : nullptr);
        }
    }
    return workbook_close(workbook) == LXW_NO_ERROR;
}
#endif

// QXmlStreamReader alone reading a part already in memory, with no rows built: the floor under
// any reader that uses it.
double tokenizeSeconds(QByteArray xml)
{
    return bestSeconds([&] {
        QBuffer buffer(&xml);
        buffer.open(QIODevice::ReadOnly);
        QXmlStreamReader reader(&buffer);
        reader.setNamespaceProcessing(false);
        while (!reader.atEnd())
            reader.readNext();
    });
}

// Our scanner alone reading a part already in memory, with no rows built.
double scanSeconds(QByteArray xml)
{
    return bestSeconds([&] {
        QBuffer buffer(&xml);
        buffer.open(QIODevice::ReadOnly);
        XmlScanner scanner(&buffer);
        XmlScanner::Token token;
        while ((token = scanner.next()) != XmlScanner::Token::EndDocument && token != XmlScanner::Token::Error) { }
    });
}

QString bigWorkbook(const QString &given)
{
    if (!given.isEmpty())
        return given;
    // Kept between runs, outside the source tree.
    const QString path = QDir::temp().filePath(QStringLiteral("quillomere-bench-big-xlsxwriter.xlsx"));
    if (QFileInfo::exists(path))
        return path;
    std::printf("  making %s with python3-xlsxwriter (once)...\n", qPrintable(path));
    std::fflush(stdout);
    QProcess::execute(python, {QStringLiteral(BENCH_SOURCE_DIR "/make_big_xlsx.py"), path});
    return QFileInfo::exists(path) ? path : QString();
}

// openpyxl in read-only mode, best of as many runs as ours, timed inside Python so the
// interpreter's start is not counted.
std::optional<std::pair<qint64, double>> readWithOpenpyxl(const QString &path)
{
    const QString script = QStringLiteral(
            "import sys, time, warnings\n"
            "warnings.simplefilter('ignore')\n"
            "import openpyxl\n"
            "best = None\n"
            "for _ in range(int(sys.argv[2])):\n"
            "    t = time.perf_counter()\n"
            "    wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
            "    rows = sum(1 for row in wb.worksheets[0].iter_rows(values_only=True))\n"
            "    wb.close()\n"
            "    took = time.perf_counter() - t\n"
            "    best = took if best is None else min(best, took)\n"
            "print(rows, best)\n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, path, QString::number(repetitions)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        return std::nullopt;
    return std::make_pair(fields[0].toLongLong(), fields[1].toDouble());
}

// Python's csv module on the same file: read it into a list of rows, then write those rows to a
// new file, each the best of as many runs as ours, timed inside Python.
std::optional<std::pair<double, double>> csvWithPython(const QString &path, const QString &out)
{
    const QString script = QStringLiteral(
            "import csv, sys, time\n"
            "runs = int(sys.argv[3])\n"
            "read = write = rows = None\n"
            "for _ in range(runs):\n"
            "    rows = None\n"
            "    t = time.perf_counter()\n"
            "    with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
            "        rows = list(csv.reader(f))\n"
            "    took = time.perf_counter() - t\n"
            "    read = took if read is None else min(read, took)\n"
            "for _ in range(runs):\n"
            "    t = time.perf_counter()\n"
            "    with open(sys.argv[2], 'w', newline='', encoding='utf-8') as f:\n"
            "        csv.writer(f).writerows(rows)\n"
            "    took = time.perf_counter() - t\n"
            "    write = took if write is None else min(write, took)\n"
            "print(read, write)\n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, path, out, QString::number(repetitions)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        return std::nullopt;
    return std::make_pair(fields[0].toDouble(), fields[1].toDouble());
}

// The three lists as the export writes them, `count` rows each under their headers.
QList<Sheet> exportSheets(int count, const Table &portfolio)
{
    std::mt19937 rnd(7);
    const char *const words[] = {"brand", "client", "launch", "parked", "shop", "mail", "legacy", "beta"};
    const char *const states[] = {"Available", "Taken", "Unavailable"};
    const char *const stages[] = {"Active", "Expired", "Redemption", "Pending Delete", "Unknown"};
    Table ideas{{"Name", "Description", "Tags", "Extensions", "Favorite", "Archived", "Created", "Status"}};
    Table watchlist{{"Domain", "Stage", "Availability", "Expires", "Registrar", "Estimated Available",
                     "Nameservers", "Resolves", "Last Checked"}};
    for (int r = 0; r < count; ++r) {
        const QString name = QStringLiteral("idea%1%2").arg(words[rnd() % 8]).arg(r);
        QStringList status;
        for (const char *tld : {"com", "co", "ai", "io", "dev", "app", "net", "org"})
            status << name + "." + tld + ": " + states[rnd() % 3];
        ideas.append({name, QStringLiteral("%1 %2 idea").arg(words[rnd() % 8], words[rnd() % 8]),
                      QStringLiteral("%1; %2").arg(words[rnd() % 8], words[rnd() % 8]), rnd() % 5 ? "" : "io, dev",
                      rnd() % 4 ? "No" : "Yes", rnd() % 9 ? "No" : "Yes",
                      QDate(2024, 1, 1).addDays(int(rnd() % 700)).toString(Qt::ISODate), status.join("; ")});
        const QString domain = QStringLiteral("watched%1.com").arg(r);
        watchlist.append({domain, stages[rnd() % 5], states[rnd() % 3],
                          QDate(2026, 1, 1).addDays(int(rnd() % 700)).toString(Qt::ISODate), "Example Registrar",
                          QDate(2026, 3, 1).addDays(int(rnd() % 700)).toString(Qt::ISODate),
                          QStringLiteral("ns1.host%1.net, ns2.host%1.net").arg(rnd() % 1000), rnd() % 2 ? "Yes" : "No",
                          QDate(2026, 12, 1).addDays(int(rnd() % 15)).toString(Qt::ISODate)});
    }
    return {Sheet{"Ideas", ideas}, Sheet{"Watchlist", watchlist}, Sheet{"Portfolio", portfolio.mid(0, count + 1)}};
}

void goal(const char *what, double figure, double target, bool atLeast, const char *unit = "x")
{
    const bool met = atLeast ? figure >= target : figure <= target;
    std::printf("  %-44s %8.2f%s  goal %s %.1f%s%s\n", what, figure, unit, atLeast ? ">=" : "<=", target, unit,
                met ? "" : "  OVER TARGET");
}

// Sections 1 and 2: XLSX writes and reads of our own workbooks.
void xlsxSections(const Table &rows, int rowCount, const QDir &scratch)
{
    std::printf("XLSX write\n");
    const QString ours = scratch.filePath(QStringLiteral("ours.xlsx"));
    const double oursWrite = bestSeconds([&] { save(ours, *XLSXWriter::write({Sheet{"Portfolio", rows}})); });
    const qint64 oursSize = QFileInfo(ours).size();
    line("ours (DEFLATE parts, inline strings)", rowCount, oursWrite, mib(oursSize));
#ifdef HAVE_LIBXLSXWRITER
    double constantMemoryWrite = 0;
    qint64 constantMemorySize = 0;
    for (const bool constantMemory : {false, true}) {
        const QString theirs = scratch.filePath(QStringLiteral("libxlsxwriter.xlsx"));
        const double seconds = bestSeconds([&] { writeWithLibxlsxwriter(rows, theirs, constantMemory); });
        line(constantMemory ? "libxlsxwriter (constant_memory)" : "libxlsxwriter (default)", rowCount, seconds,
             mib(QFileInfo(theirs).size()) + QStringLiteral(", ours is %1x as fast").arg(seconds / oursWrite, 0, 'f', 2));
        if (constantMemory) {
            constantMemoryWrite = seconds;
            constantMemorySize = QFileInfo(theirs).size();
        }
    }
    goal("write speed vs libxlsxwriter constant_memory", constantMemoryWrite / oursWrite, 1.0, true);
    goal("file size vs libxlsxwriter", double(oursSize) / constantMemorySize, 1.5, false);
#else
    std::printf("  libxlsxwriter: not built in (install libxlsxwriter-dev)\n");
#endif

    std::printf("\nXLSX read back (our workbook)\n");
    const ReadRun oursRead = bestRead(ReadKind::Xlsx, ours);
    if (oursRead.rows < 0)
        std::printf("  ours: REFUSED by the reader's default limits  OVER TARGET\n");
    else
        line("ours", oursRead.rows, oursRead.seconds,
             QStringLiteral("%1 cells, peak +%2").arg(oursRead.cells).arg(mib(oursRead.peakGrowthKb * 1024)));

    std::printf("\nExport of the three lists, %d rows each, read back by the app\n", rowCount);
    {
        const QString all = scratch.filePath(QStringLiteral("export.xlsx"));
        const QList<Sheet> sheets = exportSheets(rowCount, rows);
        QElapsedTimer timer;
        timer.start();
        const auto bytes = XLSXWriter::write(sheets);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (!bytes || !save(all, *bytes)) {
            std::printf("  could not write the export  OVER TARGET\n");
        } else {
            line("write, three sheets", 3 * qint64(rowCount), seconds, mib(bytes->size()));
            goal("size against the import's 25 MiB", bytes->size() / 1048576.0, 25, false, " MiB");
            const ReadRun back = readInChild(ReadKind::Xlsx, all);
            if (back.rows == rowCount + 1)
                line("read back, default limits", back.rows, back.seconds, QStringLiteral("all %1 rows").arg(back.rows));
            else
                std::printf("  read back: %lld rows of %d  OVER TARGET\n", back.rows, rowCount + 1);
            // What the import's bound on sheet parts meets: the markup of each sheet, uncompressed.
            const ZipReader::Limits sheetLimits = XLSXReader::sheetLimits();
            const auto zip = ZipReader::open(*bytes, ZipReader::Limits{qint64(1) << 32, qint64(1) << 34});
            for (const QString &name : zip.value().names()) {
                if (name.startsWith(QLatin1String("xl/worksheets/")))
                    std::printf("  %-44s %8.1f MiB uncompressed, the reader takes up to %lld MiB a part%s\n",
                                qPrintable(name), zip.value().read(name).value().size() / 1048576.0,
                                sheetLimits.maxEntrySize / 1048576,
                                zip.value().read(name).value().size() > sheetLimits.maxEntrySize ? "  OVER TARGET" : "");
            }
        }
    }
}

// Section 3: CSV against Python's csv module.
void csvSection(const Table &rows, int rowCount, const QDir &scratch)
{
    std::printf("\nCSV\n");
    const QString csv = scratch.filePath(QStringLiteral("ours.csv"));
    const double csvWrite = bestSeconds([&] { save(csv, CSVWriter::utf8(rows)); });
    line("ours: write (the export's CSVWriter::utf8)", rowCount, csvWrite, mib(QFileInfo(csv).size()));
    const ReadRun csvRead = bestRead(ReadKind::Csv, csv);
    line("ours: read (the import's readBytes)", csvRead.rows, csvRead.seconds, QStringLiteral("peak +%1").arg(mib(csvRead.peakGrowthKb * 1024)));
    if (const auto peer = csvWithPython(csv, scratch.filePath(QStringLiteral("python.csv")))) {
        line("python3 csv: read", rowCount + 1, peer->first);
        line("python3 csv: write", rowCount + 1, peer->second);
        goal("CSV write vs python3 csv", peer->second / csvWrite, 2.0, true);
        goal("CSV read vs python3 csv", peer->first / csvRead.seconds, 2.0, true);
    } else {
        std::printf("  python3 csv: not available\n");
    }
}

// Section 4: the large workbook against openpyxl.
int bigSection(QString big)
{
    std::printf("\nXLSX read of a python3-xlsxwriter workbook (shared strings, DEFLATE)\n");
    big = bigWorkbook(big);
    if (big.isEmpty()) {
        std::printf("  no workbook: python3-xlsxwriter missing?\n");
        return 0;
    }
    qint64 sheetBytes = 0;
    qint64 sharedBytes = 0;
    double tokenizeSheet = 0;
    double tokenizeShared = 0;
    double scanSheet = 0;
    double scanShared = 0;
    {
        const auto zip = ZipReader::open(load(big));
        const QString sheet = XLSXReader::firstWorksheetName(zip.value().names());
        const QByteArray sheetXml = zip.value().read(sheet).value();
        const QByteArray sharedXml = zip.value().read(QStringLiteral("xl/sharedStrings.xml")).value();
        sheetBytes = sheetXml.size();
        sharedBytes = sharedXml.size();
        tokenizeSheet = tokenizeSeconds(sheetXml);
        tokenizeShared = tokenizeSeconds(sharedXml);
        scanSheet = scanSeconds(sheetXml);
        scanShared = scanSeconds(sharedXml);
    }
    std::printf("  %s: %s on disk; sheet part %s, shared strings %s uncompressed\n", qPrintable(QFileInfo(big).fileName()),
                qPrintable(mib(QFileInfo(big).size())), qPrintable(mib(sheetBytes)), qPrintable(mib(sharedBytes)));
    const ReadRun bigRead = bestRead(ReadKind::Xlsx, big);
    if (bigRead.rows < 0) {
        std::printf("  ours: the workbook could not be read\n");
        return 1;
    }
    line("ours", bigRead.rows, bigRead.seconds,
         QStringLiteral("%1 cells, peak +%2 = %3x the sheet part, %4x sheet + shared strings")
                 .arg(bigRead.cells)
                 .arg(mib(bigRead.peakGrowthKb * 1024))
                 .arg(bigRead.peakGrowthKb * 1024.0 / sheetBytes, 0, 'f', 2)
                 .arg(bigRead.peakGrowthKb * 1024.0 / (sheetBytes + sharedBytes), 0, 'f', 2));
    line("QXmlStreamReader alone: sheet part", bigRead.rows, tokenizeSheet, QStringLiteral("no inflating, no rows"));
    line("QXmlStreamReader alone: shared strings", bigRead.rows, tokenizeShared, QStringLiteral("no inflating, no strings"));
    line("XmlScanner alone: sheet part", bigRead.rows, scanSheet, QStringLiteral("no inflating, no rows"));
    line("XmlScanner alone: shared strings", bigRead.rows, scanShared, QStringLiteral("no inflating, no strings"));
    if (const auto openpyxl = readWithOpenpyxl(big)) {
        line("python3-openpyxl (read-only)", openpyxl->first, openpyxl->second,
             QStringLiteral("QXmlStreamReader alone on the sheet part is %1x as fast").arg(openpyxl->second / tokenizeSheet, 0, 'f', 1));
        goal("XLSX read vs python3-openpyxl", openpyxl->second / bigRead.seconds, 10.0, true);
    } else {
        std::printf("  python3-openpyxl: not available\n");
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--read-child") {
        const ReadKind kind = args[2] == u"csv" ? ReadKind::Csv : ReadKind::Xlsx;
        return readChild(kind, args[3]);
    }
    int rowCount = 100000;
    QString big;
    QString only;
    QString keep;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--rows")
            rowCount = args[i + 1].toInt();
        else if (args[i] == u"--big")
            big = args[i + 1];
        else if (args[i] == u"--only")
            only = args[i + 1];
        else if (args[i] == u"--keep")
            keep = args[i + 1];
    }
    if (only == u"big")
        return bigSection(big);

    QTemporaryDir temporary;
    const QDir scratch(keep.isEmpty() ? temporary.path() : keep);
    const Table rows = domainRows(rowCount);
    std::printf("%d rows x %d columns of portfolio data (best of %d runs)\n\n", rowCount, int(header().size()),
                repetitions);
    if (only == u"csv") {
        csvSection(rows, rowCount, scratch);
        return 0;
    }
    xlsxSections(rows, rowCount, scratch);
    csvSection(rows, rowCount, scratch);
    return bigSection(big);
}
