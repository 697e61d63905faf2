/*
 * Tests the workbook writer at two levels. Its helpers are called directly and compared with exact
 * strings, while whole workbooks are written to bytes, opened again as a zip archive and compared
 * part by part. The expected markup is spelled out to the last line break, so a change of spacing
 * or attribute order in the writer fails here even when the XML means the same. Two tests also
 * send the bytes through the app's own reader, which ties writer and reader to one reading of the
 * format.
 */
#include <QtTest>

#include "XLSXReader.h"
#include "XLSXWriter.h"
#include "ZipReader.h"

namespace {

// The line break at the end belongs to the expected text: a part that puts its root element on the
// declaration's line would not match.
const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");

// Writes the sheets, unzips the result and maps each part's name to its text. A failed write or
// open returns an empty map and leaves order as it was, so the caller sees failed comparisons. The
// map sorts by name, so the sequence inside the archive can be had only through order. Callers
// keep the map const, where operator[] gives an empty string for a missing part and does not
// insert it.
QMap<QString, QString> partsOf(const QList<Sheet> &sheets, QStringList *order = nullptr)
{
    const auto bytes = XLSXWriter::write(sheets);
    if (!bytes)
        return {};
    auto zip = ZipReader::open(*bytes);
    if (!zip)
        return {};
    QMap<QString, QString> parts;
    for (const QString &name : zip.value().names())
        parts.insert(name, QString::fromUtf8(zip.value().read(name).value()));
    if (order)
        *order = zip.value().names();
    return parts;
}

// Puts the fixed worksheet frame around rowsXml, which is inserted as it is and must already be
// escaped markup. The frozen pane keeps row 1 in view while the rest scrolls from A2. An empty
// rowsXml gives the markup expected of a sheet without rows.
QString worksheetPart(const QString &rowsXml)
{
    return declaration
            + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetViews>"
              "<sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
              "state=\"frozen\"/></sheetView></sheetViews><sheetData>"
            + rowsXml + "</sheetData></worksheet>";
}

// Builds one expected cell. The text is not escaped here, so that the tests state the escaped form
// themselves and do not lean on the function they check. Style 1 is the second, zero-based entry
// of cellXfs in styles.xml, the one with the bold font; data cells carry no style attribute and so
// fall back to entry 0. The preserve attribute keeps leading and trailing blanks.
QString cell(const QString &reference, const QString &text, bool header)
{
    return "<c r=\"" + reference + "\" t=\"inlineStr\"" + (header ? " s=\"1\"" : "")
            + "><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each row
// added there. The class has no fields and no init or cleanup slots, so the tests share no state
// and can run alone.
class TestXLSXWriter : public QObject
{
    Q_OBJECT
private slots:
    void columnLetters_data();
    void columnLetters();
    void escaping_data();
    void escaping();

    void writesTheFixedPartsInOrder();
    void writesHeaderAndDataRows();
    void numbersSheetsAndRelationships();
    void writesAWorkbookWithoutSheets();
    void writesRowsAsTheyAre();
    void cutsSheetNamesBeforeEscaping_data();
    void cutsSheetNamesBeforeEscaping();
    void everyPartParses();
    void largeExportReadsBack();
};

// Columns count from 0, and the letters have no digit for zero, so the rows sit on both sides of
// each change of length: 25 is Z and 26 is AA, then 26 + 26 * 26 = 702 is the first with three
// letters. XFD is the format's last column: 24 * 676 + 6 * 26 + 4 = 16384, less one for counting
// from 0.
void TestXLSXWriter::columnLetters_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("letters");
    QTest::newRow("0") << 0 << "A";
    QTest::newRow("25") << 25 << "Z";
    QTest::newRow("26") << 26 << "AA";
    QTest::newRow("27") << 27 << "AB";
    QTest::newRow("701") << 701 << "ZZ";
    QTest::newRow("702") << 702 << "AAA";
    QTest::newRow("16383") << 16383 << "XFD";
}

void TestXLSXWriter::columnLetters()
{
    QFETCH(int, column);
    QFETCH(QString, letters);
    QCOMPARE(XLSXWriter::columnLetters(column), letters);
    // What the writer names, the reader finds again.
    QCOMPARE(columnIndexFromReference(QString(letters + "1")), std::optional<int>(column));
}

void TestXLSXWriter::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("ampersand and less-than") << "Tom & Jerry <3" << "Tom &amp; Jerry &lt;3";
    QTest::newRow("greater-than and quote") << "a > \"b\"" << "a &gt; &quot;b&quot;";
    QTest::newRow("apostrophe stays") << "it's" << "it's";
    // Escaping is not idempotent: text that looks like an entity is still plain text, so it must
    // pass through xmlEscaped exactly once.
    QTest::newRow("existing entity escaped again") << "&amp; &#38;" << "&amp;amp; &amp;#38;";
    // This row and the next follow from one rule, that CR is dropped and LF kept. A raw CR would
    // not survive anyway, as an XML parser turns it into LF.
    QTest::newRow("CR LF becomes LF") << "one\r\ntwo" << "one\ntwo";
    QTest::newRow("lone CR disappears") << "one\rtwo" << "onetwo";
    QTest::newRow("TAB and LF stay") << "a\tb\nc" << "a\tb\nc";
    // The literals are split because a \x escape takes in every hex digit that follows, so "\x01b"
    // would be a single character. NUL is appended as a QChar because a QString built from a plain
    // literal ends at the first NUL.
    QTest::newRow("other controls disappear") << QString("a\x01""b\x1f""c") + QChar(0) << "abc";
    QTest::newRow("DEL and beyond ASCII stay") << QString("\x7f\u00e9\u65e5\U0001F600")
                                                << QString("\x7f\u00e9\u65e5\U0001F600");
    QTest::newRow("non-characters U+FFFE and U+FFFF") << QString("a\ufffeb\uffffc") << "abc";
    // Half a surrogate pair is no character and cannot be written in a string literal, hence the
    // QChar values. In the swapped case both halves go, because a low half followed by a high one
    // forms no pair.
    QTest::newRow("lone high surrogate") << QStringLiteral("a") + QChar(0xD83D) + u'b' << "ab";
    QTest::newRow("lone low surrogate") << QStringLiteral("a") + QChar(0xDE00) + u'b' << "ab";
    QTest::newRow("swapped surrogates") << QStringLiteral("a") + QChar(0xDE00) + QChar(0xD83D) << "a";
}

void TestXLSXWriter::escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(xmlEscaped(text), escaped);
}

// Uses one sheet with one cell and compares the five fixed parts in full. The worksheet itself is
// only checked by its place in the order; its content is compared in writesHeaderAndDataRows.
void TestXLSXWriter::writesTheFixedPartsInOrder()
{
    QStringList order;
    const auto parts = partsOf({Sheet{QStringLiteral("Ideas"), {{"Name"}}}}, &order);
    QCOMPARE(order, (QStringList{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                 "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/worksheets/sheet1.xml"}));

    QCOMPARE(parts["[Content_Types].xml"],
             declaration
                     + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>\n"
                       "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>\n"
                       "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                       "\n</Types>");
    QCOMPARE(parts["_rels/.rels"],
             declaration
                     + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
                       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>\n"
                       "</Relationships>");
    // The r:id here must match an Id in xl/_rels/workbook.xml.rels, which leads on to the sheet's
    // file. Change the numbering in one part and the other has to follow.
    QCOMPARE(parts["xl/workbook.xml"],
             declaration
                     + "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\n"
                       "<sheets><sheet name=\"Ideas\" sheetId=\"1\" r:id=\"rId1\"/></sheets>\n</workbook>");
    // Sheets take the first ids and the styles part the one after them, so a single sheet leaves
    // rId2 for the styles.
    QCOMPARE(parts["xl/_rels/workbook.xml.rels"],
             declaration
                     + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
                       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>\n"
                       "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>\n"
                       "</Relationships>");
    // Entries are referred to by position, so their order matters as much as their content: cell
    // style 1 points to fontId 1, the bold font. The second fill is used by no style but stays,
    // because spreadsheet programs reserve the first two fills. The count attributes must agree
    // with the number of entries.
    QCOMPARE(parts["xl/styles.xml"],
             declaration
                     + "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">\n"
                       "<fonts count=\"2\"><font><sz val=\"12\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"12\"/><name val=\"Calibri\"/></font></fonts>\n"
                       "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>\n"
                       "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>\n"
                       "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>\n"
                       "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>\n"
                       "</styleSheet>");
}

// The first row of a sheet is its header and gets the bold style; the second is plain. The helpers
// below take zero-based positions, column before row, and write them one-based.
void TestXLSXWriter::writesHeaderAndDataRows()
{
    const auto parts = partsOf({Sheet{QStringLiteral("S"), {{"Name", "Notes"}, {"acme.com", "a & <b>"}}}});
    QCOMPARE(parts["xl/worksheets/sheet1.xml"],
             worksheetPart("<row r=\"1\">" + cell("A1", "Name", true) + cell("B1", "Notes", true) + "</row>"
                           + "<row r=\"2\">" + cell("A2", "acme.com", false) + cell("B2", "a &amp; &lt;b&gt;", false)
                           + "</row>"));
    // Column 2 of row 1 is C2, and row 1 is past the header, so it has no style. In the next line
    // row 0 makes AA1 a header cell.
    QCOMPARE(XLSXWriter::cellXML(2, 1, QStringLiteral("x")), cell("C2", "x", false));
    QCOMPARE(XLSXWriter::cellXML(26, 0, QStringLiteral("h")), cell("AA1", "h", true));
    // A row without cells is still written and still has its number.
    QCOMPARE(XLSXWriter::rowXML(0, {}), QStringLiteral("<row r=\"1\"></row>"));
    // Index 2 becomes 3 in both sheetId and r:id, and the name is escaped on the way.
    QCOMPARE(XLSXWriter::sheetEntry(2, QStringLiteral("P&L")),
             QStringLiteral("<sheet name=\"P&amp;L\" sheetId=\"3\" r:id=\"rId3\"/>"));
}

void TestXLSXWriter::numbersSheetsAndRelationships()
{
    const auto parts = partsOf({Sheet{QStringLiteral("Ideas"), {}}, Sheet{QStringLiteral("Watchlist"), {}},
                                Sheet{QStringLiteral("Portfolio"), {}}});
    // Five fixed parts and three worksheets.
    QCOMPARE(parts.size(), 8);
    const QString worksheetType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    // The overrides follow each other without line breaks, with a single one before the closing
    // tag; the exact comparison in writesTheFixedPartsInOrder shows the same layout for one sheet.
    QVERIFY(parts["[Content_Types].xml"].contains(
            "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + worksheetType
            + "\"/><Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"" + worksheetType
            + "\"/><Override PartName=\"/xl/worksheets/sheet3.xml\" ContentType=\"" + worksheetType
            + "\"/>\n</Types>"));
    const QString rels = parts["xl/_rels/workbook.xml.rels"];
    // The single arg call replaces every %1, so the id and the file name are checked to carry the
    // same number.
    for (int n = 1; n <= 3; ++n)
        QVERIFY(rels.contains(QStringLiteral("Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet%1.xml\"/>").arg(n)));
    // With three sheets the styles part moves to rId4, which keeps it clear of the sheets' ids.
    QVERIFY(rels.contains("sheet3.xml\"/>\n<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\""));
    QVERIFY(parts["xl/workbook.xml"].contains(
            "<sheets><sheet name=\"Ideas\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Watchlist\" sheetId=\"2\" "
            "r:id=\"rId2\"/><sheet name=\"Portfolio\" sheetId=\"3\" r:id=\"rId3\"/></sheets>"));
    QCOMPARE(parts["xl/worksheets/sheet3.xml"], worksheetPart(QString()));
}

// Without sheets the five fixed parts remain, and the styles part takes rId1. The sheet list
// between its two line breaks is empty, which leaves the blank line expected below.
void TestXLSXWriter::writesAWorkbookWithoutSheets()
{
    QStringList order;
    const auto parts = partsOf({}, &order);
    QCOMPARE(order.size(), 5);
    QVERIFY(parts["xl/workbook.xml"].contains("<sheets></sheets>"));
    // The search is for "worksheet" because "sheet" alone also occurs in the workbook's own
    // content type.
    QVERIFY(!parts["[Content_Types].xml"].contains("worksheet"));
    QVERIFY(parts["xl/_rels/workbook.xml.rels"].contains(
            ">\n\n<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\""));
}

// Rows of 27, 0 and 2 cells show that the writer neither pads rows to a common width nor drops
// empty ones. The empty row keeps number 2, so the next is 3, and an empty text still gets its
// cell.
void TestXLSXWriter::writesRowsAsTheyAre()
{
    QStringList wide;
    for (int i = 0; i < 27; ++i)
        wide << QString::number(i);
    const auto parts = partsOf({Sheet{QStringLiteral("S"), {wide, {}, {"", "b"}}}});
    const QString sheet = parts["xl/worksheets/sheet1.xml"];
    // The closing tag right after AA1 proves that the 27th cell is the last.
    QVERIFY(sheet.contains(cell("AA1", "26", true) + "</row>"));
    QVERIFY(sheet.contains("<row r=\"2\"></row><row r=\"3\">" + cell("A3", "", false) + cell("B3", "b", false)
                           + "</row>"));
}

// Names are cut to 31 characters, the limit of spreadsheet programs, and only then escaped. With
// thirty letters and "&tail" the cut falls after the ampersand, giving thirty letters and "&amp;".
// Escaping first would cut inside the entity and leave a bare ampersand, which is not XML. The
// limit counts characters as a reader sees them: the emoji and its skin tone are four UTF-16 units
// but together the 31st character, so only the z goes.
void TestXLSXWriter::cutsSheetNamesBeforeEscaping_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    const QString thirty = QString(30, u'n');
    QTest::newRow("40 characters") << QString(40, u'x') << QString(31, u'x');
    QTest::newRow("31st is an ampersand") << thirty + "&tail" << thirty + "&amp;";
    QTest::newRow("short name kept") << "P&L" << "P&amp;L";
    // A character made of several code points is kept whole.
    QTest::newRow("emoji with skin tone") << thirty + QString("\U0001F44D\U0001F3FD") + "z"
                                          << thirty + QString("\U0001F44D\U0001F3FD");
}

void TestXLSXWriter::cutsSheetNamesBeforeEscaping()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QCOMPARE(XLSXWriter::sheetEntry(0, name), "<sheet name=\"" + written + "\" sheetId=\"1\" r:id=\"rId1\"/>");
}

// Parses every part with Qt's XML reader, a judge independent of the app's own scanner, then reads
// the first sheet back. In the bad text the four forbidden characters vanish and the three spaces
// between them stay, hence "bad   !".
void TestXLSXWriter::everyPartParses()
{
    // Texts no XML document may hold must not make the workbook unreadable.
    const Table rows{{"Name", QString("bad \x01 \ufffe \uffff") + QChar(0xD800) + "!"},
                     {"a & b", "line\r\nbreak", "\U0001F600", "<tag attr=\"v\">"}};
    const QList<Sheet> sheets{Sheet{QStringLiteral("One & <Two>"), rows}, Sheet{QStringLiteral("Second"), {{"x"}}}};
    const auto bytes = XLSXWriter::write(sheets);
    QVERIFY(bytes);
    auto zip = ZipReader::open(*bytes);
    QVERIFY(zip);
    for (const QString &name : zip.value().names()) {
        QXmlStreamReader xml(zip.value().read(name).value());
        // An error also makes atEnd true, so the loop ends on malformed XML too, and hasError
        // tells the two cases apart.
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(name + ": " + xml.errorString()));
    }

    const auto table = XLSXReader::firstSheetRows(*bytes);
    QVERIFY(table);
    QList<QStringList> read;
    // The expected rows have two and four cells, so the 100 passed to toList must act as an upper
    // limit and not as a width to fill.
    for (const SparseRow &row : table.value())
        read << row.toList(100);
    QCOMPARE(read, (Table{{"Name", "bad   !"}, {"a & b", "line\nbreak", "\U0001F600", "<tag attr=\"v\">"}}));
}

void TestXLSXWriter::largeExportReadsBack()
{
    // Tens of megabytes of markup: the parts are compressed, so the workbook stays a fraction of
    // its markup and the app's own reader takes it back whole.
    Table rows{{"Domain", "Registrar", "Registered", "Renewal Date", "Auto Renew", "Nameservers", "Tags", "Notes"}};
    // The numbers make each row differ from the others, so lost, repeated or swapped rows show up
    // in the comparison.
    for (int r = 0; r < 40000; ++r)
        rows.append({QStringLiteral("domain%1.com").arg(r), "Example Registrar", "2021-03-07", "2027-03-07",
                     r % 3 ? "Yes" : "No", QStringLiteral("ns1.host%1.net, ns2.host%1.net").arg(r % 97),
                     "brand; client", QStringLiteral("renew before the launch of campaign %1").arg(r)});
    const QList<Sheet> sheets{Sheet{"Ideas", rows}, Sheet{"Watchlist", {{"Domain"}}}, Sheet{"Portfolio", rows}};
    const auto bytes = XLSXWriter::write(sheets);
    QVERIFY(bytes);
    auto zip = ZipReader::open(*bytes);
    QVERIFY(zip);
    const QByteArray sheetPart = zip.value().read("xl/worksheets/sheet1.xml").value();
    // The whole workbook, with two large sheets in it, must be smaller than a quarter of one large
    // sheet's markup. Stored without compression it could not be.
    QVERIFY(bytes->size() < sheetPart.size() / 4);

    const auto table = XLSXReader::firstSheetRows(*bytes);
    QVERIFY(table);
    QCOMPARE(table.value().size(), rows.size());
    // Comparing row by row lets a failure name the row. The sizes were compared first, so the
    // index stays in range in both tables.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (table.value()[r].toList(rows[r].size()) != rows[r])
            QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(r)));
    }
}

QTEST_GUILESS_MAIN(TestXLSXWriter)
#include "tst_xlsxwriter.moc"
