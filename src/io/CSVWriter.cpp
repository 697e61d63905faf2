#include "CSVWriter.h"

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

} // namespace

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
