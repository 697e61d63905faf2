// Import benchmark. Measures, for files of portfolio rows just under the 25 MiB limit:
// - the preview's work off the UI thread: read, guess the target and parse, for CSV and XLSX;
// - re-classifying 500,000 parsed rows against a list (what a change of target costs);
// - committing 10,000 ready rows into a fresh store in one save.
// - a hostile workbook: 400,000 rows using one 1 MB shared string, read and parsed;
// - how soon a read in progress returns once cancelled;
// - peak memory above the baseline: the XLSX writer at 1,000,000 rows, the import of a CSV of
//   1,000,000 rows, of a CSV of 2,100,000 names and of a workbook of portfolio rows, and reading
//   back a 1,000,000-row export of the three lists.
// Goals: preview < 3 s, re-classifying < 0.5 s, commit < 1 s, hostile workbook < 5 s,
// cancel < 100 ms, writer peak <= 150 MB, import peak <= 10x the file + 100 MB, read-back peak
// <= 1 GiB.

#include "BenchSupport.h"
#include "AppState.h"
#include "CSVWriter.h"
#include "ImportParser.h"
#include "transfer/ListTransfer.h"
#include "ModelContext.h"
#include "XLSXReader.h"
#include "XLSXWriter.h"
#include "ZipWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <QThread>

#include <atomic>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Milliseconds since the timer was started, kept fractional by going through nanoseconds. Reading
// does not stop the timer, so a later call on the same one gives a larger, cumulative figure.
double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Builds a row purely from `i`, so runs are repeatable. Month is 1 to 12 and day 1 to 28, both
// zero-padded to two digits, which makes the date valid in every month. For i = 13 the row holds
// "Registrar 13", "2027-02-14" and "23.99".
QStringList portfolioRow(int i)
{
    return {QStringLiteral("domain-%1.com").arg(i), QStringLiteral("Registrar %1").arg(i % 17),
            QStringLiteral("2027-%1-%2").arg(1 + i % 12, 2, 10, QChar(u'0')).arg(1 + i % 28, 2, 10, QChar(u'0')),
            QStringLiteral("%1.99").arg(10 + i % 40), QStringLiteral("core; brand"),
            QStringLiteral("A note about domain %1").arg(i)};
}

// Returns a header and as many rows as it takes for the counted text to reach `targetBytes`. The
// row that crosses the target is kept, so the result can overshoot by up to one row; a target of
// zero or less gives the header alone.
Table portfolioTable(qint64 targetBytes)
{
    Table table{{"Domain", "Registrar", "Renewal Date", "Renewal Cost", "Tags", "Notes"}};
    // Counts each cell's characters plus one for a separator. The generated text is ASCII, so
    // characters equal UTF-8 bytes, but the header and any quoting or markup a writer adds are not
    // counted. Callers needing a file below a limit must leave room.
    qint64 bytes = 0;
    for (int i = 0; bytes < targetBytes; ++i) {
        table.append(portfolioRow(i));
        for (const QString &cell : table.constLast())
            bytes += cell.size() + 1;
    }
    return table;
}

// Times the steps in sequence on one running timer: the first printed figure covers reading,
// guessing the target and parsing, while the one in brackets is the read alone. A failed read
// prints its description and ends the measurement.
void preview(const char *what, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const ImportParser::ReadResult read = ImportParser::read(path);
    const double readMs = ms(timer);
    if (!read.ok()) {
        std::printf("%s: %s\n", what, qPrintable(read.failure->description()));
        return;
    }
    const bool domains = ImportParser::looksLikeDomains(read.table);
    const ImportRows rows = ImportParser::parse(read.table, QStringLiteral("com"));
    std::printf("%-5s preview: %8.0f ms (read %.0f ms), %lld rows, %s, %.1f MiB file\n", what, ms(timer), readMs,
                qlonglong(rows.size()), domains ? "watchlist" : "ideas", double(QFile(path).size()) / (1 << 20));
}

// Runs `prepare` then `work` in a child process and prints how far the peak resident memory rose
// above what the child held once prepared: the work's own cost, not its input's.
void peakOf(const char *what, const std::function<void()> &prepare, const std::function<QString()> &work,
            const std::function<double()> &goal)
{
    // Text still buffered at the fork would exist in both processes and be printed twice, once by
    // each.
    std::fflush(stdout);
    // The child works on its own copy of the captured variables. What `prepare` stores in them
    // never reaches the parent, so each later call starts from the parent's untouched, empty ones.
    const pid_t pid = fork();
    if (pid == 0) {
        prepare();
        // Hands heap memory freed during `prepare` back to the system. Otherwise it would count in
        // the baseline, and `work` could reuse it without the resident size rising, hiding part of
        // its cost.
        malloc_trim(0);
        // The peak has to be reset after `prepare` and before `work`, or the high-water mark could
        // still be that of building the input.
        BenchSupport::resetPeak();
        const qint64 before = BenchSupport::statusKb("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        const QString note = work();
        // The high-water mark keeps the highest point reached, so it still shows memory that
        // `work` released before returning.
        const double peakMiB = double(BenchSupport::statusKb("VmHWM:") - before) / 1024;
        // Asked for only now because a goal may depend on the size of an input that exists only in
        // this child. A 20 MiB CSV, for example, allows 20 * 10 + 100 = 300 MiB.
        const double goalMiB = goal();
        std::printf("%-44s peak +%7.1f MiB (goal <= %.0f MiB)%s  %.0f ms  %s\n", what, peakMiB, goalMiB,
                    peakMiB <= goalMiB ? "" : "  OVER GOAL", ms(timer), qPrintable(note));
        // `_exit` does not flush stdio buffers, so without this the result line could be lost.
        std::fflush(stdout);
        // Ends the child without returning into `main`, where it would run the remaining
        // benchmarks and remove the temporary directory the parent still uses.
        _exit(0);
    }
    int status = 0;
    // Waiting here runs the measurements one at a time and keeps their output in order.
    waitpid(pid, &status, 0);
}

// A deflated workbook of `rows` rows whose two cells both use one shared string of `size` bytes.
QByteArray sharedStringWorkbook(qsizetype size, int rows)
{
    QByteArray text;
    // The loop stops at the first word that reaches `size`. The longest word, "word100 ", has 8
    // bytes, so the text ends at most 7 bytes over and never outgrows this reservation.
    text.reserve(size + 16);
    while (text.size() < size)
        text += "word" + QByteArray::number(text.size() % 101) + ' ';
    // The header cells are inline strings, which leaves the long text as the only shared string,
    // at index 0.
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"http://schemas.openxmlformats.org/"
                       "spreadsheetml/2006/main\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Domain</t></is>"
                       "</c><c r=\"B1\" t=\"inlineStr\"><is><t>Notes</t></is></c></row>";
    // Data rows are numbered from 2 because the header is row 1, hence the end at `rows + 1`. With
    // 400,000 rows and a 1 MiB string, a reader that copied the text into each cell would need
    // about 800,000 MiB.
    for (int r = 2; r <= rows + 1; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>0</v></c><c r=\"B" + n + "\" t=\"s\"><v>0</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    ZipWriter zip(ZipWriter::Method::deflated);
    zip.addEntry(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    zip.addEntry(QStringLiteral("xl/sharedStrings.xml"),
                 "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>" + text + "</t></si></sst>");
    // A failed archive comes back as an empty array.
    return zip.finish().value_or(QByteArray());
}

// Reads and parses `bytes` on a worker, cancels once the read has run for a while, and prints
// how long the worker took to return after the cancel.
void cancelLatency(const char *what, const QByteArray &bytes, const QString &name)
{
    ReadCancel cancel;
    std::atomic<bool> done = false;
    QElapsedTimer whole;
    whole.start();
    // The worker borrows `bytes`, `name` and `cancel` by reference, which holds because it is
    // joined before this function returns. The token goes to both reading and parsing, so the
    // cancel can land in either.
    std::thread worker([&] {
        const ImportParser::ReadResult read = ImportParser::readBytes(bytes, name, &cancel);
        if (read.ok())
            ImportParser::parse(read.table, QStringLiteral("com"), &cancel);
        done = true;
    });
    // The input must take longer than this to read and parse; otherwise the cancel comes after the
    // work and the figure shows only the joining of a finished thread.
    QThread::msleep(150);
    QElapsedTimer sinceCancel;
    // Started just before the cancel and read after the join, so the figure includes the worker's
    // unwinding and the release of its partial results.
    sinceCancel.start();
    cancel.cancel();
    worker.join();
    std::printf("%-44s %6.1f ms after the cancel (goal < 100 ms)%s\n", what, ms(sinceCancel),
                ms(sinceCancel) < 100 ? "" : "  OVER GOAL");
}

// Six cells in the order of the Name, Notes, Tags, Extensions, Created and Collection header used
// below; the collection is left empty.
QStringList ideaRow(int i)
{
    return {QStringLiteral("brandname%1").arg(i), QStringLiteral("A short note about idea %1").arg(i),
            QStringLiteral("tech, short"), QStringLiteral("com net io"), QStringLiteral("2026-03-07"), QString()};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    {
        // Built before the timer starts, so generating and compressing the workbook is not part of
        // the result.
        const QByteArray bytes = sharedStringWorkbook(1024 * 1024, 400000);
        QElapsedTimer timer;
        timer.start();
        const ImportParser::ReadResult read = ImportParser::readBytes(bytes, QStringLiteral("hostile.xlsx"));
        // A refused workbook is reported as -1 rows, which tells it apart from one that was read
        // but gave none.
        const qsizetype rows = read.ok() ? ImportParser::parse(read.table, QStringLiteral("com")).size() : -1;
        std::printf("hostile workbook (%.1f MiB, 400,000 rows of one 1 MB string): %.0f ms, %lld rows (goal < 5000 ms)\n",
                    double(bytes.size()) / (1 << 20), ms(timer), qlonglong(rows));
    }
    cancelLatency("cancel: hostile workbook", sharedStringWorkbook(1024 * 1024, 400000), QStringLiteral("h.xlsx"));
    cancelLatency("cancel: 24 MiB CSV",
                  CSVWriter::utf8(portfolioTable(ImportParser::maxFileSize - 2 * 1024 * 1024)), QStringLiteral("b.csv"));
    {
        Table table;
        QList<Sheet> sheets;
        peakOf("XLSX writer, 1,000,000 rows",
               [&] {
                   table = {{"Name", "Notes", "Tags", "Extensions", "Created", "Collection"}};
                   for (int i = 0; i < 1000000; ++i)
                       table.append(ideaRow(i));
               },
               [&] {
                   const std::optional<QByteArray> bytes = XLSXWriter::write({Sheet{QStringLiteral("Ideas"), table}});
                   return QStringLiteral("%1 MiB file").arg(bytes ? bytes->size() >> 20 : -1);
               },
               [] { return 150.0; });
        QByteArray csv;
        peakOf("import of a CSV of 1,000,000 rows",
               [&] {
                   Table rows{{"Domain", "Registrar", "Renewal Date", "Renewal Cost", "Tags", "Notes"}};
                   for (int i = 0; i < 1000000; ++i)
                       rows.append({QStringLiteral("d%1.com").arg(i), QStringLiteral("R%1").arg(i % 9),
                                    QStringLiteral("2027-01-02"), QStringLiteral("9.99"), QString(), QString()});
                   // Only the encoded CSV outlives this step. The table it came from is freed
                   // before the baseline is taken, so the import is measured against the file's
                   // bytes alone.
                   csv = CSVWriter::utf8(rows);
               },
               [&] {
                   const ImportParser::ReadResult read = ImportParser::readBytes(csv, QStringLiteral("x.csv"));
                   const ImportRows rows = ImportParser::parse(read.table, QStringLiteral("com"));
                   return QStringLiteral("%1 rows of a %2 MiB file").arg(rows.size()).arg(csv.size() >> 20);
               },
               [&] { return double(csv.size() * 10 >> 20) + 100; });
        peakOf("import of a CSV of 2,100,000 names",
               [&] {
                   Table rows{{"Domain"}};
                   for (int i = 0; i < 2100000; ++i)
                       rows.append({QStringLiteral("n%1.io").arg(i)});
                   csv = CSVWriter::utf8(rows);
               },
               [&] {
                   const ImportParser::ReadResult read = ImportParser::readBytes(csv, QStringLiteral("x.csv"));
                   const ImportRows rows = ImportParser::parse(read.table, QStringLiteral("com"));
                   return QStringLiteral("%1 rows of a %2 MiB file").arg(rows.size()).arg(csv.size() >> 20);
               },
               [&] { return double(csv.size() * 10 >> 20) + 100; });
        QByteArray portfolio;
        peakOf("import of a workbook of portfolio rows",
               [&] {
                   // Here the limit bounds the counted cell text, not the size of the resulting
                   // workbook.
                   portfolio = XLSXWriter::write({Sheet{QStringLiteral("Portfolio"), portfolioTable(ImportParser::maxFileSize)}})
                                       .value_or(QByteArray());
               },
               [&] {
                   const ImportParser::ReadResult read = ImportParser::readBytes(portfolio, QStringLiteral("x.xlsx"));
                   const ImportRows rows = ImportParser::parse(read.table, QStringLiteral("com"));
                   return QStringLiteral("%1 rows of a %2 MiB file").arg(rows.size()).arg(portfolio.size() >> 20);
               },
               [&] { return double(portfolio.size() * 10 >> 20) + 100; });
        QByteArray workbook;
        peakOf("read back a 1,000,000-row export of three lists",
               [&] {
                   Table ideas{{"Name", "Notes", "Tags", "Extensions", "Created", "Collection"}};
                   for (int i = 0; i < 1000000; ++i)
                       ideas.append(ideaRow(i));
                   // The same million rows fill all three sheets, so the reader faces three
                   // million data rows in one workbook.
                   workbook = XLSXWriter::write({Sheet{QStringLiteral("Ideas"), ideas}, Sheet{QStringLiteral("Watchlist"), ideas},
                                                 Sheet{QStringLiteral("Portfolio"), ideas}})
                                      .value_or(QByteArray());
               },
               [&] {
                   // As the import reads it back.
                   const ImportParser::ReadResult read = ImportParser::readBytes(workbook, QStringLiteral("export.xlsx"));
                   return read.ok() ? QStringLiteral("%1 rows of a %2 MiB workbook").arg(read.table.rowCount()).arg(workbook.size() >> 20)
                                    : QStringLiteral("refused: ") + read.failure->description();
               },
               [] { return 1024.0; });
    }

    {
        const QString path = dir.filePath(QStringLiteral("big.csv"));
        // The 1 MiB margin leaves room for what `portfolioTable` does not count.
        const QByteArray bytes = CSVWriter::text(portfolioTable(ImportParser::maxFileSize - 1024 * 1024)).toUtf8();
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        // Caps the file at the limit whatever the writer added; a shorter text is written whole.
        file.write(bytes.left(ImportParser::maxFileSize));
        // Closing writes out buffered data, so `preview` sees the complete file and its true size.
        file.close();
        preview("CSV", path);
    }
    {
        // The XML of a workbook is larger than its cells; size the table so the file fits.
        const QString path = dir.filePath(QStringLiteral("big.xlsx"));
        qint64 cells = ImportParser::maxFileSize;
        std::optional<QByteArray> bytes;
        // Each attempt that comes out too large is repeated with a tenth less cell text. From 25
        // MiB the targets run 26,214,400, then 23,592,960, then 21,233,664, until the file fits.
        do {
            bytes = XLSXWriter::write({Sheet{QStringLiteral("Portfolio"), portfolioTable(cells)}});
            cells = cells * 9 / 10;
        } while (bytes && bytes->size() > ImportParser::maxFileSize);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(*bytes);
        file.close();
        preview("XLSX", path);
    }
    {
        Table table{{"Domain"}};
        for (int i = 0; i < 500000; ++i)
            table.append({QStringLiteral("domain-%1.com").arg(i)});
        QElapsedTimer timer;
        timer.start();
        ImportRows rows = ImportParser::parse(ImportTable(table), QStringLiteral("com"));
        const double parseMs = ms(timer);
        QSet<QString> existing;
        // Every third name counts as already listed: 0, 3, 6 and so on up to 499,998, or 166,667
        // names.
        for (int i = 0; i < 500000; i += 3)
            existing.insert(QStringLiteral("domain-%1.com").arg(i));
        // Restarted so that neither parsing nor building the set counts towards the
        // classification.
        timer.restart();
        ListTransfer::classify(rows, ExportDataset::watchlist, existing);
        std::printf("re-classify 500,000 rows: %.0f ms (parse %.0f ms)\n", ms(timer), parseMs);
    }
    {
        AppState::Environment environment;
        // The store lives in the temporary directory. `state` is declared in an inner scope, so it
        // is destroyed before `dir` removes that directory.
        environment.storePath = dir.filePath(QStringLiteral("store.sqlite"));
        QString error;
        std::unique_ptr<AppState> state = AppState::start(environment, &error);
        if (!state) {
            std::printf("store: %s\n", qPrintable(error));
            return 1;
        }
        Table table{{"Domain", "Registrar", "Renewal Date", "Renewal Cost", "Tags", "Notes"}};
        for (int i = 0; i < 10000; ++i)
            table.append(portfolioRow(i));
        ImportRows rows = ImportParser::parse(ImportTable(table), QStringLiteral("com"));
        // The store is new, so there are no existing names to compare with. Classifying comes
        // before the commit and outside its timing.
        ListTransfer::classify(rows, ExportDataset::portfolio, {});
        QElapsedTimer timer;
        timer.start();
        const ListTransfer::CommitResult result = ListTransfer::commitImport(rows, ExportDataset::portfolio, *state);
        // The temporary string holding the error lasts until the end of this statement, so the
        // pointer from `qPrintable` stays valid during the call.
        std::printf("commit 10,000 rows: %.0f ms (%d created%s)\n", ms(timer), result.created,
                    result.error.isEmpty() ? "" : qPrintable(", " + result.error));
    }
    // Missed goals and refused files are only printed; a store that cannot be opened is the one
    // case that returns a failure code.
    return 0;
}
