#include "DomainName.h"

#include <QTextBoundaryFinder>

namespace {

using Characters = QStringList;

bool isSingleAscii(const QString &c, bool (*test)(char16_t))
{
    return c.size() == 1 && c.at(0).unicode() < 0x80 && test(c.at(0).unicode());
}

bool asciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool asciiLetterDigitOrHyphen(char16_t c) { return asciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'-'; }

QList<uint> codePoints(const QString &c)
{
    return c.toUcs4();
}

bool isWhitespaceOrLineBreak(const QString &c)
{
    if (c == u"\r\n")
        return true;
    const QList<uint> cps = codePoints(c);
    return cps.size() == 1 && QChar::isSpace(char32_t(cps.first()));
}

// Space, tab and the other Unicode space separators; not line breaks.
bool isHorizontalWhitespace(const QString &c)
{
    const QList<uint> cps = codePoints(c);
    return cps.size() == 1
        && (cps.first() == u'\t' || QChar::category(char32_t(cps.first())) == QChar::Separator_Space);
}

bool startsWithLetterOrNumber(const QString &c)
{
    const QList<uint> cps = codePoints(c.left(2));
    return !cps.isEmpty() && (QChar::isLetter(char32_t(cps.first())) || QChar::isNumber(char32_t(cps.first())));
}

template<typename Pred>
Characters trimmed(Characters chars, Pred shouldTrim)
{
    qsizetype begin = 0;
    qsizetype end = chars.size();
    while (begin < end && shouldTrim(chars.at(begin)))
        ++begin;
    while (end > begin && shouldTrim(chars.at(end - 1)))
        --end;
    return chars.mid(begin, end - begin);
}

template<typename Pred>
QList<Characters> splitAt(const Characters &chars, Pred isSeparator)
{
    QList<Characters> pieces;
    Characters current;
    for (const QString &c : chars) {
        if (isSeparator(c)) {
            if (!current.isEmpty())
                pieces.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

QString joined(const Characters &chars)
{
    return chars.join(QString());
}

bool removePrefix(Characters &chars, const QString &prefix)
{
    const Characters head = DomainName::characters(prefix);
    if (chars.size() < head.size() || chars.mid(0, head.size()) != head)
        return false;
    chars.remove(0, head.size());
    return true;
}

// ASCII text without CR: every code unit is a character of its own (CR LF is the only pair of
// ASCII characters that forms one), so the names users type take a path that needs no
// character segmentation. A list of ideas works out several domains of every row.
bool isPlainAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80 || c == u'\r')
            return false;
    }
    return true;
}

template<typename Pred>
QString trimmedAscii(const QString &text, Pred shouldTrim)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && shouldTrim(text.at(begin)))
        ++begin;
    while (end > begin && shouldTrim(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString cleanedAscii(const QString &text)
{
    QString clean = trimmedAscii(text.toLower(), [](QChar c) { return c.isSpace(); });
    for (const QLatin1StringView prefix : {QLatin1StringView("https://"), QLatin1StringView("http://"),
                                           QLatin1StringView("www.")}) {
        if (clean.startsWith(prefix))
            clean.remove(0, prefix.size());
    }
    const qsizetype slash = clean.indexOf(u'/');
    return slash < 0 ? clean : clean.left(slash);
}

// Steps shared by fullDomain and label: lowercase, trim, drop one scheme and one "www.",
// then cut off any path.
QString cleaned(const QString &text)
{
    if (isPlainAscii(text))
        return cleanedAscii(text);
    Characters chars = trimmed(DomainName::characters(text.toLower()), isWhitespaceOrLineBreak);
    removePrefix(chars, QStringLiteral("https://"));
    removePrefix(chars, QStringLiteral("http://"));
    removePrefix(chars, QStringLiteral("www."));
    const qsizetype slash = chars.indexOf(QStringLiteral("/"));
    return joined(slash < 0 ? chars : chars.mid(0, slash));
}

bool isValidExtensionPiece(const QString &piece)
{
    if (piece.startsWith(u"xn--"))
        return true;
    for (QChar c : piece) {
        if (!(c.unicode() < 0x80 && asciiLetter(c.unicode())))
            return false;
    }
    return !piece.isEmpty();
}

} // namespace

QStringList DomainName::characters(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() >= 0) {
        const qsizetype end = finder.position();
        if (end > start)
            result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

const QSet<QString> &DomainName::twoLevelSuffixes()
{
    static const QSet<QString> suffixes = {
        QStringLiteral("co.uk"),  QStringLiteral("org.uk"), QStringLiteral("me.uk"),
        QStringLiteral("ltd.uk"), QStringLiteral("plc.uk"), QStringLiteral("com.au"),
        QStringLiteral("net.au"), QStringLiteral("org.au"), QStringLiteral("co.nz"),
        QStringLiteral("com.br"), QStringLiteral("com.mx"), QStringLiteral("co.jp"),
        QStringLiteral("co.za"),  QStringLiteral("com.sg"), QStringLiteral("com.tr"),
        QStringLiteral("co.in"),  QStringLiteral("com.cn"),
    };
    return suffixes;
}

std::optional<DomainName::Parts> DomainName::split(const QString &domain)
{
    QStringList pieces;
    if (isPlainAscii(domain)) {
        pieces = trimmedAscii(domain.toLower(), [](QChar c) { return c == u'.' || c == u' '; })
                         .split(u'.', Qt::SkipEmptyParts);
    } else {
        const Characters chars = trimmed(characters(domain.toLower()), [](const QString &c) {
            return c == u"." || c == u" ";
        });
        for (const Characters &piece : splitAt(chars, [](const QString &c) { return c == u"."; }))
            pieces.append(joined(piece));
    }
    const qsizetype n = pieces.size();
    if (n < 2)
        return std::nullopt;
    if (n >= 3) {
        const QString lastTwo = pieces.at(n - 2) + u'.' + pieces.at(n - 1);
        if (twoLevelSuffixes().contains(lastTwo))
            return Parts{pieces.at(n - 3), lastTwo};
    }
    return Parts{pieces.at(n - 2), pieces.at(n - 1)};
}

bool DomainName::isValidLabel(const QString &text)
{
    // Only single ASCII code points pass, so code units and characters coincide here.
    if (text.isEmpty() || text.size() > 63)
        return false;
    if (text.startsWith(u'-') || text.endsWith(u'-'))
        return false;
    for (QChar c : text) {
        if (!(c.unicode() < 0x80 && asciiLetterDigitOrHyphen(c.unicode())))
            return false;
    }
    return true;
}

std::optional<QString> DomainName::fullDomain(const QString &text)
{
    const auto parts = split(cleaned(text));
    if (!parts || !isValidLabel(parts->label))
        return std::nullopt;
    const QStringList pieces = parts->extension.split(u'.', Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        if (!isValidExtensionPiece(piece))
            return std::nullopt;
    }
    return parts->label + u'.' + parts->extension;
}

QString DomainName::label(const QString &text)
{
    const QString clean = cleaned(text);
    const auto parts = split(clean);
    if (isPlainAscii(text)) {
        QString kept;
        for (const QChar c : parts ? parts->label : clean) {
            if (asciiLetterDigitOrHyphen(c.unicode()))
                kept.append(c);
        }
        return trimmedAscii(kept.left(63), [](QChar c) { return c == u'-'; });
    }
    Characters kept;
    for (const QString &c : characters(parts ? parts->label : clean)) {
        if (isSingleAscii(c, asciiLetterDigitOrHyphen))
            kept.append(c);
    }
    kept = kept.mid(0, 63);
    return joined(trimmed(kept, [](const QString &c) { return c == u"-"; }));
}

QStringList DomainName::parseExtensionList(const QString &text)
{
    const auto isSeparator = [](const QString &c) {
        return c == u"," || c == u" " || c == u";" || c == u"\n";
    };
    QStringList result;
    for (const Characters &piece : splitAt(characters(text), isSeparator)) {
        const QString lowered = joined(piece).toLower();
        const QString extension = joined(trimmed(characters(lowered), [](const QString &c) {
            return c == u"." || isHorizontalWhitespace(c);
        }));
        if (!extension.isEmpty() && !result.contains(extension))
            result.append(extension);
    }
    return result;
}

std::optional<QString> DomainName::slug(const QString &text)
{
    QStringList runs;
    const auto pieces = splitAt(characters(text.toLower()),
                                [](const QString &c) { return !startsWithLetterOrNumber(c); });
    for (const Characters &run : pieces)
        runs.append(joined(run));
    if (runs.size() < 2)
        return std::nullopt;
    const QString joinedRuns = runs.join(u'-');
    if (!isValidLabel(joinedRuns))
        return std::nullopt;
    return joinedRuns;
}
