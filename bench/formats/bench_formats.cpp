// Throughput and memory of the XLSX and CSV code against peers, on realistic domain data.
//
//   bench_formats [--rows N] [--big FILE]
//
// 1. Writes N rows (default 100,000) of 12 columns as an XLSX workbook with our writer and, in
//    the same run, with libxlsxwriter; reads the workbook back with our reader.
// 2. Writes and reads the same rows as CSV.
// 3. Reads a DEFLATE-compressed workbook of about 25 MiB made by python3-xlsxwriter
//    (make_big_xlsx.py; made once into the working folder when --big is not given) with our
//    reader, and with python3-openpyxl in read-only mode.
// Each read runs in a fresh process; its peak memory is measured above what that process held
// before the read.

#include "CSVReader.h"
#include "CSVWriter.h"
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

// A field of /proc/self/status in KB: VmRSS now, VmHWM the peak of this process image (unlike
// getrusage, which after fork and exec still reports the parent's peak).
qint64 statusKb(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

struct ReadRun
{
    qint64 rows = -1; // -1: refused
    qint64 cells = 0;
    double seconds = 0;
    qint64 peakGrowthKb = 0;
};

enum class ReadKind { Xlsx, XlsxWithoutCaps, Csv };

// In the child process: reads the file from disk into rows and reports on standard output.
int readChild(ReadKind kind, const QString &path)
{
    ReadRun run;
    const qint64 before = statusKb("VmRSS");
    QElapsedTimer timer;
    timer.start();
    const QByteArray bytes = load(path);
    if (kind == ReadKind::Csv) {
        const Table rows = CSVReader::rows(QString::fromUtf8(bytes));
        run.rows = rows.size();
        for (const QStringList &row : rows)
            run.cells += row.size();
    } else {
        ZipReader::Limits limits;
        if (kind == ReadKind::XlsxWithoutCaps)
            limits = ZipReader::Limits{qint64(1) << 32, qint64(1) << 34};
        const auto rows = XLSXReader::firstSheetRows(bytes, limits);
        if (rows) {
            run.rows = rows.value().size();
            for (const SparseRow &row : rows.value())
                run.cells += row.cells().size();
        }
    }
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.peakGrowthKb = statusKb("VmHWM") - before;
    std::printf("%lld %lld %.6f %lld\n", run.rows, run.cells, run.seconds, run.peakGrowthKb);
    return 0;
}

// Each read runs in a fresh process, so its memory is measured from a clean start.
ReadRun readInChild(ReadKind kind, const QString &path)
{
    const char *const kinds[] = {"xlsx", "xlsx-uncapped", "csv"};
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
    const QString path = QDir::current().filePath(QStringLiteral("big-xlsxwriter.xlsx"));
    if (QFileInfo::exists(path))
        return path;
    std::printf("  making %s with python3-xlsxwriter (once)...\n", qPrintable(path));
    std::fflush(stdout);
    QProcess::execute(python, {QStringLiteral(BENCH_SOURCE_DIR "/make_big_xlsx.py"), path});
    return QFileInfo::exists(path) ? path : QString();
}

// openpyxl in read-only mode, timed inside Python so the interpreter's start is not counted.
std::optional<std::pair<qint64, double>> readWithOpenpyxl(const QString &path)
{
    const QString script = QStringLiteral(
            "import sys, time, warnings\n"
            "warnings.simplefilter('ignore')\n"
            "import openpyxl\n"
            "t = time.perf_counter()\n"
            "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
            "rows = sum(1 for row in wb.worksheets[0].iter_rows(values_only=True))\n"
            "print(rows, time.perf_counter() - t)\n");
    QProcess process;
    process.start(python, {QStringLiteral("-c"), script, path});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return std::nullopt;
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2)
        return std::nullopt;
    return std::make_pair(fields[0].toLongLong(), fields[1].toDouble());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"--read-child") {
        const ReadKind kind = args[2] == u"csv" ? ReadKind::Csv
                : args[2] == u"xlsx-uncapped"   ? ReadKind::XlsxWithoutCaps
                                                 : ReadKind::Xlsx;
        return readChild(kind, args[3]);
    }
    int rowCount = 100000;
    QString big;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--rows")
            rowCount = args[i + 1].toInt();
        else if (args[i] == u"--big")
            big = args[i + 1];
    }

    QTemporaryDir scratch;
    const Table rows = domainRows(rowCount);
    std::printf("%d rows x %d columns of portfolio data (best of %d runs)\n\n", rowCount, int(header().size()),
                repetitions);

    std::printf("XLSX write\n");
    const QString ours = scratch.filePath(QStringLiteral("ours.xlsx"));
    const double oursWrite = bestSeconds([&] { save(ours, *XLSXWriter::write({Sheet{"Portfolio", rows}})); });
    line("ours (stored ZIP, inline strings)", rowCount, oursWrite, mib(QFileInfo(ours).size()));
#ifdef HAVE_LIBXLSXWRITER
    for (const bool constantMemory : {false, true}) {
        const QString theirs = scratch.filePath(QStringLiteral("libxlsxwriter.xlsx"));
        const double seconds = bestSeconds([&] { writeWithLibxlsxwriter(rows, theirs, constantMemory); });
        line(constantMemory ? "libxlsxwriter (constant_memory)" : "libxlsxwriter (default)", rowCount, seconds,
             mib(QFileInfo(theirs).size()) + QStringLiteral(", ours is %1x as fast").arg(seconds / oursWrite, 0, 'f', 2));
    }
#else
    std::printf("  libxlsxwriter: not built in (install libxlsxwriter-dev)\n");
#endif

    std::printf("\nXLSX read back (our workbook)\n");
    const ReadRun capped = readInChild(ReadKind::Xlsx, ours);
    if (capped.rows < 0)
        std::printf("  with the default limits: refused, the sheet part is over the 64 MiB cap\n");
    const ReadRun oursRead = bestRead(ReadKind::XlsxWithoutCaps, ours);
    line(capped.rows < 0 ? "ours, limits raised" : "ours", oursRead.rows, oursRead.seconds,
         QStringLiteral("%1 cells, peak +%2").arg(oursRead.cells).arg(mib(oursRead.peakGrowthKb * 1024)));

    std::printf("\nCSV\n");
    const QString csv = scratch.filePath(QStringLiteral("ours.csv"));
    const double csvWrite = bestSeconds([&] { save(csv, CSVWriter::text(rows).toUtf8()); });
    line("write", rowCount, csvWrite, mib(QFileInfo(csv).size()));
    const ReadRun csvRead = bestRead(ReadKind::Csv, csv);
    line("read", csvRead.rows, csvRead.seconds, QStringLiteral("peak +%1").arg(mib(csvRead.peakGrowthKb * 1024)));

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
             QStringLiteral("ours is %1x as fast; QXmlStreamReader alone on the sheet part is %2x")
                     .arg(openpyxl->second / bigRead.seconds, 0, 'f', 1)
                     .arg(openpyxl->second / tokenizeSheet, 0, 'f', 1));
    } else {
        std::printf("  python3-openpyxl: not available\n");
    }
    return 0;
}
