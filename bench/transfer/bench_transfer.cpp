// Import benchmark. Measures, for files of portfolio rows just under the 25 MiB limit:
// - the preview's work off the UI thread: read, guess the target and parse, for CSV and XLSX;
// - re-classifying 500,000 parsed rows against a list (what a change of target costs);
// - committing 10,000 ready rows into a fresh store in one save.
// Goals: preview < 3 s, re-classifying < 0.5 s, commit < 1 s.

#include "AppState.h"
#include "CSVWriter.h"
#include "ImportParser.h"
#include "ListTransfer.h"
#include "ModelContext.h"
#include "XLSXWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

QStringList portfolioRow(int i)
{
    return {QStringLiteral("domain-%1.com").arg(i), QStringLiteral("Registrar %1").arg(i % 17),
            QStringLiteral("2027-%1-%2").arg(1 + i % 12, 2, 10, QChar(u'0')).arg(1 + i % 28, 2, 10, QChar(u'0')),
            QStringLiteral("%1.99").arg(10 + i % 40), QStringLiteral("core; brand"),
            QStringLiteral("A note about domain %1").arg(i)};
}

Table portfolioTable(qint64 targetBytes)
{
    Table table{{"Domain", "Registrar", "Renewal Date", "Renewal Cost", "Tags", "Notes"}};
    qint64 bytes = 0;
    for (int i = 0; bytes < targetBytes; ++i) {
        table.append(portfolioRow(i));
        for (const QString &cell : table.constLast())
            bytes += cell.size() + 1;
    }
    return table;
}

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
    const QList<ImportRow> rows = ImportParser::parse(read.table, QStringLiteral("com"));
    std::printf("%-5s preview: %8.0f ms (read %.0f ms), %lld rows, %s, %.1f MiB file\n", what, ms(timer), readMs,
                qlonglong(rows.size()), domains ? "watchlist" : "ideas", double(QFile(path).size()) / (1 << 20));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;

    {
        const QString path = dir.filePath(QStringLiteral("big.csv"));
        const QByteArray bytes = CSVWriter::text(portfolioTable(ImportParser::maxFileSize - 1024 * 1024)).toUtf8();
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes.left(ImportParser::maxFileSize));
        file.close();
        preview("CSV", path);
    }
    {
        // The XML of a workbook is larger than its cells; size the table so the file fits.
        const QString path = dir.filePath(QStringLiteral("big.xlsx"));
        qint64 cells = ImportParser::maxFileSize;
        std::optional<QByteArray> bytes;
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
        QList<ImportRow> rows = ImportParser::parse(ImportTable(table), QStringLiteral("com"));
        const double parseMs = ms(timer);
        QSet<QString> existing;
        for (int i = 0; i < 500000; i += 3)
            existing.insert(QStringLiteral("domain-%1.com").arg(i));
        timer.restart();
        ListTransfer::classify(rows, ExportDataset::watchlist, existing);
        std::printf("re-classify 500,000 rows: %.0f ms (parse %.0f ms)\n", ms(timer), parseMs);
    }
    {
        AppState::Environment environment;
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
        QList<ImportRow> rows = ImportParser::parse(ImportTable(table), QStringLiteral("com"));
        ListTransfer::classify(rows, ExportDataset::portfolio, {});
        QElapsedTimer timer;
        timer.start();
        const ListTransfer::CommitResult result = ListTransfer::commitImport(rows, ExportDataset::portfolio, *state);
        std::printf("commit 10,000 rows: %.0f ms (%d created%s)\n", ms(timer), result.created,
                    result.error.isEmpty() ? "" : qPrintable(", " + result.error));
    }
    return 0;
}
