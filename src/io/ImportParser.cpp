/*
 * Turns the bytes of a file into a table of cells, and the table into import rows that carry the
 * domain keys by which duplicates are found. read() and readBytes() end in one routine, which
 * picks the workbook reader or the text path (decodeText(), then CSVReader) by signature and
 * extension. parse() maps the first line to column kinds and keeps only flags and key positions
 * per row, while the cell texts stay in the shared table. classify() needs the rows of parse() and
 * can run again for another target, as it only rewrites each row's reason. ImportRows::at() puts a
 * full row together on demand.
 */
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
    // Parts that hold nothing are left out, so no separator stands beside a gap: notes "Old shop"
    // and tags "a" and "b", with no extensions or registrar, give "Old shop · #a #b".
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

// The lambda runs within the initialiser and is done with `rows` when it returns, so the new table
// keeps no reference to the caller's lists.
ImportTable::ImportTable(const Table &rows) : m_rows(std::make_shared<TextTable>([&rows] {
    TextTable table;
    for (const QStringList &row : rows) {
        for (qsizetype column = 0; column < row.size(); ++column)
            table.addCell(int(column), row.at(column));
        table.endRow();
    }
    table.squeeze();
    return table;
}()))
{
}

ImportTable::ImportTable(TextTable rows, bool uses1904Dates)
    : m_rows(std::make_shared<TextTable>(std::move(rows))), m_uses1904(uses1904Dates)
{
}

QStringView ImportTable::view(qsizetype row, int column) const
{
    // A row out of range or a negative column gives an empty view instead of failing. The view
    // owns no text, so it must not outlive the table's rows.
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    return m_rows->text(row, column);
}

QList<std::pair<int, QString>> ImportTable::cells(qsizetype row) const
{
    QList<std::pair<int, QString>> result;
    if (row < 0 || row >= rowCount())
        return result;
    // Each text comes with its column number because the list has no entries for cells the table
    // does not hold: position in the list and column differ after a gap.
    for (const TextTable::Cell &cell : m_rows->cells(row))
        result.append({int(cell.column), m_rows->text(cell).toString()});
    return result;
}

const TextTable &ImportTable::rows() const
{
    // A table without rows has a null m_rows. The static empty table lets callers hold a reference
    // in that case too.
    static const TextTable none;
    return m_rows ? *m_rows : none;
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
    // Comes after the cuts, since the dot in "shop.com./x" is at the end only once the path is
    // gone.
    while (host.endsWith(u'.'))
        host.chop(1);
    return host;
}

// The cell cut to what the import keeps of it, never between the halves of a surrogate pair.
QString keptText(QString cell)
{
    if (cell.size() > maxCellText) {
        cell.truncate(maxCellText);
        // A first half of a surrogate pair left at the cut goes as well, so the result can be one
        // unit shorter than maxCellText.
        if (cell.back().isHighSurrogate())
            cell.chop(1);
    }
    return cell;
}

// Adds the text; false when it was there already.
bool insertNew(QSet<QStringView> &set, QStringView text)
{
    // QSet::insert() does not tell whether it added anything, so the size does. The set holds
    // views: the text behind them must stay in place as long as the set is used.
    const qsizetype before = set.size();
    set.insert(text);
    return set.size() != before;
}

// Noon keeps the day clear of clock changes around midnight and, for most zones, the same in UTC:
// at UTC+2 it is stored as 10:00 of that day, where midnight would be 22:00 of the day before.
QDateTime localNoon(QDate day)
{
    return QDateTime(day, QTime(12, 0), Clock::timeZone()).toUTC();
}

} // namespace

// The texts must be written as normalisedHeader() returns them (lower case, spaces for "_" and
// "-", no final colon), or they never match. "auto renew" thus covers "Auto-Renew" and
// "auto_renew", while "autorenew" needs its own entry. A text listed under two kinds would belong
// to the one added last.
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
    // A byte-order mark would keep an otherwise known header from matching, and it is not white
    // space that simplified() would remove.
    text.remove(QChar(0xFEFF));
    text = text.toLower();
    text.replace(u'_', u' ');
    text.replace(u'-', u' ');
    // After the replacements, so that the spaces they leave collapse too: "Renewal_-_Date" becomes
    // "renewal date".
    text = text.simplified();
    if (text.endsWith(u':'))
        text.chop(1);
    // Chopping the colon can bare a space: "Name :" is "name " at this point.
    return text.trimmed();
}

// ---------------------------------------------------------------------------------- reading

std::optional<QString> decodeText(const QByteArray &bytes)
{
    return decodeText(bytes, nullptr);
}

// Tries, in this order, a byte-order mark, the pattern of zero bytes, UTF-8 and at last
// Windows-1252, which accepts any byte. Nothing is returned for binary data alone. After a cancel
// a text still comes back, empty or unfinished, so the caller must ask the token before using it.
std::optional<QString> decodeText(const QByteArray &bytes, const ReadCancel *cancel)
{
    const auto startsWith = [&bytes](std::initializer_list<unsigned char> prefix) {
        if (bytes.size() < qsizetype(prefix.size()))
            return false;
        qsizetype i = 0;
        for (const unsigned char b : prefix) {
            // `char` may be signed, in which case 0xEF would compare as a negative number and no
            // mark would ever be found.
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
        // Enough for the whole result: UTF-8 never gives more UTF-16 units than it has bytes, and
        // UTF-16 gives one unit for two bytes.
        out.reserve((encoding == QStringConverter::Utf8 ? data.size() : data.size() / 2) + 16);
        adviseHugePages(out.constData(), out.capacity() * qsizetype(sizeof(QChar)));
        for (qsizetype at = 0; at < data.size();) {
            if (ReadCancel::isSet(cancel))
                return QString();
            qsizetype end = std::min(data.size(), at + piece);
            if (end < data.size()) {
                if (encoding == QStringConverter::Utf8) {
                    // Steps back while the byte at the cut continues a sequence (binary 10xxxxxx),
                    // at most three times, since a sequence has no more such bytes. With the cut
                    // before the last byte of E2 82 AC, two steps lead to E2, which then starts
                    // the next piece. `end > at + 1` keeps the piece from becoming empty, so the
                    // loop always advances.
                    for (int back = 0; back < 3 && end > at + 1 && (static_cast<unsigned char>(data[end]) & 0xC0) == 0x80; ++back)
                        --end;
                } else {
                    const bool littleEndian = encoding == QStringConverter::Utf16LE;
                    // The whole unit that ends just before byte `i`, put together in the
                    // encoding's byte order. Pieces start and end at even positions, so it never
                    // mixes bytes of two units.
                    const auto unitBefore = [&](qsizetype i) {
                        const auto lo = static_cast<unsigned char>(data[littleEndian ? i - 2 : i - 1]);
                        const auto hi = static_cast<unsigned char>(data[littleEndian ? i - 1 : i - 2]);
                        return char16_t(hi << 8 | lo);
                    };
                    // The low half lies beyond the cut, so the high half moves to the next piece
                    // with it.
                    if (QChar::isHighSurrogate(unitBefore(end)))
                        end -= 2;
                }
            }
            // Decoded straight into the text, not into a piece that is then copied.
            QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
            const QByteArrayView bytes = data.sliced(at, end - at);
            const qsizetype used = out.size();
            // Grown to the decoder's upper bound, then cut back to what was written. The pointer
            // must be taken after the resize, which may move the text.
            out.resize(used + decoder.requiredSpace(bytes.size()));
            QChar *written = decoder.appendToBuffer(out.data() + used, bytes);
            out.resize(written - out.constData());
            // Each piece has a decoder of its own, so an error must be gathered here or a later
            // valid piece would hide it.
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

    // The mark is sliced off so it does not become part of the first cell. It also settles the
    // encoding: malformed text after it is not reported and does not lead to the Windows-1252
    // reading below.
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return decode(QStringConverter::Utf8, QByteArrayView(bytes).sliced(3));
    if (startsWith({0xFF, 0xFE}))
        return decode(QStringConverter::Utf16LE, QByteArrayView(bytes).sliced(2));
    if (startsWith({0xFE, 0xFF}))
        return decode(QStringConverter::Utf16BE, QByteArrayView(bytes).sliced(2));

    // Zero bytes never occur in text of a single-byte encoding or UTF-8. In UTF-16 text that is
    // mostly Latin, every other byte is zero; anything else with zeros is binary.
    const qsizetype sample = std::min<qsizetype>(bytes.size(), 4096);
    // Which side the zeros are on tells the byte order: "A" is 41 00 in little-endian and 00 41 in
    // big-endian.
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < sample; ++i) {
        if (bytes.at(i) == 0)
            ++((i % 2) ? oddZeros : evenZeros);
    }
    if (evenZeros + oddZeros > 0) {
        const qsizetype pairs = sample / 2;
        // The other side must be free of zeros, and at least half of the sampled pairs must have
        // one. "Name" in little-endian has 4 odd zeros in 4 pairs, and 4 * 2 >= 4 holds. An odd
        // number of bytes cannot be UTF-16.
        if (bytes.size() % 2 == 0 && evenZeros == 0 && oddZeros * 2 >= pairs)
            return decode(QStringConverter::Utf16LE, bytes);
        if (bytes.size() % 2 == 0 && oddZeros == 0 && evenZeros * 2 >= pairs)
            return decode(QStringConverter::Utf16BE, bytes);
        if (bytes.indexOf('\0') >= 0)
            return std::nullopt;
    }

    // Must start as false: a cancelled decodeIn() returns without writing it.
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
    // One byte makes one character here, so the length is known and every character of the failed
    // UTF-8 attempt is overwritten.
    text.resize(bytes.size());
    QChar *out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        // Byte 0x80 takes entry 0, the euro sign; 0xE9 is the same number in Unicode and passes
        // straight through. Bytes the code page leaves unassigned, such as 0x81, map to
        // themselves.
        out[i] = (b >= 0x80 && b < 0xA0) ? QChar(windows1252[b - 0x80]) : QChar(b);
    }
    return text;
}

namespace {

// Reads the file's bytes; a delimited text lets go of them once decoded, so the raw file and the
// table are never held together.
ReadResult readOwnedBytes(QByteArray bytes, const QString &fileName, const ReadCancel *cancel)
{
    const auto fail = [](FileReadError error) { return ReadResult{{}, FileReadFailure{error, {}}}; };

    // The legacy binary workbook is known by its compound-file signature, whatever its name.
    if (bytes.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
        return fail(FileReadError::UnsupportedFormat);

    const QString extension = QFileInfo(fileName).suffix().toLower();
    // The first signature starts an ordinary zip archive, the second an empty one. A workbook is
    // thus recognised under any name, while a file named .xlsx that is no archive still goes to
    // the workbook reader, whose error is passed on.
    const bool zipped = bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
    if (zipped || extension == u"xlsx") {
        auto sheet = XLSXReader::firstSheetTable(bytes, cancel);
        if (!sheet)
            return fail(sheet.error());
        return ReadResult{ImportTable(std::move(sheet.value().rows), sheet.value().uses1904Dates), std::nullopt};
    }
    // Reached by an .xls file without the binary signature, such as text saved under that name: it
    // is refused as well, not read as text.
    if (extension == u"xls")
        return fail(FileReadError::UnsupportedFormat);

    std::optional<QString> text = decodeText(bytes, cancel);
    // Frees the memory only when this is the last owner. read() moves its bytes in, so it does; a
    // caller of readBytes() still holds the same data.
    bytes = QByteArray();
    // Asked before the text is looked at, since a cancelled decodeText() may return an empty text
    // that would pass for an empty file.
    if (ReadCancel::isSet(cancel))
        return fail(FileReadError::Cancelled);
    if (!text)
        return fail(FileReadError::CorruptFile);
    // Spreadsheet programs may name the delimiter on a first line of its own ("sep=;"); the
    // header that follows shows it as well.
    // The expression is matched against the first characters only: a match has at most seven,
    // and matching the whole text would have the engine check all of it first.
    static const QRegularExpression separatorLine(QStringLiteral("^sep=.?(\r\n|\r|\n|$)"));
    // Where the cells begin. For "sep=;" with CR LF the match has 7 characters, so reading starts
    // at the header; without such a line it starts at 0. Skipping by position leaves the text
    // where it is.
    qsizetype from = 0;
    const QStringView head = QStringView(*text).first(std::min<qsizetype>(text->size(), 8));
    if (const auto match = separatorLine.match(head); match.hasMatch())
        from = match.capturedLength();
    if (ReadCancel::isSet(cancel))
        return fail(FileReadError::Cancelled);
    // The text is moved in because it becomes the table's own storage. `drop` takes off the quote
    // our export puts before formula-like cells, so "'=A1" comes in as "=A1".
    std::optional<TextTable> rows = CSVReader::table(std::move(*text), CSVReader::GuardHandling::drop, cancel, from);
    text.reset();
    // A cancelled table() returns the rows read so far as if they were all, so the token decides
    // before the result does.
    if (ReadCancel::isSet(cancel))
        return fail(FileReadError::Cancelled);
    if (!rows)
        return fail(FileReadError::TooLarge);
    return ReadResult{ImportTable(std::move(*rows), false), std::nullopt};
}

} // namespace

ReadResult readBytes(const QByteArray &bytes, const QString &fileName, const ReadCancel *cancel)
{
    // The name serves for its extension alone, and the signatures are looked at first.
    return readOwnedBytes(bytes, fileName, cancel);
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
    // Refuses a large file before any of it is read. A path that does not exist passes both checks
    // and fails in open(), which has the system's text for it.
    if (info.exists() && info.size() > maxFileSize)
        return fail(FileReadError::TooLarge);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(FileReadError::ReadFailed, file.errorString());
    // The size asked before may be stale or unknown: one byte past the limit tells.
    QByteArray bytes = file.read(maxFileSize + 1);
    // read() may hand back what it got before an error; without this check half a file could be
    // imported as the whole.
    if (file.error() != QFileDevice::NoError)
        return fail(FileReadError::ReadFailed, file.errorString());
    if (bytes.size() > maxFileSize)
        return fail(FileReadError::TooLarge);
    file.close();
    return readOwnedBytes(std::move(bytes), info.fileName(), cancel);
}

// ---------------------------------------------------------------------------------- parsing

std::optional<QString> domainKey(const QString &text)
{
    // The text as it stands has the first say; only when it is refused is it taken for an address
    // and cut down to its host.
    if (auto domain = DomainName::fullDomain(text))
        return domain;
    const QString host = hostPart(text);
    if (host.isEmpty())
        return std::nullopt;
    // This very text was refused above, so asking again would change nothing.
    if (host == text)
        return std::nullopt;
    // Maps a name in another script to its A-label, as typed names are.
    return DomainName::fullDomain(host);
}

std::optional<QString> ideaKey(const QString &text, const QString &firstExtension)
{
    // Inner spaces go first, so "Blue Fox" is judged as "BlueFox".
    QString compact = text.trimmed();
    compact.remove(u' ');
    if (compact.isEmpty())
        return std::nullopt;
    // A name that is a domain already keeps its own ending; the extension is added to bare names
    // only.
    if (auto domain = domainKey(compact))
        return domain;
    // Joined with a dot below, so `firstExtension` must come without one.
    const QString extension = firstExtension.isEmpty() ? QStringLiteral("com") : firstExtension;
    // A name in another script stands for its A-label ("bücher" -> "xn--bcher-kva"), or for none.
    const QString label = DomainName::label(compact);
    if (!DomainName::isValidLabel(label))
        return std::nullopt;
    return label + u'.' + extension;
}

QString storedIdeaKey(const QString &name, const QString &firstExtension)
{
    // Same order and same default extension as ideaKey(): if they differed, a stored name and an
    // imported one could get different keys and the duplicate would be missed. Unlike there, the
    // name is not cleaned or checked, and a key always comes back.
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
        // isDigit() is true for the decimal digits of other scripts too; digitValue() turns them
        // into 0 to 9, which the C locale reads.
        if (c.isDigit())
            kept.append(QChar(u'0' + c.digitValue()));
        else if (c == u'.' || c == u',')
            kept.append(c);
    }
    if (!std::any_of(kept.cbegin(), kept.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;

    // The last separator and the number of digits after it decide the reading. "$1,299.50" is kept
    // as "1,299.50": two digits follow the dot, so the comma groups thousands and the cost is
    // 1299.5. "1.299,5" gives the same the other way round.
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
        // Nothing before the separator stands for zero: ".99" is read as "0.99".
        return parseNumber((digits.isEmpty() ? QStringLiteral("0") : digits) + u'.' + fraction);
    }
    if (fraction.size() == 3 && !whole.contains(other)) {
        // "1,299" or "1.299.000": groups of three after a lead of one to three digits.
        const QStringList groups = kept.split(separator);
        // "1,299" splits into "1" and "299" and gives 1299. "1234,567" fails on its first group of
        // four digits, ",299" on its empty one.
        bool grouped = !groups.first().isEmpty() && groups.first().size() <= 3;
        for (qsizetype i = 1; i < groups.size() && grouped; ++i)
            grouped = groups.at(i).size() == 3;
        if (grouped)
            return parseNumber(groups.join(QString()));
        return std::nullopt;
    }
    if (fraction.size() > 3 && separator == u'.' && !whole.contains(u'.') && !whole.contains(u','))
        return parseNumber(kept); // a plain C-locale decimal with a long fraction
    // A separator with nothing after it is ignored, as in "12,-", which is kept as "12," and read
    // as 12.
    if (fraction.isEmpty() && !whole.contains(u'.') && !whole.contains(u','))
        return parseNumber(whole);
    // The rest has no clear reading and stays unread: "1,234.567" mixes both separators before
    // three digits, and "12,3456" has four digits after a comma.
    return std::nullopt;
}

std::optional<QDateTime> parseDate(const QString &text, bool uses1904Dates)
{
    // The forms are tried from the most exact to the least, and a bare number comes last. A date
    // without a time of day becomes noon of that day; `uses1904Dates` matters for bare numbers
    // alone.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;

    static const QRegularExpression internetDateTime(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}[Tt]\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?([Zz]|[+-]\\d{2}:\\d{2})$"));
    if (internetDateTime.match(t).hasMatch()) {
        QString normal = t;
        // The expression allows a small "t" and "z"; both are raised to the usual form before
        // parsing. It has also made sure that position 10, right after "yyyy-mm-dd", holds the
        // "t".
        normal[10] = u'T';
        if (normal.endsWith(u'z'))
            normal.back() = u'Z';
        // An impossible time, such as hour 25, leaves the instant invalid; the expression below
        // then still reads the day.
        const QDateTime instant = QDateTime::fromString(normal, Qt::ISODateWithMs);
        if (instant.isValid())
            return instant.toUTC();
    }

    // Open at the end, so "2026-03-05 14:30" is read by its day. A text that fits but names no
    // real day, such as "2026-02-30", ends here as unread.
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
    // Month names are read in the C locale, so in English whatever the system's language. Commas
    // and hyphens become spaces so that four formats are enough: "Mar 5, 2026" is tried as "Mar 5
    // 2026" and "5-Mar-2026" as "5 Mar 2026".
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
        // A text with letters must not go on to the serials, where "1e5" would be read as day
        // 100000.
        return std::nullopt;
    }

    // A spreadsheet's day serial: days since 1899-12-30 (serials below 61 count from
    // 1899-12-31, since the 1900 system holds a 29 February 1900 that never was), or since
    // 1904-01-01 in the 1904 system. A fraction is the time of day, which a day does not need.
    if (const auto number = parseNumber(t)) {
        constexpr double lastSerial = 2958465; // 9999-12-31
        const double serial = std::floor(*number);
        if (uses1904Dates) {
            // Serial 0 is 1904-01-01 itself. That day is serial 1462 in the 1900 system, so both
            // systems end at the same last date.
            if (serial >= 0 && serial <= lastSerial - 1462)
                return localNoon(QDate(1904, 1, 1).addDays(qint64(serial)));
        } else if (serial >= 1 && serial <= lastSerial) {
            // Serial 1 gives 1900-01-01 and 59 gives 1900-02-28. Serial 60, the day that never
            // was, and 61 both give 1900-03-01.
            const QDate epoch = serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
            return localNoon(epoch.addDays(qint64(serial)));
        }
    }
    return std::nullopt;
}

bool isYesWord(const QString &text)
{
    // Everything else counts as no, the empty text included.
    const QString word = text.trimmed().toLower();
    return word == u"yes" || word == u"true" || word == u"1" || word == u"y";
}

bool looksLikeDomains(const ImportTable &table)
{
    int kept = 0;
    int domains = 0;
    // Row 0 is passed over as a header, and at most 50 rows are looked at. Rows with an empty
    // first cell count as well and weigh against domains.
    for (qsizetype row = 1; row < table.rowCount() && kept < 50; ++row) {
        ++kept;
        if (domainKey(keptText(table.text(row, 0)).trimmed()))
            ++domains;
    }
    // More than half: 26 of 50 is enough, 25 is not, and a table with nothing after its first row
    // gives false.
    return domains * 2 > kept;
}

namespace {

// Cells longer than this are worked out once per distinct text; shorter ones cost less than the
// look-up.
constexpr qsizetype longCell = 64;

// The cell cut to what the import keeps of it, as keptText() does, and trimmed.
QStringView keptView(QStringView cell)
{
    // Cut first and trimmed after, in the order looksLikeDomains() uses with keptText(), so
    // leading spaces count towards the limit.
    if (cell.size() > maxCellText) {
        cell.truncate(maxCellText);
        if (cell.back().isHighSurrogate())
            cell.chop(1);
    }
    return cell.trimmed();
}

// Takes over what an earlier row made of the same cell text in a column of this kind.
void copyField(ImportRow &to, const ImportRow &from, Column kind)
{
    // Must cover the same kinds and fields as fillField(): a field filled there but not copied
    // here would be lost for rows served from the cache in at().
    switch (kind) {
    case Column::name:
        to.raw = from.raw;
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

// Sets the row's field of this kind from the cell, kept and trimmed.
void fillField(ImportRow &row, Column kind, const QString &cell, bool uses1904)
{
    // Also called with an empty text for a column the row has no cell in, so each kind must take
    // that as "no value". Tags are appended, so the row must be a fresh one.
    switch (kind) {
    case Column::name:
        row.raw = cell;
        break;
    case Column::notes:
        row.notes = cell;
        break;
    case Column::tags:
        // `<=` gives the empty cell and the end after a last separator one empty piece each, which
        // is dropped like any blank one: "Shop; ,New" gives "shop" and "new". At the last piece
        // `start` becomes size + 1 and the loop ends.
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
        // An empty cell leaves the row's default; isYesWord() would turn it into an explicit no.
        if (!cell.isEmpty())
            row.autoRenew = isYesWord(cell);
        break;
    }
}

// The index in m_mapped goes into the upper 32 bits, the text's place in the arena into the lower.
// The column is part of the key because one shared string means different things as notes and as
// tags. parse() and at() must build the key alike.
quint64 longKey(qsizetype mapped, quint32 offset)
{
    return quint64(mapped) << 32 | offset;
}

} // namespace

// Builds and classifies the compact rows; ImportRows keeps its layout to itself and to this.
class ImportRowsBuilder
{
public:
    static ImportRows parse(const ImportTable &table, const QString &firstExtension, const ReadCancel *cancel);
    static void classify(ImportRows &rows, KeyKind keys, const QString &targetName, const QSet<QString> &existingKeys);
};

ImportRows ImportRowsBuilder::parse(const ImportTable &table, const QString &firstExtension, const ReadCancel *cancel)
{
    ImportRows rows;
    if (table.isEmpty())
        return rows;
    // Copies of an ImportTable share their rows, so this keeps the cell texts alive for entries
    // that only refer to them.
    rows.m_table = table;
    const TextTable &cells = table.rows();

    // Column kind -> position; of two columns of one kind the one further right wins.
    {
        QHash<Column, int> byKind;
        for (const TextTable::Cell &cell : cells.cells(0)) {
            const auto it = headerSynonyms().constFind(normalisedHeader(cells.text(cell).toString()));
            if (it != headerSynonyms().constEnd())
                byKind.insert(*it, int(cell.column));
        }
        // The hash gives the kinds in no fixed order. Once long cells are recorded below, m_mapped
        // must stay as it is, since longKey() is built from its indices.
        for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
            rows.m_mapped.append({int(it.key()), it.value()});
    }
    rows.m_first = 1;
    const auto name = std::find_if(rows.m_mapped.cbegin(), rows.m_mapped.cend(),
                                   [](const auto &entry) { return entry.first == int(Column::name); });
    if (name == rows.m_mapped.cend()) {
        // No recognised header: names with optional notes, the first line included.
        rows.m_mapped = {{int(Column::name), 0}, {int(Column::notes), 1}};
        // This also holds for a first line with known headers but no name column: it is read as
        // data, and columns after the second are dropped.
        rows.m_first = 0;
    }
    for (const auto &[kind, position] : std::as_const(rows.m_mapped)) {
        if (kind == int(Column::name))
            rows.m_namePosition = position;
    }

    // Per mapped column: the long cell texts met so far (by their place in the table's arena) and
    // the row that first had each. A workbook may give one huge shared string to every row; its
    // text is then read once, not once per row.
    QHash<quint64, qsizetype> longSeen;
    // Keys are noted as offset and length, not as views, because m_keys may move while it grows.
    const auto keyText = [&rows](const QString &key, quint32 &offset, quint32 &length) {
        offset = quint32(rows.m_keys.size());
        length = quint32(key.size());
        rows.m_keys.append(key);
    };
    QList<ImportRows::Entry> &entries = rows.m_entries;
    entries.reserve(cells.rowCount() - rows.m_first);
    for (qsizetype r = rows.m_first; r < cells.rowCount(); ++r) {
        // A cancel leaves a shorter list, which is still completed and returned below; the caller
        // must ask the token.
        if (ReadCancel::isSet(cancel))
            break;
        ImportRows::Entry entry;
        bool nameCopied = false;
        const std::span<const TextTable::Cell> rowCells = cells.cells(r);
        for (qsizetype m = 0; m < rows.m_mapped.size(); ++m) {
            const int position = rows.m_mapped.at(m).second;
            // The search relies on a row's cells being in column order. Empty cells need not be
            // stored, so it may land on a later column; the test that follows sorts that out.
            const auto cell = std::lower_bound(rowCells.begin(), rowCells.end(), quint32(position),
                                               [](const TextTable::Cell &c, quint32 p) { return c.column < p; });
            if (cell == rowCells.end() || cell->column != quint32(position) || cell->length <= longCell)
                continue;
            const auto seen = longSeen.constFind(longKey(m, cell->offset));
            if (seen != longSeen.cend()) {
                // Noted from the second meeting on, so at() caches only long texts that more than
                // one row uses.
                rows.m_sharedLong.insert(longKey(m, cell->offset));
                if (position == rows.m_namePosition) {
                    // The earlier row's entry already holds the outcome for this name; copying it
                    // shares its keys in m_keys instead of adding them again.
                    entry = entries.at(*seen);
                    nameCopied = true;
                }
            } else {
                // entries.size() is the index this row's entry will have, as it is appended at the
                // end of this pass.
                longSeen.insert(longKey(m, cell->offset), entries.size());
            }
        }
        if (!nameCopied) {
            const QStringView raw = keptView(cells.text(r, rows.m_namePosition));
            if (!raw.isEmpty()) {
                entry.flags |= ImportRows::hasName;
                const QString rawText = raw.toString();
                const QString domain = domainKey(rawText).value_or(QString());
                const QString idea = ideaKey(rawText, firstExtension).value_or(QString());
                // Most names are their own key: those cost no text of their own.
                if (domain == raw)
                    entry.flags |= ImportRows::domainIsName;
                else if (!domain.isEmpty()) {
                    entry.flags |= ImportRows::domainInKeys;
                    keyText(domain, entry.domainOffset, entry.domainLength);
                }
                if (idea == raw)
                    entry.flags |= ImportRows::ideaIsName;
                else if (idea == domain && !idea.isEmpty())
                    entry.flags |= ImportRows::ideaIsDomain;
                else if (!idea.isEmpty()) {
                    entry.flags |= ImportRows::ideaInKeys;
                    keyText(idea, entry.ideaOffset, entry.ideaLength);
                }
            }
        }
        entry.flags &= ~(ImportRows::domainRepeated | ImportRows::ideaRepeated);
        // Every row read gets an entry, nameless ones too: entry i belongs to table row m_first +
        // i, which nameView() and at() count on.
        entries.append(entry);
    }
    // m_keys must not change after this: the sets below hold views into it, which a later append
    // could leave dangling.
    rows.m_keys.squeeze();

    // Which rows repeat an earlier key is the same for every target list, so it is found once
    // here, and a change of target only asks the list.
    QSet<QStringView> domains;
    QSet<QStringView> ideas;
    domains.reserve(entries.size());
    ideas.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QStringView domain = rows.domainKey(i);
        const QStringView idea = rows.ideaKey(i);
        ImportRows::Entry &entry = entries[i];
        // The first row with a key stays unmarked: of a.com, b.com, a.com only the third is
        // repeated. Rows without a key are no repeats of each other.
        if (!domain.isEmpty() && !insertNew(domains, domain))
            entry.flags |= ImportRows::domainRepeated;
        if (!idea.isEmpty() && !insertNew(ideas, idea))
            entry.flags |= ImportRows::ideaRepeated;
    }
    return rows;
}

void ImportRowsBuilder::classify(ImportRows &rows, KeyKind keys, const QString &targetName, const QSet<QString> &existingKeys)
{
    const bool ideas = keys == KeyKind::idea;
    // The texts that depend on the target are kept once for all rows; an entry stores just its
    // reason, and status() puts the two together.
    rows.m_classification = ImportRows::Classification{
        ideas, QStringLiteral("Already in ") + targetName,
        ideas ? QStringLiteral("Can't form a domain from this name") : QStringLiteral("Not a valid domain")};
    for (qsizetype i = 0; i < rows.m_entries.size(); ++i) {
        ImportRows::Entry &entry = rows.m_entries[i];
        if (!(entry.flags & ImportRows::hasName)) {
            entry.reason = ImportRows::Reason::missingName;
            continue;
        }
        // `existingKeys` must hold keys of the same kind as the one chosen here, or nothing
        // matches.
        const QStringView key = ideas ? rows.ideaKey(i) : rows.domainKey(i);
        // The first reason that fits wins, so a key that is in the target and also repeated in the
        // file reads as already there. fromRawData() wraps the key for the look-up without copying
        // it.
        if (key.isEmpty())
            entry.reason = ImportRows::Reason::noDomain;
        else if (existingKeys.contains(QString::fromRawData(key.data(), key.size())))
            entry.reason = ImportRows::Reason::already;
        else if (entry.flags & (ideas ? ImportRows::ideaRepeated : ImportRows::domainRepeated))
            entry.reason = ImportRows::Reason::repeated;
        else
            entry.reason = ImportRows::Reason::none;
    }
}

ImportRows parse(const ImportTable &table, const QString &firstExtension, const ReadCancel *cancel)
{
    return ImportRowsBuilder::parse(table, firstExtension, cancel);
}

void classify(ImportRows &rows, KeyKind keys, const QString &targetName, const QSet<QString> &existingKeys)
{
    ImportRowsBuilder::classify(rows, keys, targetName, existingKeys);
}

} // namespace ImportParser

// ------------------------------------------------------------------------------------ rows

using namespace ImportParser;

QStringView ImportRows::nameView(qsizetype index) const
{
    // Must cut and trim just as parse() did: the flags domainIsName and ideaIsName promise that
    // this view equals the key.
    return keptView(m_table.view(m_first + index, m_namePosition));
}

QStringView ImportRows::domainKey(qsizetype index) const
{
    // An empty view means the name gives no domain. Otherwise the view points into the table or
    // into m_keys and is good as long as these rows are.
    const Entry &entry = m_entries.at(index);
    if (entry.flags & domainIsName)
        return nameView(index);
    if (entry.flags & domainInKeys)
        return QStringView(m_keys).sliced(entry.domainOffset, entry.domainLength);
    return {};
}

QStringView ImportRows::ideaKey(qsizetype index) const
{
    const Entry &entry = m_entries.at(index);
    if (entry.flags & ideaIsName)
        return nameView(index);
    if (entry.flags & ideaIsDomain)
        return domainKey(index);
    if (entry.flags & ideaInKeys)
        return QStringView(m_keys).sliced(entry.ideaOffset, entry.ideaLength);
    return {};
}

ImportRow::Status ImportRows::status(qsizetype index) const
{
    // Before classify() there are no texts to show, and a row has the same default status as one
    // without a complaint.
    if (!m_classification)
        return {};
    switch (m_entries.at(index).reason) {
    case Reason::none:
        return {};
    case Reason::missingName:
        return {ImportRow::Status::invalid, QStringLiteral("Missing name")};
    case Reason::noDomain:
        return {ImportRow::Status::invalid, m_classification->noDomain};
    case Reason::already:
        return {ImportRow::Status::duplicate, m_classification->already};
    case Reason::repeated:
        return {ImportRow::Status::duplicate, QStringLiteral("Repeated in file")};
    }
    return {};
}

QString ImportRows::value(qsizetype index) const
{
    // Duplicates give their key as well. The result is empty before classify(), for a row without
    // a name and for a name that yields no key.
    if (!m_classification || !(m_entries.at(index).flags & hasName))
        return {};
    return (m_classification->ideas ? ideaKey(index) : domainKey(index)).toString();
}

QString ImportRows::raw(qsizetype index) const
{
    return nameView(index).toString();
}

ImportRow ImportRows::at(qsizetype index) const
{
    // Worked out anew on each call, with the cuts parse() made; `index` must be that of an
    // existing entry.
    ImportRow row;
    row.id = int(index);
    const qsizetype r = m_first + index;
    const TextTable &cells = m_table.rows();
    const bool uses1904 = m_table.uses1904Dates();
    const std::span<const TextTable::Cell> rowCells = cells.cells(r);
    for (qsizetype m = 0; m < m_mapped.size(); ++m) {
        const auto kind = Column(m_mapped.at(m).first);
        const auto position = quint32(m_mapped.at(m).second);
        const auto cell = std::lower_bound(rowCells.begin(), rowCells.end(), position,
                                           [](const TextTable::Cell &c, quint32 p) { return c.column < p; });
        if (cell == rowCells.end() || cell->column != position) {
            // Treated as an empty cell, so a short row and one with blank cells come out the same.
            fillField(row, kind, QString(), uses1904);
            continue;
        }
        const QStringView source = cells.text(*cell);
        if (source.size() > longCell && m_sharedLong.contains(longKey(m, cell->offset))) {
            // The cache is filled from a const method, so calls on the same object must not
            // overlap between threads.
            auto cached = m_longCache.find(longKey(m, cell->offset));
            if (cached == m_longCache.end()) {
                // Holds this one field only, which is all copyField() takes from it.
                ImportRow made;
                fillField(made, kind, keptView(source).toString(), uses1904);
                cached = m_longCache.insert(longKey(m, cell->offset), made);
            }
            copyField(row, *cached, kind);
            continue;
        }
        fillField(row, kind, keptView(source).toString(), uses1904);
    }
    const Entry &entry = m_entries.at(index);
    // row.raw was set in the loop above and equals the key; assigning it shares the string instead
    // of making another.
    if (entry.flags & domainIsName)
        row.domainKey = row.raw;
    else
        row.domainKey = domainKey(index).toString();
    // Has to follow the domain key, which it may take over.
    if (entry.flags & ideaIsName)
        row.ideaKey = row.raw;
    else if (entry.flags & ideaIsDomain)
        row.ideaKey = row.domainKey;
    else
        row.ideaKey = ideaKey(index).toString();
    row.domainKeyRepeated = entry.flags & domainRepeated;
    row.ideaKeyRepeated = entry.flags & ideaRepeated;
    // The same rule as in value(), using the keys already made for this row.
    if (m_classification && (entry.flags & hasName))
        row.value = m_classification->ideas ? row.ideaKey : row.domainKey;
    row.status = status(index);
    return row;
}
