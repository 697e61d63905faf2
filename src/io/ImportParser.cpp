#include "ImportParser.h"

#include "CSVReader.h"
#include "Clock.h"
#include "DomainName.h"
#include "XLSXReader.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimeZone>

#include <cmath>

// ------------------------------------------------------------------------------------- rows

QString ImportRow::detailsText() const
{
    QStringList parts;
    if (!notes.isEmpty())
        parts.append(notes);
    if (!tags.isEmpty()) {
        QStringList words;
        for (const QString &tag : tags)
            words.append(QLatin1Char('#') + tag);
        parts.append(words.join(QLatin1Char(' ')));
    }
    if (!extensions.isEmpty()) {
        QStringList words;
        for (const QString &extension : extensions)
            words.append(QLatin1Char('.') + extension);
        parts.append(words.join(QLatin1Char(' ')));
    }
    if (!registrar.isEmpty())
        parts.append(registrar);
    return parts.join(QStringLiteral(" \u00B7 "));
}

ImportTable::ImportTable(Table rows) : m_rows(std::move(rows)) { }

ImportTable::ImportTable(SparseTable rows, bool uses1904Dates)
    : m_sparseRows(std::move(rows)), m_sparse(true), m_uses1904(uses1904Dates)
{
}

QString ImportTable::text(qsizetype row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    if (m_sparse)
        return m_sparseRows.at(row).text(column);
    const QStringList &cells = m_rows.at(row);
    return column < cells.size() ? cells.at(column) : QString();
}

QList<std::pair<int, QString>> ImportTable::cells(qsizetype row) const
{
    QList<std::pair<int, QString>> result;
    if (row < 0 || row >= rowCount())
        return result;
    if (m_sparse) {
        for (const SheetCell &cell : m_sparseRows.at(row).cells())
            result.append({cell.column, cell.text});
        return result;
    }
    const QStringList &cells = m_rows.at(row);
    for (int column = 0; column < cells.size(); ++column) {
        if (!cells.at(column).isEmpty())
            result.append({column, cells.at(column)});
    }
    return result;
}

namespace ImportParser {

namespace {

// The host part of a typed address: no scheme, "www.", user-visible path, query, fragment,
// port or final dot.
QString hostPart(const QString &text)
{
    QString host = text.trimmed().toLower();
    if (const qsizetype scheme = host.indexOf(QStringLiteral("://")); scheme >= 0)
        host = host.mid(scheme + 3);
    if (host.startsWith(QStringLiteral("www.")))
        host = host.mid(4);
    for (const QChar end : {u'/', u'?', u'#', u':'}) {
        if (const qsizetype at = host.indexOf(end); at >= 0)
            host.truncate(at);
    }
    while (host.endsWith(u'.'))
        host.chop(1);
    return host;
}

// The cell cut to what the import keeps of it, never between the halves of a surrogate pair.
QString keptText(QString cell)
{
    if (cell.size() > maxCellText) {
        cell.truncate(maxCellText);
        if (cell.back().isHighSurrogate())
            cell.chop(1);
    }
    return cell;
}

// Adds the text; false when it was there already.
bool insertNew(QSet<QStringView> &set, QStringView text)
{
    const qsizetype before = set.size();
    set.insert(text);
    return set.size() != before;
}

QDateTime localNoon(QDate day)
{
    return QDateTime(day, QTime(12, 0), Clock::timeZone()).toUTC();
}

} // namespace

const QHash<QString, Column> &headerSynonyms()
{
    static const QHash<QString, Column> synonyms = [] {
        QHash<QString, Column> table;
        const auto add = [&table](Column column, std::initializer_list<const char *> texts) {
            for (const char *text : texts)
                table.insert(QString::fromLatin1(text), column);
        };
        add(Column::name, {"name", "brand", "idea", "domain", "domain name", "domains", "domain names"});
        add(Column::notes, {"description", "notes", "note", "desc", "comment", "comments"});
        add(Column::tags, {"tags", "tag", "labels"});
        add(Column::extensions, {"extensions", "extension", "tlds", "tld"});
        add(Column::registrar, {"registrar"});
        add(Column::cost, {"renewal cost", "cost", "price", "annual cost", "renewal price"});
        add(Column::renewal, {"renewal date", "renewal", "expires", "expiration", "expiry", "expiry date",
                              "expiration date", "expires on", "renews on"});
        add(Column::favorite, {"favorite", "favourite"});
        add(Column::archived, {"archived"});
        // The portfolio export writes these two; without them a restored portfolio would lose
        // its registration dates and turn automatic renewal on everywhere.
        add(Column::registered, {"registered", "registered on", "registration date"});
        add(Column::autoRenew, {"auto renew", "autorenew", "auto renewal"});
        return table;
    }();
    return synonyms;
}

QString normalisedHeader(const QString &header)
{
    QString text = header;
    text.remove(QChar(0xFEFF));
    text = text.toLower();
    text.replace(u'_', u' ');
    text.replace(u'-', u' ');
    text = text.simplified();
    if (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

// ---------------------------------------------------------------------------------- reading

std::optional<QString> decodeText(const QByteArray &bytes)
{
    return decodeText(bytes, nullptr);
}

std::optional<QString> decodeText(const QByteArray &bytes, const ReadCancel *cancel)
{
    const auto startsWith = [&bytes](std::initializer_list<unsigned char> prefix) {
        if (bytes.size() < qsizetype(prefix.size()))
            return false;
        qsizetype i = 0;
        for (const unsigned char b : prefix) {
            if (static_cast<unsigned char>(bytes.at(i++)) != b)
                return false;
        }
        return true;
    };
    // Decoded a MiB at a time, so a cancel is seen soon. Pieces end between characters (never
    // inside a UTF-8 sequence or a surrogate pair), so each decodes on its own exactly as the
    // whole text would.
    const auto decodeIn = [cancel](QStringConverter::Encoding encoding, QByteArrayView data, bool *failed) {
        constexpr qsizetype piece = 1 << 20;
        bool invalid = false;
        QString out;
        out.reserve(encoding == QStringConverter::Utf8 ? data.size() : data.size() / 2);
        for (qsizetype at = 0; at < data.size();) {
            if (ReadCancel::isSet(cancel))
                return QString();
            qsizetype end = std::min(data.size(), at + piece);
            if (end < data.size()) {
                if (encoding == QStringConverter::Utf8) {
                    for (int back = 0; back < 3 && end > at + 1 && (static_cast<unsigned char>(data[end]) & 0xC0) == 0x80; ++back)
                        --end;
                } else {
                    const bool littleEndian = encoding == QStringConverter::Utf16LE;
                    const auto unitBefore = [&](qsizetype i) {
                        const auto lo = static_cast<unsigned char>(data[littleEndian ? i - 2 : i - 1]);
                        const auto hi = static_cast<unsigned char>(data[littleEndian ? i - 1 : i - 2]);
                        return char16_t(hi << 8 | lo);
                    };
                    if (QChar::isHighSurrogate(unitBefore(end)))
                        end -= 2;
                }
            }
            QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
            out.append(decoder.decode(data.sliced(at, end - at)));
            invalid = invalid || decoder.hasError();
            at = end;
        }
        if (failed)
            *failed = invalid;
        return out;
    };
    const auto decode = [&decodeIn](QStringConverter::Encoding encoding, QByteArrayView data) {
        return decodeIn(encoding, data, nullptr);
    };

    if (startsWith({0xEF, 0xBB, 0xBF}))
        return decode(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3));
    if (startsWith({0xFF, 0xFE}))
        return decode(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (startsWith({0xFE, 0xFF}))
        return decode(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));

    // Zero bytes never occur in text of a single-byte encoding or UTF-8. In UTF-16 text that is
    // mostly Latin, every other byte is zero; anything else with zeros is binary.
    const qsizetype sample = std::min<qsizetype>(bytes.size(), 4096);
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < sample; ++i) {
        if (bytes.at(i) == 0)
            ++((i % 2) ? oddZeros : evenZeros);
    }
    if (evenZeros + oddZeros > 0) {
        const qsizetype pairs = sample / 2;
        if (bytes.size() % 2 == 0 && evenZeros == 0 && oddZeros * 2 >= pairs)
            return decode(QStringConverter::Utf16LE, bytes);
        if (bytes.size() % 2 == 0 && oddZeros == 0 && evenZeros * 2 >= pairs)
            return decode(QStringConverter::Utf16BE, bytes);
        if (bytes.indexOf('\0') >= 0)
            return std::nullopt;
    }

    bool notUtf8 = false;
    QString text = decodeIn(QStringConverter::Utf8, bytes, &notUtf8);
    if (!notUtf8 || ReadCancel::isSet(cancel))
        return text;

    // Not UTF-8: a spreadsheet program on Windows saving in the system's code page. Latin-1
    // but for the printable characters Windows-1252 puts at 0x80 to 0x9F.
    static constexpr char16_t windows1252[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    text.resize(bytes.size());
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(windows1252[b - 0x80]) : QChar(b);
    }
    return text;
}

ReadResult readBytes(const QByteArray &bytes, const QString &fileName, const ReadCancel *cancel)
{
    const auto fail = [](FileReadError error) { return ReadResult{{}, FileReadFailure{error, {}}}; };

    // The legacy binary workbook is known by its compound-file signature, whatever its name.
    if (bytes.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
        return fail(FileReadError::UnsupportedFormat);

    const QString extension = QFileInfo(fileName).suffix().toLower();
    const bool zipped = bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
    if (zipped || extension == u"xlsx") {
        auto sheet = XLSXReader::firstSheet(bytes, cancel);
        if (!sheet)
            return fail(sheet.error());
        return ReadResult{ImportTable(std::move(sheet.value().rows), sheet.value().uses1904Dates), std::nullopt};
    }
    if (extension == u"xls")
        return fail(FileReadError::UnsupportedFormat);

    std::optional<QString> text = decodeText(bytes, cancel);
    if (ReadCancel::isSet(cancel))
        return fail(FileReadError::Cancelled);
    if (!text)
        return fail(FileReadError::CorruptFile);
    // Spreadsheet programs may name the delimiter on a first line of its own ("sep=;"); the
    // header that follows shows it as well.
    static const QRegularExpression separatorLine(QStringLiteral("^sep=.?(\r\n|\r|\n|$)"));
    if (const auto match = separatorLine.match(*text); match.hasMatch())
        text->remove(0, match.capturedLength());
    if (ReadCancel::isSet(cancel))
        return fail(FileReadError::Cancelled);
    Table rows = CSVReader::rows(*text, cancel);
    text.reset(); // the rows are what is kept
    if (ReadCancel::isSet(cancel))
        return fail(FileReadError::Cancelled);
    for (QStringList &row : rows) {
        for (QString &cell : row) {
            if (CSVReader::hasFormulaGuard(cell))
                cell.remove(0, 1);
        }
    }
    return ReadResult{ImportTable(std::move(rows)), std::nullopt};
}

ReadResult read(const QString &path, const ReadCancel *cancel)
{
    const auto fail = [](FileReadError error, const QString &systemText = {}) {
        return ReadResult{{}, FileReadFailure{error, systemText}};
    };
    const QFileInfo info(path);
    // Opening a pipe or a device would wait for a writer or read without end.
    if (info.exists() && !info.isFile())
        return fail(FileReadError::NotRegularFile);
    if (info.exists() && info.size() > maxFileSize)
        return fail(FileReadError::TooLarge);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(FileReadError::ReadFailed, file.errorString());
    // The size asked before may be stale or unknown: one byte past the limit tells.
    const QByteArray bytes = file.read(maxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(FileReadError::ReadFailed, file.errorString());
    if (bytes.size() > maxFileSize)
        return fail(FileReadError::TooLarge);
    return readBytes(bytes, info.fileName(), cancel);
}

// ---------------------------------------------------------------------------------- parsing

std::optional<QString> domainKey(const QString &text)
{
    if (auto domain = DomainName::fullDomain(text))
        return domain;
    const QString host = hostPart(text);
    if (host.isEmpty())
        return std::nullopt;
    if (host == text)
        return std::nullopt;
    // Maps a name in another script to its A-label, as typed names are.
    return DomainName::fullDomain(host);
}

std::optional<QString> ideaKey(const QString &text, const QString &firstExtension)
{
    QString compact = text.trimmed();
    compact.remove(u' ');
    if (compact.isEmpty())
        return std::nullopt;
    if (auto domain = domainKey(compact))
        return domain;
    const QString extension = firstExtension.isEmpty() ? QStringLiteral("com") : firstExtension;
    // A name in another script stands for its A-label ("bücher" -> "xn--bcher-kva"), or for none.
    const QString label = DomainName::label(compact);
    if (!DomainName::isValidLabel(label))
        return std::nullopt;
    return label + u'.' + extension;
}

QString storedIdeaKey(const QString &name, const QString &firstExtension)
{
    if (auto domain = DomainName::fullDomain(name))
        return *domain;
    return DomainName::label(name) + u'.' + (firstExtension.isEmpty() ? QStringLiteral("com") : firstExtension);
}

std::optional<double> parseNumber(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> parseCost(const QString &text)
{
    // Digits and the two separators; currency signs, codes, spaces and apostrophes go.
    QString kept;
    for (const QChar c : text) {
        if (c.isDigit())
            kept.append(QChar(u'0' + c.digitValue()));
        else if (c == u'.' || c == u',')
            kept.append(c);
    }
    if (!std::any_of(kept.cbegin(), kept.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;

    const qsizetype last = std::max(kept.lastIndexOf(u'.'), kept.lastIndexOf(u','));
    if (last < 0)
        return parseNumber(kept);
    const QChar separator = kept.at(last);
    const QString whole = kept.left(last);
    const QString fraction = kept.mid(last + 1);
    const QChar other = separator == u'.' ? u',' : u'.';

    if (fraction.size() == 1 || fraction.size() == 2) {
        // A decimal separator: the others, all of the other kind, group thousands.
        if (whole.contains(separator))
            return std::nullopt;
        QString digits = whole;
        digits.remove(other);
        return parseNumber((digits.isEmpty() ? QStringLiteral("0") : digits) + u'.' + fraction);
    }
    if (fraction.size() == 3 && !whole.contains(other)) {
        // "1,299" or "1.299.000": groups of three after a lead of one to three digits.
        const QStringList groups = kept.split(separator);
        bool grouped = !groups.first().isEmpty() && groups.first().size() <= 3;
        for (qsizetype i = 1; i < groups.size() && grouped; ++i)
            grouped = groups.at(i).size() == 3;
        if (grouped)
            return parseNumber(groups.join(QString()));
        return std::nullopt;
    }
    if (fraction.size() > 3 && separator == u'.' && !whole.contains(u'.') && !whole.contains(u','))
        return parseNumber(kept); // a plain C-locale decimal with a long fraction
    if (fraction.isEmpty() && !whole.contains(u'.') && !whole.contains(u','))
        return parseNumber(whole);
    return std::nullopt;
}

std::optional<QDateTime> parseDate(const QString &text, bool uses1904Dates)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;

    static const QRegularExpression internetDateTime(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}[Tt]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?([Zz]|[+-]\\d{2}:\\d{2})$"));
    if (internetDateTime.match(t).hasMatch()) {
        QString normal = t;
        normal[10] = u'T';
        if (normal.endsWith(u'z'))
            normal.back() = u'Z';
        const QDateTime instant = QDateTime::fromString(normal, Qt::ISODateWithMs);
        if (instant.isValid())
            return instant.toUTC();
    }

    static const QRegularExpression fullDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})"));
    if (const auto m = fullDate.match(t); m.hasMatch()) {
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        return day.isValid() ? std::optional(localNoon(day)) : std::nullopt;
    }
    // Year first leaves no doubt about the order of day and month; "07/03/2026" does, and
    // stays unread.
    static const QRegularExpression yearFirst(QStringLiteral("^(\\d{4})[/.](\\d{1,2})[/.](\\d{1,2})$"));
    if (const auto m = yearFirst.match(t); m.hasMatch()) {
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        return day.isValid() ? std::optional(localNoon(day)) : std::nullopt;
    }
    if (t.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) {
        const QLocale c = QLocale::c();
        QString simple = t;
        simple.replace(u',', u' ');
        simple.replace(u'-', u' ');
        simple = simple.simplified();
        for (const char *format : {"MMM d yyyy", "MMMM d yyyy", "d MMM yyyy", "d MMMM yyyy"}) {
            const QDate day = c.toDate(simple, QString::fromLatin1(format));
            if (day.isValid())
                return localNoon(day);
        }
        return std::nullopt;
    }

    // A spreadsheet's day serial: days since 1899-12-30 (serials below 61 count from
    // 1899-12-31, since the 1900 system holds a 29 February 1900 that never was), or since
    // 1904-01-01 in the 1904 system. A fraction is the time of day, which a day does not need.
    if (const auto number = parseNumber(t)) {
        constexpr double lastSerial = 2958465; // 9999-12-31
        const double serial = std::floor(*number);
        if (uses1904Dates) {
            if (serial >= 0 && serial <= lastSerial - 1462)
                return localNoon(QDate(1904, 1, 1).addDays(qint64(serial)));
        } else if (serial >= 1 && serial <= lastSerial) {
            const QDate epoch = serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
            return localNoon(epoch.addDays(qint64(serial)));
        }
    }
    return std::nullopt;
}

bool isYesWord(const QString &text)
{
    const QString word = text.trimmed().toLower();
    return word == u"yes" || word == u"true" || word == u"1" || word == u"y";
}

bool looksLikeDomains(const ImportTable &table)
{
    int kept = 0;
    int domains = 0;
    for (qsizetype row = 1; row < table.rowCount() && kept < 50; ++row) {
        ++kept;
        if (domainKey(keptText(table.text(row, 0)).trimmed()))
            ++domains;
    }
    return domains * 2 > kept;
}

namespace {

// Cells longer than this are worked out once per distinct text; shorter ones cost less than the
// look-up.
constexpr qsizetype longCell = 64;

// Takes over what an earlier row made of the same cell text in a column of this kind.
void copyField(ImportRow &to, const ImportRow &from, Column kind)
{
    switch (kind) {
    case Column::name:
        to.raw = from.raw;
        to.domainKey = from.domainKey;
        to.ideaKey = from.ideaKey;
        break;
    case Column::notes:
        to.notes = from.notes;
        break;
    case Column::tags:
        to.tags = from.tags;
        break;
    case Column::extensions:
        to.extensions = from.extensions;
        break;
    case Column::registrar:
        to.registrar = from.registrar;
        break;
    case Column::cost:
        to.renewalCost = from.renewalCost;
        break;
    case Column::renewal:
        to.renewalDate = from.renewalDate;
        break;
    case Column::registered:
        to.registeredAt = from.registeredAt;
        break;
    case Column::favorite:
        to.favorite = from.favorite;
        break;
    case Column::archived:
        to.archived = from.archived;
        break;
    case Column::autoRenew:
        to.autoRenew = from.autoRenew;
        break;
    }
}

} // namespace

QList<ImportRow> parse(const ImportTable &table, const QString &firstExtension, const ReadCancel *cancel)
{
    QList<ImportRow> rows;
    if (table.isEmpty())
        return rows;

    // Column kind -> position; of two columns of one kind the one further right wins.
    QList<std::pair<Column, int>> mapped;
    {
        QHash<Column, int> byKind;
        for (const auto &[column, text] : table.cells(0)) {
            const auto it = headerSynonyms().constFind(normalisedHeader(text));
            if (it != headerSynonyms().constEnd())
                byKind.insert(*it, column);
        }
        for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
            mapped.append({it.key(), it.value()});
    }
    qsizetype first = 1;
    const bool hasName = std::any_of(mapped.cbegin(), mapped.cend(),
                                     [](const auto &entry) { return entry.first == Column::name; });
    if (!hasName) {
        // No recognised header: names with optional notes, the first line included.
        mapped = {{Column::name, 0}, {Column::notes, 1}};
        first = 0;
    }

    const bool uses1904 = table.uses1904Dates();
    rows.reserve(table.rowCount() - first);
    // Per mapped column: the long cell texts met so far (by their data, which the table keeps
    // alive) and the row that worked each out. A workbook may give one huge shared string to
    // every row; its text is then read once, not once per row.
    QList<QHash<const QChar *, qsizetype>> longSeen(mapped.size());
    for (qsizetype r = first; r < table.rowCount(); ++r) {
        if (ReadCancel::isSet(cancel))
            return rows;
        ImportRow row;
        row.id = int(r - first);
        bool nameCopied = false;
        for (qsizetype m = 0; m < mapped.size(); ++m) {
            const auto [kind, position] = mapped.at(m);
            const QString source = table.text(r, position);
            if (source.size() > longCell) {
                QHash<const QChar *, qsizetype> &seen = longSeen[m];
                if (const auto earlier = seen.constFind(source.constData()); earlier != seen.cend()) {
                    copyField(row, rows.at(*earlier), kind);
                    nameCopied = nameCopied || kind == Column::name;
                    continue;
                }
                seen.insert(source.constData(), rows.size());
            }
            const QString cell = keptText(source).trimmed();
            switch (kind) {
            case Column::name:
                row.raw = cell;
                break;
            case Column::notes:
                row.notes = cell;
                break;
            case Column::tags:
                for (qsizetype start = 0; start <= cell.size();) {
                    qsizetype stop = start;
                    while (stop < cell.size() && cell[stop] != u';' && cell[stop] != u',')
                        ++stop;
                    const QStringView piece = QStringView(cell).sliced(start, stop - start);
                    start = stop + 1;
                    qsizetype begin = 0;
                    qsizetype end = piece.size();
                    while (begin < end && (piece[begin] == u' ' || piece[begin] == u'\t'))
                        ++begin;
                    while (end > begin && (piece[end - 1] == u' ' || piece[end - 1] == u'\t'))
                        --end;
                    if (end > begin)
                        row.tags.append(piece.sliced(begin, end - begin).toString().toLower());
                }
                break;
            case Column::extensions:
                row.extensions = DomainName::parseExtensionList(cell);
                break;
            case Column::registrar:
                row.registrar = cell;
                break;
            case Column::cost:
                row.renewalCost = parseCost(cell);
                break;
            case Column::renewal:
                row.renewalDate = parseDate(cell, uses1904);
                break;
            case Column::registered:
                row.registeredAt = parseDate(cell, uses1904);
                break;
            case Column::favorite:
                row.favorite = isYesWord(cell);
                break;
            case Column::archived:
                row.archived = isYesWord(cell);
                break;
            case Column::autoRenew:
                if (!cell.isEmpty())
                    row.autoRenew = isYesWord(cell);
                break;
            }
        }
        if (!row.raw.isEmpty() && !nameCopied) {
            row.domainKey = domainKey(row.raw).value_or(QString());
            row.ideaKey = ideaKey(row.raw, firstExtension).value_or(QString());
            // Most names are their own key: equal texts share one copy, which keeps a large
            // import's rows small.
            if (row.domainKey == row.raw)
                row.domainKey = row.raw;
            if (row.ideaKey == row.domainKey)
                row.ideaKey = row.domainKey;
        }
        rows.append(std::move(row));
    }

    // Which rows repeat an earlier key is the same for every target list, so it is found once
    // here, and a change of target only asks the list.
    QSet<QStringView> domains;
    QSet<QStringView> ideas;
    domains.reserve(rows.size());
    ideas.reserve(rows.size());
    for (ImportRow &row : rows) {
        row.domainKeyRepeated = !row.domainKey.isEmpty() && !insertNew(domains, row.domainKey);
        row.ideaKeyRepeated = !row.ideaKey.isEmpty() && !insertNew(ideas, row.ideaKey);
    }
    return rows;
}

void classify(QList<ImportRow> &rows, KeyKind keys, const QString &targetName, const QSet<QString> &existingKeys)
{
    const bool ideas = keys == KeyKind::idea;
    const QString already = QStringLiteral("Already in ") + targetName;
    const QString repeated = QStringLiteral("Repeated in file");
    const QString noDomain = ideas ? QStringLiteral("Can't form a domain from this name")
                                   : QStringLiteral("Not a valid domain");
    for (ImportRow &row : rows) {
        if (row.raw.isEmpty()) {
            row.value.clear();
            row.status = {ImportRow::Status::invalid, QStringLiteral("Missing name")};
            continue;
        }
        const QString &key = ideas ? row.ideaKey : row.domainKey;
        row.value = key;
        if (key.isEmpty())
            row.status = {ImportRow::Status::invalid, noDomain};
        else if (existingKeys.contains(key))
            row.status = {ImportRow::Status::duplicate, already};
        else if (ideas ? row.ideaKeyRepeated : row.domainKeyRepeated)
            row.status = {ImportRow::Status::duplicate, repeated};
        else
            row.status = {};
    }
}

} // namespace ImportParser
