/*
 * Builds an .xlsx workbook in memory from named sheets of text rows. The fixed parts are made
 * whole as UTF-8 byte arrays, while worksheet markup is pulled from WorksheetPieces by the ZIP
 * writer, piece by piece. The small append functions nest, sheet to row to cell to escaped text,
 * and write into one shared output buffer. The parts refer to each other by number: sheet index i
 * becomes sheetN.xml, sheetId N and rIdN with N = i + 1, so a change to that numbering must be
 * made in every part. The QString functions at the end run the same append functions on a single
 * fragment.
 */
#include "XLSXWriter.h"

#include "ZipWriter.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Counted in grapheme clusters by cutSheetName(), not in UTF-16 units.
constexpr int maxSheetNameLength = 31;

constexpr char declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr char mainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr char relationshipsNamespace[] = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr char officeRelationshipsNamespace[] =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Appends `text` as UTF-8, escaped for XML. Characters XML 1.0 forbids would make the part
// unreadable, so they are dropped: controls other than TAB and LF (CR goes too, turning CR LF
// into LF), U+FFFE, U+FFFF and surrogates without their partner.
void appendEscaped(QByteArray &out, QStringView text)
{
    const qsizetype start = out.size();
    // "&quot;" is the longest output of one UTF-16 unit. Growing by half at least keeps appends
    // to a large buffer from copying it again and again.
    const qsizetype needed = start + text.size() * 6;
    if (needed > out.capacity())
        out.reserve(std::max(needed, out.capacity() + out.capacity() / 2));
    // Sizing for the worst case first lets the loop write through a raw pointer without bounds
    // checks. Other characters need at most three bytes per unit, and a surrogate pair four bytes
    // for its two units.
    out.resize(needed);
    // Taken only after the resize, which may move the buffer; nothing may resize `out` again until
    // the loop is done.
    char *p = out.data() + start;
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            switch (c) {
            case '&': std::memcpy(p, "&amp;", 5); p += 5; break;
            case '<': std::memcpy(p, "&lt;", 4); p += 4; break;
            case '>': std::memcpy(p, "&gt;", 4); p += 4; break;
            case '"': std::memcpy(p, "&quot;", 6); p += 6; break;
            case '\t':
            case '\n': *p++ = char(c); break;
            default:
                // Other control characters fall through without moving `p`, which is how they are
                // dropped.
                if (c >= 0x20)
                    *p++ = char(c);
                break;
            }
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c)) {
            // A pair becomes one four-byte sequence: D83D DE00 is U+1F600 and is written as F0 9F
            // 98 80. A high surrogate without its partner writes nothing, and the unit after it is
            // then handled on its own.
            if (i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
                const char32_t u = QChar::surrogateToUcs4(c, s[i + 1]);
                // Steps over the low surrogate, which would otherwise be looked at again as a lone
                // one.
                ++i;
                *p++ = char(0xF0 | (u >> 18));
                *p++ = char(0x80 | ((u >> 12) & 0x3F));
                *p++ = char(0x80 | ((u >> 6) & 0x3F));
                *p++ = char(0x80 | (u & 0x3F));
            }
        } else if (QChar::isLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            continue;
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    // Cuts off the part of the worst-case space that was not written.
    out.resize(p - out.constData());
}

void appendNumber(QByteArray &out, qint64 value)
{
    // The longest qint64 takes 20 characters, sign included. std::to_chars writes no terminator,
    // so the length comes from result.ptr.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr - buffer);
}

// Column letters for an index from 0, which must not be negative. The letters have no zero digit,
// hence the `- 1` when moving to the next place: 27 gives B, then 27 / 26 - 1 = 0 gives A, so
// "AB"; 701 is "ZZ" and 702 is "AAA".
QByteArray letters(int column)
{
    QByteArray text;
    qint64 n = column;
    while (true) {
        text.prepend(char('A' + n % 26));
        if (n <= 25)
            break;
        n = n / 26 - 1;
    }
    return text;
}

// Column letters are asked for once per cell; a sheet has few distinct columns.
class ColumnNames
{
public:
    const QByteArray &operator[](int column)
    {
        // Fills every column up to the one asked for, so that a name's position in the list is its
        // column index. The returned reference is good only until a later call makes the list
        // grow.
        while (m_names.size() <= column)
            m_names.append(letters(int(m_names.size())));
        return m_names[column];
    }

private:
    QList<QByteArray> m_names;
};

QString cutSheetName(const QString &name)
{
    // Cut at a character boundary as a reader sees it, so no character is split in two.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    qsizetype end = 0;
    while (count < maxSheetNameLength) {
        const qsizetype next = finder.toNextBoundary();
        // The finder ran out of boundaries before the limit, so a short or empty name is returned
        // unchanged.
        if (next < 0)
            return name;
        end = next;
        ++count;
    }
    return name.left(end);
}

// The r:id written here must match the Id that workbookRelationships() gives the same sheet: index
// 0 has sheetId 1 and rId1. The name is cut before it is escaped, so the limit applies to the name
// itself and no entity such as &amp; is split.
void appendSheetEntry(QByteArray &out, int index, const QString &name)
{
    out.append("<sheet name=\"");
    appendEscaped(out, cutSheetName(name));
    out.append("\" sheetId=\"");
    appendNumber(out, qint64(index) + 1);
    out.append("\" r:id=\"rId");
    appendNumber(out, qint64(index) + 1);
    out.append("\"/>");
}

// `row` counts from 0 but references count from 1, so column "B" with row 2 gives "B3". Row 0 is
// treated as the header and takes style 1, the bold one in styles(). Text is stored inline, so no
// shared-strings part is needed, and xml:space keeps leading and trailing blanks.
void appendCell(QByteArray &out, const QByteArray &column, qint64 row, QStringView text)
{
    out.append("<c r=\"");
    out.append(column);
    appendNumber(out, row + 1);
    out.append(row == 0 ? QByteArrayView("\" t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\">")
                        : QByteArrayView("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"));
    appendEscaped(out, text);
    out.append("</t></is></c>");
}

void appendRow(QByteArray &out, ColumnNames &columns, qint64 row, const QStringList &cells)
{
    out.append("<row r=\"");
    appendNumber(out, row + 1);
    out.append("\">");
    // Empty cells are written too, and a row without cells still gives an empty row element.
    for (qsizetype c = 0; c < cells.size(); ++c)
        appendCell(out, columns[int(c)], row, cells[c]);
    out.append("</row>");
}

QByteArray contentTypes(qsizetype sheetCount)
{
    QByteArray out(declaration);
    out.append("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
               "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
               "<Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
               "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>\n"
               "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>\n");
    for (qsizetype n = 1; n <= sheetCount; ++n) {
        out.append("<Override PartName=\"/xl/worksheets/sheet");
        appendNumber(out, n);
        out.append(".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
    }
    out.append("\n</Types>");
    return out;
}

// The rId1 here does not clash with the first sheet's, since ids are scoped to their own
// relationships part.
QByteArray packageRelationships()
{
    QByteArray out(declaration);
    out.append("<Relationships xmlns=\"");
    out.append(relationshipsNamespace);
    out.append("\">\n<Relationship Id=\"rId1\" Type=\"");
    out.append(officeRelationshipsNamespace);
    out.append("/officeDocument\" Target=\"xl/workbook.xml\"/>\n</Relationships>");
    return out;
}

QByteArray workbook(const QList<Sheet> &sheets)
{
    QByteArray out(declaration);
    out.append("<workbook xmlns=\"");
    out.append(mainNamespace);
    out.append("\" xmlns:r=\"");
    out.append(officeRelationshipsNamespace);
    out.append("\">\n<sheets>");
    for (qsizetype i = 0; i < sheets.size(); ++i)
        appendSheetEntry(out, int(i), sheets[i].name);
    out.append("</sheets>\n</workbook>");
    return out;
}

// Targets are relative to the workbook's folder, xl/.
QByteArray workbookRelationships(qsizetype sheetCount)
{
    QByteArray out(declaration);
    out.append("<Relationships xmlns=\"");
    out.append(relationshipsNamespace);
    out.append("\">\n");
    for (qsizetype n = 1; n <= sheetCount; ++n) {
        out.append("<Relationship Id=\"rId");
        appendNumber(out, n);
        out.append("\" Type=\"");
        out.append(officeRelationshipsNamespace);
        out.append("/worksheet\" Target=\"worksheets/sheet");
        appendNumber(out, n);
        out.append(".xml\"/>");
    }
    // Styles take the first id after the sheets: with three sheets holding rId1 to rId3, styles
    // get rId4.
    out.append("\n<Relationship Id=\"rId");
    appendNumber(out, sheetCount + 1);
    out.append("\" Type=\"");
    out.append(officeRelationshipsNamespace);
    out.append("/styles\" Target=\"styles.xml\"/>\n</Relationships>");
    return out;
}

// Cells choose a format by its position in cellXfs: 0, the default, is plain and 1 uses the bold
// font. Excel reserves the first two fills for none and gray125, so both are listed though the
// formats use only the first.
QByteArray styles()
{
    QByteArray out(declaration);
    out.append("<styleSheet xmlns=\"");
    out.append(mainNamespace);
    out.append("\">\n"
               "<fonts count=\"2\"><font><sz val=\"12\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"12\"/><name val=\"Calibri\"/></font></fonts>\n"
               "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill></fills>\n"
               "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>\n"
               "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>\n"
               "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/><xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>\n"
               "</styleSheet>");
    return out;
}

// Makes a worksheet part piece by piece, so the compressing writer holds a few MiB of its
// markup at a time rather than all of it: memory then stays flat however many rows there are.
class WorksheetPieces
{
public:
    explicit WorksheetPieces(const Table &rows) : m_rows(rows) { }

    // Appends the next piece, about `pieceSize` bytes of rows; false once the part is complete.
    bool next(QByteArray &out)
    {
        // The opening markup goes out once, before any row. Its frozen pane keeps row 1 in view
        // while the rest scrolls.
        if (m_next == 0 && !m_started) {
            m_started = true;
            out.append(declaration);
            out.append("<worksheet xmlns=\"");
            out.append(mainNamespace);
            out.append("\"><sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
                       "activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews><sheetData>");
        }
        // Measured from the current size, so bytes already in `out` do not count towards the
        // piece. Rows are not split: a piece may overshoot by part of a row, and each call makes
        // progress while rows remain.
        const qsizetype until = out.size() + pieceSize;
        while (m_next < m_rows.size() && out.size() < until) {
            appendRow(out, m_columns, m_next, m_rows[m_next]);
            ++m_next;
        }
        if (m_next < m_rows.size())
            return true;
        // The closing tags follow the last rows in the same call, so an empty table is complete
        // after one call. Calling again after false would append them a second time.
        out.append("</sheetData></worksheet>");
        return false;
    }

private:
    static constexpr qsizetype pieceSize = 256 * 1024;
    // Held by reference: the table must outlive this object and stay unchanged between calls.
    const Table &m_rows;
    // Kept across pieces, so a sheet's column letters are worked out once.
    ColumnNames m_columns;
    qsizetype m_next = 0;
    bool m_started = false;
};

} // namespace

std::optional<QByteArray> XLSXWriter::write(const QList<Sheet> &sheets)
{
    // Compressed: the markup of a large export shrinks about tenfold, which keeps the file
    // within what the import accepts, so the app can read back everything it writes.
    ZipWriter zip(ZipWriter::Method::deflated);
    zip.addEntry(QStringLiteral("[Content_Types].xml"), contentTypes(sheets.size()));
    zip.addEntry(QStringLiteral("_rels/.rels"), packageRelationships());
    zip.addEntry(QStringLiteral("xl/workbook.xml"), workbook(sheets));
    zip.addEntry(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationships(sheets.size()));
    zip.addEntry(QStringLiteral("xl/styles.xml"), styles());
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        // The lambda borrows `pieces`, which lives for this iteration only, so the entry must be
        // drained before addStreamedEntry() returns.
        WorksheetPieces pieces(sheets[i].rows);
        zip.addStreamedEntry(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
                             [&pieces](QByteArray &out) { return pieces.next(out); });
    }
    return zip.finish();
}

QString XLSXWriter::columnLetters(int column)
{
    return QString::fromLatin1(letters(column));
}

QString XLSXWriter::sheetEntry(int index, const QString &name)
{
    QByteArray out;
    appendSheetEntry(out, index, name);
    return QString::fromUtf8(out);
}

// `row` counts from 0 here as well, so row 0 comes out in the header style.
QString XLSXWriter::rowXML(int row, const QStringList &cells)
{
    QByteArray out;
    ColumnNames columns;
    appendRow(out, columns, row, cells);
    return QString::fromUtf8(out);
}

QString XLSXWriter::cellXML(int column, int row, const QString &text)
{
    QByteArray out;
    appendCell(out, letters(column), row, text);
    return QString::fromUtf8(out);
}

QString xmlEscaped(const QString &text)
{
    QByteArray out;
    appendEscaped(out, text);
    return QString::fromUtf8(out);
}
