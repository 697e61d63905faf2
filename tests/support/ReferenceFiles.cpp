/*
 * Compares a reader's output with a stored text and reports the difference line by line. Paths for
 * the expected and the failed text are both derived from the input's path, so the three sit side
 * by side. mismatch() is the centre: it reads the expected text, and either clears an old failure
 * file or writes a new one and builds the diff. lookupText() produces the text to compare, in a
 * fixed order of fields so that equal lookups give equal text.
 */
#include "ReferenceFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace ReferenceFiles {

namespace {

// Cuts only the last extension: "a.b.txt" becomes "a.b". With dot > 0 a name such as ".txt" stays
// whole instead of becoming empty.
QString baseOf(const QString &input)
{
    const QFileInfo info(input);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return info.dir().filePath(dot > 0 ? name.left(dot) : name);
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A plain longest-common-subsequence diff; the files are small.
QString lineDiff(const QStringList &expected, const QStringList &actual)
{
    const qsizetype n = expected.size();
    const qsizetype m = actual.size();
    // common[i][j] is the length of the longest common subsequence of expected from i on and
    // actual from j on. The extra row and column of zeros stand for an exhausted side, and filling
    // from the end means the cells needed are ready.
    std::vector<std::vector<int>> common(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j) {
            common[size_t(i)][size_t(j)] = expected.at(i) == actual.at(j)
                ? common[size_t(i + 1)][size_t(j + 1)] + 1
                : std::max(common[size_t(i + 1)][size_t(j)], common[size_t(i)][size_t(j + 1)]);
        }
    }
    QString diff;
    qsizetype i = 0;
    qsizetype j = 0;
    // Walks forward, taking equal lines together and otherwise the side that keeps more lines in
    // common. A tie goes to "+": expected a, b against actual a, c gives "  a", "+ c", "- b".
    // Testing i == n first keeps the lookup of row i + 1 inside the table.
    while (i < n || j < m) {
        if (i < n && j < m && expected.at(i) == actual.at(j)) {
            diff += QStringLiteral("  ") + expected.at(i++) + QLatin1Char('\n');
            ++j;
        } else if (j < m && (i == n || common[size_t(i)][size_t(j + 1)] >= common[size_t(i + 1)][size_t(j)])) {
            diff += QStringLiteral("+ ") + actual.at(j++) + QLatin1Char('\n');
        } else {
            diff += QStringLiteral("- ") + expected.at(i++) + QLatin1Char('\n');
        }
    }
    return diff;
}

QString dateText(const std::optional<QDateTime> &date)
{
    if (!date)
        return QStringLiteral("-");
    const QDateTime utc = date->toUTC();
    // Milliseconds appear only when they are not zero: 2025-01-01T00:00:00Z, but
    // 2025-01-01T00:00:00.250Z.
    return utc.toString(utc.time().msec() ? Qt::ISODateWithMs : Qt::ISODate);
}

} // namespace

QStringList inputs(const QString &folder, const QString &suffix)
{
    const QDir dir(folder);
    QStringList files;
    for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(suffix))
            files.append(dir.filePath(name));
    }
    return files;
}

QString expectedPath(const QString &input)
{
    return baseOf(input) + QStringLiteral(".expected");
}

QString mismatch(const QString &input, const QString &actual)
{
    const QString expected = readText(expectedPath(input));
    const QString failPath = baseOf(input) + QStringLiteral(".fail");
    if (expected == actual) {
        // A failure file from an earlier run would otherwise remain beside an input that now
        // matches.
        QFile::remove(failPath);
        return {};
    }
    QFile fail(failPath);
    if (fail.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail.write(actual.toUtf8());
    return QStringLiteral("%1 differs (actual written to %2):\n").arg(expectedPath(input), failPath)
        + lineDiff(expected.split(QLatin1Char('\n')), actual.split(QLatin1Char('\n')));
}

// Leaves out domain, source and checkedAt, so a difference in those goes unnoticed here. An empty
// list of statuses or name servers gives no line at all, unlike the single fields with their "-".
QString lookupText(const DomainLookup &lookup)
{
    QString text;
    const auto line = [&text](const QString &key, const QString &value) {
        text += key + QStringLiteral(": ") + value + QLatin1Char('\n');
    };
    line(QStringLiteral("availability"), toText(lookup.availability));
    line(QStringLiteral("message"), lookup.message.value_or(QStringLiteral("-")));
    line(QStringLiteral("registrar"), lookup.registrar.value_or(QStringLiteral("-")));
    line(QStringLiteral("created"), dateText(lookup.createdAt));
    line(QStringLiteral("expires"), dateText(lookup.expiresAt));
    line(QStringLiteral("updated"), dateText(lookup.updatedAt));
    for (const QString &status : lookup.statuses)
        line(QStringLiteral("status"), status);
    for (const QString &nameserver : lookup.nameservers)
        line(QStringLiteral("nameserver"), nameserver);
    return text;
}

} // namespace ReferenceFiles
