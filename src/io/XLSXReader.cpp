#include "XLSXReader.h"

#include "XmlScanner.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString sharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
constexpr int maxColumns = 16384; // A to XFD
// UTF-8 takes at most three bytes per UTF-16 unit: this many bytes always hold the characters a
// cell keeps, and one more that may be cut.
constexpr qsizetype maxCellBytes = 3 * XLSXReader::maxCellText + 4;

// Collects a cell's UTF-8 text up to what the cell can keep, so a huge text costs its reading
// but never its copying. One buffer of that size, taken once and reused for every cell.
class CappedText
{
public:
    CappedText() : m_data(new char[size_t(maxCellBytes)]) { }

    void clear() { m_size = 0; }
    void append(QByteArrayView piece)
    {
        const qsizetype n = std::min(maxCellBytes - m_size, piece.size());
        if (n > 0) {
            std::memcpy(m_data.get() + m_size, piece.data(), size_t(n));
            m_size += n;
        }
    }
    QByteArrayView view() const { return QByteArrayView(m_data.get(), m_size); }

private:
    std::unique_ptr<char[]> m_data;
    qsizetype m_size = 0;
};

// Whether a tag's local name is `literal`. Asked for every tag: compared inline, not by a call.
template<size_t N>
bool named(QByteArrayView name, const char (&literal)[N])
{
    return name.size() == qsizetype(N - 1) && std::memcmp(name.data(), literal, N - 1) == 0;
}

// Whether every byte is ASCII, eight at a time.
bool isAscii(QByteArrayView utf8)
{
    const char *p = utf8.data();
    const qsizetype n = utf8.size();
    qsizetype i = 0;
    quint64 seen = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        seen |= word;
    }
    for (; i < n; ++i)
        seen |= static_cast<unsigned char>(p[i]);
    return (seen & 0x8080808080808080ULL) == 0;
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

// Appends a cell's UTF-8 text to an arena, cut to what a cell keeps: its place there, or nothing
// past what an arena holds.
std::optional<TextTable::Cell> decodeInto(QString &arena, QByteArrayView utf8)
{
    const qsizetype at = arena.size();
    if (at + utf8.size() > qsizetype(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    // Most cells are plain ASCII, which is Latin-1 as well: widened without a decoder or a
    // temporary.
    if (isAscii(utf8))
        arena.append(QLatin1StringView(utf8.data(), utf8.size()));
    else
        arena.append(QString::fromUtf8(utf8));
    qsizetype length = arena.size() - at;
    if (length > XLSXReader::maxCellText) {
        length = XLSXReader::maxCellText;
        if (arena.at(at + length - 1).isHighSurrogate())
            --length;
        arena.truncate(at + length);
    }
    return TextTable::Cell{0, quint32(at), quint32(length)};
}

std::optional<TextTable::Cell> decodeInto(TextTable &table, QByteArrayView utf8)
{
    return decodeInto(table.arena(), utf8);
}

// Short cell texts repeat a lot in a sheet (dates, amounts, yes and no), so each distinct one is
// decoded once and its text shared: a large sheet then costs far less memory. The table starts
// small and doubles as it fills, so the few hundred or thousand texts of a usual sheet stay in a
// table that fits the processor's cache (a probe that misses it costs more than the decoding
// saves); it is bounded, and past its bound new texts are decoded each time.
class ShortTexts
{
public:
    std::optional<TextTable::Cell> text(TextTable &table, QByteArrayView utf8)
    {
        if (utf8.size() > maxKey)
            return decodeInto(table, utf8);
        Slot key{};
        if (!utf8.isEmpty())
            std::memcpy(key.key, utf8.data(), size_t(utf8.size()));
        key.size = quint8(utf8.size());
        if (m_slots.empty())
            m_slots.resize(size_t(1) << minBits);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = slotOf(key);; i = (i + 1) & mask) {
            Slot &slot = m_slots[i];
            if (slot.value == 0) {
                const std::optional<TextTable::Cell> text = decodeInto(table, utf8);
                if (text && m_values.size() < maxValues) {
                    key.value = qint32(m_values.size() + 1);
                    slot = key;
                    m_values.push_back(*text);
                    if (m_values.size() * 2 > m_slots.size() && m_slots.size() < (size_t(1) << maxBits))
                        grow();
                }
                return text;
            }
            if (slot.key[0] == key.key[0] && slot.key[1] == key.key[1] && slot.size == key.size)
                return m_values[size_t(slot.value - 1)];
        }
    }

private:
    static constexpr qsizetype maxKey = 16;
    static constexpr int minBits = 10;
    static constexpr int maxBits = 17;
    static constexpr size_t maxValues = (size_t(1) << maxBits) / 2;

    // The key's bytes in two words, zero past its size.
    struct Slot
    {
        quint64 key[2];
        qint32 value; // 1 + the index in m_values; 0 when free
        quint8 size;
    };

    size_t slotOf(const Slot &slot) const
    {
        quint64 h = (slot.key[0] ^ slot.size) * 0x9E3779B97F4A7C15ULL;
        h ^= slot.key[1] * 0xC2B2AE3D27D4EB4FULL;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ULL;
        return size_t(h >> 32) & (m_slots.size() - 1);
    }

    void grow()
    {
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.value == 0)
                continue;
            size_t i = slotOf(slot);
            while (m_slots[i].value != 0)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::vector<TextTable::Cell> m_values;
};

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

// The strings of a shared-strings part, one after another in one arena: no allocation per string.
struct SharedStrings
{
    QString text;
    std::vector<TextTable::Cell> strings; // offset and length in `text`
};

// The strings of the shared-strings part, each cut to what a cell keeps, or nothing when it is
// damaged, keeps more than a sheet may, or `stop` or `cancel` is set.
std::optional<SharedStrings> parseSharedStrings(ZipEntryStream &stream, const std::atomic<bool> &stop,
                                                const ReadCancel *cancel)
{
    XmlScanner xml(&stream);
    SharedStrings shared;
    CappedText current; // reused; each string is decoded once, at its end
    bool inText = false;
    XmlScanner::Token token;
    while ((token = xml.next()) != XmlScanner::Token::EndDocument) {
        if (stop.load(std::memory_order_relaxed) || ReadCancel::isSet(cancel))
            return std::nullopt;
        switch (token) {
        case XmlScanner::Token::StartElement: {
            const QByteArrayView name = xml.localName();
            if (named(name, "si"))
                current.clear();
            else if (named(name, "t"))
                inText = true;
            break;
        }
        case XmlScanner::Token::Text:
            if (inText)
                current.append(xml.text());
            break;
        case XmlScanner::Token::EndElement: {
            const QByteArrayView name = xml.localName();
            if (named(name, "t"))
                inText = false;
            else if (named(name, "si")) {
                const std::optional<TextTable::Cell> text = decodeInto(shared.text, current.view());
                if (!text)
                    return std::nullopt;
                shared.strings.push_back(*text);
                if (qint64(shared.strings.size()) > XLSXReader::maxCells || shared.text.size() > XLSXReader::maxCharacters)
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
    return shared;
}

} // namespace

// Reads a worksheet part into a TextTable. Memory is the main cost of a large sheet, so texts are
// decoded straight into the table's arena, short repeated ones once, and a row's cells wait in a
// buffer that is reused. Shared-string cells keep their index until `resolveShared`, so the
// shared strings can be read at the same time as the sheet.
class SheetParser
{
public:
    SheetParser(bool hasSharedStrings, const ReadCancel *cancel) : m_hasShared(hasSharedStrings), m_cancel(cancel) { }

    std::optional<TextTable> parse(ZipEntryStream &stream);

    // Points shared-string cells at their strings, then leaves out cells and rows that are left
    // without text. False when the arena would pass what it holds.
    bool resolveShared(TextTable &rows, SharedStrings shared) const;

    // The rows as lists of strings. A long text that several cells share stays one string.
    static SparseTable sparse(const TextTable &rows);

private:
    enum class CellType { Other, Shared, Boolean };

    struct PendingCell
    {
        int column;
        qint32 sharedIndex;   // -1: not a shared-string cell with an index
        TextTable::Cell text; // length 0 and `indexOnly` while it is the plain decimal text of sharedIndex
        bool indexOnly;
    };

    // A shared-string cell, by its position among the table's cells, and the string it refers to.
    struct SharedCell
    {
        qsizetype cell;
        qint32 index;
        bool indexOnly; // its own text is the plain decimal index, not yet in the arena
    };

    bool startCell(XmlScanner &xml);
    bool endCell();
    bool endRow();
    void compactPending();

    bool m_hasShared;
    const ReadCancel *m_cancel;
    qint64 m_keptCells = 0;
    qint64 m_keptCharacters = 0;
    TextTable m_rows;
    std::vector<SharedCell> m_sharedCells;
    std::vector<PendingCell> m_pending; // the current row's cells in document order
    bool m_pendingInOrder = true;
    bool m_inRow = false;
    int m_lastColumn = -1; // the previous cell's column in the current row
    int m_cellColumn = 0;
    CellType m_cellType = CellType::Other;
    CappedText m_value; // UTF-8, decoded when the cell ends
    bool m_capturing = false;
    ShortTexts m_texts;
};

std::optional<TextTable> SheetParser::parse(ZipEntryStream &stream)
{
    XmlScanner xml(&stream);
    XmlScanner::Token token;
    while ((token = xml.next()) != XmlScanner::Token::EndDocument) {
        if (ReadCancel::isSet(m_cancel))
            return std::nullopt;
        switch (token) {
        case XmlScanner::Token::StartElement: {
            const QByteArrayView name = xml.localName();
            if (named(name, "c")) {
                if (!startCell(xml))
                    return std::nullopt;
            } else if (named(name, "v") || named(name, "t")) {
                m_capturing = true;
            } else if (named(name, "row")) {
                m_pending.clear();
                m_pendingInOrder = true;
                m_inRow = true;
                m_lastColumn = -1;
            }
            break;
        }
        case XmlScanner::Token::Text:
            if (m_capturing)
                m_value.append(xml.text());
            break;
        case XmlScanner::Token::EndElement: {
            const QByteArrayView name = xml.localName();
            if (named(name, "c")) {
                if (!endCell())
                    return std::nullopt;
            } else if (named(name, "v") || named(name, "t")) {
                m_capturing = false;
            } else if (named(name, "row")) {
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
        const auto column = columnIndexOf(*reference);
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
    m_value.clear();
    return true;
}

bool SheetParser::endCell()
{
    m_capturing = false;
    if (!m_inRow)
        return true;
    PendingCell cell{m_cellColumn, -1, TextTable::Cell{0, 0, 0}, false};
    std::optional<TextTable::Cell> text = TextTable::Cell{0, 0, 0};
    const QByteArrayView value = m_value.view();
    switch (m_cellType) {
    case CellType::Shared: {
        // A shared-string cell in a workbook without shared strings: the part that gives the
        // texts is missing, and its index numbers must not pass for data.
        if (!m_hasShared && !value.isEmpty())
            return false;
        const auto index = wholeNumber(value);
        if (index && *index >= 0 && *index <= std::numeric_limits<qint32>::max()) {
            cell.sharedIndex = qint32(*index);
            // Most index texts are plain numbers; those are rebuilt only if the index has no string.
            const char first = value.front();
            if (first < '0' || first > '9' || (value.size() > 1 && first == '0'))
                text = m_texts.text(m_rows, value);
            else
                cell.indexOnly = true;
        } else {
            text = m_texts.text(m_rows, value);
        }
        break;
    }
    case CellType::Boolean:
        text = m_texts.text(m_rows, named(value, "1") ? QByteArrayView("TRUE") : QByteArrayView("FALSE"));
        break;
    case CellType::Other:
        text = m_texts.text(m_rows, value);
        break;
    }
    // Texts of cells a row names again are left in the arena; a sheet that does that without end
    // is refused once the arena holds twice what a sheet may keep.
    if (!text || m_rows.textSize() > 2 * XLSXReader::maxCharacters)
        return false;
    cell.text = *text;
    if (!m_pending.empty() && m_pending.back().column >= cell.column)
        m_pendingInOrder = false;
    m_pending.push_back(cell);
    // A row has at most maxColumns columns, but may name them again and again; only the last
    // cell of a column is kept, so the row's buffer stays small.
    if (m_pending.size() >= 4 * size_t(maxColumns))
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
    size_t kept = 0;
    for (size_t i = 0; i < m_pending.size(); ++i) {
        if (i + 1 < m_pending.size() && m_pending[i + 1].column == m_pending[i].column)
            continue;
        m_pending[kept++] = m_pending[i];
    }
    m_pending.resize(kept);
    m_pendingInOrder = true;
}

bool SheetParser::endRow()
{
    m_inRow = false;
    if (m_pending.empty())
        return true;
    compactPending();
    // A shared-string cell counts as text until its string is known.
    auto hasText = [](const PendingCell &cell) { return cell.sharedIndex >= 0 || cell.text.length > 0; };
    const qsizetype textCells = std::count_if(m_pending.cbegin(), m_pending.cend(), hasText);
    if (textCells == 0)
        return true;
    // Positions are kept in 32 bits; no sheet part the reader accepts comes near that many rows.
    if (m_rows.rowCount() >= std::numeric_limits<qint32>::max())
        return false;
    m_keptCells += textCells;
    if (m_keptCells > XLSXReader::maxCells)
        return false;

    for (const PendingCell &cell : m_pending) {
        if (!hasText(cell))
            continue;
        if (cell.sharedIndex >= 0)
            m_sharedCells.push_back(SharedCell{m_rows.cellCount(), cell.sharedIndex, cell.indexOnly});
        m_keptCharacters += cell.text.length;
        m_rows.addCell(cell.column, cell.text);
    }
    m_rows.endRow(m_pending.back().column + 1);
    return m_keptCharacters <= XLSXReader::maxCharacters;
}

bool SheetParser::resolveShared(TextTable &rows, SharedStrings shared) const
{
    // The strings join the table's arena in one piece, each once however many cells use it.
    const std::optional<quint32> joined = rows.joinArena(std::move(shared.text));
    if (!joined)
        return false;
    const quint32 base = *joined;
    const auto count = qint64(shared.strings.size());
    bool emptied = false;
    for (const SharedCell &at : m_sharedCells) {
        TextTable::Cell &cell = rows.cellAt(at.cell);
        if (at.index < count) {
            const TextTable::Cell &text = shared.strings[size_t(at.index)];
            cell.offset = base + text.offset;
            cell.length = text.length;
            emptied = emptied || text.length == 0;
        } else if (at.indexOnly) {
            const auto added = rows.addText(QString::number(at.index));
            if (!added)
                return false;
            cell.offset = added->offset;
            cell.length = added->length;
        }
    }
    if (emptied)
        rows.removeEmptyCells();
    return true;
}

SparseTable SheetParser::sparse(const TextTable &rows)
{
    SparseTable table;
    table.reserve(rows.rowCount());
    QHash<quint32, QString> longTexts;
    for (qsizetype r = 0; r < rows.rowCount(); ++r) {
        SparseRow row;
        const std::span<const TextTable::Cell> cells = rows.cells(r);
        row.m_columnCount = rows.columnCount(r);
        row.m_cells.reserve(qsizetype(cells.size()));
        for (const TextTable::Cell &cell : cells) {
            if (cell.length <= 64) {
                row.m_cells.append(SheetCell{int(cell.column), rows.text(cell).toString()});
                continue;
            }
            auto it = longTexts.find(cell.offset);
            if (it == longTexts.end())
                it = longTexts.insert(cell.offset, rows.text(cell).toString());
            row.m_cells.append(SheetCell{int(cell.column), *it});
        }
        table.append(std::move(row));
    }
    return table;
}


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

IoResult<TextTable> readFirstSheet(const ZipReader &zip, const ReadCancel *cancel)
{
    const QString sheetPart = XLSXReader::firstWorksheetName(zip.names());
    if (sheetPart.isEmpty())
        return FileReadError::CorruptFile;

    // The shared strings are read on a second thread while this one reads the sheet.
    const bool hasShared = zip.contains(sharedStringsPart);
    std::optional<SharedStrings> shared;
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

    // The sheet is the larger part and its parsing the longer work: inflating it goes to a thread
    // of its own.
    auto stream = zip.stream(sheetPart, ZipReader::Inflate::ahead);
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
    if (shared && !parser.resolveShared(*rows, std::move(*shared)))
        return FileReadError::CorruptFile;
    shared.reset();
    rows->squeeze();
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
    auto rows = readFirstSheet(opened.value(), cancel);
    if (!rows)
        return rows.error();
    return SheetParser::sparse(rows.value());
}

IoResult<XLSXReader::FirstSheet> XLSXReader::firstSheet(const QByteArray &bytes, ZipReader::Limits limits,
                                                        const ReadCancel *cancel)
{
    auto table = firstSheetTable(bytes, limits, cancel);
    if (!table)
        return table.error();
    return FirstSheet{SheetParser::sparse(table.value().rows), table.value().uses1904Dates};
}

IoResult<XLSXReader::FirstSheetTable> XLSXReader::firstSheetTable(const QByteArray &bytes, ZipReader::Limits limits,
                                                                  const ReadCancel *cancel)
{
    auto opened = ZipReader::open(bytes, limits);
    if (!opened)
        return opened.error();
    auto rows = readFirstSheet(opened.value(), cancel);
    if (!rows)
        return rows.error();
    return FirstSheetTable{std::move(rows).value(), uses1904Dates(opened.value())};
}
