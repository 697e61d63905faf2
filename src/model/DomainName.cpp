#include "DomainName.h"

#include <QTextBoundaryFinder>
#include <QUrl>

#include <algorithm>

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


// The dots UTS 46 treats as a full stop: the ideographic, fullwidth and halfwidth ones.
bool isLabelSeparator(const QString &c)
{
    return c == u"." || c == u"\u3002" || c == u"\uFF0E" || c == u"\uFF61";
}

// A code point a label in any script may hold: letters, combining marks, decimal digits and "-".
// This is the core of what IDNA2008 lets through; symbols, emoji, punctuation and invisible
// joiners are refused even where the older mapping tables still turn them into an A-label.
bool isLabelCodePoint(char32_t c)
{
    if (c == U'-')
        return true;
    switch (QChar::category(c)) {
    case QChar::Letter_Lowercase:
    case QChar::Letter_Uppercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return false;
    }
}

// The Unicode form of an A-label, when it is one that UTS 46 writes back to the same A-label
// and that holds only label code points. Qt only decodes the extensions on its own list unless
// told otherwise; the look of a name is judged here instead.
std::optional<QString> decodedLabel(const QString &aceLabel)
{
    const QString unicode = QUrl::fromAce(aceLabel.toLatin1(), QUrl::IgnoreIDNWhitelist);
    if (unicode.isEmpty() || unicode == aceLabel || unicode.contains(u'.'))
        return std::nullopt;
    if (QString::fromLatin1(QUrl::toAce(unicode)) != aceLabel)
        return std::nullopt;
    if (unicode.startsWith(u'-') || unicode.endsWith(u'-'))
        return std::nullopt;
    for (const char32_t c : unicode.toUcs4()) {
        if (!isLabelCodePoint(c))
            return std::nullopt;
    }
    return unicode;
}

// One lowercase label with characters outside ASCII turned into its A-label by UTS 46
// (nontransitional: "ß" stays a letter of its own, as browsers do it now). No value when the
// mapping fails, gives more than one label, or the result is no valid label.
std::optional<QString> mappedLabel(const QString &label)
{
    const QString ace = QString::fromLatin1(QUrl::toAce(label));
    if (ace.isEmpty() || !DomainName::isValidLabel(ace))
        return std::nullopt;
    if (ace.startsWith(u"xn--") && !decodedLabel(ace))
        return std::nullopt;
    return ace;
}


bool isIn(char32_t c, std::initializer_list<char32_t> set)
{
    return std::find(set.begin(), set.end(), c) != set.end();
}

// Cyrillic and Greek lowercase letters that pass for Latin ones in the fonts people read names in.
bool looksLatin(char32_t c, QChar::Script script)
{
    if (script == QChar::Script_Cyrillic)
        return isIn(c, {U'\u0430', U'\u0433', U'\u0435', U'\u043E', U'\u043F', U'\u0440', U'\u0441',
                        U'\u0443', U'\u0445', U'\u044C', U'\u0455', U'\u0456', U'\u0458', U'\u0461',
                        U'\u0475', U'\u04BB', U'\u04CF', U'\u0501', U'\u051B', U'\u051D'});
    if (script == QChar::Script_Greek)
        return isIn(c, {U'\u03B1', U'\u03B5', U'\u03B9', U'\u03BA', U'\u03BD', U'\u03BF', U'\u03C1',
                        U'\u03C4', U'\u03C5', U'\u03C7', U'\u03C9'});
    return false;
}

// The scripts of a label, leaving out digits, "-" and marks (common and inherited).
QList<QChar::Script> scriptsOf(const QString &label)
{
    QList<QChar::Script> scripts;
    for (const char32_t c : label.toUcs4()) {
        const QChar::Script script = QChar::script(c);
        if (script != QChar::Script_Common && script != QChar::Script_Inherited && !scripts.contains(script))
            scripts.append(script);
    }
    return scripts;
}

bool allIn(const QList<QChar::Script> &scripts, std::initializer_list<QChar::Script> allowed)
{
    return std::all_of(scripts.begin(), scripts.end(), [&](QChar::Script s) {
        return std::find(allowed.begin(), allowed.end(), s) != allowed.end();
    });
}

// The rule displayText documents: false for a label that could pass for another name.
bool showsAsItself(const QString &label, const QList<QChar::Script> &extensionScripts)
{
    const QList<QChar::Script> scripts = scriptsOf(label);
    if (scripts.size() > 1) {
        return allIn(scripts, {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hiragana, QChar::Script_Katakana})
            || allIn(scripts, {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Bopomofo})
            || allIn(scripts, {QChar::Script_Latin, QChar::Script_Han, QChar::Script_Hangul});
    }
    if (scripts.isEmpty() || (scripts.first() != QChar::Script_Cyrillic && scripts.first() != QChar::Script_Greek))
        return true;
    if (extensionScripts == scripts)
        return true;
    const QList<uint> codePoints = label.toUcs4();
    return !std::all_of(codePoints.begin(), codePoints.end(), [&](uint c) {
        const QChar::Script script = QChar::script(char32_t(c));
        return script != scripts.first() || looksLatin(char32_t(c), script);
    });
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
    QString clean = cleaned(text);
    if (!isPlainAscii(clean)) {
        // Each piece in another script becomes its A-label, so the checks below and everything
        // after them (lookups, storage, exports) see the ASCII form. A piece that does not map
        // stays as it is and fails those checks if it is the label or the extension.
        QStringList pieces;
        for (const Characters &piece : splitAt(characters(clean), isLabelSeparator)) {
            const QString text = joined(piece);
            pieces.append(isPlainAscii(text) ? text : mappedLabel(text).value_or(text));
        }
        clean = pieces.join(u'.');
    }
    const auto parts = split(clean);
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
    // The label of another script is kept whole and given as its A-label: dropping its letters
    // would leave another name ("bcher" for "bücher"). Punctuation, spaces and symbols are
    // dropped as they are from an ASCII text.
    Characters source;
    if (parts) {
        source = characters(parts->label);
    } else {
        const QList<Characters> pieces = splitAt(characters(clean), isLabelSeparator);
        if (pieces.size() >= 2) {
            QStringList texts;
            for (const Characters &piece : pieces)
                texts.append(joined(piece));
            if (const auto mapped = split(texts.join(u'.')))
                source = characters(mapped->label);
        }
        if (source.isEmpty())
            source = characters(clean);
    }
    Characters kept;
    bool outsideAscii = false;
    for (const QString &c : std::as_const(source)) {
        if (isSingleAscii(c, asciiLetterDigitOrHyphen)) {
            kept.append(c);
        } else if (startsWithLetterOrNumber(c)) { // a letter outside ASCII, or one with an accent
            kept.append(c);
            outsideAscii = true;
        }
    }
    if (outsideAscii) {
        const QString unicode = joined(trimmed(kept, [](const QString &c) { return c == u"-"; }));
        return mappedLabel(unicode).value_or(QString());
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

QString DomainName::displayText(const QString &domain)
{
    // Nearly every stored domain is plain ASCII: one scan and no copy.
    if (!domain.contains(u"xn--", Qt::CaseInsensitive))
        return domain;
    const QStringList labels = domain.split(u'.');
    QStringList shown;
    shown.reserve(labels.size());
    for (const QString &label : labels) {
        if (!label.startsWith(u"xn--", Qt::CaseInsensitive)) {
            shown.append(label);
            continue;
        }
        const std::optional<QString> unicode = decodedLabel(label.toLower());
        if (!unicode)
            return domain;
        shown.append(*unicode);
    }
    const QList<QChar::Script> extensionScripts = scriptsOf(shown.constLast());
    for (qsizetype i = 0; i + 1 < shown.size(); ++i) {
        if (shown.at(i) != labels.at(i) && !showsAsItself(shown.at(i), extensionScripts))
            return domain;
    }
    if (shown.size() == 1 && !showsAsItself(shown.constFirst(), {}))
        return domain;
    return shown.join(u'.');
}
