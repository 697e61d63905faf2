#include "CSVReader.h"

#include <algorithm>
#include <limits>
#include <string>
#include <type_traits>

namespace {

bool anyNonEmpty(const QStringList &row)
{
    return std::any_of(row.cbegin(), row.cend(), [](const QString &cell) { return !cell.isEmpty(); });
}

} // namespace

namespace {

// The delimiter of a text in UTF-16 or UTF-8: all three candidates are ASCII.
template<typename Char>
char16_t delimiterOf(const Char *s, qsizetype n)
{
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    qsizetype tabs = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = char16_t(std::make_unsigned_t<Char>(s[i]));
        if (u == u'\n' || u == u'\r')
            break;
        commas += u == u',';
        semicolons += u == u';';
        tabs += u == u'\t';
    }
    char16_t choice = u',';
    qsizetype best = commas;
    if (semicolons > best) {
        choice = u';';
        best = semicolons;
    }
    if (tabs > best)
        choice = u'\t';
    return choice;
}

} // namespace

QChar CSVReader::delimiter(const QString &text)
{
    return QChar(delimiterOf(reinterpret_cast<const char16_t *>(text.constData()), text.size()));
}

namespace {

template<typename Char>
bool guarded(const Char *cell, qsizetype size)
{
    if (size < 2 || cell[0] != Char('\''))
        return false;
    const Char second = cell[1];
    return second == Char('=') || second == Char('+') || second == Char('-') || second == Char('@')
        || second == Char('\t') || second == Char('\r') || second == Char('\'');
}

} // namespace

bool CSVReader::hasFormulaGuard(QStringView cell)
{
    return guarded(reinterpret_cast<const char16_t *>(cell.data()), cell.size());
}

QString CSVReader::withoutFormulaGuard(const QString &cell)
{
    return hasFormulaGuard(cell) ? cell.sliced(1) : cell;
}

namespace {

// The one reading of delimited text, in UTF-16 or in UTF-8 (delimiters, quotes and line breaks are
// ASCII, and no byte of a longer UTF-8 sequence is): calls `cell(column, data, size)` for every
// cell, empty ones too, and `row()` at the end of every line. A cell's text is valid only during
// the call. False when `cell` refused a text or `cancel` was seen.
template<typename Char, typename CellSink, typename RowSink>
bool readCells(const Char *s, qsizetype n, const ReadCancel *cancel, CellSink &&cell, RowSink &&row)
{
    const Char delimiter = Char(delimiterOf(s, n));
    constexpr Char quote = Char('"');
    constexpr Char lf = Char('\n');
    constexpr Char cr = Char('\r');
    // The four characters that end a run of plain text are all below 64: one test of a bit mask
    // instead of four comparisons for every character of a cell.
    const quint64 stops = quint64(1) << delimiter | quint64(1) << quote | quint64(1) << lf | quint64(1) << cr;
    auto isStop = [stops](Char c) {
        const auto u = std::make_unsigned_t<Char>(c);
        return u < 64 && ((stops >> u) & 1);
    };

    // A quoted cell is built in a buffer that is reused. A cell that is one run of plain text is
    // taken straight from the input, without passing through the buffer: most cells are, and the
    // copy was a good part of the reading time.
    std::basic_string<Char> buffer;
    const Char *plain = nullptr;
    qsizetype plainSize = 0;
    bool hasPlain = false;
    bool inQuotes = false;
    int column = 0;
    auto toBuffer = [&] {
        if (hasPlain) {
            buffer.append(plain, size_t(plainSize));
            hasPlain = false;
        }
    };
    auto endCell = [&] {
        bool ok;
        if (hasPlain) {
            ok = cell(column, plain, plainSize);
            hasPlain = false;
        } else {
            ok = cell(column, buffer.data(), qsizetype(buffer.size()));
            buffer.clear();
        }
        ++column;
        return ok;
    };
    auto endRow = [&] {
        const bool ok = endCell();
        row();
        column = 0;
        return ok && !ReadCancel::isSet(cancel);
    };

    qsizetype i = 0;
    while (i < n) {
        const Char c = s[i];
        if (inQuotes) {
            toBuffer();
            if (c != quote) {
                qsizetype j = i + 1;
                while (j < n && s[j] != quote)
                    ++j;
                buffer.append(s + i, size_t(j - i));
                i = j;
            } else if (i + 1 < n && s[i + 1] == quote) {
                buffer.push_back(quote);
                i += 2;
            } else {
                // The character after a closing quote is read as outside quotes.
                inQuotes = false;
                ++i;
            }
            continue;
        }
        if (c == quote && buffer.empty() && !hasPlain) {
            // A quoted cell without doubled quotes is one run of the input as well.
            qsizetype j = i + 1;
            while (j < n && s[j] != quote)
                ++j;
            if (j < n && (j + 1 == n || s[j + 1] != quote)) {
                plain = s + i + 1;
                plainSize = j - i - 1;
                hasPlain = true;
                i = j + 1;
                continue;
            }
            inQuotes = true;
        } else if (c == delimiter) {
            if (!endCell())
                return false;
        } else if (c == lf) {
            if (!endRow())
                return false;
        } else if (c == cr) {
            if (!endRow())
                return false;
            if (i + 1 < n && s[i + 1] == lf)
                ++i;
        } else {
            // Everything up to the next delimiter, quote or line break is plain text; a quote
            // inside a cell that already holds text is plain text too.
            qsizetype j = i + 1;
            while (j < n && !isStop(s[j]))
                ++j;
            if (buffer.empty() && !hasPlain) {
                plain = s + i;
                plainSize = j - i;
                hasPlain = true;
            } else {
                toBuffer();
                buffer.append(s + i, size_t(j - i));
            }
            i = j;
            continue;
        }
        ++i;
    }
    return endRow();
}

} // namespace

Table CSVReader::rows(const QString &text, const ReadCancel *cancel)
{
    // The current row is built in a buffer that is reused; what is kept is copied at its exact
    // size.
    Table rows;
    QStringList row;
    readCells(
        reinterpret_cast<const char16_t *>(text.constData()), text.size(), cancel,
        [&row](int, const char16_t *cell, qsizetype size) {
            row.append(QStringView(cell, size).toString());
            return true;
        },
        [&] {
            if (anyNonEmpty(row))
                rows.append(QStringList(row.cbegin(), row.cend()));
            row.resize(0);
        });
    return rows;
}

std::optional<TextTable> CSVReader::table(QString text, GuardHandling guards, const ReadCancel *cancel, qsizetype from)
{
    // The text itself becomes the table's arena: a cell that is one run of the text (most are) is
    // kept as its place there, without a copy. Cells built from pieces (quoted ones) follow the
    // text in the arena.
    from = std::clamp<qsizetype>(from, 0, text.size());
    const qsizetype size = text.size();
    if (size > qsizetype(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    const auto *base = reinterpret_cast<const char16_t *>(text.constData());
    QString built;
    // Lists, which grow by realloc, and move into the table. Room for a cell every eight
    // characters is reserved up front: room never written to costs no memory, and a table with
    // shorter cells grows from there.
    QList<TextTable::Cell> cells;
    cells.reserve((size - from) / 8 + 16);
    adviseHugePages(cells.constData(), cells.capacity() * qsizetype(sizeof(TextTable::Cell)));
    QList<quint32> rowEnds;
    const bool dropGuards = guards == GuardHandling::drop;
    const bool read = readCells(
        base + from, size - from, cancel,
        [&](int column, const char16_t *cell, qsizetype length) {
            if (dropGuards && guarded(cell, length)) {
                ++cell;
                --length;
            }
            if (length == 0)
                return true;
            qsizetype offset;
            if (cell >= base && cell < base + size) {
                offset = cell - base;
            } else {
                offset = size + built.size();
                if (offset + length > qsizetype(std::numeric_limits<quint32>::max()))
                    return false;
                built.append(QStringView(cell, length));
            }
            cells.append(TextTable::Cell{quint32(column), quint32(offset), quint32(length)});
            return true;
        },
        [&] {
            if (cells.size() != (rowEnds.isEmpty() ? 0 : rowEnds.constLast()))
                rowEnds.append(quint32(cells.size()));
        });
    if (!read && !ReadCancel::isSet(cancel))
        return std::nullopt;
    text.append(built);
    built = QString();
    TextTable table;
    table.adopt(std::move(text), std::move(cells), std::move(rowEnds));
    return table;
}
