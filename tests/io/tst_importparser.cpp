/*
 * Checks the import of domain lists end to end, from raw bytes to classified rows. Helpers build
 * delimited texts and small workbooks in memory. readBytes turns bytes and a file name into a
 * table or a failure, parse turns the table into rows with their keys, dates and costs, and
 * classify gives the rows a status for a target list. The cell parsers, the header lookup and the
 * decoder are also tested alone, mostly through data tables. The tests share no mutable state; one
 * whose dates depend on the time zone sets up a FixedClock before it parses.
 */
#include "FixedClock.h"
#include "CSVReader.h"
#include "DomainName.h"
#include "ImportParser.h"
#include "XLSXReader.h"
#include "XLSXWriter.h"
#include "ZipWriter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <atomic>
#include <thread>

using namespace ImportParser;

namespace {

// Ten in the morning UTC falls on the same calendar day in New York (05:00) and Tokyo (19:00), so
// the zone under test does not change which day "now" is.
const QDateTime testNow = QDateTime(QDate(2026, 12, 16), QTime(10, 0), Qt::UTC);

// Takes noon on the wall clock of `zone` and gives that instant in UTC. For 2026-03-07 that is
// 17:00 UTC in New York and 03:00 UTC in Tokyo, so a parser that used UTC noon or local midnight
// would miss both.
QDateTime noonIn(const QTimeZone &zone, int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), zone).toUTC();
}

// A minimal workbook whose first sheet holds `rows` of inline strings and plain numbers (a cell
// text starting with "#" is written as the number after it).
QByteArray workbook(const QList<QStringList> &rows, bool date1904)
{
    // Cell texts go into the XML as they are, without escaping, so callers must not pass `&` or
    // `<`.
    QString sheet = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    for (int r = 0; r < rows.size(); ++r) {
        sheet += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < rows[r].size(); ++c) {
            // The column letter is a single character counted up from A, which limits a row to 26
            // cells. Column 2 of the second row becomes C2.
            const QString ref = QChar(u'A' + c) + QString::number(r + 1);
            const QString text = rows[r][c];
            // A cell without a `t` attribute is numeric, which is how a workbook stores a date:
            // "#46088" becomes the value 46088. The two-argument arg() replaces both places in one
            // pass, so a percent sign followed by a digit in the text is not taken for a
            // placeholder.
            if (text.startsWith(u'#'))
                sheet += QStringLiteral("<c r=\"%1\" s=\"1\"><v>%2</v></c>").arg(ref, text.mid(1));
            else
                sheet += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, text);
        }
        sheet += QStringLiteral("</row>");
    }
    sheet += QStringLiteral("</sheetData></worksheet>");
    // The date system belongs to the whole workbook and not to the sheet, so the flag goes into
    // the workbook part. A reader that opened just the sheet could not tell which day a serial
    // means.
    const QString book = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">%1"
        "<sheets><sheet name=\"S\" sheetId=\"1\"/></sheets></workbook>")
                             .arg(date1904 ? QStringLiteral("<workbookPr date1904=\"1\"/>") : QStringLiteral("<workbookPr/>"));
    // The archive holds these two parts and nothing else, with no relationships or content types,
    // so the tests rely on the reader finding the first sheet without them.
    ZipWriter zip;
    zip.addEntry(QStringLiteral("xl/workbook.xml"), book);
    zip.addEntry(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    return zip.finish().value();
}

// A deflated workbook whose rows after the header name one shared string in both columns: the
// string is `text`, `rows` cells use it. The hostile kind of file is small on disk.
QByteArray sharedStringWorkbook(const QByteArray &text, int rows)
{
    // The header cells are inline strings, which leaves the shared list with a single entry at
    // index 0. `text` is placed in the XML unescaped, so it must be free of markup characters.
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                       "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Domain</t></is></c>"
                       "<c r=\"B1\" t=\"inlineStr\"><is><t>Notes</t></is></c></row>";
    // Row 1 is the header, so data rows run from 2 to rows + 1. With 10 rows asked for, the sheet
    // has rows 2 to 11 and 20 cells that point at string 0.
    for (int r = 2; r <= rows + 1; ++r) {
        const QByteArray n = QByteArray::number(r);
        sheet += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>0</v></c><c r=\"B" + n
               + "\" t=\"s\"><v>0</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    const QByteArray shared = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                              "<si><t xml:space=\"preserve\">" + text + "</t></si></sst>";
    // Deflating matters here: the repeated row markup and a repetitive long string shrink to a
    // small file, and the test of the long shared string checks that size.
    ZipWriter zip(ZipWriter::Method::deflated);
    zip.addEntry(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    zip.addEntry(QStringLiteral("xl/sharedStrings.xml"), shared);
    return zip.finish().value();
}

// A delimited text of many rows, large enough that reading it takes a while.
QByteArray manyRowsCsv(int rows)
{
    QByteArray csv = "Domain,Notes,Tags\r\n";
    // Just an estimate to save reallocations. A row takes 36 bytes for r = 0 and 46 for r =
    // 599999, and appending grows the array past the reserve when needed. The product is computed
    // as int, so row counts must stay below about 53 million.
    csv.reserve(rows * 40);
    for (int r = 0; r < rows; ++r)
        csv += "name" + QByteArray::number(r) + ".com,a note for row " + QByteArray::number(r) + ",one;two\r\n";
    return csv;
}

// A failed write ends the whole run through qFatal, since a test on a missing or short file would
// report the wrong thing. The file is closed when `file` goes out of scope, before the caller uses
// the path.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Runs reading and parsing together, with "com" as the extension for bare names. A failed read is
// only logged, and the parse goes on with the table it was given. Callers therefore compare the
// row count or contents before they index a row, and the warning then explains the mismatch.
ImportRows parsed(const QByteArray &bytes, const QString &name = QStringLiteral("in.csv"))
{
    const ReadResult result = readBytes(bytes, name);
    if (!result.ok())
        qWarning("read failed: %s", qPrintable(result.failure->description()));
    return parse(result.table, QStringLiteral("com"));
}

} // namespace

// Qt Test runs the private slots as tests. A slot named with `_data` fills a table first, and its
// partner then runs once for each row, fetching the columns by name and type. A failed QCOMPARE or
// QVERIFY returns from the slot at once, so checks that guard a later dereference or index have to
// come first.
class tst_ImportParser : public QObject
{
    Q_OBJECT

private slots:
    void cost_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QVariant>("expected"); // a double, or null for none
        QTest::newRow("dollars") << "$12.50" << QVariant(12.5);
        // With one kind of separator, the digits behind it decide. Three digits after a comma mean
        // thousands, so "1,299" is 1299, while the two digits in "12,99" on the next row make a
        // decimal part.
        QTest::newRow("grouped thousands") << "1,299" << QVariant(1299.0);
        QTest::newRow("comma decimal") << "12,99" << QVariant(12.99);
        // When both separators occur, the last one is the decimal mark: "1.299,00" and "1,299.00"
        // both give 1299.
        QTest::newRow("european grouping") << "1.299,00" << QVariant(1299.0);
        QTest::newRow("english grouping") << "1,299.00" << QVariant(1299.0);
        // A lone dot follows the same three-digit rule as a lone comma, so this is 1299 and not
        // 1.299. The four digits of "12.3456" further down fit no thousands group and stay a
        // fraction.
        QTest::newRow("european thousands") << "1.299" << QVariant(1299.0);
        QTest::newRow("code after") << "9,5 EUR" << QVariant(9.5);
        QTest::newRow("plain") << "15" << QVariant(15.0);
        QTest::newRow("long fraction") << "12.3456" << QVariant(12.3456);
        QTest::newRow("swiss apostrophe") << "1'299.50" << QVariant(1299.5);
        QTest::newRow("word") << "free" << QVariant();
        QTest::newRow("empty") << "" << QVariant();
        // Several commas can only be grouping, and grouping needs three digits behind each one.
        // "1,2,3" and "12,3456,789" break that, so they give no cost instead of a guessed one.
        QTest::newRow("two commas as decimals") << "1,2,3" << QVariant();
        QTest::newRow("uneven groups") << "12,3456,789" << QVariant();
    }
    void cost()
    {
        QFETCH(QString, cell);
        QFETCH(QVariant, expected);
        const auto cost = parseCost(cell);
        // Presence is compared before the value, so a cell that is not a cost cannot pass as a
        // cost of 0. A default QVariant is invalid and stands for "no value".
        QCOMPARE(cost.has_value(), expected.isValid());
        if (cost)
            QCOMPARE(*cost, expected.toDouble());
    }

    // parseNumber is the strict counterpart of parseCost: it does not trim, knows no comma and
    // refuses trailing characters, so the whole text must be a plain number. "12,5" is 12.5 as a
    // cost and nothing here.
    void number_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("decimal") << "12.5" << QVariant(12.5);
        QTest::newRow("leading space") << " 12" << QVariant();
        QTest::newRow("comma") << "12,5" << QVariant();
        QTest::newRow("word") << "12x" << QVariant();
    }
    void number()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        const auto value = parseNumber(text);
        QCOMPARE(value.has_value(), expected.isValid());
        if (value)
            QCOMPARE(*value, expected.toDouble());
    }

    // Days are the user's days: a date-only cell is noon in the user's zone, so it shows as the
    // same day east and west of UTC; instants stay instants.
    void dates_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("uses1904");
        QTest::addColumn<QDateTime>("expected"); // invalid: none
        const QDateTime none;
        // One zone west of UTC and one far east of it. An error of a few hours that leaves the day
        // unchanged in one of them moves it to the neighbouring day in the other.
        for (const QByteArray &zone : {QByteArray("America/New_York"), QByteArray("Asia/Tokyo")}) {
            const QTimeZone tz(zone);
            // The zone goes into the row name because the same cases are added twice; without it,
            // a failure would not say which zone it came from.
            const QByteArray z = zone + ' ';
            QTest::newRow(z + "full date") << zone << "2026-03-07" << false << noonIn(tz, 2026, 3, 7);
            // A time without a zone is not an instant, so it is dropped and the cell counts as a
            // date: noon, not 10:20. The fraction .75 of the serial two rows below is dropped in
            // the same way.
            QTest::newRow(z + "date and time") << zone << "2026-03-07 10:20" << false << noonIn(tz, 2026, 3, 7);
            // Serials count days. From 1 March 1900 on, the 1900 system works as days after
            // 1899-12-30, and 46088 days after that is 2026-03-07.
            QTest::newRow(z + "serial 1900") << zone << "46088" << false << noonIn(tz, 2026, 3, 7);
            QTest::newRow(z + "serial with time") << zone << "46088.75" << false << noonIn(tz, 2026, 3, 7);
            // The 1904 system starts 1462 days later, so the same day is 46088 - 1462 = 44626.
            // Read with the wrong system, a date would be off by four years and a day.
            QTest::newRow(z + "serial 1904") << zone << "44626" << true << noonIn(tz, 2026, 3, 7);
            // The 1900 system counts a 29 February 1900 that did not exist, so serials before it
            // need a base one day later. With the base used for modern dates, serial 1 would come
            // out as 1899-12-31 instead of 1900-01-01.
            QTest::newRow(z + "early 1900 serial") << zone << "1" << false << noonIn(tz, 1900, 1, 1);
            QTest::newRow(z + "year first slashes") << zone << "2026/3/7" << false << noonIn(tz, 2026, 3, 7);
            QTest::newRow(z + "month name") << zone << "Mar 7, 2026" << false << noonIn(tz, 2026, 3, 7);
            QTest::newRow(z + "day month name") << zone << "7 March 2026" << false << noonIn(tz, 2026, 3, 7);
        }
        const QByteArray utc("UTC");
        // A text with Z or an offset names an exact moment, so its time is kept and nothing moves
        // to noon. With +02:00, 10:20:30 is 08:20:30 UTC.
        QTest::newRow("instant") << utc << "2026-03-07T10:20:30Z" << false
                                 << QDateTime(QDate(2026, 3, 7), QTime(10, 20, 30), Qt::UTC);
        QTest::newRow("instant with fraction") << utc << "2026-03-07T10:20:30.5Z" << false
                                               << QDateTime(QDate(2026, 3, 7), QTime(10, 20, 30, 500), Qt::UTC);
        QTest::newRow("instant with offset") << utc << "2026-03-07T10:20:30+02:00" << false
                                             << QDateTime(QDate(2026, 3, 7), QTime(8, 20, 30), Qt::UTC);
        // Could be 7 March or 3 July. Giving no date is the rule here, since a wrong renewal date
        // is worse than an empty one; "2026/3/7" is accepted because the year comes first.
        QTest::newRow("day first is ambiguous") << utc << "07/03/2026" << false << none;
        QTest::newRow("impossible day") << utc << "2026-02-30" << false << none;
        QTest::newRow("negative serial") << utc << "-5" << false << none;
        QTest::newRow("word") << utc << "soon" << false << none;
    }
    void dates()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, cell);
        QFETCH(bool, uses1904);
        QFETCH(QDateTime, expected);
        // The clock has to exist before parseDate runs: the function takes no zone, so this object
        // is what ties its result to the zone of the data row.
        FixedClock clock(testNow, QTimeZone(zone));
        const auto date = parseDate(cell, uses1904);
        QCOMPARE(date.has_value(), expected.isValid());
        if (date)
            QCOMPARE(*date, expected);
    }

    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("domain"); // empty: none
        QTest::addColumn<QString>("idea");
        QTest::newRow("plain") << "acme.com" << "acme.com" << "acme.com";
        QTest::newRow("scheme path case") << "HTTPS://www.Acme.COM/shop?x=1" << "acme.com" << "acme.com";
        QTest::newRow("port") << "acme.io:8080" << "acme.io" << "acme.io";
        // "co.uk" is a public suffix, so the name keeps three labels. Taking the last two labels
        // would turn all British company names into the one key "co.uk".
        QTest::newRow("two-level") << "shop.acme.co.uk" << "acme.co.uk" << "acme.co.uk";
        QTest::newRow("internationalised") << "Bücher.de" << "xn--bcher-kva.de" << "xn--bcher-kva.de";
        // The two keys part here. A word without a dot is no domain, but as an idea it gets the
        // default extension passed to ideaKey, "com" in this test.
        QTest::newRow("bare name") << "acme" << "" << "acme.com";
        QTest::newRow("words") << "Acme Tools" << "" << "acmetools.com";
        // A space rules the text out as a domain. The idea key joins the words and still keeps an
        // extension that was typed, so this gives .io and not .com.
        QTest::newRow("words with extension") << "acme tools.io" << "" << "acmetools.io";
        QTest::newRow("bare internationalised") << "bücher" << "" << "xn--bcher-kva.com";
        QTest::newRow("internationalised with port") << QString::fromUtf8("bücher.de:8080") << "xn--bcher-kva.de"
                                                     << "xn--bcher-kva.de";
        QTest::newRow("internationalised phrase") << QString::fromUtf8("Café Shop!") << "" << "xn--cafshop-dya.com";
        // A symbol is no letter of any script: no domain, and no A-label made of it.
        QTest::newRow("emoji domain") << QString::fromUtf8("\U0001F600.com") << "" << "";
        QTest::newRow("emoji") << QString::fromUtf8("\U0001F600") << "" << "";
        QTest::newRow("punctuation") << "!!!" << "" << "";
        // An address with @ is not accepted as a domain, so the part behind the @ is not picked
        // out. The idea key merely drops the character and joins the rest.
        QTest::newRow("e-mail") << "john@acme.com" << "" << "johnacme.com";
    }
    void keys()
    {
        QFETCH(QString, text);
        QFETCH(QString, domain);
        QFETCH(QString, idea);
        // value_or maps "no key" to an empty string, which is how the table writes it. A key that
        // was present but empty would compare the same.
        QCOMPARE(domainKey(text).value_or(QString()), domain);
        QCOMPARE(ideaKey(text, QStringLiteral("com")).value_or(QString()), idea);
    }

    // The fast forms agree with DomainName on every text: a fixed seed walks texts made of the
    // characters that matter to cleaning, splitting and validating.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString sample = QStringLiteral("Domain;Cost\nbücher.de;12,99\n");
        QTest::newRow("utf-8") << sample.toUtf8() << sample;
        QTest::newRow("utf-8 with bom") << QByteArray("\xEF\xBB\xBF") + sample.toUtf8() << sample;
        // A lone 0xFC is not valid UTF-8, which forces the fallback. The byte 0x80 tells
        // Windows-1252 from Latin-1: it is the euro sign in the first and a control character in
        // the second. The literal is split because the `c` that follows would be read as part of
        // the hex escape.
        QTest::newRow("windows-1252") << QByteArray("Domain;Cost\nb\xFC" "cher.de;12,99 \x80\n")
                                      << QStringLiteral("Domain;Cost\nbücher.de;12,99 \u20AC\n");
        // These encoders write no byte-order mark by default, so the rows below put one in front
        // by hand, and the same little-endian bytes can serve with and without it.
        QStringEncoder le(QStringConverter::Utf16LE);
        QStringEncoder be(QStringConverter::Utf16BE);
        const QByteArray leBytes = le.encode(sample);
        QTest::newRow("utf-16le with bom") << QByteArray("\xFF\xFE") + leBytes << sample;
        QTest::newRow("utf-16be with bom") << QByteArray("\xFE\xFF") + QByteArray(be.encode(sample)) << sample;
        // With no mark, the encoding has to be told from the bytes alone. In little-endian UTF-16
        // the ASCII characters of the sample have zero as their second byte.
        QTest::newRow("utf-16le without bom") << leBytes << sample;
    }
    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        // The placeholder text keeps a failed decode apart from an empty result and shows up
        // plainly in the failure message.
        QCOMPARE(decodeText(bytes).value_or(QStringLiteral("(none)")), text);
    }

    void separatorLine_data()
    {
        // The cells of the first row read, and how many rows there are.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("firstRow");
        QTest::addColumn<int>("rows");
        QByteArray many("sep=;\nDomain;Notes\n");
        // Five thousand data lines plus the header line give the 5001 rows expected below; the
        // separator line itself is not counted.
        for (int i = 0; i < 5000; ++i)
            many += "d" + QByteArray::number(i) + ".com;note " + QByteArray::number(i) + "\n";
        QTest::newRow("LF") << QByteArray("sep=;\nDomain;Notes\na.com;b\n") << QStringList{"Domain", "Notes"} << 2;
        QTest::newRow("CR LF") << QByteArray("sep=;\r\nDomain;Notes\r\n") << QStringList{"Domain", "Notes"} << 1;
        QTest::newRow("CR") << QByteArray("sep=,\rDomain,Notes\r") << QStringList{"Domain", "Notes"} << 1;
        // A "sep=" that names no character is still an instruction and not data, so the line goes,
        // and the comma is found from the rest of the text.
        QTest::newRow("no character named") << QByteArray("sep=\nDomain,Notes\n") << QStringList{"Domain", "Notes"} << 1;
        QTest::newRow("the whole file") << QByteArray("sep=;") << QStringList{} << 0;
        QTest::newRow("a long file after it") << many << QStringList{"Domain", "Notes"} << 5001;
        // One character more after the separator makes the line ordinary data. It is then split at
        // the semicolon into "sep=" and "x" and counts as a row.
        QTest::newRow("more on the line: data") << QByteArray("sep=;x\na;b\n") << QStringList{"sep=", "x"} << 2;
        QTest::newRow("not at the start: data") << QByteArray("x\nsep=;\n") << QStringList{"x"} << 2;
    }
    void separatorLine()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, firstRow);
        QFETCH(int, rows);
        const ReadResult result = readBytes(bytes, QStringLiteral("a.csv"));
        QVERIFY(result.ok());
        QCOMPARE(result.table.rowCount(), rows);
        QStringList first;
        // cells(0) is asked for only when the table has a row, since the file made of nothing but
        // a separator line gives none. The cells come as pairs of column and text, and the columns
        // do not matter here.
        for (const auto &[column, text] : result.table.isEmpty() ? QList<std::pair<int, QString>>() : result.table.cells(0))
            first << text;
        QCOMPARE(first, firstRow);
    }

    void readErrors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error"); // -1: read fine
        // Eight signature bytes and ten digits, hence the length of 18. The literal is split so
        // that the digits are not swallowed by the last hex escape.
        const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" "0123456789", 18);
        QTest::newRow("legacy workbook") << ole << "old.xls" << int(FileReadError::UnsupportedFormat);
        // The content decides, not just the name: the same bytes are refused as unsupported under
        // .xlsx too, which tells the user more than calling the file corrupt. The next row is the
        // reverse, where the .xls name alone is enough although the bytes are plain text.
        QTest::newRow("legacy workbook renamed") << ole << "old.xlsx" << int(FileReadError::UnsupportedFormat);
        QTest::newRow("xls by name") << QByteArray("a,b\n") << "old.xls" << int(FileReadError::UnsupportedFormat);
        QTest::newRow("junk workbook") << QByteArray("not a zip at all") << "x.xlsx" << int(FileReadError::CorruptFile);
        // A zip archive keeps its directory at the end, so the first 60 bytes still start like an
        // archive but can no longer be listed.
        QTest::newRow("truncated workbook") << workbook({{"Domain"}, {"acme.com"}}, false).left(60) << "x.xlsx"
                                            << int(FileReadError::CorruptFile);
        // The explicit length of 11 is needed because the data contains zero bytes, and a
        // QByteArray made from a plain C string would end at the first.
        QTest::newRow("binary as text") << QByteArray("\x01\x00\x02\x00\x00\x07junk\x00", 11) << "x.csv"
                                        << int(FileReadError::CorruptFile);
        // An empty file is not an error; it reads as a table without rows. In the next row, a
        // workbook under a .csv name is recognised by its content and read as a workbook.
        QTest::newRow("empty") << QByteArray() << "x.csv" << -1;
        QTest::newRow("workbook named csv") << workbook({{"Domain"}, {"acme.com"}}, false) << "x.csv" << -1;
    }
    void readErrors()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(int, error);
        const ReadResult result = readBytes(bytes, name);
        // Success becomes -1, so one int column can hold both outcomes, and `failure` is
        // dereferenced only when the read failed.
        QCOMPARE(result.ok() ? -1 : int(result.failure->error), error);
        if (!result.ok())
            QVERIFY(!result.failure->description().isEmpty());
    }

    void readFromDisk()
    {
        QTemporaryDir dir;
        // The limit itself is read; one byte more is refused before reading.
        QByteArray big(maxFileSize, 'a');
        // Gives the file a short first line, followed by one cell that fills the rest of the
        // allowed size.
        big[0] = 'x';
        big[1] = '\n';
        QVERIFY(read(writeFile(dir, QStringLiteral("limit.csv"), big)).ok());
        big.append('a');
        const ReadResult tooBig = read(writeFile(dir, QStringLiteral("over.csv"), big));
        QVERIFY(!tooBig.ok());
        QCOMPARE(tooBig.failure->error, FileReadError::TooLarge);
        big.clear();

        // A pipe without a writer blocks an ordinary open for reading, so the file type has to be
        // checked before the read waits on it. If that check were lost, this test would hang
        // instead of failing.
        const QString fifo = dir.filePath(QStringLiteral("pipe.csv"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // value_or stands in for a missing failure, so a read that wrongly succeeded is compared
        // through a default value and an empty optional is not dereferenced.
        QCOMPARE(read(fifo).failure.value_or(FileReadFailure{}).error, FileReadError::NotRegularFile);
        QCOMPARE(read(dir.path()).failure.value_or(FileReadFailure{}).error, FileReadError::NotRegularFile);

        const ReadResult missing = read(dir.filePath(QStringLiteral("gone.csv")));
        QVERIFY(!missing.ok());
        QCOMPARE(missing.failure->error, FileReadError::ReadFailed);
        // The description passes on the system's own message for a missing file, so the user sees
        // the actual cause.
        QCOMPARE(missing.failure->description(), QStringLiteral("No such file or directory"));
    }

    // A portfolio of 40,000 domains written as a workbook comes back whole.
    void largeWorkbookComesBackWhole()
    {
        Table table{{"Domain", "Registrar", "Registered", "Renewal Date", "Renewal Cost", "Auto Renew", "Nameservers",
                     "SSL Expires", "Health", "Status", "Tags", "Notes"}};
        for (int i = 0; i < 40000; ++i)
            table.append({QStringLiteral("portfolio-domain-%1.com").arg(i), "Registrar Name", "2020-05-06", "2027-05-06",
                          "12.50", "Yes", "ns1.example-dns.net, ns2.example-dns.net", "2027-01-02", "6/8",
                          "client transfer prohibited", "core; brand", QStringLiteral("Notes for domain %1").arg(i)});
        const QByteArray bytes = XLSXWriter::write({Sheet{QStringLiteral("Portfolio"), table}}).value();
        // The size limit is a rule for files, and a workbook above it could not be imported by a
        // user, so the test is skipped rather than failed. Shifting by 20 bits gives whole MiB,
        // rounded down.
        if (bytes.size() > maxFileSize)
            QSKIP(qPrintable(QStringLiteral("the workbook is %1 MiB: its parts are stored, not compressed")
                                 .arg(bytes.size() >> 20)));
        const ImportRows rows = parsed(bytes, QStringLiteral("Quillomere Portfolio.xlsx"));
        // The header row is used up by the column lookup, so 40,000 data rows remain. Looking at
        // the last one shows that neither the end nor the order was lost.
        QCOMPARE(rows.size(), 40000);
        QCOMPARE(rows.last().domainKey, QStringLiteral("portfolio-domain-39999.com"));
        QCOMPARE(rows.last().autoRenew, std::optional<bool>(true));
    }

    void workbookDates()
    {
        FixedClock clock(testNow, QTimeZone("America/Los_Angeles"));
        const QTimeZone zone("America/Los_Angeles");
        // Both serials name 2026-03-07, each in its own system, so the expected renewal date is
        // the same in both rounds and only the flag in the workbook differs.
        for (const bool date1904 : {false, true}) {
            const QString serial = date1904 ? QStringLiteral("#44626") : QStringLiteral("#46088");
            const QByteArray bytes = workbook({{"Domain", "Renewal Date", "Registered"}, {"acme.com", serial, "#1"}}, date1904);
            const auto sheet = XLSXReader::firstSheet(bytes);
            QVERIFY(sheet.ok());
            // Checks the flag at the reader first. The parse below then shows that it also travels
            // with the table down to the date cells.
            QCOMPARE(sheet.value().uses1904Dates, date1904);
            const ImportRows rows = parsed(bytes, QStringLiteral("book.xlsx"));
            QCOMPARE(rows.size(), 1);
            // The 1900 system calls its first day 1 and the 1904 system calls its first day 0.
            // Serial 1 is therefore 1 January in the first and 2 January in the second.
            QCOMPARE(rows[0].renewalDate.value_or(QDateTime()), noonIn(zone, 2026, 3, 7));
            QCOMPARE(rows[0].registeredAt.value_or(QDateTime()),
                     date1904 ? noonIn(zone, 1904, 1, 2) : noonIn(zone, 1900, 1, 1));
        }
    }

    // The files the world sends: a BOM and a semicolon, a UTF-16 TSV, a separator line, other
    // header words, extra columns and blank rows.
    void realFiles()
    {
        FixedClock clock(testNow, QTimeZone("Europe/Berlin"));
        ImportRows rows = parsed(QByteArray("\xEF\xBB\xBF" "Domain;Renewal Cost;Auto-Renew;Expiry Date;Whatever\r\n"
                                                  "bücher.de;12,99;No;2026-03-07;x\r\n;;;;\r\nacme.com;1.299,00;;;\r\n"));
        // Three lines follow the header, but the one made of bare semicolons has no text in any
        // cell and gives no row. The unknown column "Whatever" is ignored.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].raw, QStringLiteral("bücher.de"));
        QCOMPARE(rows[0].domainKey, QStringLiteral("xn--bcher-kva.de"));
        QCOMPARE(rows[0].renewalCost.value_or(0), 12.99);
        QCOMPARE(rows[0].autoRenew, std::optional<bool>(false));
        QCOMPARE(rows[0].renewalDate.value_or(QDateTime()), noonIn(QTimeZone("Europe/Berlin"), 2026, 3, 7));
        QCOMPARE(rows[1].renewalCost.value_or(0), 1299.0);
        // An empty cell means "not stated" and stays apart from a "No", which gives false in the
        // row before.
        QCOMPARE(rows[1].autoRenew, std::nullopt);

        QStringEncoder le(QStringConverter::Utf16LE);
        // Here the separator is a tab, although the tag cell contains both semicolons and commas
        // that must not be taken for one.
        rows = parsed(QByteArray("\xFF\xFE") + QByteArray(le.encode(QStringLiteral("Name\tTags\nacme\tBrand; short, ,AI\n"))),
                      QStringLiteral("export.txt"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].ideaKey, QStringLiteral("acme.com"));
        // Tags split at semicolons and commas, are trimmed and put in lower case, and the blank
        // piece between the two commas is dropped.
        QCOMPARE(rows[0].tags, QStringList({"brand", "short", "ai"}));

        rows = parsed("sep=;\nDOMAIN_NAME;Notes\nacme.com;hello\n");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].notes, QStringLiteral("hello"));
    }

    void parsing_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("raws");
        QTest::addColumn<QStringList>("notes");
        // No header word is recognised, so the first line is kept as a name. Treating line one as
        // a header regardless would lose "acme".
        QTest::newRow("bare names, first line is data") << QByteArray("acme\nbrightly\n") << QStringList{"acme", "brightly"}
                                                        << QStringList{"", ""};
        // A line counts as a header only if it names a column for the domain or name. "Notes"
        // alone does not, so it becomes a row like any other.
        QTest::newRow("only a notes header") << QByteArray("Notes\nhello\n") << QStringList{"Notes", "hello"}
                                             << QStringList{"", ""};
        QTest::newRow("names with notes") << QByteArray("acme,first\nbright,second\n") << QStringList{"acme", "bright"}
                                          << QStringList{"first", "second"};
        // "Domain" and "Name" both mean the name column. The later one replaces the earlier, so
        // the row is b.com and a.com is not kept.
        QTest::newRow("rightmost duplicate column wins") << QByteArray("Domain,Notes,Name\na.com,n,b.com\n")
                                                         << QStringList{"b.com"} << QStringList{"n"};
        QTest::newRow("cells trimmed") << QByteArray("Domain,Note\n  a.com  ,\" x \"\n") << QStringList{"a.com"}
                                       << QStringList{"x"};
    }
    void parsing()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, raws);
        QFETCH(QStringList, notes);
        const ImportRows rows = parsed(csv);
        QStringList gotRaws, gotNotes;
        for (const ImportRow &row : rows) {
            // The id is the row's position in the result, starting at 0. The check comes before
            // the append, while the list still has exactly as many entries as rows already seen.
            QCOMPARE(row.id, gotRaws.size());
            gotRaws.append(row.raw);
            gotNotes.append(row.notes);
        }
        QCOMPARE(gotRaws, raws);
        QCOMPARE(gotNotes, notes);
    }

    void flagsAndLists()
    {
        const ImportRows rows =
            parsed("Idea,Favourite,Archived,TLDs,Registrar\na,Y,TRUE,\".COM, net;org\",Gandi\nb,x,no,,\nc,1,yes,,\n");
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].favorite, true);
        QCOMPARE(rows[0].archived, true);
        // The quoted cell holds commas and a semicolon of its own. Leading dots and upper case go
        // from the stored extensions, and detailsText puts the dots back for display.
        QCOMPARE(rows[0].extensions, QStringList({"com", "net", "org"}));
        QCOMPARE(rows[0].detailsText(), QStringLiteral(".com .net .org \u00B7 Gandi"));
        // An "x" does not count as a yes, while "Y", "TRUE" and "1" do.
        QCOMPARE(rows[1].favorite, false);
        QCOMPARE(rows[1].archived, false);
        QCOMPARE(rows[2].favorite, true);
    }

    // The parts come as notes, tags, registrar with a middle dot between them. An empty part
    // leaves no separator behind, so a row with nothing set gives an empty text.
    void details()
    {
        ImportRow row;
        QCOMPARE(row.detailsText(), QString());
        row.notes = QStringLiteral("short");
        row.tags = {QStringLiteral("brand"), QStringLiteral("ai")};
        row.registrar = QStringLiteral("Gandi");
        QCOMPARE(row.detailsText(), QStringLiteral("short \u00B7 #brand #ai \u00B7 Gandi"));
    }

    void classification_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("statuses"); // "ready" or the reason
        const QStringList none;
        QTest::newRow("watchlist") << "Watchlist" << none
                                   << QStringList{"ready", "Repeated in file", "Not a valid domain", "Missing name",
                                                  "Not a valid domain", "ready"};
        // When two reasons apply, being in the target already wins over being repeated. The second
        // acme.com row is therefore not blamed on the file.
        QTest::newRow("already there comes first") << "Watchlist" << QStringList{"acme.com"}
                                                   << QStringList{"Already in Watchlist", "Already in Watchlist",
                                                                  "Not a valid domain", "Missing name",
                                                                  "Not a valid domain", "ready"};
        QTest::newRow("ideas") << "Ideas" << QStringList{"brightly.com"}
                               << QStringList{"ready", "Repeated in file", "Can't form a domain from this name",
                                              "Missing name", "Already in Ideas", "ready"};
        QTest::newRow("portfolio") << "Portfolio" << QStringList{"x.io"}
                                   << QStringList{"ready", "Repeated in file", "Not a valid domain", "Missing name",
                                                  "Not a valid domain", "Already in Portfolio"};
    }
    void classification()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, statuses);
        // Six rows, one for each situation: a good name, the same name in capitals, a text without
        // letters, a note without a name, a bare word and a second good name. The row with just a
        // note is kept so that it can be reported.
        ImportRows rows = parsed("Domain,Notes\nacme.com,\nACME.com,\n???,\n,note only\nbrightly,\nx.io,\n");
        // The existing entries are keys and not raw texts. The kind of key must match the target,
        // or "brightly" would not be found among the ideas.
        classify(rows, target == u"Ideas" ? KeyKind::idea : KeyKind::domain, target,
                 QSet<QString>(existing.cbegin(), existing.cend()));
        QStringList got;
        for (const ImportRow &row : rows)
            got.append(row.status.kind == ImportRow::Status::valid ? QStringLiteral("ready") : row.status.reason);
        QCOMPARE(got, statuses);
        // Rows that are not ready still carry their key as the value: "ACME.com" was rejected as a
        // repeat and yet reads acme.com.
        QCOMPARE(rows[1].value, QStringLiteral("acme.com"));
    }

    void guessTarget_data()
    {
        QTest::addColumn<int>("domains");
        QTest::addColumn<int>("words");
        QTest::addColumn<bool>("expected");
        // More than half is required, so 10 of 20 is not enough.
        QTest::newRow("half is not most") << 10 << 10 << false;
        QTest::newRow("eleven of twenty") << 11 << 10 << true;
        // This also fixes that the header is not counted. Four of seven is a majority, but with
        // the header row it would be four of eight, exactly half, and the answer would flip.
        QTest::newRow("four of seven") << 4 << 3 << true;
        QTest::newRow("header only") << 0 << 0 << false;
        QTest::newRow("only the first fifty count") << 20 << 100 << false;
    }
    void guessTarget()
    {
        QFETCH(int, domains);
        QFETCH(int, words);
        QFETCH(bool, expected);
        Table table{{QStringLiteral("Header")}};
        for (int i = 0; i < words; ++i)
            table.append({QStringLiteral("word%1").arg(i)});
        for (int i = 0; i < domains; ++i)
            table.append({QStringLiteral("d%1.com").arg(i)});
        QCOMPARE(looksLikeDomains(ImportTable(table)), expected);
    }

    void headers_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("column"); // -1: not recognised
        QTest::newRow("synonym") << "Domain Name" << int(Column::name);
        // Underscores count as spaces. The rows below add that capitals, outer and repeated
        // spaces, a trailing colon and a byte-order mark make no difference to the lookup.
        QTest::newRow("underscores") << "renewal_date" << int(Column::renewal);
        QTest::newRow("colon and spaces") << "  Annual   Cost: " << int(Column::cost);
        QTest::newRow("bom") << "\uFEFFName" << int(Column::name);
        QTest::newRow("auto renew") << "Auto Renew" << int(Column::autoRenew);
        QTest::newRow("registered") << "Registered" << int(Column::registered);
        QTest::newRow("other") << "Stage" << -1;
    }
    void headers()
    {
        QFETCH(QString, header);
        QFETCH(int, column);
        // The map is keyed by normalised headers, so the text must go through normalisedHeader
        // first. Both calls have to return the same map, since iterators of different containers
        // may not be compared.
        const auto it = headerSynonyms().constFind(normalisedHeader(header));
        QCOMPARE(it == headerSynonyms().constEnd() ? -1 : int(*it), column);
    }

    // The import holds a file's rows in one arena of text; what it holds must be what the readers
    // give as lists of strings: the same rows, the same non-empty cells in the same columns.
    void compactTableMatchesLists_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileName");
        QStringList wide{"Domain"};
        // Every seventh header is left empty, and below only every fifth value is filled, so the
        // 300 columns have gaps in different places. A table that packed cells without their
        // column numbers would shift them.
        for (int c = 1; c < 300; ++c)
            wide << (c % 7 ? QStringLiteral("h%1").arg(c) : QString());
        QStringList wideRow{"wide.com"};
        for (int c = 1; c < 300; ++c)
            wideRow << (c % 5 ? QString() : QStringLiteral("v%1").arg(c));
        QByteArray wideCsv = wide.join(u',').toUtf8() + "\r\n" + wideRow.join(u',').toUtf8() + "\r\n";

        QTest::newRow("quoted line breaks and quotes")
            << QByteArray("Domain,Notes\r\na.com,\"line one\nline two\"\r\nb.com,\"say \"\"hi\"\"\"\r\n\"c.com\",\"x, y\"\r\n")
            << "a.csv";
        QTest::newRow("text after a closing quote") << QByteArray("\"ab\"cd,\"\",x\n\"\"\"q\"\"\",z\n") << "a.csv";
        QTest::newRow("UTF-8 byte-order mark") << QByteArray("\xEF\xBB\xBF" "Domain;Notes\r\nx.io;n\xC3\xBC\r\n") << "a.csv";
        QTest::newRow("empty cells and rows") << QByteArray("Domain,,Notes,\n,,,\nacme.com,,,\n\n,,,note only\n , ,\n") << "a.csv";
        QTest::newRow("wide rows") << wideCsv << "a.csv";
        // A leading apostrophe can protect a cell from being run as a formula. The three cells
        // cover one that guards a formula, one before ordinary text and one followed by a second
        // apostrophe.
        QTest::newRow("formula guards") << QByteArray("Domain,Notes\nx.com,'=1+1\ny.com,'x\nz.com,''\n") << "a.csv";
        QTest::newRow("separator line") << QByteArray("sep=;\r\nDomain;Notes\na.com;b\n") << "a.csv";
        QTest::newRow("line ends CR") << QByteArray("a\rb\r\rc") << "a.csv";
        QTest::newRow("no line end at all") << QByteArray("only.com") << "a.csv";
        QTest::newRow("UTF-16 with byte-order mark")
            << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(u"Domain,Notes\r\nb\u00FC.de,\"x\ny\"\r\n"), 46)
            << "a.txt";
        QTest::newRow("Windows-1252") << QByteArray("Domain,Notes\ncaf\xE9.fr,\x80 5\n") << "a.csv";
        QTest::newRow("workbook") << XLSXWriter::write({Sheet{QStringLiteral("S"),
                                                              {{"Domain", "", "Notes"}, {"", "", ""}, {"a.com", "", "line\none"},
                                                               wide, wideRow, {"42", "b.com"}}}})
                                             .value()
                                  << "a.xlsx";
        // Shared strings: one used by many cells, an empty one (its cells go, and a row left
        // without text), an index past the list (kept as its number) and one written "007".
        const QByteArray sheet =
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"C2\" t=\"s\"><v>1</v></c></row>"
            "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>2</v></c></row>"
            "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>9</v></c><c r=\"B4\" t=\"s\"><v>007</v></c><c r=\"D4\" t=\"b\"><v>1</v></c></row>"
            "</sheetData></worksheet>";
        ZipWriter zip;
        zip.addEntry(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
        // Three strings make 0 to 2 the valid indexes. The single cell of row 3 points at the
        // empty one, and the 9 and 007 in row 4 both lie past the end.
        zip.addEntry(QStringLiteral("xl/sharedStrings.xml"),
                     QByteArray("<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>Domain</t></si>"
                     "<si><t>shared \xC3\xA9</t></si><si><t></t></si></sst>"));
        QTest::newRow("shared strings") << zip.finish().value() << "b.xlsx";
    }

    void compactTableMatchesLists()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileName);
        QList<QList<std::pair<int, QString>>> expected;
        // The expected rows come from the plain list readers, not from literals, so the two ways
        // of reading are held against each other.
        if (fileName.endsWith(u".xlsx")) {
            const auto sheet = XLSXReader::firstSheetRows(bytes);
            QVERIFY(sheet);
            for (const SparseRow &row : sheet.value()) {
                QList<std::pair<int, QString>> cells;
                for (const SheetCell &cell : row.cells())
                    cells.append({cell.column, cell.text});
                expected.append(cells);
            }
        } else {
            QString text = decodeText(bytes).value();
            // Here the separator line is cut off by hand, up to and including its line feed.
            // CSVReader then finds the semicolon from the remaining text.
            if (text.startsWith(u"sep="))
                text.remove(0, text.indexOf(u'\n') + 1);
            for (const QStringList &row : CSVReader::rows(text)) {
                QList<std::pair<int, QString>> cells;
                for (int column = 0; column < row.size(); ++column) {
                    // Empty cells are left out but the numbering goes on, so "a,,c" gives columns
                    // 0 and 2. Emptiness is judged on the raw text, before a guard is taken off.
                    if (!row.at(column).isEmpty())
                        cells.append({column, CSVReader::withoutFormulaGuard(row.at(column))});
                }
                expected.append(cells);
            }
        }
        // Without this, two empty results would agree and the case would pass without testing
        // anything.
        QVERIFY(!expected.isEmpty());

        const ReadResult read = readBytes(bytes, fileName);
        QVERIFY(read.ok());
        QCOMPARE(read.table.rowCount(), expected.size());
        for (qsizetype r = 0; r < expected.size(); ++r) {
            QCOMPARE(read.table.cells(r), expected.at(r));
            for (const auto &[column, text] : expected.at(r))
                QCOMPARE(read.table.text(r, column), text);
            // The widest case has 300 columns, so 5000 lies outside every row. Asking there must
            // give an empty text and not fail.
            QCOMPARE(read.table.text(r, 5000), QString());
        }

        // The rows worked out when asked for agree with what the list holds for every row.
        ImportRows rows = parse(read.table, QStringLiteral("com"));
        // The same rows are classified twice, so the second round also checks that new statuses
        // and values replace those of the first.
        for (const KeyKind keys : {KeyKind::domain, KeyKind::idea}) {
            classify(rows, keys, QStringLiteral("Watchlist"), {QStringLiteral("a.com")});
            qsizetype count = 0;
            // Walking the list builds whole rows, while status(), value() and raw() ask for one
            // field by index. Both routes must give the same answer.
            for (const ImportRow &row : rows) {
                QCOMPARE(row.id, int(count));
                QCOMPARE(row.status, rows.status(count));
                QCOMPARE(row.value, rows.value(count));
                QCOMPARE(row.raw, rows.raw(count));
                // The value is the key of the kind asked for, and a row without a name has an
                // empty one under either kind.
                QCOMPARE(row.value, row.raw.isEmpty() ? QString() : keys == KeyKind::idea ? row.ideaKey : row.domainKey);
                ++count;
            }
            QCOMPARE(count, rows.size());
        }
    }

    // One huge shared string in every cell: each cell keeps the import's share of it, and all
    // rows hold that one text instead of a copy each.
    void longSharedStringIsWorkedOutOnce()
    {
        // Spaces around the text make the trimmed cell a new text, as a real file's would.
        QByteArray text = "  ";
        while (text.size() < 1024 * 1024)
            text += "word" + QByteArray::number(text.size() % 97) + ' ';
        // Two cells in each of 20,000 rows point at a string of 1 MiB. A copy for each cell would
        // come to about 39 GiB, even before the text is widened to UTF-16.
        const int rowCount = 20000;
        const QByteArray bytes = sharedStringWorkbook(text, rowCount);
        QVERIFY(bytes.size() < 200 * 1024);
        const ReadResult result = readBytes(bytes, QStringLiteral("shared.xlsx"));
        QVERIFY(result.ok());
        const ImportRows rows = parse(result.table, QStringLiteral("com"));
        QCOMPARE(rows.size(), rowCount);
        // The cut comes before the trim. The two leading spaces count towards maxCellText, so the
        // kept text is shorter than the limit; trimming first would give a different end.
        const QString kept = QString::fromUtf8(text).left(maxCellText).trimmed();
        QCOMPARE(rows.first().notes, kept);
        QCOMPARE(rows.first().raw, kept);
        QVERIFY(rows.first().domainKey.isEmpty());
        for (const ImportRow &row : rows) {
            // Compares addresses, not characters: equal pointers mean that the rows share one
            // buffer. Comparing the strings would also pass for separate copies.
            QCOMPARE(row.notes.constData(), rows.first().notes.constData());
            QCOMPARE(row.raw.constData(), rows.first().raw.constData());
        }
    }

    // A file read a piece at a time is still known for Windows-1252 by a byte far into it, and
    // a character cut by a piece's end comes out whole.
    void decodesLargeTextsInPieces()
    {
        // The two bytes of é sit at offsets 1048575 and 1048576, on either side of the first MiB.
        // Decoding each piece on its own would give two broken characters in place of one.
        QByteArray utf8 = QByteArray(1024 * 1024 - 1, 'a') + "\xc3\xa9" + QByteArray(1024 * 1024, 'b');
        QCOMPARE(decodeText(utf8).value(), QString(1024 * 1024 - 1, u'a') + u'\u00e9' + QString(1024 * 1024, u'b'));
        // The deciding byte comes after 3 MiB of plain ASCII, which is valid in both encodings.
        // The switch to Windows-1252 has to happen that late without spoiling the text already
        // read.
        const QByteArray latin = QByteArray(3 * 1024 * 1024, 'c') + "caf\xe9";
        QCOMPARE(decodeText(latin).value().right(4), QStringLiteral("caf\u00e9"));
    }

    // A cell of a delimited file keeps its first maxCellText characters too.
    void longCsvCellIsCut()
    {
        // The note has no spaces, so trimming takes nothing away and the length must be exactly
        // maxCellText.
        const QByteArray note(50000, 'n');
        const ImportRows rows = parsed("Domain,Notes\r\nacme.com," + note + "\r\n");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().domainKey, QStringLiteral("acme.com"));
        QCOMPARE(rows.first().notes.size(), maxCellText);
    }

    void cancelledBeforeStarting_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::newRow("csv") << manyRowsCsv(10) << "in.csv";
        QTest::newRow("xlsx") << sharedStringWorkbook("x", 10) << "in.xlsx";
    }
    void cancelledBeforeStarting()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        ReadCancel cancel;
        // Set before the read begins, so the outcome does not depend on timing, and even these
        // ten-row inputs must report Cancelled.
        cancel.cancel();
        const ReadResult result = readBytes(bytes, name, &cancel);
        QVERIFY(!result.ok());
        QCOMPARE(result.failure->error, FileReadError::Cancelled);
        // The same bytes read fine without the token, which shows that the failure came from the
        // cancel and not from the data. The parse afterwards gets the token still set and must
        // give no rows.
        const ReadResult whole = readBytes(bytes, name);
        QVERIFY(whole.ok());
        QVERIFY(parse(whole.table, QStringLiteral("com"), &cancel).isEmpty());
    }

    // A read in progress stops soon after its token is set and says it was cancelled. The limit
    // here is generous for a loaded machine; bench_transfer measures how soon.
    void cancellingAReadInProgress_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        // About 27 MB of text. The input must be large enough that the read is still running when
        // the cancel arrives; on a small one it could finish first and leave nothing to check.
        QTest::newRow("csv") << manyRowsCsv(600000) << "in.csv";
        QTest::newRow("xlsx") << sharedStringWorkbook("x", 800000) << "in.xlsx";
    }
    void cancellingAReadInProgress()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        // The thread uses the token, the input and the result variables by reference, so all of
        // them must outlive it. The join further down comes before they go out of scope.
        ReadCancel cancel;
        std::atomic<bool> started = false;
        // Not atomic itself: the thread writes it before setting `done`, and the test looks at it
        // only after joining.
        std::optional<FileReadFailure> failure;
        std::atomic<bool> done = false;
        std::thread reader([&] {
            started = true;
            const ReadResult result = readBytes(bytes, name, &cancel);
            if (!result.ok())
                failure = result.failure;
            else if (parse(result.table, QStringLiteral("com"), &cancel).size() < result.table.rowCount() - 1)
                failure = FileReadFailure{FileReadError::Cancelled, {}};
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(started, 10000);
        // `started` says that the thread runs, not how far it has got, so the token may be set at
        // any point of the read, including its very start.
        cancel.cancel();
        QElapsedTimer sinceCancel;
        sinceCancel.start();
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        const qint64 ms = sinceCancel.elapsed();
        reader.join();
        qInfo("returned %lld ms after the cancel", ms);
        // Unset if reading and parsing both finished in spite of the cancel, so this check must
        // come before the dereference.
        QVERIFY(failure);
        QCOMPARE(failure->error, FileReadError::Cancelled);
        // The measured time includes the polling of the wait above, so it is an upper bound for
        // how long the reader took to stop.
        QVERIFY2(ms < 5000, qPrintable(QString::number(ms)));
    }
};

// Starts a core application without a GUI, so the test runs without a display. The moc output is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_ImportParser)
#include "tst_importparser.moc"
