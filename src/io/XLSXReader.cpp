#include "XLSXReader.h"

#include "XmlScanner.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

namespace {

const QString sharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
constexpr int maxColumns = 16384; // A to XFD
// UTF-8 takes at most three bytes per UTF-16 unit: this many bytes always hold the characters a
// cell keeps, and one more that may be cut.
constexpr qsizetype maxCellBytes = 3 * XLSXReader::maxCellText + 4;

// Collects a cell's UTF-8 text up to what the cell can keep, so a huge text costs its reading
// but never its copying.
void appendCapped(QByteArray &value, QByteArrayView piece)
{
    const qsizetype room = maxCellBytes - value.size();
    if (room > 0)
        value.append(piece.first(std::min(room, piece.size())));
}

// The text cut to what a cell keeps, never between the two halves of a surrogate pair.
QString cutText(QString text)
{
    if (text.size() > XLSXReader::maxCellText) {
        text.truncate(XLSXReader::maxCellText);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// Ends a part: the scanner must have reached the document's end, and the entry's data must have
// ended properly.
bool parsedCompletely(XmlScanner::Token token, ZipEntryStream &stream)
{
    return token == XmlScanner::Token::EndDocument && stream.finish();
}

// The value of an optional sign and digits, nothing for any other text. Magnitudes past 2^40,
// far beyond any shared-string index, read as 2^40.
std::optional<qint64> wholeNumber(QByteArrayView value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    if (i == value.size())
        return std::nullopt;
    qint64 n = 0;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        n = std::min<qint64>(n * 10 + (c - '0'), qint64(1) << 40);
    }
    return negative ? -n : n;
}

// Short cell texts repeat a lot in a sheet (dates, amounts, yes and no), so each distinct one is
// decoded once and shared: a large sheet then costs far less memory. The table is bounded; past
// its bound new texts are decoded each time.
class ShortTexts
{
public:
    QString text(QByteArrayView utf8)
    {
        if (utf8.size() > maxKey)
            return QString::fromUtf8(utf8);
        if (!m_slots)
            m_slots.reset(static_cast<Slot *>(std::calloc(slotCount, sizeof(Slot))));
        if (!m_slots)
            return QString::fromUtf8(utf8);
        quint32 hash = 2166136261u;
        for (const char c : utf8)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        hash ^= hash >> 15; // spreads the last bytes into the low bits that pick the slot
        hash *= 0x2c1b3c6du;
        hash ^= hash >> 12;
        for (quint32 i = hash & (slotCount - 1);; i = (i + 1) & (slotCount - 1)) {
            Slot &slot = m_slots.get()[i];
            if (slot.value == 0) {
                QString text = QString::fromUtf8(utf8);
                if (m_values.size() < maxValues) {
                    std::memcpy(slot.key, utf8.data(), size_t(utf8.size()));
                    slot.size = quint8(utf8.size());
                    m_values.append(text);
                    slot.value = qint32(m_values.size());
                }
                return text;
            }
            if (slot.size == utf8.size() && std::memcmp(slot.key, utf8.data(), size_t(utf8.size())) == 0)
                return m_values.at(slot.value - 1);
        }
    }

private:
    static constexpr qsizetype maxKey = 16;
    static constexpr quint32 slotCount = 1 << 17;
    static constexpr qsizetype maxValues = slotCount / 2;

    // All zero when free, so a fresh table needs no initialising and only used slots are touched.
    struct Slot
    {
        char key[maxKey];
        qint32 value; // 1 + the index in m_values; 0 when free
        quint8 size;
    };

    struct Free
    {
        void operator()(Slot *table) const { std::free(table); }
    };
    std::unique_ptr<Slot, Free> m_slots;
    QStringList m_values;
};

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

// The strings of the shared-strings part, each cut to what a cell keeps, or nothing when it is
// damaged, keeps more than a sheet may, or `stop` or `cancel` is set.
std::optional<QStringList> parseSharedStrings(ZipEntryStream &stream, const std::atomic<bool> &stop,
                                              const ReadCancel *cancel)
{
    XmlScanner xml(&stream);
    QStringList strings;
    qint64 characters = 0;
    QByteArray current; // reused; each string is decoded once, at its end
    bool inText = false;
    XmlScanner::Token token;
    while ((token = xml.next()) != XmlScanner::Token::EndDocument) {
        if (stop.load(std::memory_order_relaxed) || ReadCancel::isSet(cancel))
            return std::nullopt;
        switch (token) {
        case XmlScanner::Token::StartElement: {
            const QByteArrayView name = xml.localName();
            if (name == "si")
                current.resize(0);
            else if (name == "t")
                inText = true;
            break;
        }
        case XmlScanner::Token::Text:
            if (inText)
                appendCapped(current, xml.text());
            break;
        case XmlScanner::Token::EndElement: {
            const QByteArrayView name = xml.localName();
            if (name == "t")
                inText = false;
            else if (name == "si") {
                strings.append(cutText(QString::fromUtf8(current)));
                characters += strings.constLast().size();
                if (strings.size() > XLSXReader::maxCells || characters > XLSXReader::maxCharacters)
                    return std::nullopt;
            }
            break;
        }
        case XmlScanner::Token::Error:
        case XmlScanner::Token::EndDocument:
            return std::nullopt;
        }
    }
    if (!parsedCompletely(token, stream))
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
    SheetParser(bool hasSharedStrings, const ReadCancel *cancel) : m_hasShared(hasSharedStrings), m_cancel(cancel) { }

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

    bool startCell(XmlScanner &xml);
    bool endCell();
    bool endRow();
    void compactPending();

    bool m_hasShared;
    const ReadCancel *m_cancel;
    qint64 m_keptCells = 0;
    qint64 m_keptCharacters = 0;
    SparseTable m_rows;
    QList<SharedCell> m_sharedCells;
    QList<PendingCell> m_pending; // the current row's cells in document order
    bool m_pendingInOrder = true;
    bool m_inRow = false;
    int m_lastColumn = -1; // the previous cell's column in the current row
    int m_cellColumn = 0;
    CellType m_cellType = CellType::Other;
    QByteArray m_value; // UTF-8, decoded when the cell ends
    bool m_capturing = false;
    ShortTexts m_texts;
    const QString m_true = QStringLiteral("TRUE");
    const QString m_false = QStringLiteral("FALSE");
};

std::optional<SparseTable> SheetParser::parse(ZipEntryStream &stream)
{
    XmlScanner xml(&stream);
    XmlScanner::Token token;
    while ((token = xml.next()) != XmlScanner::Token::EndDocument) {
        if (ReadCancel::isSet(m_cancel))
            return std::nullopt;
        switch (token) {
        case XmlScanner::Token::StartElement: {
            const QByteArrayView name = xml.localName();
            if (name == "c") {
                if (!startCell(xml))
                    return std::nullopt;
            } else if (name == "v" || name == "t") {
                m_capturing = true;
            } else if (name == "row") {
                m_pending.resize(0);
                m_pendingInOrder = true;
                m_inRow = true;
                m_lastColumn = -1;
            }
            break;
        }
        case XmlScanner::Token::Text:
            if (m_capturing)
                appendCapped(m_value, xml.text());
            break;
        case XmlScanner::Token::EndElement: {
            const QByteArrayView name = xml.localName();
            if (name == "c") {
                if (!endCell())
                    return std::nullopt;
            } else if (name == "v" || name == "t") {
                m_capturing = false;
            } else if (name == "row") {
                if (!endRow())
                    return std::nullopt;
            }
            break;
        }
        case XmlScanner::Token::Error:
        case XmlScanner::Token::EndDocument:
            return std::nullopt;
        }
    }
    if (!parsedCompletely(token, stream))
        return std::nullopt;
    return std::move(m_rows);
}

bool SheetParser::startCell(XmlScanner &xml)
{
    if (const auto reference = xml.attribute("r")) {
        const auto column = columnIndexFromReference(*reference);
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
    const QByteArrayView type = xml.attribute("t").value_or(QByteArrayView());
    m_cellType = type == "s" ? CellType::Shared : type == "b" ? CellType::Boolean : CellType::Other;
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
            const char first = m_value.front();
            if (first < '0' || first > '9' || (m_value.size() > 1 && first == '0'))
                cell.text = m_texts.text(m_value);
        } else {
            cell.text = m_texts.text(m_value);
        }
        break;
    }
    case CellType::Boolean:
        cell.text = m_value == "1" ? m_true : m_false;
        break;
    case CellType::Other:
        cell.text = m_texts.text(m_value);
        break;
    }
    if (cell.text.size() > XLSXReader::maxCellText)
        cell.text = cutText(std::move(cell.text));
    if (!m_pending.isEmpty() && m_pending.constLast().column >= cell.column)
        m_pendingInOrder = false;
    m_pending.append(std::move(cell));
    // A row has at most maxColumns columns, but may name them again and again; only the last
    // cell of a column is kept, so the row's buffer stays small.
    if (m_pending.size() >= 4 * maxColumns)
        compactPending();
    return true;
}

// Cells out of column order, or a column written twice, are rare; one sort per such row keeps
// them cheap, and the last cell of a column wins.
void SheetParser::compactPending()
{
    if (m_pendingInOrder)
        return;
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const PendingCell &a, const PendingCell &b) { return a.column < b.column; });
    qsizetype kept = 0;
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (i + 1 < m_pending.size() && m_pending[i + 1].column == m_pending[i].column)
            continue;
        m_pending[kept++] = std::move(m_pending[i]);
    }
    m_pending.resize(kept);
    m_pendingInOrder = true;
}

bool SheetParser::endRow()
{
    m_inRow = false;
    if (m_pending.isEmpty())
        return true;
    compactPending();
    // A shared-string cell counts as text until its string is known.
    auto hasText = [](const PendingCell &cell) { return cell.sharedIndex >= 0 || !cell.text.isEmpty(); };
    const qsizetype textCells = std::count_if(m_pending.cbegin(), m_pending.cend(), hasText);
    if (textCells == 0)
        return true;
    // Positions are kept in 32 bits; no sheet part the reader accepts comes near that many rows.
    if (m_rows.size() >= std::numeric_limits<qint32>::max())
        return false;
    m_keptCells += textCells;
    if (m_keptCells > XLSXReader::maxCells)
        return false;

    SparseRow row;
    row.m_columnCount = m_pending.constLast().column + 1;
    row.m_cells.reserve(textCells);
    for (PendingCell &cell : m_pending) {
        if (!hasText(cell))
            continue;
        if (cell.sharedIndex >= 0)
            m_sharedCells.append(SharedCell{qint32(m_rows.size()), qint32(row.m_cells.size()), cell.sharedIndex});
        m_keptCharacters += cell.text.size();
        row.m_cells.append(SheetCell{cell.column, std::move(cell.text)});
    }
    m_rows.append(std::move(row));
    return m_keptCharacters <= XLSXReader::maxCharacters;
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

namespace {

char32_t codeOf(QChar c)
{
    return c.unicode();
}

char32_t codeOf(char c)
{
    return static_cast<unsigned char>(c);
}

template<typename Text>
std::optional<int> columnIndexOf(Text reference)
{
    qsizetype letters = 0;
    int n = 0;
    while (letters < reference.size()) {
        const char32_t c = codeOf(reference[letters]);
        int value;
        if (c >= U'A' && c <= U'Z')
            value = int(c - U'A') + 1;
        else if (c >= U'a' && c <= U'z')
            value = int(c - U'a') + 1;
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
        const char32_t c = codeOf(reference[i]);
        if (c < U'0' || c > U'9')
            return std::nullopt;
    }
    return n - 1;
}

} // namespace

std::optional<int> columnIndexFromReference(QStringView reference)
{
    return columnIndexOf(reference);
}

std::optional<int> columnIndexFromReference(QByteArrayView reference)
{
    return columnIndexOf(reference);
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

namespace {

const QString workbookPart = QStringLiteral("xl/workbook.xml");

IoResult<SparseTable> readFirstSheet(const ZipReader &zip, const ReadCancel *cancel)
{
    const QString sheetPart = XLSXReader::firstWorksheetName(zip.names());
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
        sharedReader = std::thread([&shared, &stop, cancel, device = std::move(stream).value()] {
            shared = parseSharedStrings(*device, stop, cancel);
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
    SheetParser parser(hasShared, cancel);
    auto rows = parser.parse(*stream.value());
    if (!rows)
        stop = true;
    finishShared();
    if (ReadCancel::isSet(cancel))
        return FileReadError::Cancelled;
    if (!rows || (hasShared && !shared))
        return FileReadError::CorruptFile;
    if (shared)
        parser.resolveShared(*rows, *shared);
    return std::move(*rows);
}

// Whether the workbook part's properties say date1904. A missing or damaged workbook part is read
// as the usual 1900 system: the sheet itself was readable, and its dates are then the common case.
bool uses1904Dates(const ZipReader &zip)
{
    if (!zip.contains(workbookPart))
        return false;
    auto stream = zip.stream(workbookPart);
    if (!stream)
        return false;
    XmlScanner xml(stream.value().get());
    for (XmlScanner::Token token = xml.next();
         token != XmlScanner::Token::EndDocument && token != XmlScanner::Token::Error; token = xml.next()) {
        if (token != XmlScanner::Token::StartElement)
            continue;
        const QByteArrayView name = xml.localName();
        if (name == "workbookPr") {
            const QByteArrayView value = xml.attribute("date1904").value_or(QByteArrayView());
            return value == "1" || value == "true";
        }
        // The properties come before the sheets; past them there is nothing to find.
        if (name == "sheets")
            return false;
    }
    return false;
}

} // namespace

ZipReader::Limits XLSXReader::sheetLimits()
{
    ZipReader::Limits limits;
    limits.maxEntrySize = std::numeric_limits<quint32>::max(); // what a ZIP without ZIP64 can announce
    limits.maxTotalSize = std::numeric_limits<qint64>::max() / 2;
    limits.maxInflateRatio = 128;
    return limits;
}

IoResult<SparseTable> XLSXReader::firstSheetRows(const QByteArray &bytes, ZipReader::Limits limits,
                                                 const ReadCancel *cancel)
{
    auto opened = ZipReader::open(bytes, limits);
    if (!opened)
        return opened.error();
    return readFirstSheet(opened.value(), cancel);
}

IoResult<XLSXReader::FirstSheet> XLSXReader::firstSheet(const QByteArray &bytes, ZipReader::Limits limits,
                                                        const ReadCancel *cancel)
{
    auto opened = ZipReader::open(bytes, limits);
    if (!opened)
        return opened.error();
    auto rows = readFirstSheet(opened.value(), cancel);
    if (!rows)
        return rows.error();
    return FirstSheet{std::move(rows).value(), uses1904Dates(opened.value())};
}
