#include "CSVWriter.h"

#include <algorithm>

namespace {

// A sign, digits and at most one decimal point: a spreadsheet reads it as the number it is.
bool isPlainNumber(QStringView cell)
{
    qsizetype i = (cell.front() == u'+' || cell.front() == u'-') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (; i < cell.size(); ++i) {
        const char16_t c = cell[i].unicode();
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    return digits;
}

// Spreadsheet programs run a cell that starts with "=", "+", "-" or "@" (or TAB or CR before one)
// as a formula, so a note like =HYPERLINK(...) would become a live link. Such a text goes out
// behind a single quote, which the programs show as text; a text that really starts with a quote
// gets one more, so the import can take exactly one off again. Numbers stay numbers.
bool needsFormulaGuard(QStringView cell)
{
    if (cell.isEmpty())
        return false;
    switch (cell.front().unicode()) {
    case u'=':
    case u'@':
    case u'\t':
    case u'\r':
    case u'\'':
        return true;
    case u'+':
    case u'-':
        return !isPlainNumber(cell);
    default:
        return false;
    }
}

bool needsQuotes(const QString &cell)
{
    for (const QChar c : cell) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\n' || u == u'\r')
            return true;
    }
    return false;
}

// Appends the cell as UTF-8, each double quote doubled when `quoted`. Well-formed text is
// encoded here; a cell holding a lone surrogate goes through Qt's encoder, so the bytes always
// equal text().toUtf8().
void appendUtf8(QByteArray &out, QStringView cell, bool quoted)
{
    const qsizetype start = out.size();
    out.resize(start + cell.size() * 6);
    char *p = out.data() + start;
    const char16_t *s = cell.utf16();
    const qsizetype n = cell.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        if (c < 0x80) {
            if (quoted && c == u'"')
                *p++ = '"';
            *p++ = char(c);
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(c)) {
            if (!QChar::isHighSurrogate(c) || i + 1 == n || !QChar::isLowSurrogate(s[i + 1])) {
                out.resize(start);
                const QByteArray encoded = cell.toUtf8();
                for (const char b : encoded) {
                    if (quoted && b == '"')
                        out.append('"');
                    out.append(b);
                }
                return;
            }
            const char32_t u = QChar::surrogateToUcs4(c, s[++i]);
            *p++ = char(0xF0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3F));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    out.resize(p - out.constData());
}

} // namespace

QByteArray CSVWriter::utf8(const Table &table)
{
    qsizetype estimate = 2;
    for (const QStringList &row : table) {
        estimate += 2 + row.size();
        for (const QString &cell : row)
            estimate += cell.size() + 2;
    }
    QByteArray out;
    // Room for mostly ASCII text; growth beyond it is geometric.
    out.reserve(estimate + estimate / 4);
    for (const QStringList &row : table) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out.append(',');
            const QString &cell = row[i];
            const bool quoted = needsQuotes(cell);
            if (quoted)
                out.append('"');
            if (needsFormulaGuard(cell))
                out.append('\'');
            if (out.capacity() < out.size() + cell.size() * 6 + 8)
                out.reserve(std::max(out.capacity() * 3 / 2, out.size() + cell.size() * 6 + 8));
            appendUtf8(out, cell, quoted);
            if (quoted)
                out.append('"');
        }
        out.append("\r\n", 2);
    }
    if (table.isEmpty())
        out.append("\r\n", 2);
    return out;
}

QString CSVWriter::text(const Table &table)
{
    qsizetype estimate = 0;
    for (const QStringList &row : table) {
        estimate += 2 + row.size();
        for (const QString &cell : row)
            estimate += cell.size() + 2;
    }
    QString out;
    out.reserve(estimate + 2);
    for (const QStringList &row : table) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                out.append(u',');
            const QString &cell = row[i];
            const bool guarded = needsFormulaGuard(cell);
            if (!needsQuotes(cell)) {
                if (guarded)
                    out.append(u'\'');
                out.append(cell);
                continue;
            }
            out.append(u'"');
            if (guarded)
                out.append(u'\'');
            for (const QChar c : cell) {
                if (c == u'"')
                    out.append(u'"');
                out.append(c);
            }
            out.append(u'"');
        }
        out.append(QLatin1StringView("\r\n"));
    }
    if (table.isEmpty())
        out.append(QLatin1StringView("\r\n"));
    return out;
}
