#include "CSVReader.h"

#include <algorithm>

namespace {

bool anyNonEmpty(const QStringList &row)
{
    return std::any_of(row.cbegin(), row.cend(), [](const QString &cell) { return !cell.isEmpty(); });
}

} // namespace

QChar CSVReader::delimiter(const QString &text)
{
    qsizetype commas = 0;
    qsizetype semicolons = 0;
    qsizetype tabs = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r')
            break;
        commas += u == u',';
        semicolons += u == u';';
        tabs += u == u'\t';
    }
    QChar choice = u',';
    qsizetype best = commas;
    if (semicolons > best) {
        choice = u';';
        best = semicolons;
    }
    if (tabs > best)
        choice = u'\t';
    return choice;
}

bool CSVReader::hasFormulaGuard(QStringView cell)
{
    if (cell.size() < 2 || cell.front() != u'\'')
        return false;
    const char16_t second = cell[1].unicode();
    return second == u'=' || second == u'+' || second == u'-' || second == u'@' || second == u'\t'
        || second == u'\r' || second == u'\'';
}

QString CSVReader::withoutFormulaGuard(const QString &cell)
{
    return hasFormulaGuard(cell) ? cell.sliced(1) : cell;
}

Table CSVReader::rows(const QString &text, const ReadCancel *cancel)
{
    const char16_t delimiter = CSVReader::delimiter(text).unicode();
    const auto *s = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();

    // The current cell and row are built in buffers that are reused; what is kept is copied at
    // its exact size, since memory is most of the cost of a large file.
    Table rows;
    QStringList row;
    QString cell;
    // A cell that is one run of plain text is taken straight from the input, without passing
    // through the buffer: most cells are, and the copy was a good part of the reading time.
    QStringView plain;
    bool hasPlain = false;
    bool inQuotes = false;
    auto toBuffer = [&] {
        if (hasPlain) {
            cell.append(plain);
            hasPlain = false;
        }
    };
    auto endCell = [&] {
        if (hasPlain) {
            row.append(plain.toString());
            hasPlain = false;
        } else {
            row.append(QString(cell.constData(), cell.size()));
            cell.resize(0);
        }
    };
    auto endRow = [&] {
        endCell();
        if (anyNonEmpty(row))
            rows.append(QStringList(row.cbegin(), row.cend()));
        row.resize(0);
    };

    qsizetype i = 0;
    while (i < n) {
        const char16_t c = s[i];
        if (inQuotes) {
            toBuffer();
            if (c != u'"') {
                qsizetype j = i + 1;
                while (j < n && s[j] != u'"')
                    ++j;
                cell.append(QStringView(s + i, j - i));
                i = j;
            } else if (i + 1 < n && s[i + 1] == u'"') {
                cell.append(u'"');
                i += 2;
            } else {
                // The character after a closing quote is read as outside quotes.
                inQuotes = false;
                ++i;
            }
            continue;
        }
        if (c == u'"' && cell.isEmpty() && !hasPlain) {
            inQuotes = true;
        } else if (c == delimiter) {
            endCell();
        } else if (c == u'\n') {
            endRow();
            if (ReadCancel::isSet(cancel))
                return rows;
        } else if (c == u'\r') {
            endRow();
            if (ReadCancel::isSet(cancel))
                return rows;
            if (i + 1 < n && s[i + 1] == u'\n')
                ++i;
        } else {
            // Everything up to the next delimiter, quote or line break is plain text; a quote
            // inside a cell that already holds text is plain text too.
            qsizetype j = i + 1;
            while (j < n && s[j] != delimiter && s[j] != u'"' && s[j] != u'\n' && s[j] != u'\r')
                ++j;
            if (cell.isEmpty() && !hasPlain) {
                plain = QStringView(s + i, j - i);
                hasPlain = true;
            } else {
                toBuffer();
                cell.append(QStringView(s + i, j - i));
            }
            i = j;
            continue;
        }
        ++i;
    }
    endRow();
    return rows;
}
