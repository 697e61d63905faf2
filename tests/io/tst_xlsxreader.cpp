/*
 * Checks how XLSXReader turns the bytes of a workbook into rows of text, and how it fails on
 * damaged, hostile or cancelled input. Most workbooks are built in memory: small helpers write the
 * sheet and shared-string XML and pack it with ZipWriter, while Builder makes archives whose
 * records must be set by hand. Table-driven tests mostly go through readTable, which folds success
 * and the error case into one comparable Table. Memory limits are measured in a forked child that
 * sends its figure back through a pipe and its result as an exit code. Cancellation is tested with
 * a second thread.
 */
#include <QtTest>

#include "XLSXReader.h"
#include "ZipTestKit.h"
#include "ZipWriter.h"

#include <sys/resource.h>
#include <atomic>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

using namespace ZipTestKit;

namespace {

// Being 64-bit, this keeps products such as 170 * MiB in 64-bit arithmetic. Sizes that go into a
// Record are narrowed to quint32 explicitly.
constexpr qint64 MiB = 1024 * 1024;
const char mainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

using Parts = QList<QPair<QString, QByteArray>>;

// Entries are written in the order of the list, so a caller decides the order in which the reader
// meets them.
QByteArray storedWorkbook(const Parts &parts)
{
    ZipWriter zip;
    for (const auto &[name, data] : parts)
        zip.addEntry(name, data);
    return *zip.finish();
}

// The cell markup is inserted as it is, without escaping. Callers escape their own text, and can
// just as well pass broken markup on purpose.
QByteArray sheetXml(const QByteArray &sheetData)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + mainNs
            + "\"><sheetData>" + sheetData + "</sheetData></worksheet>";
}

// A string's position in the list is the index that a t="s" cell uses in its v element. Texts are
// not escaped here, so a string must not contain markup characters unless that is wanted.
QByteArray sharedStringsXml(const QStringList &strings)
{
    QByteArray xml = QByteArray("<sst xmlns=\"") + mainNs + "\">";
    for (const QString &s : strings)
        xml += "<si><t>" + s.toUtf8() + "</t></si>";
    return xml + "</sst>";
}

QByteArray workbookWithSheet(const QByteArray &sheetData, const QStringList &shared = {}, bool withShared = false)
{
    Parts parts{{"xl/worksheets/sheet1.xml", sheetXml(sheetData)}};
    // With no strings the part is left out altogether instead of being written empty, which is how
    // a test gets shared cells without a shared-strings part.
    if (withShared || !shared.isEmpty())
        parts.append({"xl/sharedStrings.xml", sharedStringsXml(shared)});
    return storedWorkbook(parts);
}

// The rows as dense lists, or one row "<corrupt>" for the corrupt-file error.
Table readTable(const QByteArray &bytes)
{
    // Rows come back no wider than 1000 columns, so a cell in column XFD does not turn into a list
    // of 16384 strings. Shorter rows keep their own length, so expected rows list nothing after
    // their last text.
    const auto rows = XLSXReader::firstSheetRows(bytes);
    if (!rows)
        return {{"<corrupt>"}};
    Table table;
    for (const SparseRow &row : rows.value())
        table.append(row.toList(1000));
    return table;
}

const Table corrupt{{"<corrupt>"}};

// The inverse of reading a cell reference: 0 gives A and 16383 gives XFD. The letters have no zero
// digit, hence the extra - 1 at each step. For 27, 27 % 26 = 1 gives B, then 27 / 26 - 1 = 0 gives
// A in front of it, so the result is AB.
QByteArray columnLetters(int column)
{
    QByteArray text;
    for (int n = column;; n = n / 26 - 1) {
        text.prepend(char('A' + n % 26));
        if (n <= 25)
            break;
    }
    return text;
}

// Each entity from l1 to l9 is ten references to the one before, so l9 expands to 10^9 copies of
// "lol", about 3 GB of text, from a declaration of a little over 500 bytes. Only the declaration
// is built here; the caller places &l9; where it should be expanded.
QByteArray laughsDoctype()
{
    QByteArray dtd = "<!DOCTYPE worksheet [<!ENTITY l0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        dtd += "<!ENTITY l" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            dtd += "&l" + QByteArray::number(i - 1) + ";";
        dtd += "\">";
    }
    return dtd + "]>";
}

// A workbook whose every entry points at one DEFLATE stream of 64 MiB: about 65 KB on disk.
QByteArray overlapBomb()
{
    const QByteArray stream = deflatedZeros(64 * MiB);
    Builder b;
    b.addRaw(Record{"xl/worksheets/sheet1.xml", Deflate, 0, quint32(stream.size()), quint32(64 * MiB)}, stream);
    // Copies start from the record the builder already holds and change only the name, so their
    // sizes stay those of the first entry. With sheet1, the shared strings and sheets 2 to 500
    // there are 501 entries, which together announce about 31 GiB.
    Record shared = b.records().first();
    shared.name = "xl/sharedStrings.xml";
    b.addCentralOnly(shared);
    for (int i = 2; i <= 500; ++i) {
        Record copy = b.records().first();
        copy.name = "xl/worksheets/sheet" + QByteArray::number(i) + ".xml";
        b.addCentralOnly(copy);
    }
    return b.archive();
}

// The second field of statm is the resident size in pages, so 2500 pages of 4096 bytes give 10000
// KB. If the file can't be opened the result is 0, and the growth computed from it is then the
// whole peak, which makes a limit harder to meet, not easier.
qint64 residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE) / 1024;
}

struct ChildOutcome
{
    // 0 for the corrupt-file error, 1 for a successful read, 2 for another error, 3 if the child
    // could not report its growth. It is -1 if the child did not exit by itself, for example when
    // a signal ended it.
    int exitCode = -1;
    // In KB, or -1 when no complete figure came through the pipe.
    qint64 growthKb = 0;
};

// Reads the workbook in a child process and reports how it ended and how far the child's peak
// resident memory rose above what it held when the read began.
ChildOutcome readInChild(const QByteArray &bytes)
{
    // A process's peak resident size never falls, so a measurement in the test process itself
    // could be hidden by an earlier, larger peak. A child per input gives each one its own peak,
    // and a crash ends the child instead of the test run.
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        const qint64 before = residentKb();
        const auto rows = XLSXReader::firstSheetRows(bytes);
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // Linux reports ru_maxrss in KB, the unit residentKb returns, so the two can be subtracted
        // directly.
        const qint64 growth = usage.ru_maxrss - before;
        // The eight bytes fit in the pipe's buffer, so the child can write and exit even if the
        // parent is not reading yet.
        if (write(channel[1], &growth, sizeof growth) != sizeof growth)
            _exit(3);
        // _exit skips the exit handlers and the flushing of stdio buffers. The child inherited
        // both from the test process, and running them here could print buffered test output
        // twice.
        _exit(rows ? 1 : (rows.error() == FileReadError::CorruptFile ? 0 : 2));
    }
    // The parent must close its own write end before reading. While it stays open, a child that
    // dies without writing would leave the read below waiting for ever instead of seeing the end
    // of the pipe.
    close(channel[1]);
    ChildOutcome outcome;
    if (read(channel[0], &outcome.growthKb, sizeof outcome.growthKb) != sizeof outcome.growthKb)
        outcome.growthKb = -1;
    close(channel[0]);
    int status = 0;
    // Collects the child so that it does not stay behind as a zombie, and yields the status
    // decoded below.
    waitpid(pid, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once per row and gets the columns through
// QFETCH by name.
class TestXLSXReader : public QObject
{
    Q_OBJECT
private slots:
    void readsWorkbooksOfOtherWriters_data();
    void readsWorkbooksOfOtherWriters();
    void readsTheLowestNumberedWorksheet_data();
    void readsTheLowestNumberedWorksheet();
    void readsCells_data();
    void readsCells();
    void refusesDamagedWorkbooks_data();
    void refusesDamagedWorkbooks();
    void columnIndexFromReference_data();
    void columnIndexFromReference();
    void keepsRowsSparse();
    void hostileInputsFailWithinBoundedMemory_data();
    void hostileInputsFailWithinBoundedMemory();
    void longTextsAreCut_data();
    void longTextsAreCut();
    void sharedStringIsKeptOnce();
    void cancelStopsARead();
    void keptCellsBoundTheRead();
};

// Expected texts are the stored values: a date stays its serial number 46088, and booleans become
// TRUE or FALSE. A blank cell before a later text shows as an empty string, while blanks after a
// row's last text are not listed.
void TestXLSXReader::readsWorkbooksOfOtherWriters_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Table>("expected");

    // openpyxl: inline strings, numbers, booleans, a date, gaps between columns and rows.
    QTest::newRow("openpyxl") << "openpyxl.xlsx"
                              << Table{{"Domain", "Registrar", "Cost", "Auto Renew", "Renewal Date", "Notes"},
                                       {"acme.com", "Example Registrar", "12.5", "TRUE", "46088", "main site"},
                                       {"lumen.io", "", "0.1", "FALSE", "", "caf\u00e9 & \"bar\" <b>"},
                                       {"gap.dev", "", "40"},
                                       {"  spaced  ", "line one\nline two"},
                                       {"tail.app", "", "", "", "", "far"}};
    // xlsxwriter: shared strings (one used twice, one rich), DEFLATE entries, booleans, a date,
    // a formula's cached result.
    QTest::newRow("xlsxwriter") << "xlsxwriter.xlsx"
                                << Table{{"Name", "Description", "Tags", "Favorite", "Created", "Score"},
                                         {"brightly.co", "rich text runs", "brand; short", "TRUE", "46088", "3"},
                                         {"getacme.com", "", "", "FALSE", "", "-2.25"},
                                         {"shop.co.uk", "", "", "", "2027-01-01"},
                                         {"formula"},
                                         {"brightly.co", "\u65e5\u672c\u8a9e \U0001F600"}};
}

void TestXLSXReader::readsWorkbooksOfOtherWriters()
{
    QFETCH(QString, file);
    QFETCH(Table, expected);
    QCOMPARE(readTable(fixture(file)), expected);
}

// An empty chosen name means that no part counts as a worksheet; the test then expects the
// corrupt-file error from a full read.
void TestXLSXReader::readsTheLowestNumberedWorksheet_data()
{
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("sheet1 before sheet2") << QStringList{"xl/worksheets/sheet2.xml", "xl/worksheets/sheet1.xml"}
                                          << "xl/worksheets/sheet1.xml";
    // Numbers are compared as numbers. In text order sheet10.xml would come before sheet2.xml and
    // the wrong part would be read.
    QTest::newRow("sheet2 before sheet10") << QStringList{"xl/worksheets/sheet10.xml", "xl/worksheets/sheet2.xml"}
                                           << "xl/worksheets/sheet2.xml";
    // The first three names each miss the pattern in one way: a subfolder with another ending, a
    // capital S, and the wrong folder. All three carry the number 1, so accepting any of them
    // would beat sheet3.
    QTest::newRow("other parts ignored")
            << QStringList{"xl/worksheets/_rels/sheet1.xml.rels", "xl/worksheets/Sheet1.xml", "xl/sheet1.xml",
                           "xl/worksheets/sheet3.xml"}
            << "xl/worksheets/sheet3.xml";
    QTest::newRow("none") << QStringList{"xl/workbook.xml", "xl/styles.xml"} << "";
}

void TestXLSXReader::readsTheLowestNumberedWorksheet()
{
    QFETCH(QStringList, parts);
    QFETCH(QString, chosen);
    // The choice is checked twice: here on the names alone, and below through a whole read in
    // which each part's only cell holds the part's own name, so the text that comes back tells
    // which part was opened.
    QCOMPARE(XLSXReader::firstWorksheetName(parts), chosen);

    Parts workbook;
    for (const QString &name : parts)
        workbook.append({name, sheetXml("<row><c t=\"inlineStr\"><is><t>" + name.toUtf8() + "</t></is></c></row>")});
    QCOMPARE(readTable(storedWorkbook(workbook)), chosen.isEmpty() ? corrupt : Table{{chosen}});
}

void TestXLSXReader::readsCells_data()
{
    QTest::addColumn<QByteArray>("workbook");
    QTest::addColumn<Table>("expected");

    const QStringList five{"zero", "one", "two", "three", "four"};
    // Rows made here carry no r attribute, while inl always gives its cell a reference. Both
    // insert their arguments unescaped.
    auto row = [](const QByteArray &cells) { return "<row>" + cells + "</row>"; };
    auto inl = [](const QByteArray &ref, const QByteArray &text) {
        return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
    };

    QTest::newRow("gap between A and C") << workbookWithSheet(row(inl("A1", "a") + inl("C1", "c")))
                                         << Table{{"a", "", "c"}};
    // Covers a cell without content, an empty t, an empty v and a row without cells. All three
    // rows vanish from the result, so the text of row 4 is the first row.
    QTest::newRow("rows without text add nothing")
            << workbookWithSheet(row("<c r=\"A1\"/><c r=\"B1\" t=\"inlineStr\"><is><t></t></is></c>")
                                 + row("<c r=\"A2\"><v></v></c>") + "<row r=\"3\"/>" + row(inl("A4", "x")))
            << Table{{"x"}};
    QTest::newRow("row numbers are not used")
            << workbookWithSheet("<row r=\"1\">" + inl("A1", "first") + "</row><row r=\"9\">" + inl("A9", "ninth")
                                 + "</row>")
            << Table{{"first"}, {"ninth"}};
    // Only the value 1 gives TRUE. The word "true" reads as FALSE.
    QTest::newRow("booleans") << workbookWithSheet(row("<c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><v>0</v></c>"
                                                       "<c r=\"C1\" t=\"b\"><v>true</v></c>"))
                              << Table{{"TRUE", "FALSE", "FALSE"}};
    QTest::newRow("shared strings")
            << workbookWithSheet(row("<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>+2</v></c>"
                                     "<c r=\"C1\" t=\"s\"><v>4</v></c>"),
                                 five)
            << Table{{"zero", "two", "four"}};
    // An index that can't be resolved leaves the cell's raw text in place. With five strings, 7
    // and +9 are out of range and " 1" is not taken as a number. 007 means 7, so it stays "007"
    // unchanged, while 003 means 3 and gives "three", and -0 gives "zero".
    QTest::newRow("shared index out of range or not a number")
            << workbookWithSheet(row("<c r=\"A1\" t=\"s\"><v>7</v></c><c r=\"B1\" t=\"s\"><v>-1</v></c>"
                                     "<c r=\"C1\" t=\"s\"><v>1.0</v></c><c r=\"D1\" t=\"s\"><v> 1</v></c>"
                                     "<c r=\"E1\" t=\"s\"><v>99999999999999999999</v></c>"
                                     "<c r=\"F1\" t=\"s\"><v>007</v></c><c r=\"G1\" t=\"s\"><v>+9</v></c>"
                                     "<c r=\"H1\" t=\"s\"><v>-0</v></c><c r=\"I1\" t=\"s\"><v>003</v></c>"),
                                 five)
            << Table{{"7", "-1", "1.0", " 1", "99999999999999999999", "007", "+9", "zero", "three"}};
    // The runs of one si are joined into a single string, so the item still counts as one index.
    // The sst element here has no namespace, and the part is read all the same.
    QTest::newRow("rich shared string")
            << storedWorkbook({{"xl/worksheets/sheet1.xml", sheetXml(row("<c r=\"A1\" t=\"s\"><v>0</v></c>"))},
                               {"xl/sharedStrings.xml",
                                "<sst><si><r><t>rich </t></r><r><rPr><b/></rPr><t>text</t></r></si></sst>"}})
            << Table{{"rich text"}};
    QTest::newRow("rich inline string")
            << workbookWithSheet(row("<c r=\"A1\" t=\"inlineStr\"><is><r><t xml:space=\"preserve\">two </t></r>"
                                     "<r><rPr><i/></rPr><t>runs</t></r></is></c>"))
            << Table{{"two runs"}};
    // The style on B1 is not applied: 46088 stays a number and is not turned into a date. The
    // exponent form and the error text also come back exactly as written.
    QTest::newRow("numbers and dates as stored")
            << workbookWithSheet(row("<c r=\"A1\"><v>0.1</v></c><c r=\"B1\" s=\"3\"><v>46088</v></c>"
                                     "<c r=\"C1\" t=\"n\"><v>1.5E-3</v></c><c r=\"D1\" t=\"e\"><v>#N/A</v></c>"))
            << Table{{"0.1", "46088", "1.5E-3", "#N/A"}};
    QTest::newRow("formula text is not read")
            << workbookWithSheet(row("<c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\" t=\"str\"><f>A1&amp;\"x\"</f><v>2x</v></c>"))
            << Table{{"2", "2x"}};
    QTest::newRow("texts are not trimmed; entities and CDATA are read")
            << workbookWithSheet(row(inl("A1", "  x  ") + inl("B1", "caf&#233; &amp; &lt;b&gt; &quot;")
                                     + "<c r=\"C1\" t=\"inlineStr\"><is><t><![CDATA[<raw>]]></t></is></c>"))
            << Table{{"  x  ", "caf\u00e9 & <b> \"", "<raw>"}};
    // A later cell wins even if it is empty. In the second row the empty A2 removes "gone", which
    // leaves the row without text, so only one row is expected.
    QTest::newRow("a later cell replaces one of the same column")
            << workbookWithSheet(row(inl("A1", "old") + inl("B1", "b") + inl("A1", "new")) + row(inl("A2", "gone") + inl("A2", "")))
            << Table{{"new", "b"}};
    QTest::newRow("cells out of order") << workbookWithSheet(row(inl("C1", "c") + inl("a1", "a")))
                                        << Table{{"a", "", "c"}};
    {
        // Each of the 16384 cells belongs in front of all those read before it, the least
        // favourable order for a row kept sorted by column. A cell's text is its column number, so
        // a misplaced cell shows at once; the comparison covers the first 1000 columns because
        // readTable cuts there.
        QByteArray descending;
        for (int c = 16383; c >= 0; --c)
            descending += "<c r=\"" + columnLetters(c) + "1\"><v>" + QByteArray::number(c) + "</v></c>";
        QStringList all;
        for (int c = 0; c < 1000; ++c)
            all << QString::number(c);
        QTest::newRow("a full row in descending order") << workbookWithSheet(row(descending)) << Table{all};
    }
    // An index that resolves to an empty string counts as no text. Column A of the first row is
    // blank only because B holds something, and the second row disappears.
    QTest::newRow("empty shared strings leave no text")
            << workbookWithSheet(row("<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>")
                                         + row("<c r=\"A2\" t=\"s\"><v>0</v></c>") + row(inl("A3", "last")),
                                 {"", "b"})
            << Table{{"", "b"}, {"last"}};
    // The column counter goes on from the previous cell whether or not that one had a reference: a
    // and 2 take A and B, e jumps to E, and the boolean lands in F. A new row starts again at A.
    QTest::newRow("cells without r follow the previous cell")
            << workbookWithSheet(row("<c t=\"inlineStr\"><is><t>a</t></is></c><c><v>2</v></c>" + inl("E1", "e")
                                     + "<c t=\"b\"><v>1</v></c>")
                                 + row("<c><v>first</v></c>"))
            << Table{{"a", "2", "", "", "e", "TRUE"}, {"first"}};
    QTest::newRow("namespace prefix")
            << storedWorkbook({{"xl/worksheets/sheet1.xml",
                                QByteArray("<x:worksheet xmlns:x=\"") + mainNs + "\"><x:sheetData><x:row r=\"1\">"
                                        "<x:c r=\"A1\" t=\"s\"><x:v>1</x:v></x:c><x:c r=\"B1\" t=\"inlineStr\"><x:is>"
                                        "<x:t>inline</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>"},
                               {"xl/sharedStrings.xml",
                                QByteArray("<s:sst xmlns:s=\"") + mainNs + "\"><s:si><s:t>zero</s:t></s:si>"
                                        "<s:si><s:t>one</s:t></s:si></s:sst>"}})
            << Table{{"one", "inline"}};
    // The shared-strings part is missing, but no cell needs an index from it, so the read
    // succeeds. A shared cell that has a value without that part is refused in the damaged
    // workbooks below.
    QTest::newRow("shared cell without value needs no strings")
            << workbookWithSheet(row("<c r=\"A1\" t=\"s\"/>" + inl("B1", "b"))) << Table{{"", "b"}};
    // The cell in XFD lies beyond readTable's cut, so its text is not in the expected row. It
    // still shows as width: the row fills all 1000 columns instead of ending after "a".
    QTest::newRow("column XFD") << workbookWithSheet(row(inl("A1", "a") + inl("XFD1", "last"))) << [] {
        QStringList wide(16384);
        wide.first() = "a";
        wide.last() = "last";
        return Table{wide.mid(0, 1000)};
    }();
    {
        Builder b;
        b.add("xl/worksheets/sheet1.xml", sheetXml(row("<c r=\"A1\" t=\"s\"><v>1</v></c>")), Deflate);
        b.add("xl/sharedStrings.xml", sharedStringsXml(five), Deflate);
        QTest::newRow("DEFLATE parts") << b.archive() << Table{{"one"}};
    }
}

void TestXLSXReader::readsCells()
{
    QFETCH(QByteArray, workbook);
    QFETCH(Table, expected);
    QCOMPARE(readTable(workbook), expected);
}

void TestXLSXReader::refusesDamagedWorkbooks_data()
{
    QTest::addColumn<QByteArray>("workbook");

    // The cell has a valid value, so the reference is the only thing wrong in these workbooks.
    auto cellAt = [](const QByteArray &ref) {
        return workbookWithSheet("<row><c r=\"" + ref + "\"><v>1</v></c></row>");
    };
    QTest::newRow("not a ZIP") << QByteArray("Name,Notes\r\nacme.com,x\r\n");
    QTest::newRow("no worksheet") << storedWorkbook({{"xl/workbook.xml", "<workbook/>"}});
    QTest::newRow("fifteen letters") << cellAt("AAAAAAAAAAAAAAA1");
    QTest::newRow("past XFD") << cellAt("XFE1");
    QTest::newRow("four letters") << cellAt("AAAA1");
    QTest::newRow("letters only") << cellAt("A");
    QTest::newRow("digits only") << cellAt("12");
    QTest::newRow("empty reference") << cellAt("");
    QTest::newRow("dollar signs") << cellAt("$A$1");
    QTest::newRow("letter after digits") << cellAt("A1B");
    // The literal is split because a hex escape takes as many hex digits as follow it; joined, the
    // 1 would become part of \x84. The two bytes are one letter in UTF-8, outside A to Z.
    QTest::newRow("letter outside A to Z") << cellAt("\xc3\x84" "1");
    // The second cell would follow XFD, index 16383, and so get column 16384, one past the last.
    // The limit holds for counted columns as well as for written references.
    QTest::newRow("cell without r after XFD")
            << workbookWithSheet("<row><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>");
    QTest::newRow("unclosed element") << storedWorkbook({{"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>"}});
    QTest::newRow("mismatched end tag")
            << storedWorkbook({{"xl/worksheets/sheet1.xml", "<worksheet><sheetData></row></sheetData></worksheet>"}});
    // The closing tags of sheetData and worksheet take 24 characters, so cutting 30 also removes
    // the last row's end tag. Both cells are complete by then, and the read must still fail
    // instead of returning the rows seen so far.
    QTest::newRow("sheet cut short") << storedWorkbook(
            {{"xl/worksheets/sheet1.xml", sheetXml("<row><c r=\"A1\"><v>1</v></c></row><row><c r=\"A2\"><v>2</v></c></row>").chopped(30)}});
    // The rows are complete before the fault appears, so the reader has to parse on to the end of
    // the part and can't stop after the last row.
    QTest::newRow("text after the root")
            << storedWorkbook({{"xl/worksheets/sheet1.xml", sheetXml("<row><c r=\"A1\"><v>1</v></c></row>") + "<extra/>"}});
    QTest::newRow("billion laughs") << storedWorkbook(
            {{"xl/worksheets/sheet1.xml",
              "<?xml version=\"1.0\"?>" + laughsDoctype() + "<worksheet><sheetData><row><c r=\"A1\" t=\"inlineStr\"><is><t>&l9;</t></is></c></row></sheetData></worksheet>"}});
    // No entity is declared or used here, and the corrupt-file error is expected all the same.
    QTest::newRow("harmless document type") << storedWorkbook(
            {{"xl/worksheets/sheet1.xml", "<!DOCTYPE worksheet><worksheet><sheetData/></worksheet>"}});
    QTest::newRow("external entity") << storedWorkbook(
            {{"xl/worksheets/sheet1.xml",
              "<!DOCTYPE worksheet [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><worksheet><sheetData><row><c r=\"A1\" t=\"inlineStr\"><is><t>&e;</t></is></c></row></sheetData></worksheet>"}});
    // XML predefines only amp, lt, gt, quot and apos; nbsp is an HTML name and needs a
    // declaration.
    QTest::newRow("undeclared entity") << workbookWithSheet("<row><c r=\"A1\" t=\"inlineStr\"><is><t>&nbsp;</t></is></c></row>");
    QTest::newRow("shared cells without shared strings") << workbookWithSheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
    // The sheet uses only index 0, whose item is complete before the broken second one. The whole
    // workbook is refused even so.
    QTest::newRow("shared strings not well-formed") << storedWorkbook(
            {{"xl/worksheets/sheet1.xml", sheetXml("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>")},
             {"xl/sharedStrings.xml", "<sst><si><t>zero</t></si><si><t>one</sst>"}});
    QTest::newRow("shared strings with a document type") << storedWorkbook(
            {{"xl/worksheets/sheet1.xml", sheetXml("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>")},
             {"xl/sharedStrings.xml", "<?xml version=\"1.0\"?>" + laughsDoctype() + "<sst><si><t>&l9;</t></si></sst>"}});
    {
        // The XML inside is complete, but the DEFLATE stream stops before its end.
        const QByteArray xml = sheetXml("<row><c r=\"A1\"><v>1</v></c></row>") + QByteArray(20000, ' ');
        // Without compression the XML bytes stand in the stream as they are, so removing the last
        // 1000 bytes costs only some of the 20000 padding spaces. A reader that trusted the
        // finished XML without checking that the stream ended would accept this workbook.
        QByteArray stream = deflateRaw(xml, Z_NO_COMPRESSION);
        stream.chop(1000);
        Builder b;
        // The compressed size is taken after the cut, so the record agrees with the bytes present
        // and the damage shows only while inflating.
        b.addRaw(Record{"xl/worksheets/sheet1.xml", Deflate, 0, quint32(stream.size()), quint32(xml.size())}, stream);
        QTest::newRow("DEFLATE stream without its end") << b.archive();
    }
    {
        const QByteArray shared = sharedStringsXml({"zero"});
        const QByteArray stream = deflateRaw(shared);
        Builder b;
        b.add("xl/worksheets/sheet1.xml", sheetXml("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>"));
        // The stream is intact but inflates to five bytes more than its record announces.
        b.addRaw(Record{"xl/sharedStrings.xml", Deflate, 0, quint32(stream.size()), quint32(shared.size() - 5)}, stream);
        QTest::newRow("shared strings longer than announced") << b.archive();
    }
}

void TestXLSXReader::refusesDamagedWorkbooks()
{
    QFETCH(QByteArray, workbook);
    const auto rows = XLSXReader::firstSheetRows(workbook);
    QVERIFY(!rows);
    QCOMPARE(rows.error(), FileReadError::CorruptFile);
    QVERIFY(!fileReadErrorDescription(rows.error()).isEmpty());
}

void TestXLSXReader::columnIndexFromReference_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<int>("column"); // -1: not a cell reference
    QTest::newRow("A1") << "A1" << 0;
    QTest::newRow("Z9") << "Z9" << 25;
    QTest::newRow("AA1") << "AA1" << 26;
    QTest::newRow("lower case") << "ab12" << 27;
    // Counting A as 1, X, F and D give (24 * 26 + 6) * 26 + 4 = 16384, and the zero-based index is
    // one less. XFE would be 16384, the first index refused.
    QTest::newRow("XFD1048576") << "XFD1048576" << 16383;
    QTest::newRow("XFE1") << "XFE1" << -1;
    QTest::newRow("ZZZ1") << "ZZZ1" << -1;
    // Fifteen letters give a number of about 6.7 * 10^19, more than 64 bits can hold, so the limit
    // has to take effect while the letters are being added up. Checked only at the end, an
    // overflowed value could look like a valid column.
    QTest::newRow("AAAAAAAAAAAAAAA1") << "AAAAAAAAAAAAAAA1" << -1;
    QTest::newRow("no letters") << "1" << -1;
    QTest::newRow("no digits") << "A" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("dollar") << "$B$2" << -1;
    QTest::newRow("space") << "A 1" << -1;
    QTest::newRow("trailing letter") << "A1A" << -1;
}

void TestXLSXReader::columnIndexFromReference()
{
    QFETCH(QString, reference);
    QFETCH(int, column);
    // The leading :: is needed because inside the class the bare name finds this test slot, which
    // hides the free function.
    const auto index = ::columnIndexFromReference(reference);
    QCOMPARE(index.value_or(-1), column);
}

void TestXLSXReader::keepsRowsSparse()
{
    QByteArray rows;
    for (int r = 1; r <= 3; ++r)
        rows += "<row><c r=\"XFD" + QByteArray::number(r) + "\"><v>" + QByteArray::number(r) + "</v></c></row>";
    const auto table = XLSXReader::firstSheetRows(workbookWithSheet(rows));
    QVERIFY(table);
    QCOMPARE(table.value().size(), 3);
    const SparseRow &row = table.value().first();
    // The count is the last used column plus one, even though the row stores a single cell.
    // Columns without a cell read as empty strings, and toList pads with them up to its limit.
    QCOMPARE(row.columnCount(), 16384);
    QCOMPARE(row.cells(), (QList<SheetCell>{{16383, "1"}}));
    QCOMPARE(row.text(16383), QStringLiteral("1"));
    QCOMPARE(row.text(5), QString());
    QCOMPARE(row.toList(3), (QStringList{"", "", ""}));
}

void TestXLSXReader::hostileInputsFailWithinBoundedMemory_data()
{
    QTest::addColumn<QByteArray>("workbook");
    QTest::addColumn<int>("exitCode"); // 0: corrupt-file error, 1: read
    QTest::addColumn<int>("limitMiB");

    // The limit of 32 MiB is half of one inflated stream, so even a single entry held whole in
    // memory would fail the test.
    QTest::newRow("65 KB of entries pointing at one 64 MiB stream") << overlapBomb() << 0 << 32;
    QTest::newRow("reference AAAAAAAAAAAAAAA1")
            << workbookWithSheet("<row><c r=\"AAAAAAAAAAAAAAA1\"><v>1</v></c></row>") << 0 << 32;
    const QByteArray good = workbookWithSheet("<row><c r=\"A1\"><v>1</v></c></row>");
    QTest::newRow("truncated archive") << good.left(good.size() - 10) << 0 << 32;
    // A ZIP end record without a comment is 22 bytes long, so this cut removes exactly that
    // record. The case above removes only part of it.
    QTest::newRow("archive without end record") << good.left(good.size() - 22) << 0 << 32;
    QTest::newRow("billion laughs") << storedWorkbook(
            {{"xl/worksheets/sheet1.xml",
              "<?xml version=\"1.0\"?>" + laughsDoctype() + "<worksheet><sheetData><row><c r=\"A1\" t=\"inlineStr\"><is><t>&l9;</t></is></c></row></sheetData></worksheet>"}})
                                    << 0 << 32;
    {
        // 64 MiB of zero bytes where the sheet's XML should be: the parser stops at the first.
        Builder b;
        const QByteArray stream = deflatedZeros(64 * MiB);
        b.addRaw(Record{"xl/worksheets/sheet1.xml", Deflate, 0, quint32(stream.size()), quint32(64 * MiB)}, stream);
        QTest::newRow("64 MiB of zeros as the sheet") << b.archive() << 0 << 32;
    }
    {
        // 200,000 rows with one cell each in column XFD: dense rows would need 26 GB.
        QByteArray rows;
        for (int r = 1; r <= 200000; ++r)
            rows += "<row><c r=\"XFD" + QByteArray::number(r) + "\"><v>1</v></c></row>";
        Builder b;
        b.add("xl/worksheets/sheet1.xml", sheetXml(rows), Deflate);
        // Alone among these rows, this workbook is valid and must be read, hence exit code 1 and a
        // higher limit for the 200000 rows it keeps.
        QTest::newRow("one far cell per row") << b.archive() << 1 << 64;
    }
}

void TestXLSXReader::hostileInputsFailWithinBoundedMemory()
{
    QFETCH(QByteArray, workbook);
    QFETCH(int, exitCode);
    QFETCH(int, limitMiB);
    const ChildOutcome outcome = readInChild(workbook);
    QCOMPARE(outcome.exitCode, exitCode);
    // Has to be checked on its own: the -1 of a child that sent no figure would pass the limit
    // test below.
    QVERIFY(outcome.growthKb >= 0);
    QVERIFY2(outcome.growthKb < limitMiB * 1024, qPrintable(QString::number(outcome.growthKb) + " KB"));
}

void TestXLSXReader::longTextsAreCut_data()
{
    QTest::addColumn<QByteArray>("workbook");
    QTest::addColumn<QString>("expected");
    const QByteArray ascii(300000, 'a');
    QTest::newRow("shared string") << workbookWithSheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>", {QString::fromLatin1(ascii)})
                                   << QString::fromLatin1(ascii.left(XLSXReader::maxCellText));
    QTest::newRow("inline string") << workbookWithSheet("<row><c r=\"A1\" t=\"inlineStr\"><is><t>" + ascii + "</t></is></c></row>")
                                   << QString::fromLatin1(ascii.left(XLSXReader::maxCellText));
    // "b" then pairs of surrogates: the cut falls inside a pair, which goes whole.
    QString emoji = QStringLiteral("b");
    // After the single "b" each pair starts at an odd position. With an even limit, say 4, the
    // kept units would be b, high, low, high, the last without its partner, so the expected text
    // is one unit shorter than the limit.
    while (emoji.size() < 3 * XLSXReader::maxCellText)
        emoji += QStringLiteral("\U0001F600");
    QTest::newRow("cut inside a surrogate pair") << workbookWithSheet("<row><c r=\"A1\" t=\"s\"><v>0</v></c></row>", {emoji})
                                                 << emoji.left(XLSXReader::maxCellText - 1);
    // Each of these characters takes four bytes in UTF-8 but two units in a QString. Expecting the
    // same text as above shows that the limit counts units, not bytes.
    QTest::newRow("multi-byte inline string") << workbookWithSheet("<row><c r=\"A1\" t=\"inlineStr\"><is><t>" + emoji.toUtf8() + "</t></is></c></row>")
                                              << emoji.left(XLSXReader::maxCellText - 1);
}

void TestXLSXReader::longTextsAreCut()
{
    QFETCH(QByteArray, workbook);
    QFETCH(QString, expected);
    const Table table = readTable(workbook);
    QCOMPARE(table.size(), 1);
    QCOMPARE(table.first().size(), 1);
    // Lengths are compared first, so a wrong cut fails with two numbers rather than two very long
    // strings.
    QCOMPARE(table.first().first().size(), expected.size());
    QCOMPARE(table.first().first(), expected);
}

// A 1 MB shared string used by every cell of a small workbook is held once, whatever the count.
void TestXLSXReader::sharedStringIsKeptOnce()
{
    // The running size in the text makes its pieces differ, so a text cut or joined in the wrong
    // place would not compare equal.
    QByteArray text;
    while (text.size() < 1024 * 1024)
        text += "long shared text " + QByteArray::number(text.size()) + ' ';
    // Two cells in each of 1000 rows make 2000 references to index 0.
    QByteArray rows;
    for (int r = 1; r <= 1000; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>0</v></c><c r=\"C" + n + "\" t=\"s\"><v>0</v></c></row>";
    }
    Builder b;
    b.add("xl/worksheets/sheet1.xml", sheetXml(rows), Deflate);
    b.add("xl/sharedStrings.xml", sharedStringsXml({QString::fromLatin1(text)}).replace("<t>", "<t xml:space=\"preserve\">"), Deflate);
    const auto read = XLSXReader::firstSheetRows(b.archive());
    QVERIFY(read);
    const SparseTable &table = read.value();
    QCOMPARE(table.size(), 1000);
    // Copying a QString shares its buffer, so this copy still points at the characters the first
    // cell holds.
    const QString first = table.first().cells().first().text;
    QCOMPARE(first, QString::fromLatin1(text.left(XLSXReader::maxCellText)));
    for (const SparseRow &row : table) {
        QCOMPARE(row.cells().size(), 2);
        // Compares addresses, not characters: equal pointers prove that the cells share one
        // buffer. Anything that detaches or rebuilds a cell's text would keep the content equal
        // and still fail here.
        for (const SheetCell &cell : row.cells())
            QCOMPARE(cell.text.constData(), first.constData());
    }
}

void TestXLSXReader::cancelStopsARead()
{
    const QByteArray small = workbookWithSheet("<row><c r=\"A1\"><v>1</v></c></row>");
    // The flag is set before the read starts. This workbook would read without trouble, so the
    // error can come only from the cancellation.
    ReadCancel cancelled;
    cancelled.cancel();
    const auto before = XLSXReader::firstSheet(small, &cancelled);
    QVERIFY(!before);
    QCOMPARE(before.error(), FileReadError::Cancelled);

    // A sheet that takes a while: the read stops in the middle and says why.
    QByteArray rows;
    rows.reserve(80 * 700000);
    for (int r = 1; r <= 700000; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>name" + n + ".com</t></is></c></row>";
    }
    const QByteArray big = workbookWithSheet(rows);
    rows.clear();
    ReadCancel cancel;
    std::atomic<bool> started = false;
    std::atomic<bool> done = false;
    // A plain variable written by the reader thread. The test looks at it only after join, which
    // orders the write before the read.
    std::optional<FileReadError> error;
    std::thread reader([&] {
        // Tells only that the thread is running, so the cancel may arrive just before the read
        // begins or during it. Both must end in Cancelled. If the read could finish before the
        // cancel, error would stay empty, and that is why the sheet has 700000 rows.
        started = true;
        const auto read = XLSXReader::firstSheet(big, &cancel);
        if (!read)
            error = read.error();
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(started, 10000);
    cancel.cancel();
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    reader.join();
    QCOMPARE(error, std::optional(FileReadError::Cancelled));
}

// What a sheet may keep is bounded by cells, not by the size of its markup: a sheet part far
// larger than its kept cells reads, and one that keeps too much is refused.
void TestXLSXReader::keptCellsBoundTheRead()
{
    // Over 170 MiB of markup around one kept cell: rows of styled empty cells, which compress
    // like real sheets do.
    QByteArray sheet = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>kept</t></is></c></row>";
    // Reserves more than the loop's 170 MiB end mark, so the buffer is not copied again and again
    // while it grows.
    sheet.reserve(180 * MiB);
    for (int r = 2; sheet.size() < 170 * MiB; ++r) {
        const QByteArray n = QByteArray::number(r);
        // The cell has a style but no value and the row only layout attributes, so none of these
        // rows leaves anything in the result.
        sheet += "<row r=\"" + n + "\" spans=\"1:1\" ht=\"15\" customHeight=\"1\"><c r=\"A" + n + "\" s=\"2\"/></row>";
    }
    ZipWriter zip(ZipWriter::Method::deflated);
    QVERIFY(zip.addEntry(QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(sheet)));
    // Gives back the memory of the markup before the read; the archive already holds its own form
    // of it.
    sheet = QByteArray();
    const std::optional<QByteArray> bytes = zip.finish();
    QVERIFY(bytes);
    QCOMPARE(readTable(*bytes), (Table{{"kept"}}));
}

// Creates a main function with a QCoreApplication, so the tests run without a display. The moc
// include after it is needed because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_GUILESS_MAIN(TestXLSXReader)
#include "tst_xlsxreader.moc"
