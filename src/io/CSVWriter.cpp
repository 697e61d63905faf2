#include "CSVWriter.h"

#include <algorithm>

namespace {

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
            if (!needsQuotes(cell)) {
                out.append(cell);
                continue;
            }
            out.append(u'"');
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
