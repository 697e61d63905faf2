/*
 * Pins down the CSV dialect that CSVWriter produces and CSVReader accepts, first each on its own
 * against literal text, then both together. Two round trips check that a written table reads back
 * unchanged, once through the plain reader and once through ImportParser, which also takes off the
 * formula guard. The last test compares a fixture file with rows stored as JSON. The tests share
 * no state, so they do not depend on their order.
 */
#include <QtTest>

#include "CSVReader.h"
#include "CSVWriter.h"
#include "ImportParser.h"
#include "ZipTestKit.h"

// QtTest runs each private slot as a test, except that a slot whose name ends in _data fills the
// table of rows for the test it is named after. Renaming one of a pair means renaming both.
class TestCSV : public QObject
{
    Q_OBJECT
private slots:
    void writer_data();
    void writer();
    void delimiter_data();
    void delimiter();
    void reader_data();
    void reader();
    void roundTrip();
    void formulaLikeTextRoundTrip();
    void readsWhatPythonWrote();
};

void TestCSV::writer_data()
{
    QTest::addColumn<Table>("table");
    QTest::addColumn<QString>("text");
    // Quotes are expected only around cells that hold a comma, a quote, CR or LF. Every row ends
    // in CR LF, the last one included.
    QTest::newRow("comma in the first cell") << Table{{"a,b", "word"}} << "\"a,b\",word\r\n";
    QTest::newRow("double quote doubled") << Table{{"say \"hi\""}} << "\"say \"\"hi\"\"\"\r\n";
    QTest::newRow("CR LF in a cell") << Table{{"one\r\ntwo", "x"}} << "\"one\r\ntwo\",x\r\n";
    QTest::newRow("LF alone") << Table{{"one\ntwo"}} << "\"one\ntwo\"\r\n";
    QTest::newRow("CR alone") << Table{{"one\rtwo"}} << "\"one\rtwo\"\r\n";
    QTest::newRow("spaces, semicolons and tabs are not quoted") << Table{{" x ", "a;b", "c\td"}}
                                                               << " x ,a;b,c\td\r\n";
    // A table without rows still gives one line end, the same text as a table with a single row
    // without cells would.
    QTest::newRow("empty table") << Table{} << "\r\n";
    QTest::newRow("row without cells") << Table{{"a"}, {}, {"b"}} << "a\r\n\r\nb\r\n";
    QTest::newRow("rows of different lengths") << Table{{"a", "b", "c"}, {"d"}, {"", ""}}
                                              << "a,b,c\r\nd\r\n,\r\n";
    QTest::newRow("beyond ASCII") << Table{{"caf\u00e9", "\U0001F600"}} << "caf\u00e9,\U0001F600\r\n";
    QTest::newRow("three-byte letters, quoted") << Table{{"\u20ac \"x\", \u4e2d"}} << "\"\u20ac \"\"x\"\", \u4e2d\"\r\n";
    // The guard is an apostrophe put before the text, and quoting comes after it, so it stands
    // inside the quotes. The second cell needs the guard but no quotes.
    QTest::newRow("formula behind a quote") << Table{{"=HYPERLINK(\"http://x.test\",\"x\")", "@SUM(A1)"}}
                                            << "\"'=HYPERLINK(\"\"http://x.test\"\",\"\"x\"\")\",'@SUM(A1)\r\n";
    // A sign followed by a plain number stays bare, so that amounts remain numbers. A lone minus
    // is no number and is guarded.
    QTest::newRow("plus and minus: text guarded, numbers not")
            << Table{{"+1+2", "-2+3", "-", "-12.5", "+7", "-.5"}} << "'+1+2,'-2+3,'-,-12.5,+7,-.5\r\n";
    // Both cells are guarded, but only the CR one is quoted, because a tab does not call for
    // quotes.
    QTest::newRow("leading TAB and CR") << Table{{"\t=1", "\r=1"}} << "'\t=1,\"'\r=1\"\r\n";
    // The extra apostrophe lets the reader take one off and still return a text that began with
    // one.
    QTest::newRow("a text that starts with a quote gets one more") << Table{{"'x", "'=1"}} << "''x,''=1\r\n";
    QTest::newRow("a sign inside the text is plain") << Table{{"a=b", "x-1", "mail@x.test"}} << "a=b,x-1,mail@x.test\r\n";
    QTest::newRow("lone surrogate") << Table{{QString(QChar(0xD800)) + "\"a", QString(QChar(0xDC00))}}
                                    << "\"" + QString(QChar(0xD800)) + "\"\"a\"," + QChar(0xDC00) + "\r\n";
    // Three bytes a character and doubled quotes take far more room than the characters' count,
    // which is what the writer sizes its buffer by at first.
    Table wide;
    QString wideText;
    for (int r = 0; r < 3000; ++r) {
        // For r = 0 the cell has 6 characters but takes 16 bytes: 12 in UTF-8, 2 for the doubled
        // quotes and 2 for the quotes around it.
        const QString cell = QStringLiteral("\u4e2d\u6587\"%1\"\u20ac").arg(r);
        // Every hundredth row, starting with row 0, holds a lone surrogate and a quote; the others
        // hold two letters that need no quoting.
        const QString lone = r % 100 ? QStringLiteral("\u00e9\u00e9") : QString(QChar(0xDC00)) + "\"";
        wide.append({cell, cell, lone});
        const QString quotedCell = "\"" + QString(cell).replace(u'"', QStringLiteral("\"\"")) + "\"";
        const QString quotedLone = lone.contains(u'"') ? "\"" + QString(lone).replace(u'"', QStringLiteral("\"\"")) + "\"" : lone;
        wideText += quotedCell + "," + quotedCell + "," + quotedLone + "\r\n";
    }
    QTest::newRow("many cells wider than their length") << wide << wideText;
}

void TestCSV::writer()
{
    QFETCH(Table, table);
    QFETCH(QString, text);
    QCOMPARE(CSVWriter::text(table), text);
    // The bytes for a file are the text's UTF-8, however the text is made up.
    QCOMPARE(CSVWriter::utf8(table), text.toUtf8());
}

// The most frequent of comma, semicolon and tab on the first line wins. On a tie, comma goes
// before semicolon and semicolon before tab, and a line with none of them gives a comma.
void TestCSV::delimiter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::newRow("two semicolons, two commas") << "a;b;c,d,e" << ",";
    QTest::newRow("three semicolons, two commas") << "a;b;c;d,e,f" << ";";
    QTest::newRow("two tabs, two semicolons") << "a\tb\tc;d;e" << ";";
    QTest::newRow("tabs only") << "a\tb\tc" << "\t";
    QTest::newRow("three tabs, two commas") << "a\tb\tc\td,e,f" << "\t";
    QTest::newRow("none") << "single" << ",";
    QTest::newRow("empty") << "" << ",";
    // One semicolon on the first line beats three commas on the second. The next two rows repeat
    // this for the other line ends.
    QTest::newRow("first line only, CR LF") << "a;b\r\nc,d,e,f" << ";";
    QTest::newRow("first line only, LF") << "a;b\nc,d,e,f" << ";";
    QTest::newRow("first line only, CR") << "a;b\rc,d,e,f" << ";";
    // The two commas inside the quotes count as well and outvote the one semicolon.
    QTest::newRow("quotes not taken into account") << "\"a,b,c\";d" << ",";
}

void TestCSV::delimiter()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QCOMPARE(CSVReader::delimiter(text), delimiter.at(0));
}

void TestCSV::reader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Table>("rows");
    QTest::newRow("empty text") << "" << Table{};
    QTest::newRow("CR LF alone") << "\r\n" << Table{};
    // Rows whose cells are all empty are dropped, whether the line is blank or holds only
    // delimiters. The next row shows that empty quoted cells make no difference.
    QTest::newRow("blank and delimiter-only lines") << "a\n\n,,\r\n\r\nb\n" << Table{{"a"}, {"b"}};
    QTest::newRow("cells empty after quotes") << "\"\",\"\"\nx" << Table{{"x"}};
    QTest::newRow("quoted delimiters, quotes and line breaks")
            << "\"a,b\",\"say \"\"hi\"\"\",\"l1\nl2\",\"c1\rc2\",\"d1\r\ne2\"\r\nnext"
            << Table{{"a,b", "say \"hi\"", "l1\nl2", "c1\rc2", "d1\r\ne2"}, {"next"}};
    // A quote opens a quoted cell only as its very first character; later on, or after a space, it
    // is ordinary text.
    QTest::newRow("quote inside an unquoted cell") << "ab\"c,d" << Table{{"ab\"c", "d"}};
    QTest::newRow("quote after a leading space") << " \"x\",y" << Table{{" \"x\"", "y"}};
    QTest::newRow("text after a closing quote joins") << "\"ab\"cd,e" << Table{{"abcd", "e"}};
    // An unclosed quote is no error: the cell runs to the end of the text and takes the line break
    // and the comma with it.
    QTest::newRow("missing closing quote") << "a,\"open\nmore,stuff" << Table{{"a", "open\nmore,stuff"}};
    // The last two quotes are read as one escaped quote, which leaves the cell unclosed at the end
    // of the text.
    QTest::newRow("doubled quote at the very end") << "\"a\"\"" << Table{{"a\""}};
    QTest::newRow("quote closing at the end") << "\"abc\"" << Table{{"abc"}};
    QTest::newRow("CR, CR LF and LF line ends") << "a\rb\r\nc\nd" << Table{{"a"}, {"b"}, {"c"}, {"d"}};
    QTest::newRow("rows keep their lengths") << "a,b,c\nd\ne,f," << Table{{"a", "b", "c"}, {"d"}, {"e", "f", ""}};
    QTest::newRow("cells are not trimmed") << " a , b \n" << Table{{" a ", " b "}};
    // Two tabs against one comma on the first line make tab the delimiter, so the comma stays in
    // its cell.
    QTest::newRow("tab-separated") << "a\tb, c\td\ne\t\"f\tg\"" << Table{{"a", "b, c", "d"}, {"e", "f\tg"}};
    // The header decides on the semicolon, which keeps the decimal comma of the second line inside
    // its cell.
    QTest::newRow("semicolon-separated") << "Domain;Cost\nacme.com;12,99" << Table{{"Domain", "Cost"}, {"acme.com", "12,99"}};
    QTest::newRow("empty quoted cell then text") << "\"\"x,y" << Table{{"x", "y"}};
    QTest::newRow("beyond ASCII") << "caf\u00e9,\U0001F600\n" << Table{{"caf\u00e9", "\U0001F600"}};
}

void TestCSV::reader()
{
    QFETCH(QString, text);
    QFETCH(Table, rows);
    QCOMPARE(CSVReader::rows(text), rows);
}

void TestCSV::roundTrip()
{
    // No row here consists of empty cells only, since the reader would drop it and the tables
    // would differ.
    const Table table{{"Domain", "Notes", "Tags", "Cost"},
                      {"acme.com", "a, b; \"c\"", "line\r\nbreak", ""},
                      {"lumen.io", "cr\ralone", "lf\nalone", " spaced "},
                      {"\"quoted\"", "", "", "x"},
                      {"short"}};
    QCOMPARE(CSVReader::rows(CSVWriter::text(table)), table);
}

// What the export writes, the import reads back as it was: the guard against formulas comes off,
// and a text that really started with a quote keeps it.
void TestCSV::formulaLikeTextRoundTrip()
{
    const Table table{{"Domain", "Notes"},
                      {"acme.com", "=HYPERLINK(\"http://evil.test\",\"click\")"},
                      {"beta.com", "+1+2"},
                      {"gamma.com", "-2+3"},
                      {"delta.com", "@cmd"},
                      {"eps.com", "\t=1"},
                      {"zeta.com", "\r=1"},
                      {"eta.com", "'already quoted"},
                      {"theta.com", "'=1"},
                      {"iota.com", "''"},
                      {"kappa.com", "-12.5"},
                      {"lambda.com", "'"},
                      {"mu.com", "plain note"}};
    const QByteArray bytes = CSVWriter::utf8(table);
    // A plain split is enough here: no note holds an LF, and a comma inside a quoted note only
    // cuts off its tail, not its first byte. The piece after the last line end is empty, and
    // value(1) then gives an empty array.
    for (const QByteArray &line : bytes.split('\n')) {
        const QList<QByteArray> cells = line.split(',');
        const QByteArray notes = cells.value(1);
        // Minus is not in the set because the number -12.5 is rightly written without a guard.
        QVERIFY2(notes.isEmpty() || !QByteArrayView("=+@").contains(notes.front()), line.constData());
    }
    const ImportParser::ReadResult read = ImportParser::readBytes(bytes, QStringLiteral("export.csv"));
    QVERIFY(read.ok());
    // The header counts as a row on both sides, so the loop below compares it too.
    QCOMPARE(read.table.rowCount(), table.size());
    for (qsizetype r = 0; r < table.size(); ++r) {
        for (int c = 0; c < 2; ++c)
            QCOMPARE(read.table.text(r, c), table.at(r).at(c));
    }
    // A file from elsewhere with the usual guard reads as the text behind it.
    QCOMPARE(CSVReader::withoutFormulaGuard(QStringLiteral("'=1+1")), QStringLiteral("=1+1"));
    // An apostrophe before ordinary text belongs to the text and stays.
    QCOMPARE(CSVReader::withoutFormulaGuard(QStringLiteral("'plain")), QStringLiteral("'plain"));
}

void TestCSV::readsWhatPythonWrote()
{
    const QString text = QString::fromUtf8(ZipTestKit::fixture(QStringLiteral("python.csv")));
    const QJsonArray expected = QJsonDocument::fromJson(ZipTestKit::fixture(QStringLiteral("python-csv.json"))).array();
    Table table;
    for (const QJsonValue &row : expected)
        table.append(row.toVariant().toStringList());
    // JSON that fails to parse gives an empty array, so without this check two empty tables could
    // compare as equal.
    QVERIFY(table.size() > 5);
    QCOMPARE(CSVReader::rows(text), table);
}

QTEST_GUILESS_MAIN(TestCSV)
#include "tst_csv.moc"
