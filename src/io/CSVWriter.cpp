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

// The most bytes a cell of `units` UTF-16 units takes as UTF-8, each double quote doubled: three
// per unit (a character of the basic plane; a quote doubled is two, a surrogate pair four for
// two units).
constexpr qsizetype maxBytesPerUnit = 3;

// Writes the cell as UTF-8 at `p`, each double quote doubled when `quoted`, and returns the end.
// Room for maxBytesPerUnit bytes a unit is there. Well-formed text is encoded here; a cell
// holding a lone surrogate goes through Qt's encoder, so the bytes always equal
// text().toUtf8().
char *writeUtf8(char *p, QStringView cell, bool quoted)
{
    const char16_t *s = cell.utf16();
    const qsizetype n = cell.size();
    char *const start = p;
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
                p = start;
                const QByteArray encoded = cell.toUtf8();
                for (const char b : encoded) {
                    if (quoted && b == '"')
                        *p++ = '"';
                    *p++ = b;
                }
                return p;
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
    return p;
}

// Plain cells, by far the most, are ASCII with nothing to quote: they are copied in one pass that
// also looks for what would need quotes. A cell that turns out to need them is written again,
// quoted; one with other characters is finished by the general encoder.
char *writeCell(char *p, QStringView cell)
{
    char *const start = p;
    const bool guard = needsFormulaGuard(cell);
    const auto quotedCell = [&] {
        p = start;
        *p++ = '"';
        if (guard)
            *p++ = '\'';
        p = writeUtf8(p, cell, true);
        *p++ = '"';
        return p;
    };
    if (guard)
        *p++ = '\'';
    const char16_t *s = cell.utf16();
    const qsizetype n = cell.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = s[i];
        if (c >= 0x80)
            break;
        if (c == u',' || c == u'"' || c == u'\n' || c == u'\r')
            return quotedCell();
        *p++ = char(c);
    }
    if (i == n)
        return p;
    const QStringView rest = cell.sliced(i);
    for (const QChar c : rest) {
        const char16_t u = c.unicode();
        if (u == u',' || u == u'"' || u == u'\n' || u == u'\r')
            return quotedCell();
    }
    return writeUtf8(p, rest, false);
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
    // Written through a pointer into a buffer sized up front, for mostly ASCII text, and grown
    // geometrically past that; trimmed to what was written at the end.
    QByteArray out(estimate + estimate / 4, Qt::Uninitialized);
    adviseHugePages(out.constData(), out.size());
    char *p = out.data();
    char *end = p + out.size();
    auto room = [&](qsizetype needed) {
        if (end - p >= needed)
            return;
        const qsizetype used = p - out.constData();
        out.resize(std::max(out.size() * 3 / 2, used + needed));
        p = out.data() + used;
        end = out.data() + out.size();
    };
    for (const QStringList &row : table) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            const QString &cell = row[i];
            // A comma, two quotes and a guard, then the text.
            room(4 + cell.size() * maxBytesPerUnit);
            if (i > 0)
                *p++ = ',';
            p = writeCell(p, cell);
        }
        room(2);
        *p++ = '\r';
        *p++ = '\n';
    }
    if (table.isEmpty()) {
        *p++ = '\r';
        *p++ = '\n';
    }
    out.truncate(p - out.constData());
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
