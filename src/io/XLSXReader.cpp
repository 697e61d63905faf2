#include "XLSXReader.h"

#include "ZipReader.h"

#include <QXmlStreamReader>

#include <algorithm>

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

// Whether `value` is an optional sign and digits only; its value, saturated above int's range.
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

std::optional<QStringList> parseSharedStrings(ZipEntryStream &stream)
{
    QXmlStreamReader xml(&stream);
    xml.setNamespaceProcessing(false);
    QStringList strings;
    QString current;
    bool inText = false;
    QXmlStreamReader::TokenType token;
    while (!xml.atEnd()) {
        if (!next(xml, token))
            return std::nullopt;
        switch (token) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = localName(xml.qualifiedName());
            if (name == u"si")
                current = QString();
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
                current.squeeze();
                strings.append(std::exchange(current, QString()));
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

class SheetParser
{
public:
    SheetParser(const QStringList *shared) : m_shared(shared) { }

    std::optional<SparseTable> parse(ZipEntryStream &stream);

private:
    bool startCell(const QXmlStreamReader &xml);
    bool endCell();

    const QStringList *m_shared; // null when the workbook has no shared-strings part
    SparseTable m_rows;
    SparseRow m_row;
    bool m_inRow = false;
    int m_lastColumn = -1; // the previous cell's column in the current row
    int m_cellColumn = 0;
    QString m_cellType;
    QString m_value;
    bool m_capturing = false;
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
                m_row = SparseRow();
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
                if (m_row.hasText())
                    m_rows.append(std::exchange(m_row, SparseRow()));
                m_inRow = false;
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
    m_cellType = attributes.value(QLatin1StringView("t")).toString();
    m_value = QString();
    return true;
}

bool SheetParser::endCell()
{
    m_capturing = false;
    if (!m_inRow)
        return true;
    if (m_cellType == u"s") {
        if (!m_shared)
            return m_value.isEmpty();
        const auto index = wholeNumber(m_value);
        if (index && *index >= 0 && *index < m_shared->size())
            m_value = m_shared->at(qsizetype(*index));
    } else if (m_cellType == u"b") {
        m_value = m_value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    }
    m_row.set(m_cellColumn, std::exchange(m_value, QString()));
    return true;
}

} // namespace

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

IoResult<SparseTable> XLSXReader::firstSheetRows(const QByteArray &bytes)
{
    auto opened = ZipReader::open(bytes);
    if (!opened)
        return opened.error();
    const ZipReader &zip = opened.value();

    const QString sheetPart = firstWorksheetName(zip.names());
    if (sheetPart.isEmpty())
        return FileReadError::CorruptFile;

    std::optional<QStringList> shared;
    if (zip.contains(sharedStringsPart)) {
        auto stream = zip.stream(sharedStringsPart);
        if (!stream)
            return stream.error();
        shared = parseSharedStrings(*stream.value());
        if (!shared)
            return FileReadError::CorruptFile;
    }

    auto stream = zip.stream(sheetPart);
    if (!stream)
        return stream.error();
    SheetParser parser(shared ? &*shared : nullptr);
    auto rows = parser.parse(*stream.value());
    if (!rows)
        return FileReadError::CorruptFile;
    return std::move(*rows);
}
