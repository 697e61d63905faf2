#include "XLSXReader.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

namespace {

const QString sharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
constexpr int maxColumns = 16384; // A to XFD

// Parts may bind the SpreadsheetML namespace to a prefix (<x:c>), so elements are known by their
// local name.
QStringView localName(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(u':');
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

// The next token, or false when the part cannot be trusted: not well-formed, or carrying a
// document type. Parts never need one, and without it no entity can be declared, so nothing
// beyond the five predefined entities and character references is ever expanded.
bool next(QXmlStreamReader &xml, QXmlStreamReader::TokenType &token)
{
    token = xml.readNext();
    return !xml.hasError() && token != QXmlStreamReader::DTD
            && token != QXmlStreamReader::EntityReference;
}

// Finishes a part: the parser must have reached the document's end without error, and the
// entry's data must have ended properly.
bool parsedCompletely(const QXmlStreamReader &xml, ZipEntryStream &stream)
{
    return !xml.hasError() && xml.tokenType() == QXmlStreamReader::EndDocument && stream.finish();
}

// The value of an optional sign and digits, nothing for any other text. Magnitudes past 2^40,
// far beyond any shared-string index, read as 2^40.
std::optional<qint64> wholeNumber(QStringView value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == u'+' || value[i] == u'-')) {
        negative = value[i] == u'-';
        ++i;
    }
    if (i == value.size())
        return std::nullopt;
    qint64 n = 0;
    for (; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        n = std::min<qint64>(n * 10 + (c - u'0'), qint64(1) << 40);
    }
    return negative ? -n : n;
}

// Compares texts the way a file browser orders names: runs of digits by their value, other
// characters without regard to letter case.
bool naturalLess(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            QStringView da = a.sliced(i, ei - i);
            QStringView db = b.sliced(j, ej - j);
            while (da.size() > 1 && da.front() == u'0')
                da = da.sliced(1);
            while (db.size() > 1 && db.front() == u'0')
                db = db.sliced(1);
            if (da.size() != db.size())
                return da.size() < db.size();
            if (const int c = da.compare(db); c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        const char32_t ca = a[i].toCaseFolded().unicode();
        const char32_t cb = b[j].toCaseFolded().unicode();
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b;
}

// The strings of the shared-strings part, or nothing when it is damaged or `stop` is set.
std::optional<QStringList> parseSharedStrings(ZipEntryStream &stream, const std::atomic<bool> &stop)
{
    QXmlStreamReader xml(&stream);
    xml.setNamespaceProcessing(false);
    QStringList strings;
    QString current; // reused; each string is stored as an exact-size copy
    bool inText = false;
    QXmlStreamReader::TokenType token;
    while (!xml.atEnd()) {
        if (!next(xml, token) || stop.load(std::memory_order_relaxed))
            return std::nullopt;
        switch (token) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = localName(xml.qualifiedName());
            if (name == u"si")
                current.resize(0);
            else if (name == u"t")
                inText = true;
            break;
        }
        case QXmlStreamReader::Characters:
            if (inText)
                current.append(xml.text());
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = localName(xml.qualifiedName());
            if (name == u"t") {
                inText = false;
            } else if (name == u"si") {
                strings.append(QString(current.constData(), current.size()));
            }
            break;
        }
        default:
            break;
        }
    }
    if (!parsedCompletely(xml, stream))
        return std::nullopt;
    return strings;
}

} // namespace

// Reads a worksheet part into rows. Memory is the main cost of a large sheet, so the current row
// and cell value are built in buffers that are reused, and each row is stored at its exact size.
// Shared-string cells keep their index until `resolveShared`, so the shared strings can be read
// at the same time as the sheet.
class SheetParser
{
public:
    explicit SheetParser(bool hasSharedStrings) : m_hasShared(hasSharedStrings) { }

    std::optional<SparseTable> parse(ZipEntryStream &stream);

    // Replaces the index texts of shared-string cells by their strings, then leaves out cells and
    // rows that are left without text.
    void resolveShared(SparseTable &rows, const QStringList &shared) const;

private:
    enum class CellType { Other, Shared, Boolean };

    struct PendingCell
    {
        int column;
        qint32 sharedIndex; // -1: not a shared-string cell with an index
        QString text;       // null while it is the plain decimal text of sharedIndex
    };

    // A shared-string cell of a stored row, by row and cell index, and the string it refers to.
    struct SharedCell
    {
        qint32 row;
        qint32 cell;
        qint32 index;
    };

    bool startCell(const QXmlStreamReader &xml);
    bool endCell();
    bool endRow();

    bool m_hasShared;
    SparseTable m_rows;
    QList<SharedCell> m_sharedCells;
    QList<PendingCell> m_pending; // the current row's cells in document order
    bool m_pendingInOrder = true;
    bool m_inRow = false;
    int m_lastColumn = -1; // the previous cell's column in the current row
    int m_cellColumn = 0;
    CellType m_cellType = CellType::Other;
    QString m_value;
    bool m_capturing = false;
    const QString m_true = QStringLiteral("TRUE");
    const QString m_false = QStringLiteral("FALSE");
};

std::optional<SparseTable> SheetParser::parse(ZipEntryStream &stream)
{
    QXmlStreamReader xml(&stream);
    xml.setNamespaceProcessing(false);
    QXmlStreamReader::TokenType token;
    while (!xml.atEnd()) {
        if (!next(xml, token))
            return std::nullopt;
        switch (token) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = localName(xml.qualifiedName());
            if (name == u"c") {
                if (!startCell(xml))
                    return std::nullopt;
            } else if (name == u"v" || name == u"t") {
                m_capturing = true;
            } else if (name == u"row") {
                m_pending.resize(0);
                m_pendingInOrder = true;
                m_inRow = true;
                m_lastColumn = -1;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (m_capturing)
                m_value.append(xml.text());
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = localName(xml.qualifiedName());
            if (name == u"c") {
                if (!endCell())
                    return std::nullopt;
            } else if (name == u"v" || name == u"t") {
                m_capturing = false;
            } else if (name == u"row") {
                if (!endRow())
                    return std::nullopt;
            }
            break;
        }
        default:
            break;
        }
    }
    if (!parsedCompletely(xml, stream))
        return std::nullopt;
    return std::move(m_rows);
}

bool SheetParser::startCell(const QXmlStreamReader &xml)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    if (attributes.hasAttribute(QLatin1StringView("r"))) {
        const auto column = columnIndexFromReference(attributes.value(QLatin1StringView("r")));
        if (!column)
            return false;
        m_cellColumn = *column;
    } else {
        // The reference is optional; such a cell follows the previous one in its row.
        m_cellColumn = m_lastColumn + 1;
        if (m_cellColumn >= maxColumns)
            return false;
    }
    m_lastColumn = m_cellColumn;
    const QStringView type = attributes.value(QLatin1StringView("t"));
    m_cellType = type == u"s" ? CellType::Shared : type == u"b" ? CellType::Boolean : CellType::Other;
    m_value.resize(0);
    return true;
}

bool SheetParser::endCell()
{
    m_capturing = false;
    if (!m_inRow)
        return true;
    PendingCell cell{m_cellColumn, -1, QString()};
    switch (m_cellType) {
    case CellType::Shared: {
        // A shared-string cell in a workbook without shared strings: the part that gives the
        // texts is missing, and its index numbers must not pass for data.
        if (!m_hasShared && !m_value.isEmpty())
            return false;
        const auto index = wholeNumber(m_value);
        if (index && *index >= 0 && *index <= std::numeric_limits<qint32>::max()) {
            cell.sharedIndex = qint32(*index);
            // Most index texts are plain numbers; those are rebuilt only if the index has no string.
            if (!m_value.front().isDigit() || (m_value.size() > 1 && m_value.front() == u'0'))
                cell.text = QString(m_value.constData(), m_value.size());
        } else {
            cell.text = QString(m_value.constData(), m_value.size());
        }
        break;
    }
    case CellType::Boolean:
        cell.text = m_value == u"1" ? m_true : m_false;
        break;
    case CellType::Other:
        cell.text = QString(m_value.constData(), m_value.size());
        break;
    }
    if (!m_pending.isEmpty() && m_pending.constLast().column >= cell.column)
        m_pendingInOrder = false;
    m_pending.append(std::move(cell));
    return true;
}

bool SheetParser::endRow()
{
    m_inRow = false;
    if (m_pending.isEmpty())
        return true;
    // Cells out of column order, or a column written twice, are rare; one sort per such row
    // keeps them cheap, and the last cell of a column wins.
    if (!m_pendingInOrder) {
        std::stable_sort(m_pending.begin(), m_pending.end(),
                         [](const PendingCell &a, const PendingCell &b) { return a.column < b.column; });
        qsizetype kept = 0;
        for (qsizetype i = 0; i < m_pending.size(); ++i) {
            if (i + 1 < m_pending.size() && m_pending[i + 1].column == m_pending[i].column)
                continue;
            m_pending[kept++] = std::move(m_pending[i]);
        }
        m_pending.resize(kept);
    }
    // A shared-string cell counts as text until its string is known.
    auto hasText = [](const PendingCell &cell) { return cell.sharedIndex >= 0 || !cell.text.isEmpty(); };
    const qsizetype textCells = std::count_if(m_pending.cbegin(), m_pending.cend(), hasText);
    if (textCells == 0)
        return true;
    // Positions are kept in 32 bits; no sheet part the reader accepts comes near that many rows.
    if (m_rows.size() >= std::numeric_limits<qint32>::max())
        return false;

    SparseRow row;
    row.m_columnCount = m_pending.constLast().column + 1;
    row.m_cells.reserve(textCells);
    for (PendingCell &cell : m_pending) {
        if (!hasText(cell))
            continue;
        if (cell.sharedIndex >= 0)
            m_sharedCells.append(SharedCell{qint32(m_rows.size()), qint32(row.m_cells.size()), cell.sharedIndex});
        row.m_cells.append(SheetCell{cell.column, std::move(cell.text)});
    }
    m_rows.append(std::move(row));
    return true;
}

void SheetParser::resolveShared(SparseTable &rows, const QStringList &shared) const
{
    bool emptied = false;
    for (const SharedCell &at : m_sharedCells) {
        QString &text = rows[at.row].m_cells[at.cell].text;
        if (at.index < shared.size()) {
            text = shared.at(at.index);
            emptied = emptied || text.isEmpty();
        } else if (text.isNull()) {
            text = QString::number(at.index);
        }
    }
    if (!emptied)
        return;
    qsizetype keptRows = 0;
    for (SparseRow &row : rows) {
        row.m_cells.removeIf([](const SheetCell &cell) { return cell.text.isEmpty(); });
        if (!row.m_cells.isEmpty())
            rows[keptRows++] = std::move(row);
    }
    rows.resize(keptRows);
}

std::optional<int> columnIndexFromReference(QStringView reference)
{
    qsizetype letters = 0;
    int n = 0;
    while (letters < reference.size()) {
        const char16_t c = reference[letters].unicode();
        int value;
        if (c >= u'A' && c <= u'Z')
            value = c - u'A' + 1;
        else if (c >= u'a' && c <= u'z')
            value = c - u'a' + 1;
        else
            break;
        // Three letters reach past XFD already, so n never comes near int's range.
        if (++letters > 3)
            return std::nullopt;
        n = n * 26 + value;
    }
    if (letters == 0 || letters == reference.size() || n > maxColumns)
        return std::nullopt;
    for (qsizetype i = letters; i < reference.size(); ++i) {
        if (reference[i] < u'0' || reference[i] > u'9')
            return std::nullopt;
    }
    return n - 1;
}

QString XLSXReader::firstWorksheetName(const QStringList &names)
{
    QString first;
    for (const QString &name : names) {
        if (!name.startsWith(u"xl/worksheets/sheet") || !name.endsWith(u".xml"))
            continue;
        if (first.isEmpty() || naturalLess(name, first))
            first = name;
    }
    return first;
}

IoResult<SparseTable> XLSXReader::firstSheetRows(const QByteArray &bytes, ZipReader::Limits limits)
{
    auto opened = ZipReader::open(bytes, limits);
    if (!opened)
        return opened.error();
    const ZipReader &zip = opened.value();

    const QString sheetPart = firstWorksheetName(zip.names());
    if (sheetPart.isEmpty())
        return FileReadError::CorruptFile;

    // The shared strings are read on a second thread while this one reads the sheet.
    const bool hasShared = zip.contains(sharedStringsPart);
    std::optional<QStringList> shared;
    std::atomic<bool> stop = false;
    std::thread sharedReader;
    if (hasShared) {
        auto stream = zip.stream(sharedStringsPart);
        if (!stream)
            return stream.error();
        sharedReader = std::thread([&shared, &stop, device = std::move(stream).value()] {
            shared = parseSharedStrings(*device, stop);
        });
    }
    auto finishShared = [&] {
        if (sharedReader.joinable())
            sharedReader.join();
    };

    auto stream = zip.stream(sheetPart);
    if (!stream) {
        stop = true;
        finishShared();
        return stream.error();
    }
    SheetParser parser(hasShared);
    auto rows = parser.parse(*stream.value());
    if (!rows)
        stop = true;
    finishShared();
    if (!rows || (hasShared && !shared))
        return FileReadError::CorruptFile;
    if (shared)
        parser.resolveShared(*rows, *shared);
    return std::move(*rows);
}
